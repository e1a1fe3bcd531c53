// The real game session on fakes, with the real file system and the real simulation: a program folder with
// two official maps and a broken custom one, the session's windows and controls as fakes, and helpers to run
// frames and play the line. Shared by the session and editor tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "MapText.h"
#include "fs/FileSystem.h"
#include "game/objects/CCameraView.h"
#include "game/session/CGame.h"
#include "game/session/SessionFakes.h"
#include "support/ScopedGlobal.h"
#include "support/TempDir.h"

namespace th {

inline std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(MAPS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SessionTest : public testing::Test {
protected:
    void SetUp() override {
        dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 0\r\n");
        dir.Write("UIFiles/Menu.xml", "");
        dir.Write("UIFiles/Game.xml", "");
        dir.Write("UIFiles/ui.lua", "");
        WriteMap("Map/A Line.fct", "line.txt", "5", "2");
        WriteMap("Map/B Short.fct", "line.txt", "1", "50");
        WriteMap("CustomMap/Broken.fct", "deadend.txt", "5", "2");
        ASSERT_TRUE(fs.Mount());
        for (const char* name :
             {"Load", "Start", "Game",    "Win", "Lose",   "Survival", "Edit",    "Menu",       "Console",  "Crucible", "Armor",
              "Misc", "Motor", "Carbody", "Car", "Redcar", "Help",     "SurHelp", "ReplaySign", "LostSign", "Notice"})
            ui.widgets[name] = &windows[name];
        for (const char* name : {"GameTimeText", "GameCarText", "MapTimeText", "MapCarText", "MapInfoText", "RecordText",
                                 "ParText", "MarksText", "MarksGoalText", "GameVersion", "ConsoleText", "GameBonusText",
                                 "GameLostText", "LoseText", "GameSpeed4TipText", "GameHintTipText", "HelpLine3", "NoticeText"})
            ui.widgets[name] = &texts[name];
        for (const char* name : {"GameSpeed4Tip", "GameHintTip"})
            ui.widgets[name] = &toolTips[name];
        ui.widgets["TimeEditBox"] = &timeBox;
        ui.widgets["CarEditBox"] = &carBox;
        ui.widgets["MapListList"] = &mapList;
        ui.widgets["SurMapList"] = &survivalList;
        ui.widgets["Progress"] = &progress;
    }

    void TearDown() override {
        game.Quit(); // frees the mission, the camera and the pool
    }

    // A map from a fixture text, with its time limit (minutes) and car target replaced.
    void WriteMap(const char* path, const char* fixture, const char* minutes, const char* cars) {
        MapDocument map;
        std::string error;
        ASSERT_TRUE(MapFromText(ReadFixture(fixture), map, error)) << error;
        map.header.timeLimitMinutes = std::stof(minutes);
        map.header.carTarget = std::stoi(cars);
        FileSystem writer(dir.Path());
        const std::string folder = std::string(path).substr(0, std::string(path).find('/'));
        dir.Write(folder + "/.keep", "");
        std::string programPath = ".\\" + std::string(path);
        programPath.replace(programPath.find('/'), 1, "\\");
        IFile* file = writer.Open(programPath.c_str(), FileWrite);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(th::WriteMap(*file, map.header.timeLimitMinutes, map.header.carTarget, map.entities));
        writer.Close(file);
    }

    void Frame(float t) {
        engine.time = t;
        game.Update(t);
    }

    // Runs frames of 20 ms until `done` or `limit` ms of game time; returns the time reached.
    template <class Done>
    float RunUntil(float from, float limit, Done done) {
        float t = from;
        while (t < limit && !done()) {
            Steer();
            Frame(t += 20);
        }
        return t;
    }

    // The player: clicks the first turn point so that each raw part takes its way (crucible to the engine,
    // armor to the body, misc straight on).
    void Steer() {
        CTurnNode* t1 = nullptr;
        for (CNode* n : game.PlayRun().Line().nodes)
            if (n->kind == KindTurn && n->x == -187.5f && n->z == -12.5f) t1 = static_cast<CTurnNode*>(n);
        if (!t1 || !t1->QueueHead() || t1->QueueHead()->kind > ItemMisc) return;
        // Exits in probe order: +x (to the merge), -z (body), +z (engine).
        const int wanted[] = {2, 1, 0};
        const int clicks = (wanted[t1->QueueHead()->kind] - t1->CurrentExit() + 3) % 3;
        for (int i = 0; i < clicks; ++i)
            SendGameEvent(t1, g_evNodeClick);
    }

    // Opens a row and runs the loading frames; the number of frames it took.
    int Load(int row, int mode) {
        game.SetMode(mode);
        EXPECT_TRUE(game.OpenMission(row));
        int frames = 0;
        while (game.GetState() == GameLoading && frames < 10000) {
            Frame(0);
            ++frames;
        }
        return frames;
    }

    TempDir dir;
    FileSystem fs{dir.Path()};
    SessionEngine engine;
    SessionSystem system;
    SessionConsole console;
    SessionScript script;
    SessionSound sound;
    SessionRenderer renderer;
    FakeScene scene;
    FakeUIManager ui;
    StubIGameEdit editor;
    std::map<std::string, FakeWindow> windows;
    std::map<std::string, FakeText> texts;
    std::map<std::string, FakeToolTip> toolTips;
    FakeEditBox timeBox, carBox;
    MemoryList mapList, survivalList;
    FakeProgress progress;
    CGame game;
    ScopedGlobal<IEngine> engineSlot{g_engine, &engine};
    ScopedGlobal<ISystem> systemSlot{g_system, &system};
    ScopedGlobal<IConsole> consoleSlot{g_console, &console};
    ScopedGlobal<IScript> scriptSlot{g_script, &script};
    ScopedGlobal<ISound> soundSlot{g_sound, &sound};
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    ScopedGlobal<SceneManager> sceneSlot{g_sceneManager, &scene};
    ScopedGlobal<IUIManager> uiSlot{g_uiManager, &ui};
    ScopedGlobal<IGameEdit> editorSlot{g_gameEdit, &editor};
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fs};
    ScopedGlobal<IGame> gameSlot{g_game, &game};
    ScopedGlobal<IFactoryHost> hostSlot{g_factoryHost, &game};
};

} // namespace th
