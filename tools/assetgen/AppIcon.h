// The game's icon for the desktop menu: a model of the game (the red car) drawn in software over the
// interface's panel, at any square size, so the build makes it with the rest of the art.
#pragma once

#include <vector>

#include "Models.h"

namespace th::assetgen {

// A size x size picture, top row first, transparent outside the panel's rounded corners.
std::vector<Rgba> DrawAppIcon(const std::vector<ModelTriangle>& model, const std::vector<Rgba>& atlas, int atlasSize, int size);

} // namespace th::assetgen
