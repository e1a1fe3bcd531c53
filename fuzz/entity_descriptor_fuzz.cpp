// Fuzzes the editor's entity descriptor reader: the input is the descriptor file's bytes.
#include <cstdint>
#include <string_view>

#include "game/maps/EntityDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::EntityDescriptor descriptor;
    const auto result = th::ParseEntityDescriptor({reinterpret_cast<const char*>(data), size}, descriptor);
    if (result == th::DescriptorResult::Ok) {
        if (descriptor.kind < 0 || descriptor.kind > 8 || descriptor.size < 0 || descriptor.size > 1) __builtin_trap();
        if (descriptor.modelPath.empty() || descriptor.modelPath.size() > 255) __builtin_trap();
    }
    return 0;
}
