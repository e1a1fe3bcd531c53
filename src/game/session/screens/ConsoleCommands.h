// The console's commands of the game: quit, the frame rate and its cap, the renderer's figures, screenshots,
// autoplay, where a ground point is on the screen, and the console's text written to a file.
#pragma once

namespace th {

class IConsole;

void RegisterSessionCommands(IConsole& console);

} // namespace th
