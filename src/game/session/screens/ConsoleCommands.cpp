// The console's commands of the session (see ConsoleCommands.h).
#include "game/session/screens/ConsoleCommands.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/IConsole.h"
#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/session/CGame.h"
#include "render/Renderer.h"
#include "render/Screenshot.h"
#include "scene/SceneManager.h"

namespace th {

namespace {

constexpr const char* kConsoleDumpPath = ".\\Console.txt";

void ConsoleQuit(ConsoleArg) { g_game->Quit(); }
void ConsoleShowFps(ConsoleArg arg) { g_engine->ShowFps(arg.integer != 0); }
// "framecap" prints the frame cap; "framecap N" sets it (0: none) until the settings are saved or the game ends.
void ConsoleFrameCap(ConsoleArg arg) {
    if (arg.text && *arg.text) g_engine->SetFrameCap(std::atoi(arg.text));
    const int cap = g_engine->GetFrameCap();
    if (cap > 0) g_engine->Print("Frame cap: %d frames a second\n", cap);
    else g_engine->Print("Frame cap: none\n");
}
// "autoplay" switches the turn-point strategy on and off; "autoplay 1" / "autoplay 0" set it.
void ConsoleAutoplay(ConsoleArg arg) {
    auto* game = dynamic_cast<CGame*>(g_game);
    if (!game) return;
    const bool on = arg.text ? std::atoi(arg.text) != 0 : !game->IsAutoplay();
    game->SetAutoplay(on);
    g_engine->Print(on ? "Autoplay on\n" : "Autoplay off\n");
}
void ConsoleShader(ConsoleArg) {
    const RendererCaps* caps = g_renderer->GetCaps();
    if (!caps) return;
    g_engine->Print("Technique: %s, VS Version: %s, PS Version: %s, TwoSidedStencil: %s\n", caps->technique.c_str(),
                    caps->vertexShaderVersion.c_str(), caps->pixelShaderVersion.c_str(),
                    caps->twoSidedStencil ? "true" : "false");
}
void ConsoleFrame(ConsoleArg) {
    int front = 0, back = 0;
    g_sceneManager->GetFrameTimes(front, back);
    const float fps = g_engine->GetFps();
    g_engine->Print("All: %d, Game: %d, Front End: %d, Back End: %d\n", fps > 0 ? static_cast<int>(1000 / fps) : 0,
                    g_game->GetUpdateMillis(), front, back);
}
void ConsoleDrawDetail(ConsoleArg) {
    int calls = 0, triangles = 0, shadowFaces = 0;
    g_sceneManager->GetRenderStats(calls, triangles, shadowFaces);
    g_engine->Print("Draw Calls: %d, Triangles: %d, Shadow Faces: %d\n", calls, triangles, shadowFaces);
}

void ConsoleScreenshot(ConsoleArg) {
    std::string failure;
    if (!SaveScreenshotAndReport(&failure)) g_game->ShowNotice(failure.c_str());
}
// "where X Z" says where the ground point (X, Z) is drawn on the screen, for a script that clicks there.
void ConsoleWhere(ConsoleArg arg) {
    char* end = nullptr;
    const char* text = arg.text ? arg.text : "";
    const float x = std::strtof(text, &end);
    const bool gotX = end != text;
    const char* rest = end;
    const float z = std::strtof(rest, &end);
    auto* game = dynamic_cast<CGame*>(g_game);
    int sx = 0, sy = 0;
    if (!gotX || end == rest || !std::isfinite(x) || !std::isfinite(z)) g_engine->Print("Usage: where X Z\n");
    else if (!game || !game->ScreenPoint({x, 0.0f, z}, sx, sy)) g_engine->Print("Ground %g,%g is off the screen\n", x, z);
    else g_engine->Print("Ground %g,%g is at %d,%d on the screen\n", x, z, sx, sy);
}
// "condump" writes the console's last messages to .\Console.txt, for a bug report (or a script that reads the
// hints): more than the open console shows, which starts over every 16 messages.
void ConsoleDump(ConsoleArg) {
    const char* text = g_console->GetHistory();
    const std::string contents = text ? text : "";
    std::string failure;
    if (SafeWriteBytes(*g_fileSystem, kConsoleDumpPath, contents, &failure))
        g_engine->Print("Console written to %s\n", kConsoleDumpPath);
    else g_engine->Warning("%s\n", failure.c_str());
}

} // namespace

void RegisterSessionCommands(IConsole& console) {
    console.AddCommand("quit", ConsoleQuit, ConsoleArgKind::None);
    console.AddCommand("exit", ConsoleQuit, ConsoleArgKind::None);
    console.AddCommand("showfps", ConsoleShowFps, ConsoleArgKind::Integer);
    console.AddCommand("shader", ConsoleShader, ConsoleArgKind::None);
    console.AddCommand("frame", ConsoleFrame, ConsoleArgKind::None);
    console.AddCommand("drawdetail", ConsoleDrawDetail, ConsoleArgKind::None);
    console.AddCommand("screenshot", ConsoleScreenshot, ConsoleArgKind::None);
    console.AddCommand("autoplay", ConsoleAutoplay, ConsoleArgKind::String);
    console.AddCommand("framecap", ConsoleFrameCap, ConsoleArgKind::String);
    console.AddCommand("condump", ConsoleDump, ConsoleArgKind::None);
    console.AddCommand("where", ConsoleWhere, ConsoleArgKind::String);
}

} // namespace th
