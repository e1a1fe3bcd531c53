// What the editor asks of the session it runs in: the state and play mode it sets, the test run of the
// entities it placed, the camera it puts over the empty map, a notice the player must see and the results of
// a custom mission saved over. The session implements it; the editor's tests fake it.
#pragma once

#include <string>

namespace th {

class CCameraView;

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // GameEditing on entering the editor, GamePaused on leaving it.
    virtual void SetState(int state) = 0;
    // A test run plays in GameModeNormal.
    virtual void SetMode(int mode) = 0;
    // Starts the entities of the run the editor edits as a mission, with the time and cars in the editor's
    // boxes; false when it cannot start.
    virtual bool StartTestRun() = 0;
    // The camera over the map, or null before the session is up.
    virtual CCameraView* GetActiveCamera() = 0;
    // A message the player must see, such as why a map could not be written.
    virtual void ShowNotice(const char* message) = 0;
    // What was won on the custom mission of that name no longer counts: another map has taken its name.
    virtual void ForgetResults(const std::string& name) = 0;
};

} // namespace th
