// The once-per-run check for a newer executable. The game session starts it at the end of its start-up;
// until the update check is built into the program, the pointer stays null and nothing is started.
#pragma once

namespace th {

class IUpdateCheck {
public:
    virtual ~IUpdateCheck() = default;
    // Starts the background check; returns at once.
    virtual void Start() = 0;
};

extern IUpdateCheck* g_updateCheck;

} // namespace th
