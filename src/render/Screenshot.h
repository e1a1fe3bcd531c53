// Screenshots: what the renderer last drew, saved as ".\Screenshots\NNNN.png" with the next free number.
#pragma once

#include <string>

namespace th {

inline constexpr const char* kScreenshotFolder = ".\\Screenshots";

class Renderer;
struct RgbaImage;
// What `renderer` last drew, as an opaque picture: the back buffer's alpha is whatever blending left there,
// and every picture of the screen the game or its tools write (screenshots, test cards, previews) is opaque.
// False when there is nothing to read.
bool ReadScreenPicture(Renderer& renderer, RgbaImage& image);

// Reads the back buffer through g_renderer and writes the picture through g_fileSystem, whole or not at all.
// On success `path` names the file written; false when there is nothing to read or the file cannot be
// written (the message in `failure` when given: "Cannot write Screenshots/0003.png: the disk is full").
bool SaveScreenshot(std::string& path, std::string* failure = nullptr);
// SaveScreenshot, then "Screenshot saved: <path>" on the console. On failure the message goes to `failure`
// when given (for the caller to show), else to the console as a warning.
bool SaveScreenshotAndReport(std::string* failure = nullptr);

} // namespace th
