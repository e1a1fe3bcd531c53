// Every subsystem replaced by a lenient mock for the length of a test; the global pointers are restored
// afterwards. Tests set expectations on the members they care about. Construction and destruction live in
// FakeSubsystems.cpp, so the mocks' code is compiled once there rather than in every test that uses them.
#pragma once

#include "support/Mocks.h"
#include "support/ScopedGlobal.h"

namespace th {

struct FakeSubsystems {
    FakeSubsystems();
    ~FakeSubsystems();
    FakeSubsystems(const FakeSubsystems&) = delete;
    FakeSubsystems& operator=(const FakeSubsystems&) = delete;

    testing::NiceMock<MockIEngine> engine;
    testing::NiceMock<MockISystem> system;
    testing::NiceMock<MockIConsole> console;
    testing::NiceMock<MockIFileSystem> fileSystem;
    testing::NiceMock<MockIGame> game;
    testing::NiceMock<MockIGameEdit> gameEdit;
    testing::NiceMock<MockIScript> script;
    testing::NiceMock<MockIUIManager> uiManager;
    testing::NiceMock<MockISound> sound;
    testing::NiceMock<MockRenderer> renderer;
    testing::NiceMock<MockResourceManager> resourceManager;
    testing::NiceMock<MockRenderConfig> renderConfig;
    testing::NiceMock<MockSceneManager> sceneManager;

    ScopedGlobal<IEngine> engineSlot{g_engine, &engine};
    ScopedGlobal<ISystem> systemSlot{g_system, &system};
    ScopedGlobal<ISystem> activeSystemSlot{g_activeSystem, &system};
    ScopedGlobal<IConsole> consoleSlot{g_console, &console};
    ScopedGlobal<IFileSystem> fileSystemSlot{g_fileSystem, &fileSystem};
    ScopedGlobal<IGame> gameSlot{g_game, &game};
    ScopedGlobal<IFactoryHost> hostSlot{g_factoryHost, &game};
    ScopedGlobal<IGameEdit> gameEditSlot{g_gameEdit, &gameEdit};
    ScopedGlobal<IScript> scriptSlot{g_script, &script};
    ScopedGlobal<IUIManager> uiManagerSlot{g_uiManager, &uiManager};
    ScopedGlobal<ISound> soundSlot{g_sound, &sound};
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    ScopedGlobal<ResourceManager> resourceManagerSlot{g_resourceManager, &resourceManager};
    ScopedGlobal<RenderConfig> renderConfigSlot{g_renderConfig, &renderConfig};
    ScopedGlobal<SceneManager> sceneManagerSlot{g_sceneManager, &sceneManager};
};

} // namespace th
