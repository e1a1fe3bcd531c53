// Texture loading, render targets and video textures (see Texture.h).
#include "render/resources/Texture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TgaImage.h"
#include "ui/IUIManager.h"

namespace th {

namespace {

// Decodes TGA files into device textures, makes render targets on the device and loads numbered
// frame files as one animated texture. A load opens its file, reads it, closes it and calls Loaded
// once the rest has succeeded. A render texture is registered under its name first and gets device
// memory in a later CreateRenderTarget call. A video texture owns no handle of its own but borrows
// that of its first frame.
constexpr const char* kLocalFileName = "local";

// Reads a whole open file; false when it is shorter than it said.
bool ReadAll(IFile& file, std::vector<uint8_t>& bytes) {
    // A size of zero or less gives an empty buffer and true; ReadTga then refuses it as shorter
    // than a header.
    const int size = file.GetSize();
    bytes.resize(static_cast<size_t>(size > 0 ? size : 0));
    return bytes.empty() || file.Read(bytes.data(), size) == size;
}

bool WantsMipmaps() {
    const bool filtering = g_renderConfig && g_renderConfig->GetSettings().textureFilter > 0;
    const bool loadingLayout = g_uiManager && g_uiManager->IsLoading();
    return filtering && !loadingLayout;
}

} // namespace

// The longer side decides: 300 x 64 gives a log2 of about 8.2, so 8 + 1 = 9 levels. Sides of zero
// or less give 1, since they have no logarithm.
int FullMipLevels(int width, int height) {
    const int side = width > height ? width : height;
    return side > 0 ? static_cast<int>(std::floor(std::log2(static_cast<double>(side)))) + 1 : 1;
}

Texture::~Texture() {
    if (g_renderer) g_renderer->ReleaseTexture(deviceTexture);
}

bool Texture::Load(const char* fileName, bool cached) {
    if (!fileName) return false;
    IFile* file = g_fileSystem->Open(fileName, FileRead);
    if (!file) return false;
    // Both strings are copied here because the file is closed before Loaded needs the name.
    const std::string extension = file->GetExtension() ? file->GetExtension() : "";
    const std::string name = file->GetFileName() ? file->GetFileName() : "";
    bool ok = true;
    if (extension == "TGA" || extension == "tga") {
        std::vector<uint8_t> bytes;
        TgaImage image;
        std::string error;
        const TgaResult result = ReadAll(*file, bytes) ? ReadTga(bytes, image, error) : TgaResult::Error;
        if (result == TgaResult::Error) {
            // The error text is still empty when ReadAll failed, as ReadTga did not run.
            if (g_engine) g_engine->Warning("%s: %s\n", fileName, error.empty() ? "cannot be read" : error.c_str());
            ok = false;
        } else if (result == TgaResult::Ok) {
            width = image.width;
            height = image.height;
            mipLevels = WantsMipmaps() ? FullMipLevels(width, height) : 1;
            // 8-bit images have kind 1, which no device format matches: the creation below fails.
            formatKind = image.bitsPerPixel == 16 ? 7 : image.bitsPerPixel == 24 ? 2 : image.bitsPerPixel == 32 ? 3 : 1;
            deviceTexture = g_renderer->CreateTexture(width, height, mipLevels != 1, formatKind, 0, image.pixels.data());
            ok = deviceTexture != nullptr;
        }
    }
    g_fileSystem->Close(file);
    if (!ok) return false;
    Loaded(name, fileName, cached);
    return true;
}

RenderTexture::~RenderTexture() {
    if (g_renderer) g_renderer->ReleaseTexture(deviceTexture);
}

bool RenderTexture::Create(const char* name, bool cached) {
    Loaded(name ? name : "", kLocalFileName, cached);
    return true;
}

bool RenderTexture::CreateRenderTarget() {
    // The old target goes first, so the call can be repeated after a change of size or format.
    g_renderer->ReleaseTexture(deviceTexture);
    deviceTexture = g_renderer->CreateTexture(width, height, false, formatKind, 1, nullptr);
    return deviceTexture != nullptr;
}

void RenderTexture::OnDeviceLost() {
    g_renderer->ReleaseTexture(deviceTexture);
    // Cleared so that the destructor or CreateRenderTarget does not release the same handle again.
    deviceTexture = nullptr;
}

void RenderTexture::OnDeviceRestore() {
    // Overwrites the handle without releasing it, so OnDeviceLost must have run before. A texture
    // that was not given a size is left without a target.
    if (width > 0 && height > 0) deviceTexture = g_renderer->CreateTexture(width, height, false, formatKind, 1, nullptr);
}

// Gives back the reference taken for each frame in Load. The device texture belongs to frame 0, so
// it is not released here.
VideoTexture::~VideoTexture() {
    for (Texture* frame : frames)
        if (g_resourceManager) g_resourceManager->ReleaseResource(frame);
}

bool VideoTexture::Load(const char* fileName, bool cached) {
    if (!fileName) return false;
    IFile* file = g_fileSystem->Open(fileName, FileRead);
    if (!file) return false;
    char line[256] = {};
    file->ReadLine(line, sizeof line);
    const int count = std::atoi(line);
    char frameName[256] = {};
    file->ReadLine(frameName, sizeof frameName);
    g_fileSystem->Close(file);
    // A sequence is a handful of frames; a count beyond this is a broken file, not a video.
    constexpr int kMaxFrames = 4096;
    if (count <= 0 || count > kMaxFrames || frameName[0] == '\0') return false;
    frameCount = count;
    // This is the start time of the last frame, not the full period: 4 frames give 3 x 33.33 = 100
    // ms, and FrameAt adds one more frame.
    loopLength = static_cast<float>(count - 1) * kFrameMilliseconds;

    // Base and extension are split at the first '.' after the name's first character.
    const char* dot = std::strchr(frameName + 1, '.');
    const std::string base = dot ? std::string(frameName, static_cast<size_t>(dot - frameName)) : std::string(frameName);
    const std::string extension = dot ? std::string(dot + 1) : std::string();
    for (int i = 0; i < count; ++i) {
        char path[300];
        std::snprintf(path, sizeof path, "%s%.4d.%s", base.c_str(), i, extension.c_str());
        Resource* frame = g_resourceManager->CreateResource(path, ResTexture, true);
        if (!frame) return false; // the frames made so far go with the destructor
        frames.push_back(static_cast<Texture*>(frame));
    }
    width = frames[0]->width;
    height = frames[0]->height;
    formatKind = frames[0]->formatKind;
    deviceTexture = frames[0]->deviceTexture;
    Loaded(fileName, fileName, cached);
    return true;
}

// With 4 frames the period is 133.3 ms: 120 gives frame 3 and 150 wraps to 16.7, frame 0. The
// negated test also sends NaN to frame 0.
int VideoTexture::FrameAt(float elapsed) const {
    if (frameCount <= 0 || loopLength <= 0 || !(elapsed >= 0)) return 0;
    const float t = std::fmod(elapsed, loopLength + kFrameMilliseconds);
    const int frame = static_cast<int>(t / kFrameMilliseconds);
    // Rounding in the division may reach frameCount just before the wrap.
    return frame < frameCount ? frame : frameCount - 1;
}

} // namespace th
