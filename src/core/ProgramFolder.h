// The program folder (the folder that holds the executable) and where the game's data and the player's own
// files live: all in a writable play folder, or, for an installed game, the shipped data in a shared folder
// and the player's files in their home.
#pragma once

#include <string>

namespace th {

// The folder of the running executable (from /proc/self/exe), without a trailing slash; empty on failure.
std::string ProgramFolder();

struct ProgramLayout {
    std::string programFolder;    // holds the executable and restart
    std::string dataFolder;       // the shipped data; the game's working folder, what ".\" stands for
    std::string userFolder;       // the player's files, read first and the only place written; empty: the data folder
    bool installed = false;       // installed by a package manager, which also keeps it up to date
    bool needsUserFolder = false; // the data folder is not the player's to write (installed, or read-only)
};

// Where each kind of file lives. The game is installed when the program folder holds no "Data.fpk" and the
// shared data folder (`sharedData`, relative to the program folder, as the install lays it out) does. An
// installed game, or a program folder that cannot be written, keeps the player's files in UserDataFolder().
ProgramLayout FindProgramLayout(const std::string& programFolder, const std::string& sharedData, bool programFolderWritable,
                                const char* xdgDataHome, const char* home);

// Why the game cannot start with this layout: it needs a folder of the player's own and there is no home to
// put it in (it must never write under the installed data instead). Empty when the layout is usable.
std::string UserFolderProblem(const ProgramLayout& layout);

// "$XDG_DATA_HOME/tarnholt", or "$HOME/.local/share/tarnholt" when XDG_DATA_HOME is unset, empty or relative
// (as the base directory rules say); the home from the user database when HOME is unset. Empty when there is
// no home at all.
std::string UserDataFolder(const char* xdgDataHome, const char* home);

// The layout the entry function found; until it sets one, everything is in the working folder ("."), as for
// tests and tools.
const ProgramLayout& CurrentProgramLayout();
void SetCurrentProgramLayout(const ProgramLayout& layout);

// True when the current user may make files in the folder.
bool IsWritableFolder(const std::string& folder);

} // namespace th
