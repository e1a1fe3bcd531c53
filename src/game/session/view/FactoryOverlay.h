// What is drawn over the factory after the scene: the hint's mark, the lost parts' crosses and the turn
// points' look, then the hint's and the turn points' captions on the screen while they are on show.
#pragma once

namespace th {

class CNode;
class HintOverlay;
class LossCrosses;
class Renderer;
class TurnPointLook;
struct ViewRecord;

class FactoryOverlay {
public:
    FactoryOverlay(const HintOverlay& hint, const LossCrosses& lossCrosses, const TurnPointLook& turnLook)
        : m_hint(hint), m_lossCrosses(lossCrosses), m_turnLook(turnLook) {}

    // Draws them for `camera` at `timeMs` of the clock the marks are timed by; `hovered`: the turn point
    // under the pointer (none when the factory does not answer it).
    void Draw(Renderer& renderer, const ViewRecord& camera, float timeMs, const CNode* hovered) const;

private:
    const HintOverlay& m_hint;
    const LossCrosses& m_lossCrosses;
    const TurnPointLook& m_turnLook;
};

} // namespace th
