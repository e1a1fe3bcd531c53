// The game's own interface (the assembled game folder) on the real script system and UI manager: every layout
// loads without a warning, the windows the session needs are there, and every function and method the
// layouts' scripts call exists once ui.lua and the layouts have run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "fs/FileSystem.h"
#include "render/null/RendererNull.h"
#include "render/resources/CResourceManager.h"
#include "script/CScript.h"
#include "script/ScriptFunctions.h"
#include "support/FakeSubsystems.h"
#include "ui/CUIManager.h"

namespace th {
namespace {

// Turns the four XML entities back into characters in successive passes. The ampersand pass must
// stay last: "&amp;lt;" then ends as "&lt;", while an earlier ampersand pass would let it decay
// further to "<".
std::string Unescape(std::string s) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        // The search resumes after the inserted text, so a replacement is not read again:
        // "&amp;amp;" becomes "&amp;" and stops there.
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    return s;
}

class ShippedLayoutsTest : public testing::Test {
protected:
    void SetUp() override {
        using testing::_;
        // Both handlers go in before anything is mounted or loaded, so errors and warnings raised
        // during set-up also land in the list the test checks.
        ON_CALL(fakes.engine, ErrorText(_)).WillByDefault([this](const std::string& t) { messages.push_back("error: " + t); });
        ON_CALL(fakes.engine, WarningText(_)).WillByDefault([this](const std::string& t) {
            messages.push_back("warning: " + t);
        });
        ON_CALL(fakes.renderConfig, GetSettings()).WillByDefault(testing::ReturnRef(quality));
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(fileSystem.Mount());
        ASSERT_TRUE(renderer.Init());
        ASSERT_TRUE(renderer.CreateDevice());
        ASSERT_TRUE(script.Init());
        ASSERT_TRUE(script.DoFile(".\\UIFiles\\ui.lua"));
        ui.Init();
    }
    void TearDown() override {
        // The reverse of the set-up order: the UI goes down while the script system is still up.
        ui.Shutdown();
        script.Shutdown();
    }

    FakeSubsystems fakes;
    FileSystem fileSystem{GAME_DIR};
    RendererNull renderer;
    CResourceManager resources;
    CScript script;
    CUIManager ui;
    RenderSettings quality;
    std::vector<std::string> messages;
    // The slots are declared after the objects they point to, so they are destroyed first.
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fileSystem};
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    ScopedGlobal<ResourceManager> resourcesSlot{g_resourceManager, &resources};
    ScopedGlobal<IScript> scriptSlot{g_script, &script};
    ScopedGlobal<IUIManager> uiSlot{g_uiManager, &ui};
};

TEST_F(ShippedLayoutsTest, EveryLayoutLoadsAndEveryCalledFunctionExists) {
    std::vector<std::filesystem::path> layouts;
    for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/UIFiles"))
        if (e.path().extension() == ".xml") layouts.push_back(e.path());
    // Directory order is unspecified; sorting makes the layouts load in the same order on every
    // run.
    std::sort(layouts.begin(), layouts.end());
    for (const auto& path : layouts)
        EXPECT_NE(ui.LoadLayout((".\\UIFiles\\" + path.filename().string()).c_str()), nullptr) << path;
    // The message is streamed only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(messages.empty()) << messages.front();

    for (const char* name :
         {"Menu",           "Start",      "Survival",      "Load",         "Progress",    "Game",        "Win",
          "Lose",           "Edit",       "GameQuit",      "EditQuit",     "Console",     "Options",     "UpdateWindow",
          "UpdateProgress", "Update",     "DownloadError", "Crucible",     "Armor",       "Misc",        "Motor",
          "Carbody",        "Car",        "Redcar",        "Help",         "SurHelp",     "GameVersion", "MapListList",
          "SurMapList",     "RecordText", "MapInfoText",   "GameTimeText", "GameCarText", "MapTimeText", "MapCarText",
          "TimeEditBox",    "CarEditBox", "ConsoleText"})
        EXPECT_NE(ui.FindUI(name), nullptr) << name;

    // Every call in a layout script: plain functions, and methods of the widget objects.
    const std::regex handler("<(On[A-Za-z]+)>([^<]*)</On[A-Za-z]+>");
    // Group 1 is the function or object and group 3 the method, empty for a plain call:
    // Menu:Hide() gives Menu and Hide.
    const std::regex call("([A-Za-z_][A-Za-z0-9_]*)(:([A-Za-z_][A-Za-z0-9_]*))?\\s*\\(");
    std::set<std::string> checks;
    for (const auto& path : layouts) {
        std::ifstream in(path);
        const std::string xml(std::istreambuf_iterator<char>(in), {});
        for (auto h = std::sregex_iterator(xml.begin(), xml.end(), handler); h != std::sregex_iterator(); ++h) {
            // The file is read as raw text, not through an XML parser, so the script body still
            // holds its entities.
            const std::string body = Unescape((*h)[2]);
            for (auto c = std::sregex_iterator(body.begin(), body.end(), call); c != std::sregex_iterator(); ++c) {
                const size_t at = static_cast<size_t>(c->position());
                // Skips the tail of a longer expression. In string.format(...) the match starts at
                // "format", after a dot, and would wrongly be looked up as a global.
                if (at > 0 &&
                    (body[at - 1] == '.' || body[at - 1] == ':' || std::isalnum(static_cast<unsigned char>(body[at - 1]))))
                    continue;
                const std::string name = (*c)[1], method = (*c)[3];
                // The set keeps one check per distinct call. In the method form, "and" stops at a
                // missing object before its field is indexed.
                checks.insert(method.empty()
                                  ? "type(" + name + ") == 'function'"
                                  : "type(" + name + ") == 'table' and type(" + name + "." + method + ") == 'function'");
            }
        }
    }
    // Guards against the patterns matching next to nothing, which would let the loop below pass
    // without testing the scripts. It counts before the function table adds its own checks.
    EXPECT_GT(checks.size(), 25u);
    // A widget named like a game function would hide it from every script: none may be.
    for (const ScriptFunction& f : ScriptFunctionTable())
        checks.insert(std::string("type(") + f.name + ") == 'function'");
    // Runs after every layout has loaded, so a script may name a widget from another layout. A
    // false assert raises a Lua error, seen here as a non-zero result.
    for (const std::string& check : checks)
        EXPECT_EQ(script.DoString(("assert(" + check + ")").c_str()), 0) << check;
}

} // namespace
} // namespace th
