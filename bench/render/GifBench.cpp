// The animation export (solve --gif, which runs the game's own Save as animation) of mission 1 and of the
// largest official mission, as a player's best run would be exported: the time it takes and the file's size,
// each as a ratio to the run's length (seconds of export and megabytes per minute of play). The target: a
// 60-second run at 480 x 360 under 4 MB.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Result {
    bool ok = false;
    double seconds = 0, megabytes = 0, playSeconds = 0;
};

Result Export(const std::filesystem::path& map, const std::string& size) {
    Result r;
    const std::string out = "/tmp/th-gif-bench.gif";
    std::filesystem::remove(out);
    const std::string command = std::string("\"") + SOLVE_PATH + "\" \"" + map.string() + "\" --root \"" + TH_GAME_DIR +
                                "\" --size " + size + " --gif " + out + " 2>&1";
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        output += line;
    const int status = pclose(pipe);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // "animation: PATH (N frames, WxH, MM:SS of play in S s)"
    const size_t of = output.find(" of play in ");
    if (status != 0 || of == std::string::npos || of < 5) {
        std::fputs(output.c_str(), stderr);
        return r;
    }
    r.playSeconds = std::stoi(output.substr(of - 5, 2)) * 60 + std::stoi(output.substr(of - 2, 2));
    r.megabytes = static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0);
    r.ok = r.playSeconds > 0;
    std::filesystem::remove(out);
    return r;
}

} // namespace

int main() {
    std::vector<std::filesystem::path> maps;
    for (const auto& e : std::filesystem::directory_iterator(std::string(TH_GAME_DIR) + "/Map"))
        if (e.path().extension() == ".fct") maps.push_back(e.path());
    if (maps.empty()) return std::fputs("no official missions\n", stderr), 1;
    std::sort(maps.begin(), maps.end());
    // The largest mission: the biggest map file (the most cells).
    std::filesystem::path largest = maps.front();
    for (const auto& m : maps)
        if (std::filesystem::file_size(m) > std::filesystem::file_size(largest)) largest = m;
    std::printf("%-22s %-8s %8s %10s %10s %12s %10s\n", "mission", "size", "play s", "export s", "export/play", "MB", "MB/min");
    int failed = 0;
    for (const auto& map : {maps.front(), largest})
        for (const char* size : {"480x360", "640x480"}) {
            const Result r = Export(map, size);
            if (!r.ok) {
                std::printf("%-22s %-8s failed\n", map.stem().string().c_str(), size);
                ++failed;
                continue;
            }
            std::printf("%-22s %-8s %8.0f %10.1f %10.2f %12.2f %10.2f\n", map.stem().string().c_str(), size, r.playSeconds,
                        r.seconds, r.seconds / r.playSeconds, r.megabytes, r.megabytes * 60 / r.playSeconds);
        }
    return failed == 0 ? 0 : 1;
}
