// Screenshots (see Screenshot.h).
#include "render/Screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "render/PngImage.h"
#include "render/Renderer.h"

namespace th {

namespace {

// The next number: one past the highest "NNNN.png" the folder listed at mount, and past every one this
// run has written since (the file system lists new files only after the next mount).
int NextNumber() {
    static int s_next = 0;
    if (s_next == 0) {
        s_next = 1;
        if (IFileList* files = g_fileSystem->ListDirectory(kScreenshotFolder, "PNG")) {
            for (int i = 0; i < files->GetCount(); ++i)
                if (const char* name = files->GetEntry(i)) s_next = std::max(s_next, std::atoi(name) + 1);
            g_fileSystem->FreeList(files);
        }
    }
    return s_next++;
}

} // namespace

bool ReadScreenPicture(Renderer& renderer, RgbaImage& image) {
    if (!renderer.ReadBackBuffer(image.pixels, image.width, image.height)) return false;
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return true;
}

bool SaveScreenshot(std::string& path, std::string* failure) {
    if (!g_renderer || !g_fileSystem) return false;
    RgbaImage image;
    std::vector<uint8_t> png;
    if (!ReadScreenPicture(*g_renderer, image) || !EncodePng(image, png)) {
        if (failure) *failure = "Screenshot could not be saved: there is no picture to take";
        return false;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s\\%.4d.png", kScreenshotFolder, NextNumber());
    // Written whole beside its name first: a full disk leaves no partial picture behind.
    if (!SafeWriteBytes(*g_fileSystem, name, std::string(png.begin(), png.end()), failure)) return false;
    path = name;
    return true;
}

bool SaveScreenshotAndReport(std::string* failure) {
    std::string path, why;
    if (!g_engine) return false;
    if (SaveScreenshot(path, &why)) {
        g_engine->Print("Screenshot saved: %s\n", path.c_str());
        return true;
    }
    if (why.empty()) why = "Screenshot could not be saved";
    if (failure) *failure = why;
    else g_engine->Warning("%s\n", why.c_str());
    return false;
}

} // namespace th
