// What every back end of the renderer shares: the resolution table, the virtual screen and its scales, colour packing, the gamma
// ramp, the projection with the far plane at infinity, the fatal path of start-up, and the order of the device-lost protocol.
#pragma once

#include <cstdint>

#include "core/math/MathTypes.h"
#include "render/RenderTypes.h"

namespace th {

inline constexpr int kResolutionCount = 17;

// Width and height of a resolution index; false (and nothing written) for an index outside the table.
bool ResolutionSize(int index, int& width, int& height);

// The virtual screen of a back buffer: 480 units high, 480 x aspect wide, and the pixel scales.
struct ScreenScale {
    float virtualWidth = 0, virtualHeight = 480;
    float scaleX = 0, scaleY = 0, halfX = 0, halfY = 0;
};
ScreenScale ComputeScreenScale(int width, int height);

// A colour as a 32-bit ARGB word, each channel x 255 truncated (channels are not clamped).
uint32_t PackColor(const Color& color);

// Clamps the brightness to 0.6..3 (written back) and fills the non-decreasing 16-bit ramp.
void BuildGammaRamp(float& brightness, uint16_t ramp[256]);

// A right-handed perspective with the far plane at infinity (row-vector convention).
void BuildInfiniteProjection(Matrix4& out, float fieldOfView, float aspect, float nearDistance);

// The fatal path of renderer start-up: the engine's Error with "message\n", the error box with the
// message, then the engine's Shutdown (which ends the program). Returns false for the caller to pass on.
bool RendererFatal(const char* message);

// The device-lost protocol's notifications to the other subsystems, in their order: the game session,
// the scene manager and the UI manager release their device objects...
void NotifyDeviceLost();
// ...and after the reset the UI manager, the scene manager and the game session restore them.
void NotifyDeviceRestored();

} // namespace th
