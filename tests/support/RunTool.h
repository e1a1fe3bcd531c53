// Runs one of the project's command-line tools and collects its exit status and output (stdout and stderr).
// Arguments come from the tests' own temporary paths, so they need no shell quoting.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace th {

struct ToolResult {
    int status = -1;
    std::string output;
};

inline ToolResult RunTool(const std::string& program, const std::string& args) {
    ToolResult r;
    FILE* pipe = popen((program + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace th
