// The bounds-checked TGA reader (see TgaImage.h).
#include "render/resources/TgaImage.h"

namespace th {

// Decodes a TGA held in memory: it resets the image, reads depth and size from the header, then
// copies the pixel bytes unchanged. Size limits are tested before the copy allocates, and an
// unsupported depth returns early with the header fields set but no pixels or error text.
TgaResult ReadTga(std::span<const uint8_t> file, TgaImage& image, std::string& error) {
    image = TgaImage{};
    if (file.size() < kTgaHeaderSize) {
        error = "shorter than a TGA header";
        return TgaResult::Error;
    }
    const size_t idLength = file[0];
    // Sizes are stored low byte first: bytes 0 and 1 give 256.
    image.width = file[12] | file[13] << 8;
    image.height = file[14] | file[15] << 8;
    image.bitsPerPixel = file[16];
    int bytes = 0;
    switch (image.bitsPerPixel) {
    case 8:
        bytes = 1;
        break;
    case 16:
        bytes = 2;
        break;
    case 24:
        bytes = 3;
        break;
    case 32:
        bytes = 4;
        break;
    default:
        return TgaResult::NoPixels;
    }
    if (image.width > kMaxTextureSide || image.height > kMaxTextureSide) {
        error = "image larger than " + std::to_string(kMaxTextureSide) + " pixels a side";
        return TgaResult::Error;
    }
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * bytes;
    const size_t start = kTgaHeaderSize + idLength;
    // Testing start first keeps the unsigned subtraction from wrapping round to a huge value.
    if (start > file.size() || file.size() - start < count) {
        error = "the pixels run past the end of the file";
        return TgaResult::Error;
    }
    image.pixels.assign(file.begin() + static_cast<std::ptrdiff_t>(start),
                        file.begin() + static_cast<std::ptrdiff_t>(start + count));
    return TgaResult::Ok;
}

} // namespace th
