// restart: started by the game (its "restart" button) just before the game quits. It waits until the game's
// process has ended, then starts the game again from the same folder, and ends.
//
//   restart                 wait for the parent process (the game) to end
//   restart --wait-pid PID  wait for that process instead
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kGameName = "tarnholt";
constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr auto kGiveUp = std::chrono::seconds(60);

int Usage(FILE* out) {
    std::fprintf(out,
                 "usage: restart [--wait-pid PID]\n"
                 "Waits until the game (the parent process, or PID) has ended, then starts %s from the folder\n"
                 "this program lives in. The game starts it when the player asks for a restart.\n",
                 kGameName);
    return out == stdout ? 0 : 2;
}

bool Alive(pid_t pid, pid_t originalParent, bool watchingParent) {
    if (watchingParent) return getppid() == originalParent; // an orphan is handed to another parent
    return kill(pid, 0) == 0 || errno == EPERM;
}

std::string OwnFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    std::string s = path;
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string(".") : s.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
    pid_t pid = getppid();
    bool watchingParent = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Usage(stdout);
        if (std::strcmp(argv[i], "--wait-pid") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end || value <= 0) {
                std::fprintf(stderr, "restart: \"%s\" is not a process id\n", argv[i]);
                return 2;
            }
            pid = static_cast<pid_t>(value);
            watchingParent = false;
            continue;
        }
        std::fprintf(stderr, "restart: unknown argument \"%s\"\n", argv[i]);
        return Usage(stderr);
    }
    const pid_t originalParent = getppid();
    const auto start = std::chrono::steady_clock::now();
    while (Alive(pid, originalParent, watchingParent)) {
        if (std::chrono::steady_clock::now() - start > kGiveUp) {
            std::fprintf(stderr, "restart: the game did not end within a minute; not starting it again\n");
            return 1;
        }
        std::this_thread::sleep_for(kPoll);
    }
    const std::string folder = OwnFolder();
    if (folder.empty() || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "restart: cannot enter the game's folder: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string game = folder + "/" + kGameName;
    char* const args[] = {const_cast<char*>(game.c_str()), nullptr};
    execv(game.c_str(), args);
    std::fprintf(stderr, "restart: cannot start %s: %s\n", game.c_str(), std::strerror(errno));
    return 1;
}
