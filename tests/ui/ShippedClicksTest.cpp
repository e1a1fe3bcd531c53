// Every button of the game's own windows takes the click aimed at its middle: the windows a mission shows
// together (the top bar with its signs, the cards, the pause window, Win and Lose), in the orders the game
// shows them, and every window of every shipped layout alone and over the top bar.
#include <map>

#include "ShippedUiFixture.h"
#include "core/InputEvent.h"
#include "ui/uiWindow.h"

namespace th {
namespace {

constexpr const char* kCards[] = {"Help",  "SurHelp", "Crucible", "Armor",  "Misc",
                                  "Motor", "Carbody", "Car",      "Redcar", "RuleCard"};

class ShippedClicksTest : public ShippedUiFixture {
protected:
    void HideAll() {
        for (size_t i = 0; i < ui.GetWindowCount(); ++i)
            ui.GetWindow(i)->SetVisible(false);
        MoveTo(0, 0); // the hidden windows leave the shown list
    }
    // The widgets that take input in a window's subtree, each of them and its windows visible.
    static void InputWidgets(UI* widget, std::vector<UI*>& out) {
        if (!widget->IsVisible()) return;
        auto* window = dynamic_cast<uiWindow*>(widget);
        if (!window) {
            if (widget->TakesInput()) out.push_back(widget);
            return;
        }
        for (size_t i = 0; i < window->GetChildCount(); ++i)
            InputWidgets(window->GetChild(i), out);
    }
    // The widget the cursor reaches at the middle of `widget`, or an empty string when it is `widget`.
    std::string Miss(UI* widget) {
        const UIRect& r = widget->GetRect();
        MoveTo(Mid(r.left, r.right), Mid(r.top, r.bottom));
        if (ui.GetHover() == widget) return "";
        const char* hover = ui.GetHover() ? ui.GetHover()->GetName() : "nothing";
        return std::string(widget->GetName()) + " at its middle gives " + hover;
    }
    // What the game does when a mission opens (the top bar, its signs off) or a best run plays (its sign on,
    // no hint).
    void OpenMission(bool watching) {
        Lua("Game:Show() ShowGameSpeed(1) HideUI('LostSign')");
        Lua(watching ? "ShowUI('ReplaySign') HideUI('GameHint')" : "HideUI('ReplaySign')");
    }
    // The top bar's buttons beside `window`, shown over it, take their clicks.
    void ExpectBarReachedBeside(UI* window, const std::string& shown);
    void ExpectAllReached(const std::vector<const char*>& windows, const std::string& scene) {
        int widgets = 0;
        for (const char* name : windows) {
            std::vector<UI*> found;
            InputWidgets(Find(name), found);
            for (UI* w : found) {
                ++widgets;
                EXPECT_EQ(Miss(w), "") << scene;
            }
        }
        EXPECT_GT(widgets, 0) << scene;
    }
};

// A mission's windows as the game shows them: each shown after the ones before it (a sign shown later than
// the bar, a card or the pause window over both). `reached` names the windows whose every button must take
// its clicks; a window not named there lies under a later one that covers it on purpose.
TEST_F(ShippedClicksTest, EveryButtonOfAMissionsWindowsTakesItsClick) {
    struct Scene {
        std::string name;
        bool watching;
        std::vector<std::string> shown; // after the top bar, in this order
        std::vector<const char*> reached;
    };
    std::vector<Scene> scenes = {
        {"the top bar", false, {}, {"Game"}},
        {"a best run", false, {"ReplaySign"}, {"Game"}},
        {"parts lost", false, {"LostSign"}, {"Game"}},
        {"parts lost in a best run", true, {"LostSign"}, {"Game"}},
        {"paused", false, {"LostSign", "GameQuit"}, {"Game", "GameQuit"}},
        {"paused in a best run", true, {"LostSign", "GameQuit"}, {"Game", "GameQuit"}},
        {"won", false, {"LostSign", "Win"}, {"Game", "Win"}},
        {"won in a best run", true, {"Win"}, {"Game", "Win"}},
        {"lost", false, {"LostSign", "Lose"}, {"Game", "Lose"}},
        {"options from the pause", false, {"GameQuit", "Options"}, {"Options"}}, // a page over the minimap
    };
    for (const char* card : kCards) {
        const std::string c = card;
        scenes.push_back({c + " up", false, {c}, {"Game", card}});
        scenes.push_back({c + " at a loss", false, {"LostSign", c}, {"Game", card}});
        scenes.push_back({c + ", then a loss", false, {c, "LostSign"}, {"Game", card}});
        scenes.push_back({c + " in a best run", true, {"LostSign", c}, {"Game", card}});
        scenes.push_back({c + ", then the top bar's Pause", false, {c, "GameQuit"}, {"Game", "GameQuit"}});
        scenes.push_back({c + ", a loss, then the Pause", false, {c, "LostSign", "GameQuit"}, {"Game", "GameQuit"}});
    }
    for (const Scene& s : scenes) {
        HideAll();
        OpenMission(s.watching);
        for (const std::string& w : s.shown)
            Lua("ShowUI('" + w + "')");
        ExpectAllReached(s.reached, s.name);
    }
}

// A page or a dialog waits under the question asked over it: its buttons beside the question take no click
// (Play beside "Paste code" started the mission with the question left over it), the question's do.
TEST_F(ShippedClicksTest, APageWaitsUnderTheQuestionAskedOverIt) {
    const std::pair<const char*, const char*> asked[] = {
        {"Start", "PasteWindow"},     {"Start", "DeleteWindow"}, {"Start", "AnimationAsk"},
        {"Survival", "AnimationAsk"}, {"Edit", "EditQuit"},      {"Edit", "ReplaceWindow"},
        {"Edit", "OpenMapWindow"},    {"Options", "Controls"},   {"GameQuit", "Options"}};
    for (const auto& [page, question] : asked) {
        HideAll();
        Lua(std::string("ShowUI('") + page + "') ShowUI('" + question + "')");
        const std::string scene = std::string(question) + " over " + page;
        ExpectAllReached({question}, scene);
        std::vector<UI*> under;
        InputWidgets(Find(page), under);
        ASSERT_FALSE(under.empty()) << page;
        for (UI* w : under)
            EXPECT_NE(Miss(w), "") << scene << ": " << w->GetName() << " took the click";
    }
}

// The fault that started it: once "N parts lost" was shown under the bar, the bar's buttons were dead.
TEST_F(ShippedClicksTest, TheTopBarStillAnswersOnceAPartIsLost) {
    using testing::Return;
    HideAll();
    OpenMission(false);
    Lua("ShowUI('LostSign') SetTextText('GameLostText', '3 parts lost')");
    EXPECT_CALL(fakes.game, SetGameSpeed(4));
    ClickOn("GameSpeed4");
    EXPECT_CALL(fakes.game, ShowHint()).WillOnce(Return(true));
    ClickOn("GameHint");
    ClickOn("GamePause");
    EXPECT_TRUE(Shown("GameQuit"));
}

// A run that is over has nothing to pause, hold or hint: Win and Lose take those buttons off the top bar
// (Pause there, then Resume, set the factory going again behind the Lose window), and a pause asked as the
// run ended goes with them; the next run's bar has them again.
TEST_F(ShippedClicksTest, AFinishedRunLeavesNothingToResume) {
    const char* controls[] = {"GameHint", "GameSpeedHold", "GameSpeed1", "GameSpeed2", "GameSpeed4", "GamePause"};
    for (const char* end : {"Win", "Lose"}) {
        HideAll();
        OpenMission(false);
        Lua("ShowUI('LostSign') GameQuit:Show()");
        Lua(std::string(end) + ":Show()");
        EXPECT_FALSE(Shown("GameQuit")) << end;
        for (const char* c : controls)
            EXPECT_FALSE(Shown(c)) << c << " beside " << end;
        EXPECT_TRUE(Shown("GameTimeText"));
        EXPECT_TRUE(Shown("GameMap"));
        Lua(std::string(end) + ":Hide()");
        OpenMission(false);
        for (const char* c : controls)
            EXPECT_TRUE(Shown(c)) << c << " on the next run";
    }
}

// Every window of every shipped layout, alone and over the top bar: its buttons take their clicks, and the
// bar's too wherever the window does not lie.
TEST_F(ShippedClicksTest, EveryWindowAloneAndOverTheTopBarTakesItsClicks) {
    UI* bar = Find("Game");
    ASSERT_NE(bar, nullptr);
    std::vector<UI*> windows;
    for (size_t i = 0; i < ui.GetWindowCount(); ++i)
        windows.push_back(ui.GetWindow(i));
    ASSERT_GT(windows.size(), 30u);
    // The progress window of an animation shows Cancel while it saves and OK in the same place once done.
    const std::map<std::string, std::vector<std::string>> states = {
        {"AnimationWindow", {"HideUI('AnimationOk')", "HideUI('AnimationCancel')"}}};
    for (UI* window : windows) {
        const std::string name = window->GetName();
        const auto it = states.find(name);
        for (const std::string& state : it == states.end() ? std::vector<std::string>{""} : it->second) {
            const std::string shown = name + (state.empty() ? "" : " (" + state + ")");
            HideAll();
            Lua("ShowUI('" + name + "') " + state);
            std::vector<UI*> own;
            InputWidgets(window, own);
            for (UI* w : own)
                EXPECT_EQ(Miss(w), "") << shown << " alone";
            if (window == bar) continue;

            HideAll();
            OpenMission(false);
            Lua("ShowUI('" + name + "') " + state);
            for (UI* w : own)
                EXPECT_EQ(Miss(w), "") << shown << " over the top bar";
            ExpectBarReachedBeside(window, shown);
        }
    }
}

void ShippedClicksTest::ExpectBarReachedBeside(UI* window, const std::string& shown) {
    std::vector<UI*> bars;
    InputWidgets(Find("Game"), bars);
    for (UI* w : bars) {
        const UIRect& r = w->GetRect();
        const bool under = window->TakesInput() && window->HitTest(Mid(r.left, r.right), Mid(r.top, r.bottom));
        if (under) continue; // the window lies over it
        EXPECT_EQ(Miss(w), "") << "under " << shown;
    }
}

} // namespace
} // namespace th
