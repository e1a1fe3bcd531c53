// The minimap's outline of the ground the camera sees: a closed frame inside the minimap, however wide the view.
#include <gtest/gtest.h>

#include <cmath>

#include "game/session/SessionFakes.h"
#include "game/session/view/MinimapPicture.h"

namespace th {
namespace {

TEST(MinimapPictureTest, ViewOutlineGoesRoundTheGroundQuad) {
    SessionRenderer renderer;
    FakeScene scene;
    // The scene's corners walk round the quad already: (-100,-100), (100,-100), (100,100), (-100,100).
    const Vector2 quad[4] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (int i = 0; i < 4; ++i)
        scene.groundCorners[i] = quad[i];
    const float rect[4] = {0, 0, 80, 80};
    MinimapPicture::DrawView(renderer, scene, rect);
    ASSERT_EQ(renderer.lines.size(), 4u);
    // Each edge is a side of the square (one coordinate constant), never a diagonal.
    for (const auto& [from, to] : renderer.lines)
        EXPECT_TRUE(from.x == to.x || from.y == to.y) << from.x << "," << from.y << " -> " << to.x << "," << to.y;

    // A view wider than the minimap's ground (a wide mission's opening view) is still a closed frame inside
    // the minimap, not the one side of it that crosses the minimap (the rest drawn outside, cut away).
    const Vector2 wide[4] = {{-300, -900}, {900, -900}, {600, 900}, {-600, 900}};
    for (int i = 0; i < 4; ++i)
        scene.groundCorners[i] = wide[i];
    renderer.lines.clear();
    MinimapPicture::DrawView(renderer, scene, rect);
    ASSERT_GE(renderer.lines.size(), 3u);
    for (size_t i = 0; i < renderer.lines.size(); ++i) {
        const auto& [from, to] = renderer.lines[i];
        for (const Vector2& p : {from, to})
            EXPECT_TRUE(p.x >= 0 && p.x <= 80 && p.y >= 0 && p.y <= 80) << p.x << "," << p.y << " is off the minimap";
        const Vector2& start = renderer.lines[(i + 1) % renderer.lines.size()].first;
        EXPECT_TRUE(std::fabs(to.x - start.x) < 0.01f && std::fabs(to.y - start.y) < 0.01f)
            << "the frame is open after line " << i;
    }
}

} // namespace
} // namespace th
