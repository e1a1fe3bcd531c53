// Fuzzes the TGA reader: header, image ID and pixels of any claimed size and depth.
#include <cstdint>
#include <span>
#include <string>

#include "render/resources/TgaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::TgaImage image;
    std::string error;
    if (th::ReadTga(std::span<const uint8_t>(data, size), image, error) == th::TgaResult::Ok) {
        const size_t bytes = static_cast<size_t>(image.bitsPerPixel / 8);
        if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * bytes) __builtin_trap();
    }
    return 0;
}
