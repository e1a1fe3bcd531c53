// The opening view of a map: the camera moved back and aimed so that every cell of the map is on the screen
// as large as it goes, in the part of the screen the top bar and the minimap leave free (or another part, for
// an animation's picture). The camera keeps its angle; only its distance and the point it looks at are chosen.
#pragma once

#include <list>

#include "core/math/MathTypes.h"
#include "game/maps/MapFile.h"

namespace th {

class CCameraView;

// The part of the screen a view fits the map in, in device coordinates, less a corner on its right (right of
// cornerLeft and below cornerTop); `centred`: the map in its middle rather than anywhere in it, the camera
// stepping back up to `stepBack` times its distance to get there.
struct ViewRegion {
    float left = -1, right = 1, bottom = -1, top = 1, cornerLeft = 2, cornerTop = -2;
    bool centred = false;
    float stepBack = 1.3f;
};

class MapFraming {
public:
    MapFraming(CCameraView& camera, const std::list<MapEntity>& entities) : m_camera(camera), m_entities(entities) {}

    // The part of the screen a mission's view leaves free: below the bar, clear of the minimap's corner.
    static ViewRegion FreeRegion();
    // Frames the map in the free region.
    void Frame() { FrameIn(FreeRegion()); }
    // Frames the map in `region`; without a view that fits (or without a map) the default view stays.
    void FrameIn(const ViewRegion& region);

private:
    void CentreIn(const ViewRegion& region, float scale, const Vector3& back);

    CCameraView& m_camera;
    const std::list<MapEntity>& m_entities;
};

} // namespace th
