// The program folder from /proc/self/exe; the game makes it its working folder at start.
#include "core/ProgramFolder.h"

#include <unistd.h>

#include <climits>

namespace th {

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string folder(path, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return {};
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

bool EnterProgramFolder() {
    const std::string folder = ProgramFolder();
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

} // namespace th
