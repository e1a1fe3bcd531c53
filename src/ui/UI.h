// The abstract widget base: every element of the user interface derives from UI.
// A widget that has nothing to do for an operation does nothing (returns null, false or 0).
#pragma once

#include "core/math/MathTypes.h"

namespace th {

class ToolTip;

// Left, top, right, bottom in UI space (480 units high, origin top left, y down).
struct UIRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class UI {
public:
    // Releases the widget's textures and its owned children.
    virtual ~UI() = default;

    virtual const char* GetName() = 0;
    // "Window", "Button", "Text", ...
    virtual const char* GetType() = 0;
    virtual UI* GetParent() = 0;
    // A descendant with exactly this name, or null.
    virtual UI* FindChild(const char* name) = 0;
    // Attaches (and takes ownership of) a child; null is ignored.
    virtual void AddChild(UI* child) = 0;
    // Attaches (and takes ownership of) the tooltip; null is ignored.
    virtual void SetToolTip(ToolTip* toolTip) = 0;
    // The widget or descendant whose rectangle holds the point (edges included). A window asks only its
    // visible children that take input, and answers itself inside its own rectangle; a widget's own
    // visibility is its caller's to test.
    virtual UI* HitTest(int x, int y) = 0;
    virtual const UIRect& GetRect() = 0;
    virtual void Draw() = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetAlpha(float alpha) = 0;
    virtual float GetAlpha() = 0;
    // Recomputes the rectangle from the layout record, then the children's.
    virtual void UpdateLayout() = 0;
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceRestore() = 0;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    // Runs the ESC script; true when there was one.
    virtual bool OnESC() = 0;
    // A completed click.
    virtual void OnClick(int x, int y) = 0;
    // Reserved slot; does nothing in every widget.
    virtual void Reserved() = 0;
    virtual void OnDbClick() = 0;
    virtual void OnLButtonDown(int x, int y) = 0;
    virtual void OnLButtonUp(int x, int y) = 0;
    virtual void OnRButtonDown(int x, int y) = 0;
    virtual void OnRButtonUp(int x, int y) = 0;
    // The mouse moved with the left button held.
    virtual void OnMouseDrag(int x, int y) = 0;
    // One wheel notch.
    virtual void OnWheel(bool up) = 0;
    // The Enter key; true when handled.
    virtual bool OnEnter() = 0;
    // Any other key; true when handled.
    virtual bool OnKey(int code, bool pressed) = 0;
    // A typed character; true when handled.
    virtual bool OnChar(int code) = 0;
    virtual void OnMouseEnter(int x, int y) = 0;
    virtual void OnMouseLeave() = 0;
    virtual void OnLoseFocus() = 0;
    // Whether the widget answers the mouse: buttons, fields, lists, sliders, the minimap, a picture with a
    // tooltip, and a window with a visible child that does. Signs and readouts (texts, pictures, windows of
    // only those) do not: the mouse goes through them to what lies below.
    virtual bool TakesInput() = 0;
};

} // namespace th
