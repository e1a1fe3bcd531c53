// What the minimap shows: the factory from above in the art's palette (the map's nodes and the items on their way), and
// the outline of the ground the camera sees.
#pragma once

#include <list>
#include <vector>

#include "game/maps/MapFile.h"

namespace th {

class CItem;
class Renderer;
class SceneManager;
class MissionLine;

class MinimapPicture {
public:
    // The map's `entities` and the `items` on their way; a turn point `line` gives one exit is a merge.
    MinimapPicture(const std::list<MapEntity>& entities, const std::vector<CItem*>& items, const MissionLine& line)
        : m_entities(entities), m_items(items), m_line(line) {}

    // The factory, into a minimap `targetWidth` pixels wide.
    void Draw(Renderer& renderer, int targetWidth) const;
    // The ground the scene's camera sees, outlined in `rect` (left, top, right, bottom in virtual units).
    static void DrawView(Renderer& renderer, SceneManager& scene, const float rect[4]);

private:
    // A turn point of the running line with one exit (in the editor, with no line, every turn point is one).
    bool IsMerge(const MapEntity& entity) const;

    const std::list<MapEntity>& m_entities;
    const std::vector<CItem*>& m_items;
    const MissionLine& m_line;
};

} // namespace th
