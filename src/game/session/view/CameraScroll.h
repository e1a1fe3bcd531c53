// Scrolling the camera: by the scroll keys while they are held, and by the pointer resting on an edge of the
// screen. Each is told to the camera as an event when it starts and again when it stops.
#pragma once

namespace th {

class CCameraView;

// The directions, as the camera's scrolling events take them.
inline constexpr int kScrollLeft = 1, kScrollRight = 2, kScrollUp = 4, kScrollDown = 8;

class CameraScroll {
public:
    // A scroll key for `direction` (one of kScroll...) pressed or released.
    void Key(bool pressed, int direction);
    // This frame's scrolling, the pointer at (mouseX, mouseY) on a `width` x `height` screen.
    void Update(CCameraView* camera, int mouseX, int mouseY, int width, int height);
    // No key held and no edge scrolling (a new run).
    void Clear();

private:
    bool m_edgeScroll = false;
    bool m_keyScroll = false;
    int m_keysHeld = 0;
    int m_keyBits = 0;
};

} // namespace th
