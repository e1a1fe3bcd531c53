// The program folder from /proc/self/exe, and the play folder or installed layout around it.
#include "core/ProgramFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace th {

namespace {

constexpr const char* kPackName = "Data.fpk";
constexpr const char* kUserFolderName = "tarnholt";

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The absolute form of a folder with "..", "." and links resolved; empty when it does not exist.
std::string Resolved(const std::string& folder) {
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return {};
    std::string result(real);
    std::free(real);
    return result;
}

// Built on first use, so the layout is ready even for a caller that runs during static
// construction.
ProgramLayout& Current() {
    static ProgramLayout layout{".", ".", {}, false};
    return layout;
}

} // namespace

const ProgramLayout& CurrentProgramLayout() { return Current(); }

void SetCurrentProgramLayout(const ProgramLayout& layout) { Current() = layout; }

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the string takes its length from the result.
    std::string folder(path, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return {};
    // An executable directly under the root keeps "/", because an empty result means failure.
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/" + kUserFolderName;
    std::string homeFolder = home && home[0] == '/' ? home : "";
    if (homeFolder.empty()) {
        // The user database is asked only when HOME is missing or not absolute. The record belongs
        // to the C library and a later lookup may overwrite it, so the path is copied at once.
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && user->pw_dir[0] == '/') homeFolder = user->pw_dir;
    }
    if (homeFolder.empty()) return {};
    return homeFolder + "/.local/share/" + kUserFolderName;
}

// access also fails for a missing folder, which therefore counts as not writable.
bool IsWritableFolder(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

ProgramLayout FindProgramLayout(const std::string& programFolder, const std::string& sharedData, bool programFolderWritable,
                                const char* xdgDataHome, const char* home) {
    ProgramLayout layout;
    layout.programFolder = programFolder;
    layout.dataFolder = programFolder;
    // A pack beside the executable wins, so such a folder is never taken for an installed game,
    // even if the shared data exists too.
    if (!IsRegularFile(programFolder + "/" + kPackName) && !sharedData.empty()) {
        const std::string shared = Resolved(programFolder + "/" + sharedData);
        if (!shared.empty() && IsRegularFile(shared + "/" + kPackName)) {
            layout.dataFolder = shared;
            layout.installed = true;
        }
    }
    // A read-only play folder keeps its own data folder and moves only the player's files. If no
    // home is found, userFolder stays empty and UserFolderProblem reports it.
    layout.needsUserFolder = layout.installed || !programFolderWritable;
    if (layout.needsUserFolder) layout.userFolder = UserDataFolder(xdgDataHome, home);
    return layout;
}

std::string UserFolderProblem(const ProgramLayout& layout) {
    if (!layout.needsUserFolder || !layout.userFolder.empty()) return {};
    return "there is no home folder to keep your settings and saves in: set HOME (or XDG_DATA_HOME) to a folder "
           "of yours and start the game again";
}

} // namespace th
