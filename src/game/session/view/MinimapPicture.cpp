#include "game/session/view/MinimapPicture.h"

#include "game/maps/MissionLine.h"
#include "game/objects/CItem.h"
#include "render/Renderer.h"
#include "scene/SceneManager.h"

namespace th {

bool MinimapPicture::IsMerge(const MapEntity& e) const {
    if (e.kind != KindTurn) return false;
    const int row = CellIndex(e.z), column = CellIndex(e.x);
    const CNode* node = IsCellIndex(row) && IsCellIndex(column) ? m_line.grid[row][column].node : nullptr;
    return node && node->kind == KindTurn && !static_cast<const CTurnNode*>(node)->Decides();
}

void MinimapPicture::Draw(Renderer& renderer, int targetWidth) const {
    float virtualWidth = 0, virtualHeight = 0;
    int backWidth = 0, backHeight = 0;
    renderer.GetVirtualSize(virtualWidth, virtualHeight);
    renderer.GetResolution(backWidth, backHeight);
    if (backWidth <= 0) return;
    renderer.SetLighting(false);
    const float s = static_cast<float>(targetWidth) * virtualWidth / (800.0f * static_cast<float>(backWidth));
    auto square = [s](float x, float z, float h) {
        return ScreenRect{(x - h + 400) * s, (z - h + 400) * s, (x + h + 400) * s, (z + h + 400) * s};
    };
    // The factory in the art's palette: belts dark, turn points that decide yellow (what a player clicks) and
    // merges as plain junctions, the start node white, every machine in its accent; items as dots in the
    // colour of the machine that takes them next (red cars in signal red).
    auto rgb = [](unsigned hex) {
        return Color{static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(hex & 0xFF) / 255.0f, 1};
    };
    static const unsigned kNodeColours[] = {0x5B636E, 0x5B636E, 0xF0E442, 0xD8DEE5, 0x56B4E9,
                                            0xE69F00, 0xCC79A7, 0x0072B2, 0x009E73};
    static constexpr unsigned kJunctionColour = 0x8A939E; // steel, like the junction's own colours
    static const unsigned kItemColours[] = {0xE69F00, 0x0072B2, 0x009E73, 0x009E73, 0x009E73, 0xCC79A7, 0xC8102E};
    for (const MapEntity& e : m_entities) {
        const unsigned kind = e.kind >= 0 && e.kind <= KindAssembly ? static_cast<unsigned>(e.kind) : 0;
        const float half = e.size == 1 ? 25.0f : e.kind == KindPath ? 8.0f : 12.5f;
        renderer.DrawRect(square(e.x, e.z, half), rgb(IsMerge(e) ? kJunctionColour : kNodeColours[kind]));
    }
    for (const CItem* item : m_items)
        if (!item->hidden) {
            const unsigned kind = item->kind >= 0 && item->kind < kItemKindCount ? static_cast<unsigned>(item->kind) : 0;
            renderer.DrawRect(square(item->itemPosition.x, item->itemPosition.z, 9.0f), rgb(kItemColours[kind]));
        }
    renderer.SetLighting(true);
}

void MinimapPicture::DrawView(Renderer& renderer, SceneManager& scene, const float rect[4]) {
    Vector2 corners[4];
    scene.GetGroundCorners(corners);
    const float width = rect[2] - rect[0], height = rect[3] - rect[1];
    Vector2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = {rect[0] + width / 2 + width / 800 * corners[i].x, rect[1] + height / 2 + height / 800 * corners[i].y};
    float virtualWidth = 0, virtualHeight = 0;
    int backWidth = 0, backHeight = 0;
    renderer.GetVirtualSize(virtualWidth, virtualHeight);
    renderer.GetResolution(backWidth, backHeight);
    if (virtualWidth <= 0 || virtualHeight <= 0) return;
    const float sx = static_cast<float>(backWidth) / virtualWidth, sy = static_cast<float>(backHeight) / virtualHeight;
    const PixelRect scissor{static_cast<int32_t>(rect[0] * sx), static_cast<int32_t>(rect[1] * sy),
                            static_cast<int32_t>(rect[2] * sx), static_cast<int32_t>(rect[3] * sy)};
    renderer.SetScissor(&scissor);
    // The scene hands the corners over already in order round the visible ground quad. The quad is cut to
    // the minimap (inset by a unit, so that its sides there are drawn): a view wider than the minimap's
    // ground still shows as a closed frame, not as the one side that crosses it.
    Vector2 clipped[8], next[8];
    int count = 4;
    for (int i = 0; i < 4; ++i)
        clipped[i] = points[i];
    const float bounds[4] = {rect[0] + 1, rect[1] + 1, rect[2] - 1, rect[3] - 1};
    for (int side = 0; side < 4 && count > 0; ++side) {
        const bool vertical = side % 2 == 0; // left and right bound x, top and bottom bound y
        const float limit = bounds[side];
        const bool low = side < 2; // left, top: keep what is above the limit
        auto inside = [&](const Vector2& p) { return low ? (vertical ? p.x : p.y) >= limit : (vertical ? p.x : p.y) <= limit; };
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const Vector2& a = clipped[i];
            const Vector2& b = clipped[(i + 1) % count];
            const bool ina = inside(a), inb = inside(b);
            if (ina && kept < 8) next[kept++] = a;
            if (ina != inb && kept < 8) {
                const float av = vertical ? a.x : a.y, bv = vertical ? b.x : b.y;
                const float t = (limit - av) / (bv - av);
                next[kept++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            }
        }
        count = kept;
        for (int i = 0; i < count; ++i)
            clipped[i] = next[i];
    }
    for (int i = 0; i < count && count > 1; ++i)
        renderer.DrawLine2D(clipped[i], clipped[(i + 1) % count], colors::kWhite);
    renderer.SetScissor(nullptr);
}

} // namespace th
