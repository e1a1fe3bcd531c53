// Shared renderer rules (see RendererCommon.h): the resolution table, screen scales, gamma, projection, protocols.
#include "render/RendererCommon.h"

#include <algorithm>
#include <cmath>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "game/session/IGame.h"
#include "scene/SceneManager.h"
#include "ui/IUIManager.h"

namespace th {

namespace {

// The position of a row is the resolution index, so reordering rows changes what an index means.
// Rows missing against kResolutionCount would be filled with zeros, while one too many would not
// compile.
constexpr int kResolutions[kResolutionCount][2] = {
    {640, 480},  {800, 600},   {1024, 768}, {1152, 864}, {1280, 720},  {1280, 768},  {1280, 800},  {1280, 960},  {1280, 1024},
    {1360, 768}, {1400, 1050}, {1440, 900}, {1600, 900}, {1600, 1024}, {1600, 1200}, {1680, 1050}, {1920, 1080},
};

} // namespace

bool ResolutionSize(int index, int& width, int& height) {
    if (index < 0 || index >= kResolutionCount) return false;
    width = kResolutions[index][0];
    height = kResolutions[index][1];
    return true;
}

ScreenScale ComputeScreenScale(int width, int height) {
    ScreenScale s;
    // A size without area keeps the default scales of 0, which avoids dividing by zero below.
    if (width <= 0 || height <= 0) return s;
    // Only the aspect ratio sets the virtual width: 1280 x 720 gives 853.33 x 480 units and a
    // scale of 1.5 both ways.
    s.virtualWidth = static_cast<float>(width) / static_cast<float>(height) * 480.0f;
    s.virtualHeight = 480.0f;
    s.scaleX = static_cast<float>(width) / s.virtualWidth;
    s.scaleY = static_cast<float>(height) / 480.0f;
    s.halfX = s.scaleX * 0.5f;
    s.halfY = s.scaleY * 0.5f;
    return s;
}

uint32_t PackColor(const Color& c) {
    // Colours come from files and scripts: out-of-range channels are clamped, NaN counts as 0.
    auto channel = [](float v) { return v > 0 ? static_cast<uint32_t>(std::min(v, 1.0f) * 255.0f) : 0u; };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

void BuildGammaRamp(float& brightness, uint16_t ramp[256]) {
    brightness = std::clamp(brightness, 0.6f, 3.0f);
    for (int i = 0; i < 256; ++i) {
        // The curve fixes both ends and lifts the middle when brightness is above 1: at brightness
        // 2, entry 64 becomes 128 and is stored as 32896.
        const int c = static_cast<int>(std::pow(i / 255.0, 1.0 / brightness) * 255.0 + 0.5);
        // Multiplying by 257 spreads 0..255 over the full 16 bits, since 255 * 257 is 65535.
        ramp[i] = c < 0 ? 0 : c >= 256 ? 65535 : static_cast<uint16_t>(c * 257);
    }
    for (int i = 1; i < 256; ++i)
        ramp[i] = std::max(ramp[i], ramp[i - 1]);
}

void BuildInfiniteProjection(Matrix4& out, float fieldOfView, float aspect, float nearDistance) {
    const float f = std::cos(fieldOfView / 2) / std::sin(fieldOfView / 2);
    out = Matrix4{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.At(r, c) = 0;
    out.At(0, 0) = f / aspect;
    out.At(1, 1) = f;
    // With w = -z, depth comes out as 1 - near / distance: 0 on the near plane, 0.75 at four times
    // its distance, and approaching 1 without end.
    out.At(2, 2) = -1;
    out.At(2, 3) = -1;
    out.At(3, 2) = -nearDistance;
}

bool RendererFatal(const char* message) {
    if (g_engine) g_engine->Error("%s\n", message);
    if (g_system) g_system->ErrorBox("%s", message);
    if (g_engine) g_engine->Shutdown();
    return false;
}

void NotifyDeviceLost() {
    if (g_game) g_game->ReleaseItemModels();
    if (g_sceneManager) g_sceneManager->OnDeviceLost();
    if (g_uiManager) g_uiManager->OnDeviceLost();
}

void NotifyDeviceRestored() {
    // Restoring runs in the reverse of the release order, and the layout is updated only once the
    // UI has its device objects back.
    if (g_uiManager) {
        g_uiManager->OnDeviceRestore();
        g_uiManager->UpdateLayout();
    }
    if (g_sceneManager) g_sceneManager->OnDeviceRestore();
    if (g_game) g_game->LoadItemModels();
}

} // namespace th
