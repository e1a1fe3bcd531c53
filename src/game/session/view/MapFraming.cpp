#include "game/session/view/MapFraming.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathLib.h"
#include "game/objects/CCameraView.h"

namespace th {

namespace {

// Where a ground point lands on the screen, in device coordinates (x right, y up, -1..1).
bool ToScreen(const Matrix4& viewProjection, float x, float y, float z, float& sx, float& sy) {
    const float* m = viewProjection.m;
    const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    if (w <= 0) return false;
    sx = (x * m[0] + y * m[4] + z * m[8] + m[12]) / w;
    sy = (x * m[1] + y * m[5] + z * m[9] + m[13]) / w;
    return true;
}

} // namespace

ViewRegion MapFraming::FreeRegion() {
    // The free part of the screen: below the bar (40 of 480 units), and not in the minimap's corner (about
    // 170 x 190 units), with a small margin.
    ViewRegion free;
    free.left = -0.96f, free.right = 0.96f, free.bottom = -0.96f, free.top = 1 - 2 * 48.0f / 480;
    free.cornerLeft = 1 - 2 * 176.0f / 640, free.cornerTop = -1 + 2 * 196.0f / 480;
    // As near as the map fits, then moved into the middle of what is free: the first fit alone could leave a
    // wide map pressed under the bar with the lower half of the screen empty.
    free.centred = true, free.stepBack = 1.15f;
    return free;
}

// Every cell of the map must be in the region, not the map's rectangle: the view is a perspective one, so the
// rectangle's empty near corners would keep it far away.
void MapFraming::FrameIn(const ViewRegion& region) {
    if (m_entities.empty()) return;
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const MapEntity& e : m_entities) {
        const float half = e.size == 1 ? 25.0f : 12.5f;
        minX = std::min(minX, e.x - half), maxX = std::max(maxX, e.x + half);
        minZ = std::min(minZ, e.z - half), maxZ = std::max(maxZ, e.z + half);
    }
    const Vector3 back{0, 400, std::tan(40 * 3.14159265f / 180) * 400 * 0.70710677f}; // the default eye, from its target
    const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
    auto onScreen = [&](const Matrix4& vp, float x0, float x1, float z0, float z1) {
        for (const float x : {x0, x1})
            for (const float z : {z0, z1})
                for (const float y : {0.0f, 30.0f}) {
                    float sx = 0, sy = 0;
                    if (!ToScreen(vp, x, y, z, sx, sy) || sx <= region.left || sx >= region.right || sy <= region.bottom ||
                        sy >= region.top)
                        return false;
                    if (sx > region.cornerLeft && sy < region.cornerTop) return false;
                }
        return true;
    };
    for (float scale = 0.35f; scale <= 3.0f; scale += 0.05f) {
        for (float shift = 0; shift <= 200; shift += 12.5f) {
            for (const float dx : {shift, -shift, 0.0f}) {
                for (const float dz : {shift, -shift, 0.0f}) {
                    const Vector3 target{cx + dx, 0, cz + dz};
                    m_camera.SetEye({target.x + back.x * scale, back.y * scale, target.z + back.z * scale});
                    m_camera.SetTarget(target);
                    const ViewRecord& v = *m_camera.GetViewRecord();
                    const Matrix4 vp = Matrix4Multiply(v.view, v.projection);
                    bool fits = true;
                    for (const MapEntity& e : m_entities) {
                        if (!fits) break;
                        const float half = e.size == 1 ? 25.0f : 12.5f;
                        fits = onScreen(vp, e.x - half, e.x + half, e.z - half, e.z + half);
                    }
                    if (fits && region.centred) CentreIn(region, scale, back);
                    if (fits) return;
                }
            }
        }
    }
    m_camera.SetEye(back);
    m_camera.SetTarget({0, 0, 0});
}

// From the distance found, the point looked at moves until the map's picture is in the middle of the region,
// and the camera steps back a little when the map, nearer the bottom of the picture, grows too wide there.
void MapFraming::CentreIn(const ViewRegion& region, float scale, const Vector3& back) {
    const Vector3 start = m_camera.GetViewRecord()->target;
    const float midX = (region.left + region.right) / 2, midY = (region.bottom + region.top) / 2;
    auto place = [&](const Vector3& target, float s) {
        m_camera.SetEye({target.x + back.x * s, back.y * s, target.z + back.z * s});
        m_camera.SetTarget(target);
    };
    // How far the middle of the map's picture is from the region's, the camera looking at `target` from
    // distance `s`; a large number when the map is not all in the region.
    auto offCentre = [&](const Vector3& target, float s) {
        place(target, s);
        const ViewRecord& v = *m_camera.GetViewRecord();
        const Matrix4 vp = Matrix4Multiply(v.view, v.projection);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const MapEntity& e : m_entities) {
            const float half = e.size == 1 ? 25.0f : 12.5f;
            for (const float x : {e.x - half, e.x + half})
                for (const float z : {e.z - half, e.z + half})
                    for (const float y : {0.0f, 30.0f}) {
                        float sx = 0, sy = 0;
                        if (!ToScreen(vp, x, y, z, sx, sy)) return 1e9f;
                        if (sx > region.cornerLeft && sy < region.cornerTop) return 1e9f; // under the minimap
                        x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
                    }
        }
        if (x0 <= region.left || x1 >= region.right || y0 <= region.bottom || y1 >= region.top) return 1e9f;
        return std::fabs((x0 + x1) / 2 - midX) + std::fabs((y0 + y1) / 2 - midY);
    };
    Vector3 best = start;
    float bestScale = scale, bestOff = offCentre(start, scale);
    // A coarse search over a wide square (a wide map may have to move far, to the left of the minimap and
    // down, to reach the middle), then a fine one round the best point of it.
    for (float s = scale; s <= scale * region.stepBack + 0.001f && bestOff > 0.04f; s += 0.03f) {
        Vector3 coarse = best;
        for (float dz = -320; dz <= 320; dz += 20)
            for (float dx = -320; dx <= 320; dx += 20) {
                const Vector3 target{start.x + dx, 0, start.z + dz};
                const float off = offCentre(target, s);
                if (off < bestOff) bestOff = off, best = coarse = target, bestScale = s;
            }
        for (float dz = -15; dz <= 15; dz += 5)
            for (float dx = -15; dx <= 15; dx += 5) {
                const Vector3 target{coarse.x + dx, 0, coarse.z + dz};
                const float off = offCentre(target, s);
                if (off < bestOff) bestOff = off, best = target, bestScale = s;
            }
    }
    place(best, bestScale);
}

} // namespace th
