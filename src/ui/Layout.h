// The anchor layout every widget keeps: its size (absolute or relative to its parent) and an ordered list of
// anchors tying its edges to the parent, the screen or another widget. Used by the loader and by UpdateLayout.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UI.h"

namespace th {

enum AnchorFlags : int32_t { AnchorTop = 1, AnchorLeft = 2, AnchorRight = 4, AnchorBottom = 8, AnchorCenter = 16 };

struct AnchorRecord {
    int32_t point = 0;
    float absOffsetX = 0, absOffsetY = 0;
    float relOffsetX = 0, relOffsetY = 0;
    int32_t relativePoint = 0; // 0 when none
    UI* relativeTo = nullptr;  // the reference widget; null for the parent or the screen
};

struct LayoutRecord {
    float absWidth = 0, absHeight = 0;
    float relWidth = 0, relHeight = 0;
    std::vector<AnchorRecord> anchors;
};

// "TOP", "TOPLEFT", ... as flags; anything else is 0. CENTER counts only as an own point.
int32_t AnchorPointFlags(const char* name, bool asRelativePoint);

// The virtual screen, (0, 0, width, height) from the renderer.
UIRect ScreenArea();
// The parent's rectangle, or the screen for a top-level widget.
UIRect ReferenceRect(UI* parent);

inline float Width(const UIRect& r) { return r.right - r.left; }
inline float Height(const UIRect& r) { return r.bottom - r.top; }
inline bool Contains(const UIRect& r, int x, int y) {
    return static_cast<float>(x) >= r.left && static_cast<float>(x) <= r.right && static_cast<float>(y) >= r.top &&
           static_cast<float>(y) <= r.bottom;
}
inline UIRect Offset(const UIRect& r, float dx, float dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The layout pass: the rectangle recomputed from the record; `current` gives the edges no anchor fixes.
UIRect ApplyLayout(const LayoutRecord& layout, const UIRect& current, UI* parent);

// A rectangle of w x h centred in `area`.
UIRect CentreIn(const UIRect& area, float w, float h);

} // namespace th
