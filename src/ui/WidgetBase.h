// What every concrete widget shares: the layout record, visibility, name, rectangle, parent and colour, the
// textures it holds, and do-nothing answers for the operations a widget does not handle. Also the record the
// layout loader fills for a widget before it is created.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/math/MathTypes.h"
#include "ui/Layout.h"
#include "ui/Widgets.h"

namespace th {

class Texture;

// A texture held by a widget, obtained from the resource manager by path and handed back with the widget.
class UITexture {
public:
    UITexture() = default;
    ~UITexture() { Release(); }
    UITexture(const UITexture&) = delete;
    UITexture& operator=(const UITexture&) = delete;

    // False when the path is null or the texture does not load.
    bool Load(const char* path);
    void Release();
    // Drawn stretched over the rectangle, tinted; nothing without a texture.
    void Draw(const UIRect& rect, const Color& color) const;

private:
    Texture* m_texture = nullptr;
};

// Everything the loader read for one widget element, handed to the widget's Init.
struct WidgetInit {
    std::string name;
    UI* parent = nullptr;
    UIRect rect;
    LayoutRecord layout;
    std::vector<Color> colors; // in document order; empty when the element gave none
    int font = 0;
    std::map<std::string, std::string> attributes;
    std::map<std::string, std::string> scripts; // "OnClick", "OnShow", ...

    const char* Attribute(const char* key) const {
        auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : it->second.c_str();
    }
    std::string Script(const char* key) const {
        auto it = scripts.find(key);
        return it == scripts.end() ? std::string() : it->second;
    }
    // The n-th colour, or opaque white when the element gave fewer.
    Color ColorAt(size_t n) const { return n < colors.size() ? colors[n] : Color{1, 1, 1, 1}; }
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
// The text of lists and combo boxes, light on their dark fields; a disabled row is dimmed, not hidden.
inline constexpr Color kFieldText{0.91f, 0.92f, 0.93f, 1};
inline constexpr Color kFieldTextDisabled{0.45f, 0.49f, 0.55f, 1};
inline constexpr float kRowHeight = 12;

// The UI manager's callbacks that widgets need: the tooltip they opened and a window that was shown. They do
// nothing when the UI manager is not the real one (tests with a fake).
void OpenToolTip(UI* toolTip);
void NotifyWindowShown(UI* window);
// Runs a widget's script text when it is not empty; true when it ran.
bool RunWidgetScript(const std::string& script);
// The platform's millisecond clock (0 without a platform layer).
double NowMilliseconds();
// Measured size of a text with a font.
void MeasureUIText(const char* text, int font, float& width, float& height);

template <class Base>
class Widget : public Base {
public:
    Widget(const std::string& name, UI* parent, const Color& color) : m_name(name), m_parent(parent), m_color(color) {}

    const char* GetName() override { return m_name.c_str(); }
    UI* GetParent() override { return m_parent; }
    UI* FindChild(const char*) override { return nullptr; }
    // A widget without children of its own still takes ownership, so nothing handed to it leaks.
    void AddChild(UI* child) override { delete child; }
    void SetToolTip(ToolTip* toolTip) override;
    UI* HitTest(int x, int y) override { return Contains(m_rect, x, y) ? this : nullptr; }
    const UIRect& GetRect() override { return m_rect; }
    void Draw() override {}
    bool IsVisible() override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    void SetAlpha(float alpha) override { m_color.a = alpha; }
    float GetAlpha() override { return m_color.a; }
    void UpdateLayout() override { m_rect = ApplyLayout(m_layout, m_rect, m_parent); }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    void OnShow() override {}
    void OnHide() override {}
    bool OnESC() override { return false; }
    void OnClick(int, int) override {}
    void Reserved() override {}
    void OnDbClick() override {}
    void OnLButtonDown(int, int) override {}
    void OnLButtonUp(int, int) override {}
    void OnRButtonDown(int, int) override {}
    void OnRButtonUp(int, int) override {}
    void OnMouseDrag(int, int) override {}
    void OnWheel(bool) override {}
    bool OnEnter() override { return false; }
    bool OnKey(int, bool) override { return false; }
    bool OnChar(int) override { return false; }
    void OnMouseEnter(int, int) override {}
    void OnMouseLeave() override {}
    void OnLoseFocus() override {}
    bool TakesInput() override { return false; }

    // For the loader and the owning widgets.
    void SetRect(const UIRect& rect) { m_rect = rect; }
    void SetLayout(const LayoutRecord& layout) { m_layout = layout; }

protected:
    LayoutRecord m_layout;
    bool m_visible = false;
    std::string m_name;
    UIRect m_rect;
    UI* m_parent = nullptr;
    Color m_color;
};

template <class Base>
void Widget<Base>::SetToolTip(ToolTip* toolTip) {
    delete toolTip;
}

} // namespace th
