/*
 * Draws the marks first, using the camera, then opens a 2D pass for the captions, sized by the
 * renderer's virtual screen.
 */
#include "game/session/view/FactoryOverlay.h"

#include "game/session/HintOverlay.h"
#include "game/session/LossCrosses.h"
#include "game/session/TurnPointLook.h"
#include "render/Renderer.h"

namespace th {

void FactoryOverlay::Draw(Renderer& renderer, const ViewRecord& camera, float timeMs, const CNode* hovered) const {
    m_hint.Draw(renderer, camera, timeMs);
    m_lossCrosses.Draw(renderer, camera, timeMs);
    m_turnLook.Draw(renderer, camera, hovered, timeMs);
    // Either caption being live is enough to go on; otherwise the 2D pass is never begun.
    if (!m_hint.Said().Live(timeMs) && !m_turnLook.Flashing(timeMs)) return;
    float width = 0, height = 0;
    renderer.GetVirtualSize(width, height);
    renderer.Begin2D();
    m_hint.DrawCaption(renderer, width, height, timeMs);
    m_turnLook.DrawCaption(renderer, camera, width, height, timeMs);
    renderer.End2D();
}

} // namespace th
