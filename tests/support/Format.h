// printf-style formatting into a std::string, for fakes that stand in for variadic operations.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace th {

inline std::string FormatV(const char* format, va_list args) {
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

} // namespace th
