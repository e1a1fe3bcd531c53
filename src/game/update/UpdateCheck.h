// The once-per-run check for a newer executable. The game session starts it at the end of its start-up,
// applies the interface changes it asks for once per frame, and asks it to stop when the program quits.
// The pointer stays null in programs without the check (tests, tools); nothing is started then.
#pragma once

namespace th {

class IUpdateCheck {
public:
    virtual ~IUpdateCheck() = default;
    // Starts the background check when ".\Update.cfg" names a server and a key; returns at once.
    virtual void Start() = 0;
    // Main thread, once per frame: shows, hides and fills the update windows as the check asked, in order.
    virtual void ApplyUiChanges() = 0;
    // Asks the check to end and waits for it at most a second.
    virtual void Stop() = 0;
};

extern IUpdateCheck* g_updateCheck;

} // namespace th
