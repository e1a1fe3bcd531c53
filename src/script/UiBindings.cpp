// The host functions of the widgets: showing, focus, texts, check buttons, edit boxes, progress bars, combo
// boxes, sliders, lists, and pasting from the clipboard.
#include "script/ScriptBindings.h"

#include <string>

#include "core/ISystem.h"
#include "script/ScriptArgs.h"
#include "ui/Widgets.h"

namespace th::host {

// Find takes argument 1 as the widget's name and gives null for a missing or non-text name, an
// unknown widget or no UI manager, so such a call does nothing. The returned 0 is the count of Lua
// results, not a status.
int ShowUI(lua_State* L) {
    if (UI* w = Find<UI>(L)) w->SetVisible(true);
    return 0;
}

int HideUI(lua_State* L) {
    if (UI* w = Find<UI>(L)) w->SetVisible(false);
    return 0;
}

int ActiveUI(lua_State* L) {
    // Unlike the other functions here, this one passes on a failed lookup: SetFocus receives null
    // when the name finds no widget.
    if (g_uiManager) g_uiManager->SetFocus(Find<UI>(L));
    return 0;
}

int SetUIAlpha(lua_State* L) {
    // Only the low 8 bits count, so values wrap instead of being pinned: 255 stays 255, 256
    // becomes 0 and -1 becomes 255.
    if (UI* w = Find<UI>(L)) w->SetAlpha(static_cast<float>(static_cast<unsigned>(Integer(L, 2)) & 0xFFu));
    return 0;
}

int SetTextText(lua_State* L) {
    if (Text* w = Find<Text>(L)) w->SetText(TextArg(L, 2));
    return 0;
}

int SetTextColor(lua_State* L) {
    if (Text* w = Find<Text>(L))
        w->SetColor(Color{static_cast<float>(Number(L, 2)), static_cast<float>(Number(L, 3)), static_cast<float>(Number(L, 4)),
                          static_cast<float>(Number(L, 5))});
    return 0;
}

int IsCheckButtonCheck(lua_State* L) {
    CheckButton* w = Find<CheckButton>(L);
    return PushFlag(L, w && w->IsChecked());
}

// Flag wants a number: a Lua boolean is not one and reads as 0, so scripts pass 1 to check the
// button. The number is truncated first, so 0.5 also unchecks it.
int SetCheckButtonCheck(lua_State* L) {
    if (CheckButton* w = Find<CheckButton>(L)) w->SetChecked(Flag(L, 2));
    return 0;
}

int GetEditBoxText(lua_State* L) {
    EditBox* w = Find<EditBox>(L);
    // Nil tells the script that there is no such edit box, which an empty text could not. Lua
    // keeps its own copy of the string.
    if (w) lua_pushstring(L, w->GetText());
    else lua_pushnil(L);
    return 1;
}

int SetEditBoxText(lua_State* L) {
    if (EditBox* w = Find<EditBox>(L)) w->SetText(TextArg(L, 2));
    return 0;
}

int ActiveEditBox(lua_State* L) {
    if (EditBox* w = Find<EditBox>(L)) w->SetActive(Flag(L, 2));
    return 0;
}

int SetProgressPos(lua_State* L) {
    if (Progress* w = Find<Progress>(L)) w->SetPos(Integer(L, 2));
    return 0;
}

int ProgressStep(lua_State* L) {
    if (Progress* w = Find<Progress>(L)) w->Step();
    return 0;
}

int ComboBoxInsert(lua_State* L) {
    if (ComboBox* w = Find<ComboBox>(L)) w->InsertString(TextArg(L, 2));
    return 0;
}

int GetComboBoxCurSel(lua_State* L) {
    ComboBox* w = Find<ComboBox>(L);
    // A missing combo box also gives 0, so a script cannot tell it from a selection of 0.
    return PushNumber(L, w ? w->GetCurSel() : 0);
}

int SetComboBoxCurSel(lua_State* L) {
    if (ComboBox* w = Find<ComboBox>(L)) w->SetCurSel(Integer(L, 2));
    return 0;
}

int ComboBoxClear(lua_State* L) {
    if (ComboBox* w = Find<ComboBox>(L)) w->Clear();
    return 0;
}

int GetSliderPos(lua_State* L) {
    Slider* w = Find<Slider>(L);
    return PushNumber(L, w ? w->GetPos() : 0);
}

int SetSliderPos(lua_State* L) {
    if (Slider* w = Find<Slider>(L)) w->SetPos(Integer(L, 2));
    return 0;
}

int SetSliderRange(lua_State* L) {
    if (Slider* w = Find<Slider>(L)) w->SetRange(Integer(L, 2), Integer(L, 3));
    return 0;
}

int ListClear(lua_State* L) {
    if (List* w = Find<List>(L)) {
        w->ClearItems();
        w->ClearPictures();
    }
    return 0;
}

int ListInsertPicture(lua_State* L) {
    if (List* w = Find<List>(L)) w->InsertPicture(TextArg(L, 2));
    return 0;
}

int ListInsertColumn(lua_State* L) {
    if (List* w = Find<List>(L)) w->InsertColumn(TextArg(L, 2), Integer(L, 3));
    return 0;
}

int ListInsertItem(lua_State* L) {
    // The text sits between the two integers, as argument 3; an omitted argument 4 reads as 0.
    if (List* w = Find<List>(L)) w->InsertItem(Integer(L, 2), TextArg(L, 3), Integer(L, 4));
    return 0;
}

int ListGetCurSel(lua_State* L) {
    List* w = Find<List>(L);
    return PushNumber(L, w ? w->GetCurSel() : 0);
}

int ListGetItemText(lua_State* L) {
    List* w = Find<List>(L);
    // A missing list and a cell without text both end as null here, and so as nil in the script.
    const char* text = w ? w->GetItemText(Integer(L, 2), Integer(L, 3)) : nullptr;
    if (text) lua_pushstring(L, text);
    else lua_pushnil(L);
    return 1;
}

int ListDisable(lua_State* L) {
    if (List* w = Find<List>(L)) w->SetItemDisabled(Integer(L, 2), Flag(L, 3));
    return 0;
}

int Paste(lua_State* L) {
    std::string clip;
    // The clipboard is read before any lookup, so a failed read leaves the widget's text as it
    // was.
    if (!g_system || !g_system->GetClipboardText(clip)) return 0;
    // The same name is tried as an edit box first, and as a plain text only when that finds
    // nothing.
    if (EditBox* edit = Find<EditBox>(L)) edit->SetText(clip.c_str());
    else if (Text* text = Find<Text>(L)) text->SetText(clip.c_str());
    return 0;
}

} // namespace th::host
