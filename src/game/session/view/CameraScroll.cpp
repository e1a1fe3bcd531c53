/*
 * Turns held scroll keys and the pointer's place into camera events. Key keeps the held directions
 * between frames; Update sends a move event every frame a source is active, then one stop event
 * when it ends.
 */
#include "game/session/view/CameraScroll.h"

#include "game/objects/CCameraView.h"
#include "game/objects/ObjectModel.h"

namespace th {

void CameraScroll::Key(bool pressed, int direction) {
    if (pressed) {
        m_keyBits |= direction;
        ++m_keysHeld;
    } else {
        // Takes the released direction out: left and up held are 5, and releasing left leaves 4.
        m_keyBits ^= direction;
        if (m_keysHeld > 0) --m_keysHeld;
    }
}

void CameraScroll::Update(CCameraView* camera, int mouseX, int mouseY, int width, int height) {
    if (m_keysHeld > 0) {
        SendGameEvent(camera, g_evCameraMouseMoveKey, {m_keyBits});
        m_keyScroll = true;
    } else if (m_keyScroll) {
        SendGameEvent(camera, g_evCameraStopMove);
        m_keyScroll = false;
    }
    // Edges combine in a corner: (0, 0) gives 1 | 4 = 5.
    const int bits = (mouseX == 0 ? kScrollLeft : 0) | (mouseX == width - 1 ? kScrollRight : 0) | (mouseY == 0 ? kScrollUp : 0) |
                     (mouseY == height - 1 ? kScrollDown : 0);
    if (bits) {
        SendGameEvent(camera, g_evCameraMouseMoveEdge, {bits});
        m_edgeScroll = true;
    } else if (m_edgeScroll) {
        SendGameEvent(camera, g_evCameraStopMove);
        m_edgeScroll = false;
    }
}

void CameraScroll::Clear() {
    m_edgeScroll = m_keyScroll = false;
    m_keysHeld = m_keyBits = 0;
}

} // namespace th
