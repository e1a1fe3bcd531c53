// Fuzzes what the update check reads from outside: the server's version text (compared with a version of
// the program's form) and the version mark searched for in an executable's bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/update/Version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<unsigned, 4> parts{};
    if (th::ParseVersion(text, parts) && th::IsNewerVersion(text, text)) __builtin_trap(); // never newer than itself
    th::IsNewerVersion(text, "1.0.0");
    const std::string mark = th::FindVersionMark(text);
    if (!mark.empty() && !th::ParseVersion(mark, parts)) __builtin_trap();
    return 0;
}
