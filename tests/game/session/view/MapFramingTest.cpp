// The opening view: every cell of a map, its machines' height included, in the region asked for (by default
// the part of the screen the top bar and the minimap leave free), as near as it fits and in the region's
// middle; the default view when nothing fits, and the camera left alone without a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <numbers>

#include "ViewFixture.h"
#include "game/session/view/MapFraming.h"

namespace th {
namespace {

// A w x h block of one-cell entities from (x0, z0), and a two-by-two machine at its far corner.
std::list<MapEntity> Block(float x0, float z0, int w, int h) {
    std::list<MapEntity> map;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            MapEntity e;
            e.kind = 1;
            e.x = x0 + 12.5f + 25.0f * static_cast<float>(i);
            e.z = z0 + 12.5f + 25.0f * static_cast<float>(j);
            map.push_back(e);
        }
    MapEntity machine;
    machine.kind = 5, machine.size = 1;
    machine.x = x0 + 25.0f * static_cast<float>(w) + 25, machine.z = z0 + 25.0f * static_cast<float>(h) + 25;
    map.push_back(machine);
    return map;
}

class MapFramingTest : public ViewTest {
protected:
    // The device box of every cell corner, on the ground and 30 up; false when one is outside `region` or
    // in its corner.
    bool AllIn(const std::list<MapEntity>& map, const ViewRegion& region, float box[4]) const {
        box[0] = box[1] = 1e9f, box[2] = box[3] = -1e9f;
        for (const MapEntity& e : map) {
            const float half = e.size == 1 ? 25.0f : 12.5f;
            for (const float x : {e.x - half, e.x + half})
                for (const float z : {e.z - half, e.z + half})
                    for (const float y : {0.0f, 30.0f}) {
                        float sx = 0, sy = 0;
                        if (!Device({x, y, z}, sx, sy)) return false;
                        if (sx <= region.left || sx >= region.right || sy <= region.bottom || sy >= region.top) return false;
                        if (sx > region.cornerLeft && sy < region.cornerTop) return false;
                        box[0] = std::min(box[0], sx), box[1] = std::min(box[1], sy);
                        box[2] = std::max(box[2], sx), box[3] = std::max(box[3], sy);
                    }
        }
        return true;
    }
};

TEST_F(MapFramingTest, EveryCellOfTheMapIsInTheFreeRegionNearAndInItsMiddle) {
    const ViewRegion free = MapFraming::FreeRegion();
    EXPECT_LT(free.top, 1 - 2 * 40.0f / 480) << "below the top bar";
    EXPECT_LT(free.cornerLeft, 1 - 2 * 170.0f / 640) << "clear of the minimap";
    EXPECT_GT(free.cornerTop, -1 + 2 * 190.0f / 480);
    // A small square map, a wide one off the middle of the grid, and a tall one.
    const std::list<MapEntity> maps[] = {Block(-50, -50, 4, 4), Block(-350, 100, 24, 3), Block(100, -300, 3, 18)};
    for (const auto& map : maps) {
        MapFraming(camera, map).Frame();
        float box[4] = {};
        ASSERT_TRUE(AllIn(map, free, box)) << map.size() << " entities";
        // As near as it goes: the map fills much of the free region one way or the other.
        const float width = free.right - free.left, height = free.top - free.bottom;
        EXPECT_TRUE(box[2] - box[0] > 0.5f * width || box[3] - box[1] > 0.5f * height)
            << "the map spans " << box[2] - box[0] << " x " << box[3] - box[1];
        // In the middle of the region (not pressed under the bar).
        EXPECT_LT(std::fabs((box[0] + box[2]) / 2 - (free.left + free.right) / 2), 0.2f);
        EXPECT_LT(std::fabs((box[1] + box[3]) / 2 - (free.bottom + free.top) / 2), 0.2f);
    }
}

TEST_F(MapFramingTest, ARegionOfItsOwnAndTheDefaultViewWhenNothingFits) {
    const std::list<MapEntity> map = Block(-100, -100, 8, 8);
    ViewRegion left;
    left.right = 0; // the left half of the screen
    MapFraming(camera, map).FrameIn(left);
    float box[4] = {};
    EXPECT_TRUE(AllIn(map, left, box));

    ViewRegion none;
    none.left = -0.01f, none.right = 0.01f; // no map fits in a sliver
    MapFraming(camera, map).FrameIn(none);
    const ViewRecord& v = *camera.GetViewRecord();
    EXPECT_NEAR(v.target.x, 0, 1e-3f);
    EXPECT_NEAR(v.target.z, 0, 1e-3f);
    EXPECT_NEAR(v.eye.y, 400, 1e-2f);
    EXPECT_NEAR(v.eye.z, std::tan(40 * std::numbers::pi_v<float> / 180) * 400 * 0.70710677f, 1e-2f);

    // Without a map the camera stays where it is.
    camera.SetEye({10, 200, 50});
    camera.SetTarget({10, 0, -20});
    MapFraming(camera, {}).Frame();
    EXPECT_EQ(camera.GetViewRecord()->eye.x, 10);
    EXPECT_EQ(camera.GetViewRecord()->target.z, -20);
}

} // namespace
} // namespace th
