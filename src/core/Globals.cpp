// The global pointers through which every subsystem reaches the others.
// Lifetime: each points at one statically constructed object that lives until process exit; the program's
// wiring (app/Wiring.cpp) sets them during static construction, before the entry function runs, and tests
// swap them for fakes. Threads: main thread only; the update thread touches none of them.
#include "core/IConsole.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "game/editor/IGameEdit.h"
#include "game/objects/IFactoryHost.h"
#include "game/session/IGame.h"
#include "game/update/UpdateCheck.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "render/resources/ResourceManager.h"
#include "scene/SceneManager.h"
#include "script/IScript.h"
#include "sound/ISound.h"
#include "ui/IUIManager.h"

namespace th {

// Zero-initialised before any constructor runs, so wiring order across files does not matter.
IGame* g_game = nullptr;
// The same object as g_game in the program; the simulation sees only this side of it.
IFactoryHost* g_factoryHost = nullptr;
IGameEdit* g_gameEdit = nullptr;
IConsole* g_console = nullptr;
IEngine* g_engine = nullptr;
IFileSystem* g_fileSystem = nullptr;
ISound* g_sound = nullptr;
ISystem* g_system = nullptr;
ISystem* g_activeSystem = nullptr;
RenderConfig* g_renderConfig = nullptr;
Renderer* g_renderer = nullptr;
ResourceManager* g_resourceManager = nullptr;
SceneManager* g_sceneManager = nullptr;
IScript* g_script = nullptr;
IUIManager* g_uiManager = nullptr;
// The update check's starter; null until the update check is part of the program.
IUpdateCheck* g_updateCheck = nullptr;

} // namespace th
