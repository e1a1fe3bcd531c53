// PNG pictures of RGBA pixels (top row first): encoding for screenshots and the render test card, and
// decoding for the picture tests that compare against reference images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // width x height x 4
};

// Encodes into memory; false when libpng refuses.
bool EncodePng(const RgbaImage& image, std::vector<uint8_t>& png);
// Decodes a PNG of any colour type into RGBA; false with a reason for anything else.
bool DecodePng(const std::vector<uint8_t>& png, RgbaImage& image, std::string& error);

} // namespace th
