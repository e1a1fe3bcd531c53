// A layout drawn by the real OpenGL back end under a (virtual) display: the button, its caption and the
// window's panel land where their rectangles say, at the window's pixel scale.
#include <SDL.h>

#include "UiFixture.h"
#include "render/gl/RendererGL.h"
#include "support/RunTool.h"

namespace th {
namespace {

class UIDrawGLTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = SDL_CreateWindow("ui", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ON_CALL(fakes.system, GetWindowHandle()).WillByDefault(testing::Return(window));
        ASSERT_TRUE(gl.Init());
        ASSERT_TRUE(gl.CreateDevice());
        ASSERT_TRUE(gl.CreateFont("Tahoma", true, false));
        ui.Init();
    }
    void TearDown() override {
        ui.Shutdown();
        resources.OnDeviceLost();
        gl.DestroyDevice();
        if (window) SDL_DestroyWindow(window);
    }
    // A 2 x 2 opaque texture of one colour (bytes in file order: blue, green, red, alpha).
    void Solid(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        std::string px;
        for (int i = 0; i < 4; ++i)
            px += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\xff'};
        dir.Write("UIFiles/" + name, Tga(2, 2, 32, px));
    }

    RendererGL gl;
    SDL_Window* window = nullptr;
    ScopedGlobal<Renderer> glSlot{g_renderer, &gl};
};

TEST_F(UIDrawGLTest, AButtonAndItsCaptionAreDrawnInsideTheButtonsRectangle) {
    Solid("Panel.tga", 20, 30, 60);
    Solid("Btn.tga", 200, 200, 200);
    ASSERT_TRUE(fs.Rescan());
    dir.Write("UIFiles/Draw.xml", R"(<Ui><Window name="W" texture=".\UIFiles\Panel.tga">
      <Rect><Size><AbsDimension x="320" y="240"/></Size><Anchors><Anchor point="CENTER"/></Anchors></Rect>
      <Button name="$Ok" normal=".\UIFiles\Btn.tga" down=".\UIFiles\Btn.tga" highlight=".\UIFiles\Btn.tga" text="OK OK OK">
        <Color r="1" g="0" b="0" a="1"/>
        <Rect><Size><AbsDimension x="160" y="40"/></Size><Anchors><Anchor point="CENTER"/></Anchors></Rect>
      </Button></Window></Ui>)");
    ASSERT_TRUE(fs.Rescan());
    ASSERT_NE(ui.LoadLayout(".\\UIFiles\\Draw.xml"), nullptr);
    ui.FindUI("W")->SetVisible(true);
    gl.BeginFrame();
    gl.SetClearColor(0, 0, 0, 1);
    gl.Clear(ClearAll);
    gl.Begin2D();
    ui.Draw();
    gl.End2D();
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(gl.ReadBackBuffer(rgba, width, height));
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
    // The UI is 640 x 480 units on 800 x 600 pixels: the button spans 320..480 x 280..320 pixels, the
    // window 200..600 x 150..450.
    EXPECT_GT(at(210, 160)[2], 40);  // the panel's blue
    EXPECT_LT(at(100, 100)[2], 10);  // nothing outside the window
    EXPECT_GT(at(325, 285)[0], 150); // the button's light grey, at its corner
    int redLeft = width, redRight = -1, redTop = height, redBottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = at(x, y);
            if (p[0] > 150 && p[1] < 90 && p[2] < 90) {
                redLeft = std::min(redLeft, x), redRight = std::max(redRight, x);
                redTop = std::min(redTop, y), redBottom = std::max(redBottom, y);
            }
        }
    ASSERT_GE(redRight, 0) << "no caption pixels";
    EXPECT_GT(redLeft, 320);
    EXPECT_LT(redRight, 480);
    EXPECT_GT(redTop, 280);
    EXPECT_LT(redBottom, 320);
    EXPECT_NEAR((redLeft + redRight) / 2.0, 400, 6); // centred
}

} // namespace
} // namespace th

namespace th {
namespace {

// The game folder's own interface, as uiview draws it: every shipped layout loads and the console shows.
TEST(UiviewTest, DrawsTheShippedInterfaceAtBothEndsOfTheScreenSizes) {
    TempDir dir;
    for (const char* size : {"800x600", "1920x1080"}) {
        const std::string out = dir.Path() + "/ui_" + size + ".png";
        const ToolResult run = RunTool(UIVIEW_PATH, std::string(GAME_DIR) + " --show Console --size " + size + " --out " + out);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
        EXPECT_TRUE(std::filesystem::exists(out)) << run.output;
    }
    EXPECT_NE(RunTool(UIVIEW_PATH, "/nonexistent --out x.png").status, 0);
    EXPECT_EQ(RunTool(UIVIEW_PATH, "--help").status, 0);
}

} // namespace
} // namespace th
