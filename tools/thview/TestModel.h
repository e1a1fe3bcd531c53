// The hand-made test model of thview: a box machine with a glowing lamp, a piston on a bone moved by the
// clip "start", a shadow hull and a smoke emitter, with every effect, material, texture and the glow
// chain's list it needs, in the formats the game loads.
#pragma once

#include <string>

namespace th {

inline constexpr const char* kTestModelPath = ".\\Entity\\Machine.mdl";

// Writes the model and its assets under `folder` (a program folder); false with a reason. `size` scales
// every length (1: about 3 units across; the game's cells are 25 units).
bool WriteTestModel(const std::string& folder, std::string& error, float size = 1);

} // namespace th
