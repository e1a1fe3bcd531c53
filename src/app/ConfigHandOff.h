// The player's settings on their way in: ".\Config.cfg" is read once, by the settings reader, and its values
// go to the parts that use them. The renderer, the render configuration and sound never see the file.
// Saving goes the other way: the Options page's "SaveConfig" collects the live values and calls the writer.
#pragma once

#include <string>

namespace th {

class IFileSystem;
class Renderer;
class RenderConfig;
class ISound;

// Reads ".\Config.cfg" and hands its values on: the video settings to the renderer, the quality settings to
// the render configuration, the volumes and switches to sound, each before its Init. A null part is left out
// (a tool without sound). False, with the message of the fatal path in `error`, when the file is missing.
bool HandOnConfig(IFileSystem& fileSystem, Renderer* renderer, RenderConfig* renderConfig, ISound* sound, std::string& error);

} // namespace th
