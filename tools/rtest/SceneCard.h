// The scene test card: the renderer's resources drawn as the game draws them. A textured cube stands on a
// ground quad under a directional light, lit per face and casting a stencil shadow, beside a skinned
// two-bone strip bent by a key frame. Effects, materials, meshes, the shadow hull, the skeleton, the skin
// and the clip are files in the formats the game loads; each tier reads its own techniques.
#pragma once

#include <string>
#include <vector>

namespace th {

// Writes the card's asset files into a program folder (beside what WriteTestCardFolder writes).
bool WriteSceneCardFolder(const std::string& folder, std::string& error);

// A shadow mesh file of a cube of side 2 standing on y = bottom (x and z from -1 to 1): 8 corners, 12
// faces with outward normals, 18 edges, drawn with `effectFile` on either kind of device.
std::string CubeHullText(const std::string& effectFile, float bottom);

// Where the picture tests look: the pixel (in a back buffer of width x height) of the lit face of the
// crate, its face turned from the light, a floor point in its shadow, and a lit floor point.
struct SceneProbe {
    const char* name;
    float x, y;
};
std::vector<SceneProbe> SceneCardProbes(int width, int height);

// Draws the scene on g_renderer with g_resourceManager and leaves the frame unpresented. False with a
// reason when an asset does not load.
bool DrawSceneCard(std::string& error);

} // namespace th
