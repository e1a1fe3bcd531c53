// The post-processing glow chain the game ships: ".\\Effect\\PostProcess.txt" with a block for each effect
// quality (0 none, 1 and 2 the glow), its three effects in both tiers, their pixel shaders and declarations.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace th::assetgen {

// (file name in the Effect folder, contents), in a fixed order.
std::vector<std::pair<std::string, std::string>> GlowChainFiles();

} // namespace th::assetgen
