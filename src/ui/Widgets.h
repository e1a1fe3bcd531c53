// The abstract widget classes: each adds its own operations after those of UI.
// The concrete "ui" classes implement them; scripts and the game reach widgets only through these.
#pragma once

#include <string>

#include "ui/UI.h"

namespace th {

class Text : public UI {
public:
    virtual const char* GetText() = 0;
    virtual void SetText(const char* text) = 0;
    // The text as a modifiable string of its own.
    virtual std::string& GetTextBuffer() = 0;
    virtual int GetTextLength() = 0;
    // Cuts the text to n bytes (pads with zero bytes when longer).
    virtual void SetTextLength(int length) = 0;
    virtual void GetPosition(int& x, int& y) = 0;
    // Moves left and top only.
    virtual void SetPosition(float x, float y) = 0;
    virtual const Color& GetColor() = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual int GetFont() = 0;
    virtual void SetFont(int font) = 0;
};

class Picture : public UI {};

class CheckButton : public UI {
public:
    virtual bool IsChecked() = 0;
    virtual void SetChecked(bool checked) = 0;
};

class ToolTip : public UI {
public:
    // Stores the text size and places the tooltip.
    virtual void SetTextSize(float width, float height) = 0;
};

class Progress : public UI {
public:
    virtual void GetRange(int& minimum, int& maximum) = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual int GetStep() = 0;
    virtual void SetStep(int step) = 0;
    virtual int GetPos() = 0;
    // Stores the position only; the fill is recomputed by Step.
    virtual void SetPos(int position) = 0;
    virtual void Step() = 0;
};

// The edit box has no middle class of its own in the widget tree; this one lets scripts reach its
// operations without knowing the concrete class.
class EditBox : public UI {
public:
    virtual const char* GetText() = 0;
    // Replaces the text; the caret stays where it was.
    virtual void SetText(const char* text) = 0;
    virtual void SetActive(bool active) = 0;
};

class Slider : public UI {
public:
    virtual void GetRange(int& minimum, int& maximum) = 0;
    // Stores both; the thumb is not moved.
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual int GetPos() = 0;
    // Clamped to the range; moves the thumb.
    virtual void SetPos(int position) = 0;
};

class Scroll : public UI {
public:
    virtual void GetRange(int& minimum, int& maximum) = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual int GetPos() = 0;
    virtual void SetPos(int position) = 0;
};

class ComboBox : public UI {
public:
    // The new item's index, or -1.
    virtual int InsertString(const char* text) = 0;
    virtual int GetCurSel() = 0;
    virtual void SetCurSel(int index) = 0;
    virtual void Clear() = 0;
};

class List : public UI {
public:
    // A 12 x 12 row icon; its index or -1.
    virtual int InsertPicture(const char* texturePath) = 0;
    virtual int InsertColumn(const char* text, int width) = 0;
    // Appends a text to the row (creating the row if needed); the column index.
    virtual int InsertItem(int row, const char* text, int pictureIndex) = 0;
    virtual void ClearPictures() = 0;
    virtual void ClearItems() = 0;
    virtual int GetItemCount() = 0;
    // The selected row, or -1 when there is none or it is disabled.
    virtual int GetCurSel() = 0;
    // The selected row even when it is disabled (a locked mission can be looked at), or -1.
    virtual int GetSelectedRow() = 0;
    virtual void SetCurSel(int row) = 0;
    virtual UIRect GetItemRect(int row, int column) = 0;
    virtual const char* GetItemText(int row, int column) = 0;
    virtual void SetItemText(int row, int column, const char* text) = 0;
    virtual int GetItemData(int row) = 0;
    virtual void SetItemData(int row, int value) = 0;
    virtual void SetItemDisabled(int row, bool disabled) = 0;
    virtual bool IsItemDisabled(int row) = 0;
};

class Minimap : public UI {};

class Window : public UI {
public:
    // Unlinks (does not destroy) the first direct child with this name.
    virtual void RemoveChild(const char* name) = 0;
};

} // namespace th
