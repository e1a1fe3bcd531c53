// PNG encoding and decoding with libpng's simplified API (see PngImage.h).
#include "render/PngImage.h"

#include <png.h>

#include <cstring>

namespace th {

// The pixel count is checked first because libpng is given only a pointer and would read past a
// buffer shorter than width x height x 4. A picture rejected here leaves `png` untouched.
bool EncodePng(const RgbaImage& image, std::vector<uint8_t>& png) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.width);
    info.height = static_cast<png_uint_32>(image.height);
    info.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output buffer libpng only works out the size needed; the second call then writes
    // into a buffer of that size. Row stride 0 means tightly packed rows.
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) return false;
    png.resize(size);
    const bool ok = png_image_write_to_memory(&info, png.data(), &size, 0, image.pixels.data(), 0, nullptr);
    png.resize(ok ? size : 0);
    return ok;
}

bool DecodePng(const std::vector<uint8_t>& png, RgbaImage& image, std::string& error) {
    png_image info;
    std::memset(&info, 0, sizeof info);
    info.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&info, png.data(), png.size())) {
        error = info.message;
        return false;
    }
    // Set between the two read calls: the first fills `info` from the header, the second converts
    // to the format asked for here. PNG_IMAGE_SIZE depends on it too, so a 2 x 3 picture takes 24
    // bytes.
    info.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(info.width);
    image.height = static_cast<int>(info.height);
    image.pixels.resize(PNG_IMAGE_SIZE(info));
    if (!png_image_finish_read(&info, nullptr, image.pixels.data(), 0, nullptr)) {
        error = info.message;
        png_image_free(&info);
        return false;
    }
    return true;
}

} // namespace th
