// Fuzzes the keys file reader (".\Keys.cfg", the player's to edit): a refusal says why and leaves the default
// keys; a file it takes binds only keys that may be bound, and writes out to a file read back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/progress/KeyBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    th::KeyTable keys{};
    std::string error;
    if (!th::ParseKeys(text, keys, error)) {
        if (error.empty() || keys != th::DefaultKeys()) __builtin_trap();
        return 0;
    }
    for (int key : keys)
        if (!th::IsBindableKey(key)) __builtin_trap();
    th::KeyTable again{};
    if (!th::ParseKeys(th::FormatKeys(keys), again, error) || again != keys) __builtin_trap();
    return 0;
}
