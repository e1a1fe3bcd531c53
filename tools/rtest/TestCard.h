// The render test card: a fixed picture that exercises the renderer end to end (text in both fonts,
// filled and outlined rectangles, lines, a TGA picture, a render-texture round trip, a replayed state
// block, lit 3D geometry from buffers, and on the "tech20" tier a GLSL shader pair). Used by the rtest
// tool and by the picture tests, which compare it with reference images.
#pragma once

#include <string>

namespace th {

// Writes what the card loads into a program folder: ".\Config.cfg" for a windowed back buffer of the
// given resolution index, the picture ".\Card\picture.tga" and the shaders ".\Card\card.vsh" and ".psh".
bool WriteTestCardFolder(const std::string& folder, int resolution, std::string& error);

// Draws the card on g_renderer (device made, fonts created) with resources from g_resourceManager, then
// leaves the frame unpresented so that the caller can read the back buffer. False with a reason.
bool DrawTestCard(std::string& error);

} // namespace th
