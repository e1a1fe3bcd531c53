// What the player must be told whatever is on screen: a file of theirs that could not be written, or one that
// was read only in part. A small window at the top of the screen ("Notice") holds the latest messages until
// OK or Escape closes it; each message goes to the console as a warning as well.
#pragma once

#include <string>
#include <vector>

namespace th {

class Text;
class UI;

inline constexpr int kMaxNotices = 3; // the window's text holds this many messages; older ones give way

class Notices {
public:
    // Finds the window and its text in the loaded layouts.
    void Bind();
    // Adds a message (one already on show is not repeated) and shows the window over every other.
    void Show(const std::string& message);
    // Show, for a message that is said once a run (a file read only in part, found again at every reading).
    void ShowOnce(const std::string& message);
    // Shows the window again over the windows shown since, when it is open.
    void Raise();
    bool IsShown() const;
    // The messages on show, oldest first (none once the window was closed).
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    UI* m_window = nullptr;
    Text* m_text = nullptr;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_said; // the ShowOnce messages of this run
};

} // namespace th
