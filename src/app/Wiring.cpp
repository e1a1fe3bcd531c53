// The program's wiring: the one object of each subsystem, constructed before the entry function runs, and
// the global pointers set to them. Subsystems this build does not have yet keep a null pointer; the
// engine's start-up names the first one missing and stops.
#include "app/Wiring.h"

#include "app/ConfigHandOff.h"

#include "core/CConsole.h"
#include "core/CEngine.h"
#include "core/CSystem.h"
#include "core/ProgramFolder.h"
#include "fs/FileSystem.h"
#include "game/editor/CGameEdit.h"
#include "game/session/CGame.h"
#include "game/update/CUpdateCheck.h"
#include "render/gl/RendererGL.h"
#include "render/post/CRenderConfig.h"
#include "render/resources/CResourceManager.h"
#include "scene/BaseSceneManager.h"
#include "script/CScript.h"
#include "sound/CSound.h"
#include "ui/CUIManager.h"

namespace th {
namespace {

CEngine s_engine;
CSystem s_system;
CConsole s_console;
// ".\" is the working folder, which the entry function makes the data folder.
FileSystem s_fileSystem(".");
CGame s_game;
CGameEdit s_gameEdit(s_game.PlayRun(), s_game.HostForEditor());
CUpdateCheck s_updateCheck;
RendererGL s_renderer;
CResourceManager s_resourceManager;
BaseSceneManager s_sceneManager;
CRenderConfig s_renderConfig;
CScript s_script;
CUIManager s_uiManager;
CSound s_sound;

struct Wiring {
    Wiring() {
        g_engine = &s_engine;
        g_system = &s_system;
        g_console = &s_console;
        g_fileSystem = &s_fileSystem;
        g_game = &s_game;
        g_factoryHost = &s_game;
        g_gameEdit = &s_gameEdit;
        g_updateCheck = &s_updateCheck;
        g_renderer = &s_renderer;
        g_resourceManager = &s_resourceManager;
        g_sceneManager = &s_sceneManager;
        g_renderConfig = &s_renderConfig;
        g_script = &s_script;
        g_uiManager = &s_uiManager;
        g_sound = &s_sound;
        s_game.Parts().backdrop.Enable(true);
        s_engine.SetSettingsStep(
            [](std::string& error) { return HandOnConfig(s_fileSystem, &s_renderer, &s_renderConfig, &s_sound, error); });
    }
} s_wiring;

} // namespace

void UseProgramLayout(const ProgramLayout& layout) {
    SetCurrentProgramLayout(layout);
    s_fileSystem.SetUserRoot(layout.userFolder);
    // The online update replaces the program in its folder: only a play folder the game owns may do that.
    s_updateCheck.SetEnabled(!layout.installed && layout.userFolder.empty());
}
} // namespace th
