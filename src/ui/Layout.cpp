// The anchor layout pass shared by every widget.
// Builds on the renderer's virtual screen size.
#include "ui/Layout.h"

#include <cstring>

#include "render/Renderer.h"

namespace th {

// Turns anchor names into flags and anchors into rectangles. An unknown or null name gives 0, and
// so does CENTER as a relative point; ApplyLayout reads a relative point of 0 as "same as the
// anchor's own point". Reference rectangles come from another widget, the parent or the screen, so
// those must be laid out first.
int32_t AnchorPointFlags(const char* name, bool asRelativePoint) {
    static constexpr struct {
        const char* name;
        int32_t flags;
    } kPoints[] = {{"TOP", AnchorTop},
                   {"LEFT", AnchorLeft},
                   {"RIGHT", AnchorRight},
                   {"BOTTOM", AnchorBottom},
                   {"TOPLEFT", AnchorTop | AnchorLeft},
                   {"TOPRIGHT", AnchorTop | AnchorRight},
                   {"BOTTOMLEFT", AnchorBottom | AnchorLeft},
                   {"BOTTOMRIGHT", AnchorBottom | AnchorRight},
                   {"CENTER", AnchorCenter}};
    if (!name) return 0;
    for (const auto& p : kPoints)
        if (std::strcmp(name, p.name) == 0) return asRelativePoint && p.flags == AnchorCenter ? 0 : p.flags;
    return 0;
}

UIRect ScreenArea() {
    // Size used while there is no renderer.
    float w = 640, h = 480;
    if (g_renderer) g_renderer->GetVirtualSize(w, h);
    return {0, 0, w, h};
}

UIRect ReferenceRect(UI* parent) { return parent ? parent->GetRect() : ScreenArea(); }

// A box larger than the area overhangs equally on both sides. In 640 by 480, a box 200 by 100
// starts at 220, 190.
UIRect CentreIn(const UIRect& area, float w, float h) {
    const float left = area.left + (Width(area) - w) * 0.5f;
    const float top = area.top + (Height(area) - h) * 0.5f;
    return {left, top, left + w, top + h};
}

UIRect ApplyLayout(const LayoutRecord& layout, const UIRect& current, UI* parent) {
    const UIRect parentRect = ReferenceRect(parent);
    float w = layout.absWidth, h = layout.absHeight;
    // One relative size replaces both absolute ones: relWidth 0.5 with relHeight 0 gives height 0.
    if (layout.relWidth != 0 || layout.relHeight != 0) {
        w = layout.relWidth * Width(parentRect);
        h = layout.relHeight * Height(parentRect);
    }
    UIRect r = current;
    float xRef = 0, yRef = 0;
    int32_t all = 0;
    for (const AnchorRecord& a : layout.anchors) {
        const UIRect ref = a.relativeTo ? a.relativeTo->GetRect() : parentRect;
        const int32_t flags = a.relativePoint ? a.relativePoint : a.point;
        if (flags & AnchorTop) yRef = ref.top;
        if (flags & AnchorBottom) yRef = ref.bottom;
        if (flags & AnchorLeft) xRef = ref.left;
        if (flags & AnchorRight) xRef = ref.right;
        float offX = a.absOffsetX, offY = a.absOffsetY;
        if (a.relOffsetX != 0 || a.relOffsetY != 0) {
            offX = a.relOffsetX * Width(ref);
            offY = a.relOffsetY * Height(ref);
        }
        if (a.point & AnchorTop) r.top = yRef + offY;
        if (a.point & AnchorBottom) r.bottom = yRef + offY;
        if (a.point & AnchorLeft) r.left = xRef + offX;
        if (a.point & AnchorRight) r.right = xRef + offX;
        if (a.point & AnchorCenter) {
            r.left = ref.left + (Width(ref) - w) * 0.5f + offX;
            r.top = ref.top + (Height(ref) - h) * 0.5f + offY;
        }
        all |= a.point;
    }
    if (all & AnchorCenter) {
        r.right = r.left + w;
        r.bottom = r.top + h;
        return r;
    }
    // A missing edge follows from the opposite edge and the size. When both are anchored the size
    // is ignored; when neither is, the current bottom or right edge stays.
    if (!(all & AnchorTop)) r.top = r.bottom - h;
    if (!(all & AnchorBottom)) r.bottom = r.top + h;
    if (!(all & AnchorLeft)) r.left = r.right - w;
    if (!(all & AnchorRight)) r.right = r.left + w;
    return r;
}

} // namespace th
