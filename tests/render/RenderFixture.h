// A program folder with a real file system, the recording renderer and lenient mocks for everything
// else; the engine's errors and warnings are collected. Shared by the renderer and resource tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fs/FileSystem.h"
#include "render/null/RendererNull.h"
#include "render/resources/CResourceManager.h"
#include "support/FakeSubsystems.h"
#include "support/TempDir.h"

namespace th {

class RenderFixture : public testing::Test {
protected:
    void SetUp() override {
        using testing::_;
        ON_CALL(fakes.engine, ErrorText(_)).WillByDefault([this](const std::string& t) { errors.push_back(t); });
        ON_CALL(fakes.engine, WarningText(_)).WillByDefault([this](const std::string& t) { warnings.push_back(t); });
        ON_CALL(fakes.renderConfig, GetSettings()).WillByDefault(testing::ReturnRef(quality));
        // The video settings as the start-up hands them on from the settings file.
        *renderer.GetVideoSettings() =
            VideoSettings{.fullscreen = false, .verticalSync = true, .resolution = 1, .antialiasing = 4, .brightness = 1.5f};
    }

    // Mounts the folder and starts the recording renderer with a device.
    void Start() {
        ASSERT_TRUE(fs.Mount());
        ASSERT_TRUE(renderer.Init());
        ASSERT_TRUE(renderer.CreateDevice());
    }

    // A TGA file: header, then `pixels` as given (bottom row first).
    static std::string Tga(int width, int height, int bits, const std::string& pixels, int idLength = 0) {
        std::string h(18, '\0');
        h[0] = static_cast<char>(idLength);
        h[2] = 2;
        h[12] = static_cast<char>(width & 0xFF);
        h[13] = static_cast<char>(width >> 8);
        h[14] = static_cast<char>(height & 0xFF);
        h[15] = static_cast<char>(height >> 8);
        h[16] = static_cast<char>(bits);
        return h + std::string(static_cast<size_t>(idLength), 'i') + pixels;
    }

    FakeSubsystems fakes;
    TempDir dir;
    FileSystem fs{dir.Path()};
    RendererNull renderer;
    CResourceManager resources;
    RenderSettings quality;
    std::vector<std::string> errors, warnings;
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fs};
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    ScopedGlobal<ResourceManager> resourcesSlot{g_resourceManager, &resources};
};

} // namespace th
