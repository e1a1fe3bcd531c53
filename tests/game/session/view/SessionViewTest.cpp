// The view through the whole session: the minimap of a running mission, the opening view of a map, and the
// turn point under the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/math/MathLib.h"
#include "core/math/SmallAlloc.h"
#include "game/session/SessionFixture.h"

namespace th {
namespace {

TEST_F(SessionTest, MinimapDrawsEntitiesAndVisibleItems) {
    game.Init();
    Load(0, GameModeNormal);
    RunUntil(0, 8000, [] { return false; });
    renderer.rects.clear();
    game.DrawMinimap(256, 256);
    // One mark per entity, then one per item on the move, each in its palette colour.
    size_t visibleItems = 0;
    for (const CItem* item : game.PlayRun().Items())
        visibleItems += !item->hidden;
    ASSERT_EQ(renderer.rects.size(), game.PlayRun().Entities().size() + visibleItems);
    EXPECT_GT(visibleItems, 0u);
    auto near = [](const Color& c, float r, float g, float b) {
        return std::fabs(c.r - r) < 0.01f && std::fabs(c.g - g) < 0.01f && std::fabs(c.b - b) < 0.01f;
    };
    size_t at = 0;
    int decides = 0, merges = 0;
    for (const MapEntity& e : game.PlayRun().Entities()) {
        const Color& c = renderer.rects[at++];
        if (e.kind == KindStart) {
            EXPECT_TRUE(near(c, 0xD8 / 255.0f, 0xDE / 255.0f, 0xE5 / 255.0f)) << "the start in white";
        }
        if (e.kind == KindTurn) {
            // Yellow only where the player chooses: a merge is drawn as a plain junction, in steel.
            const CNode* node = nullptr;
            for (const CNode* n : game.PlayRun().Line().nodes)
                if (n->x == e.x && n->z == e.z) node = n;
            ASSERT_NE(node, nullptr);
            if (static_cast<const CTurnNode*>(node)->Decides()) {
                EXPECT_TRUE(near(c, 0xF0 / 255.0f, 0xE4 / 255.0f, 0x42 / 255.0f)) << "a turn point that decides in yellow";
                ++decides;
            } else {
                EXPECT_TRUE(near(c, 0x8A / 255.0f, 0x93 / 255.0f, 0x9E / 255.0f)) << "a merge in steel, never yellow";
                ++merges;
            }
        }
        if (e.kind == KindEngine) {
            EXPECT_TRUE(near(c, 0xE6 / 255.0f, 0x9F / 255.0f, 0)) << "the engine machine in orange";
        }
    }
    EXPECT_EQ(decides, 1); // the line's first turn point; the three before the assembly only join lanes
    EXPECT_EQ(merges, 3);
    for (; at < renderer.rects.size(); ++at)
        EXPECT_FALSE(near(renderer.rects[at], 1, 0, 0)) << "no plain red dots";
}

TEST_F(SessionTest, TheOpeningViewShowsTheWholeMapClearOfTheBarAndTheMinimap) {
    game.Init();
    Load(0, GameModeNormal);
    ASSERT_EQ(game.GetState(), GameWorking);
    const ViewRecord& v = *game.GetActiveCamera()->GetViewRecord();
    const Matrix4 vp = Matrix4Multiply(v.view, v.projection);
    float left = 1, right = -1, bottom = 1, top = -1;
    for (const MapEntity& e : game.PlayRun().Entities()) {
        const float* m = vp.m;
        const float w = e.x * m[3] + e.z * m[11] + m[15];
        ASSERT_GT(w, 0);
        const float sx = (e.x * m[0] + e.z * m[8] + m[12]) / w, sy = (e.x * m[1] + e.z * m[9] + m[13]) / w;
        EXPECT_TRUE(sx > -1 && sx < 1 && sy > -1 && sy < 1 - 2 * 40.0f / 480)
            << e.x << "," << e.z << " is off screen or under the bar";
        EXPECT_FALSE(sx > 1 - 2 * 170.0f / 640 && sy < -1 + 2 * 190.0f / 480) << e.x << "," << e.z << " is under the minimap";
        left = std::min(left, sx), right = std::max(right, sx), bottom = std::min(bottom, sy), top = std::max(top, sy);
    }
    // Framed close: the nodes' centres span most of the screen's width or of the height under the bar (the
    // first framing, which fitted the map's whole rectangle, left a third of mission 1's screen empty).
    EXPECT_TRUE(right - left > 0.75f * 2 || top - bottom > 0.6f * (2 - 2 * 40.0f / 480))
        << "the map spans " << right - left << " x " << top - bottom << " of the screen";
}

TEST_F(SessionTest, PickRayFindsTheTurnPointUnderTheMouseAndALeftClickTurnsIt) {
    game.Init();
    Load(0, GameModeNormal);
    // Project the first turn point's centre to the screen with the camera's own matrices.
    const ViewRecord& view = *game.GetCameraView();
    const float p[4] = {-187.5f, 0, -12.5f, 1};
    float clip[4] = {};
    const Matrix4 vp = Matrix4Multiply(view.view, view.projection);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            clip[c] += p[r] * vp.At(r, c);
    system.mouseX = static_cast<int>((clip[0] / clip[3] + 1) / 2 * 800);
    system.mouseY = static_cast<int>((1 - clip[1] / clip[3]) / 2 * 600);
    Frame(20);
    EXPECT_FLOAT_EQ(game.Parts().pointer.HoveredCell().x, -187.5f);
    EXPECT_FLOAT_EQ(game.Parts().pointer.HoveredCell().y, -12.5f);
    ASSERT_NE(game.GetHoveredNode(), nullptr);
    auto* turn = static_cast<CTurnNode*>(game.GetHoveredNode());
    EXPECT_EQ(turn->kind, KindTurn);
    game.OnKey(1, 1);
    Frame(40);
    EXPECT_EQ(turn->CurrentExit(), 1);
    // Big nodes stand on cell corners and are never hovered.
    system.mouseX = 0;
    system.mouseY = 300; // the left edge also starts edge scrolling
    Frame(60);
    EXPECT_TRUE(game.GetActiveCamera()->IsMoving());
}

// The cell under a screen point for a view record, found by unprojecting two depths through the inverse
// of view x projection.
Vector2 CellUnder(const ViewRecord& view, float sx, float sy) {
    const Matrix4 inverse = Matrix4Inverse(Matrix4Multiply(view.view, view.projection));
    Vector3 points[2];
    for (int k = 0; k < 2; ++k) {
        const float ndc[4] = {2 * sx / 800 - 1, 1 - 2 * sy / 600, k == 0 ? 0.5f : 0.9f, 1};
        float world[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                world[c] += ndc[r] * inverse.At(r, c);
        points[k] = {world[0] / world[3], world[1] / world[3], world[2] / world[3]};
    }
    const float s = points[0].y / (points[0].y - points[1].y);
    const float px = points[0].x + s * (points[1].x - points[0].x);
    const float pz = points[0].z + s * (points[1].z - points[0].z);
    return {12.5f + std::floor(px / 25) * 25, std::floor(pz / -25) * -25 - 12.5f};
}

TEST_F(SessionTest, PickRayUsesTheCameraAsDrawnBeforeThisFrameMovesIt) {
    game.Init();
    Load(0, GameModeNormal);
    system.mouseX = 0;   // the left edge: the camera scrolls every frame
    system.mouseY = 290; // off a cell boundary, where the test's arithmetic and the game's may round apart
    float t = 0;
    Frame(t += 20);
    Frame(t += 20);
    const float startX = game.GetCameraView()->eye.x;
    for (int i = 0; i < 3; ++i) {
        const Vector2 expected = CellUnder(*game.GetCameraView(), 0, 290);
        Frame(t += 500);
        EXPECT_FLOAT_EQ(game.Parts().pointer.HoveredCell().x, expected.x) << "frame " << i;
        EXPECT_FLOAT_EQ(game.Parts().pointer.HoveredCell().y, expected.y) << "frame " << i;
    }
    EXPECT_LT(game.GetCameraView()->eye.x, startX - 25); // it did scroll by more than a cell
}

} // namespace
} // namespace th
