// Fuzzes the par times reader (".\Map\Par.txt"): a refusal says why and leaves no table; anything accepted
// reads back the same once written out again.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/progress/ParTimes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::ParTable table;
    std::string error;
    if (!th::ParseParTimes(std::string_view(reinterpret_cast<const char*>(data), size), table, error)) {
        if (error.empty() || !table.empty()) __builtin_trap();
        return 0;
    }
    th::ParTable again;
    if (!th::ParseParTimes(th::FormatParTimes(table), again, error) || again != table) __builtin_trap();
    return 0;
}
