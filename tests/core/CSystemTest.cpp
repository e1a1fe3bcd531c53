// Platform layer on SDL2: the window size rule, the key table, and SDL events pushed through SDL's own
// queue and pumped into engine input events. Opens a real window, so it runs under xvfb-run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "core/CSystem.h"
#include "support/FakeSubsystems.h"

namespace th {
namespace {

using testing::_;
using testing::Return;

// Checks the window size arithmetic and the key table as plain functions, then drives a CSystem
// with hand-built SDL events and compares the engine events that come out. The fixture's helpers
// each build one SDL event; Pump queues a batch, lets the system drain it and returns what the
// faked engine was told through PostEvent. Each test gets a new fixture, but SDL's queue belongs
// to the process, so SetUp empties it first. Within one test the same CSystem is kept, so held-key
// state carries from one Pump to the next.
TEST(WindowSizeTest, Rule) {
    const struct {
        int w, h, maxW, maxH, expectW, expectH;
    } cases[] = {
        {1024, 768, 1018, 706, 941, 706},  // too tall: width from the height
        {800, 600, 1018, 706, 800, 600},   // fits: unchanged
        {1018, 600, 1018, 706, 1018, 600}, // equal width does not fit: 706 * 1.697 > 1018, so width-bound
        {1920, 1080, 1000, 900, 1000, 562},
    };
    // The height in the first row limits the result: 706 * 1024 / 768 = 941.3, cut to 941. In the
    // last row the width does: 1000 * 1080 / 1920 = 562.5, cut to 562. Fractions are dropped, not
    // rounded.
    for (const auto& c : cases) {
        const ClientSize s = WindowedClientSize(c.w, c.h, ClientSize{c.maxW, c.maxH});
        EXPECT_EQ(s.width, c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.expectH) << c.w << "x" << c.h;
    }
    // The width loses 3 on both sides, 1024 - 6 = 1018. The height loses 38, twice the 19, and a
    // further 12, which leaves 718.
    const ClientSize m = MaxClientSize(1024, 768, 3, 4, 19);
    EXPECT_EQ(m.width, 1018);
    EXPECT_EQ(m.height, 768 - 38 - 12);
}

// SDL's letter keycodes are lowercase while the expected codes are uppercase, so SDLK_a (97) must
// become 65. A key with no entry, such as SDLK_AUDIOPLAY, gives 0.
TEST(KeyMapTest, Win32Codes) {
    const struct {
        SDL_Keycode sdl;
        int code;
    } cases[] = {{SDLK_a, 'A'},     {SDLK_z, 'Z'},     {SDLK_0, '0'},         {SDLK_9, '9'},      {SDLK_ESCAPE, 27},
                 {SDLK_RETURN, 13}, {SDLK_SPACE, 32},  {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},      {SDLK_LEFT, 37},
                 {SDLK_DOWN, 40},   {SDLK_F1, 112},    {SDLK_F12, 123},       {SDLK_KP_0, 96},    {SDLK_DELETE, 46},
                 {SDLK_END, 35},    {SDLK_LSHIFT, 16}, {SDLK_BACKQUOTE, 192}, {SDLK_AUDIOPLAY, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MapSdlKey(c.sdl), c.code) << SDL_GetKeyName(c.sdl);
}

class CSystemEventTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        ON_CALL(fakes.renderer, GetResolution(_, _)).WillByDefault([](int& w, int& h) {
            w = 640;
            h = 480;
        });
        ON_CALL(fakes.renderer, IsFullscreen()).WillByDefault(Return(false));
        // Records events in the order the system posts them; the tests compare whole lists, so an
        // extra or reordered event fails too.
        ON_CALL(fakes.engine, PostEvent(_, _, _)).WillByDefault([this](int32_t k, int32_t a, int32_t b) {
            posted.push_back(InputEvent{k, a, b});
        });
        // Pumping first moves pending platform events into the queue, where the flush can drop
        // them. Without both steps, leftovers from SDL's start or an earlier test could show up in
        // the first Pump.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Pushing an event does not change SDL's own keyboard state, so a test that needs a modifier
    // held must pass it in mod.
    static SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return e;
    }
    static SDL_Event Motion(Uint32 state, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event Button(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        return e;
    }
    static SDL_Event Wheel(int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return e;
    }

    // Pushes the events through SDL's queue and pumps them the way the engine's frame does.
    std::vector<InputEvent> Pump(std::vector<SDL_Event> events) {
        // Starts each batch from an empty list, so a result holds only the events of its own call.
        // The whole batch is queued before the single PumpMessages.
        posted.clear();
        for (SDL_Event& e : events)
            EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        system.PumpMessages();
        return posted;
    }

    // Declared before system, so the fakes are built first and are still there while system is
    // destroyed.
    FakeSubsystems fakes;
    CSystem system;
    std::vector<InputEvent> posted;
};

using Events = std::vector<InputEvent>;

TEST_F(CSystemEventTest, KeysAndTypedCharacters) {
    EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_1), Text("1"), Key(SDL_KEYUP, SDLK_1)}),
              (Events{{EventKey, '1', 1}, {EventChar, '1', 1}, {EventKey, '1', 0}}));
    // Backspace, Enter and Escape produce a character of their own, as the game's widgets expect.
    EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_BACKSPACE)}), (Events{{EventKey, 8, 1}, {EventChar, 8, 1}}));
    // Latin-1 text passes as one-byte codes; other characters have no code and are dropped.
    EXPECT_EQ(Pump({Text("a\xC3\xA9\xE2\x82\xAC")}), (Events{{EventChar, 'a', 1}, {EventChar, 0xE9, 1}}));
}

// The key table does map this key to 96, as the release shows; only the press is held back, and
// the typed '0' still arrives.
TEST_F(CSystemEventTest, NumpadZeroHasNoKeyDown) {
    EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_KP_0), Text("0"), Key(SDL_KEYUP, SDLK_KP_0)}),
              (Events{{EventChar, '0', 1}, {EventKey, 96, 0}}));
}

// Only the text is dropped while Control is held; the press and release of 'C' still reach the
// engine.
TEST_F(CSystemEventTest, ControlSuppressesCharacters) {
    EXPECT_EQ(Pump({Key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL), Key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL), Text("c"),
                    Key(SDL_KEYUP, SDLK_c, KMOD_LCTRL), Key(SDL_KEYUP, SDLK_LCTRL)}),
              (Events{{EventKey, 17, 1}, {EventKey, 'C', 1}, {EventKey, 'C', 0}, {EventKey, 17, 0}}));
    EXPECT_EQ(Pump({Text("c")}), (Events{{EventChar, 'c', 1}})); // released again
    // Both Control keys down, one released: Control is still held.
    Pump({Key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL), Key(SDL_KEYDOWN, SDLK_RCTRL, KMOD_CTRL),
          Key(SDL_KEYUP, SDLK_LCTRL, KMOD_RCTRL)});
    EXPECT_EQ(Pump({Text("c")}), Events{});
    // This release carries no modifier, so neither Control key is held any more and text passes
    // again.
    Pump({Key(SDL_KEYUP, SDLK_RCTRL)});
    EXPECT_EQ(Pump({Text("c")}), (Events{{EventChar, 'c', 1}}));
}

TEST_F(CSystemEventTest, MouseButtonsWheelAndDrags) {
    EXPECT_EQ(Pump({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT),
                    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE)}),
              (Events{{EventKey, 1, 1}, {EventKey, 1, 0}, {EventKey, 2, 1}, {EventKey, 4, 0}}));
    // Each wheel step becomes a press and release pair, 59 for up and 58 for down, so Wheel(-2)
    // gives four events.
    EXPECT_EQ(Pump({Wheel(1)}), (Events{{EventKey, 59, 1}, {EventKey, 59, 0}}));
    EXPECT_EQ(Pump({Wheel(-2)}), (Events{{EventKey, 58, 1}, {EventKey, 58, 0}, {EventKey, 58, 1}, {EventKey, 58, 0}}));
    EXPECT_EQ(Pump({Wheel(0)}), Events{});
    // Motion is posted only with the left button as the sole one held; right, both together or
    // none give nothing.
    EXPECT_EQ(Pump({Motion(SDL_BUTTON_LMASK, 30, 40)}), (Events{{EventMouseMove, 30, 40}}));
    EXPECT_EQ(Pump({Motion(SDL_BUTTON_RMASK, 30, 40), Motion(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 1, 2), Motion(0, 5, 5)}),
              Events{});
}

TEST_F(CSystemEventTest, QuitRequestCallsTheGamesQuit) {
    // The expectation has to stand before Pump, because Quit is called while the messages are
    // being pumped.
    EXPECT_CALL(fakes.game, Quit()).Times(1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Pump({quit});
}

TEST_F(CSystemEventTest, WindowIsTitledAndSizedFromTheResolution) {
    ASSERT_TRUE(system.CreateMainWindow());
    auto* window = static_cast<SDL_Window*>(system.GetWindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Tarnholt Ver 1.0");
    int w = 0, h = 0;
    system.GetClientSize(w, h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // Upper bounds rather than equality: 640x480 comes from the faked renderer, and a smaller
    // client area is accepted.
    EXPECT_LE(w, 640);
    EXPECT_LE(h, 480);
    SDL_DestroyWindow(window);
}

TEST(CSystemTest, ClocksAndDate) {
    CSystem system;
    const double a = system.GetMilliseconds();
    SDL_Delay(5);
    const double b = system.GetMilliseconds();
    // The delay asks for 5 ms; the limit of 4 leaves a margin for clock granularity.
    EXPECT_GE(b - a, 4.0);
    EXPECT_GT(system.GetFrequency(), 0);
    DateTime now;
    system.GetDateTime(now);
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_STREQ(system.GetName(), "sdl");
}

TEST(CSystemTest, ErrorBoxInAnUnattendedRunWritesToStandardError) {
    // The variable stays set for the rest of the process. The assertion after it stops the test
    // before ErrorBox if the setting is not picked up.
    setenv("TARNHOLT_UNATTENDED", "1", 1);
    ASSERT_TRUE(IsUnattended());
    CSystem system;
    testing::internal::CaptureStderr();
    system.ErrorBox("Failed to initialize %s system", "sdl");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to initialize sdl system\n");
}

} // namespace
} // namespace th
