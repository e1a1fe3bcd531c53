// The hint on show: the turn point the strategy would click next for a part, kept until that part has passed
// it, and drawn over the factory as a breathing ring with an arrow along the exit to take.
#pragma once

#include <vector>

#include "game/strategy/Steering.h"

namespace th {

class CItem;
class CNode;
class Renderer;
struct ViewRecord;

class HintOverlay {
public:
    enum class Ask { None, New, Same };
    // Works out the next hint for the parts in play: None when every turn point points the right way (the
    // hint on show goes), New when it differs from the one on show, Same when it is the one on show.
    Ask Next(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items);
    const HintChoice& Current() const { return m_hint; }
    void Clear() { m_hint = {}; }
    // A part that leaves play takes its hint with it.
    void Forget(const CItem* item) {
        if (m_hint.item == item) m_hint = {};
    }
    // After a step: the hint goes once its part has left its turn point.
    void Expire();
    // The ring and arrow, pulsing with `timeMs` (the engine's time); nothing when no hint is on show.
    void Draw(Renderer& renderer, const ViewRecord& camera, float timeMs) const;

private:
    HintChoice m_hint;
};

} // namespace th
