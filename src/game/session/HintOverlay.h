// The hint on show: the turn point the strategy would click next for a part, kept until that part has passed
// it, and drawn over the factory (over the part on the turntable too) as a breathing ring with an arrow along
// the exit to take; and every answer to a hint as a caption on the screen that fades.
#pragma once

#include <vector>

#include "game/session/Caption.h"
#include "game/strategy/Steering.h"

namespace th {

class CItem;
class CNode;
class Renderer;
struct ViewRecord;

class HintOverlay {
public:
    enum class Ask { None, New, Same };
    // What the caption says for each answer.
    static constexpr const char* kNothingToDo = "Every turn point points the right way";
    static constexpr const char* kClickMarked = "Click the marked turn point";
    static constexpr const char* kMarkedIsSet = "The marked turn point already points the right way";

    // Works out the next hint for the parts in play: None when every turn point points the right way (the
    // hint on show goes), New when it differs from the one on show, Same when it is the one on show. The
    // answer's caption shows from `timeMs` (the engine's time).
    Ask Next(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items, float timeMs);
    const HintChoice& Current() const { return m_hint; }
    const Caption& Said() const { return m_caption; }
    void Clear() {
        m_hint = {};
        m_caption.Hide();
    }
    // A part that leaves play takes its hint with it.
    void Forget(const CItem* item) {
        if (m_hint.item == item) m_hint = {};
    }
    // After a step: the hint goes once its part has left its turn point.
    void Expire();
    // The ring and arrow, pulsing with `timeMs` (the engine's time); nothing when no hint is on show.
    void Draw(Renderer& renderer, const ViewRecord& camera, float timeMs) const;
    // Between Begin2D and End2D: the caption, under the top bar in the middle of a screen `width` x `height`
    // virtual units.
    void DrawCaption(Renderer& renderer, float width, float height, float timeMs) const;

private:
    HintChoice m_hint;
    Caption m_caption;
};

} // namespace th
