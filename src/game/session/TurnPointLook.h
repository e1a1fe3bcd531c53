// How the turn points of a running line look beyond their own model: a merge (a turn point with one exit)
// wears the plain junction model instead of the turntable, so that yellow and an arrow always mean a choice;
// a turn point that decides shows a light ring while the pointer is on it; and a click that comes too late
// for the part already leaving its turntable flashes there, with a caption above it.
#pragma once

#include <list>
#include <vector>

#include "game/session/Caption.h"

namespace th {

class CItem;
class CNode;
class CTurnNode;
class MissionLine;
class Renderer;
struct MapEntity;
struct ViewRecord;

inline constexpr const char* kJunctionModel = ".\\Entity\\Junction\\Junction.mdl";

class TurnPointLook {
public:
    static constexpr float kLateMs = 1500; // the flash and caption of a click that came too late
    static constexpr const char* kTooLate = "Too late for this part";

    // Gives each merge of the linked `line` the junction model (its node's model too); a model that cannot be
    // made leaves the turntable. Returns how many turntables are drawn: the turn points that decide.
    int DressMerges(std::list<MapEntity>& entities, MissionLine& line);
    // Puts each turn point's own model back (the editor shows what was placed).
    void Undress(std::list<MapEntity>& entities);
    // The part on `turn`'s turntable that has passed its centre and so is on its way out along the exit it
    // was sent to: a click now turns the arrow for the parts after it only. Null when there is none.
    static const CItem* CommittedPart(const CTurnNode& turn, const std::vector<CItem*>& items);
    // The player clicked `turn` at `timeMs` (the engine's time): true, and the flash starts, when the click
    // came too late for a part (the click still turns the arrow for the next one).
    bool OnClick(const CTurnNode& turn, const std::vector<CItem*>& items, float timeMs);
    void Clear();
    // The map's entities are gone: none of them is dressed any more.
    void Forget() { m_dressed.clear(); }
    bool Flashing(float timeMs) const { return m_caption.Live(timeMs); }
    // The hover ring round `hovered` (a turn point that decides, or null) and the flash of a late click.
    void Draw(Renderer& renderer, const ViewRecord& camera, const CNode* hovered, float timeMs) const;
    // Between Begin2D and End2D: the late click's caption above its turn point, on a screen `width` x `height`
    // virtual units.
    void DrawCaption(Renderer& renderer, const ViewRecord& camera, float width, float height, float timeMs) const;

private:
    float m_lateX = 0, m_lateZ = 0, m_lateStart = 0;
    Caption m_caption;
    std::vector<const MapEntity*> m_dressed; // the merges wearing the junction (compared, never read)
};

} // namespace th
