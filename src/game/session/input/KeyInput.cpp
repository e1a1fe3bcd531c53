/*
 * Turns key events into the session's commands and keeps the player's key table. Load takes the
 * table from the file, OnKey answers key events, and a capture begun by Capture takes one pressed
 * key out of that flow to make it an action's new key. Changes go through Rebind, which binds the
 * table and then renames the keys on the screen; a captured key and Reset also write the file.
 * m_capturing and m_swallowRelease carry a capture from its start, through the press, to the
 * release.
 */
#include "game/session/input/KeyInput.h"

#include "core/InputEvent.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/session/Notices.h"
#include "render/Renderer.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

// The keys are bound before any return, so a missing or refused file still leaves a full table of
// default keys in force.
std::string KeyInput::Load() {
    KeyTable keys = DefaultKeys();
    std::string text, error;
    const CappedRead read = ReadCappedFile(*g_fileSystem, kKeysPath, kMaxKeysBytes, text);
    if (read == CappedRead::TooLarge) error = "too large";
    else if (read == CappedRead::Read) ParseKeys(text, keys, error);
    // ParseKeys works on this same table, so after an error all of it goes back to the defaults: a
    // file refused halfway must not leave a mix.
    if (!error.empty()) keys = DefaultKeys();
    Rebind(keys);
    if (read == CappedRead::Missing) return "";
    const std::string shown = ShownPath(kKeysPath);
    if (!error.empty()) return "Keys refused: " + shown + ": " + error + "; the default keys are used";
    // Keys the file gives to more than one action are accepted (the Controls page allows it too) but said:
    // only one of them can act, and the console's key always opens the console.
    const std::string shared = SharedKeysLine(Keys());
    return shared.empty() ? "" : shown + ": " + shared;
}

// ShowNames reads the keys back from m_table, so the binding has to come first.
void KeyInput::Rebind(const KeyTable& keys) {
    m_table.Bind(keys);
    ShowNames();
}

// After a failed write the new keys stay bound for this session.
void KeyInput::Save() {
    std::string failure;
    if (!SaveKeysFile(*g_fileSystem, Keys(), &failure)) m_notices.Show(failure);
}

void KeyInput::ShowNames() const {
    if (!g_uiManager) return;
    auto key = [this](KeyAction action) { return KeyName(Keys()[static_cast<size_t>(action)]); };
    const struct {
        const char* tip;
        const char* text;
        KeyAction action;
    } tips[] = {{"GameHintTip", "Show the turn point to click next", KeyActionHint},
                {"GameSpeedHoldTip", "Hold the factory", KeyActionHold},
                {"GameSpeed1Tip", "Normal speed", KeyActionSpeed1},
                {"GameSpeed2Tip", "Twice as fast", KeyActionSpeed2},
                {"GameSpeed4Tip", "Four times as fast", KeyActionSpeed4}};
    for (const auto& t : tips) {
        auto* tip = FindWidget<ToolTip>(t.tip);
        // The label is found by the tooltip's name plus "Text": GameHintTip goes with
        // GameHintTipText.
        auto* label = FindWidget<Text>((std::string(t.tip) + "Text").c_str());
        if (!tip || !label) continue;
        const std::string text = std::string(t.text) + " (" + key(t.action) + ")";
        label->SetText(text.c_str());
        float w = 0, h = 0;
        // The key's name changes the width of the text, so the tooltip is sized again in its
        // label's own font.
        if (g_renderer) g_renderer->MeasureText(text.c_str(), -1, w, h, label->GetFont());
        tip->SetTextSize(w, h);
    }
    if (auto* help = FindWidget<Text>("HelpLine3")) {
        const std::string line = key(KeyActionHold) + " holds, " + key(KeyActionSpeed1) + " " + key(KeyActionSpeed2) + " " +
                                 key(KeyActionSpeed4) + " set the speed, " + key(KeyActionHint) + " hints.";
        help->SetText(line.c_str());
    }
}

std::string KeyInput::FillList(const char* listName) const {
    auto* list = listName ? FindWidget<List>(listName) : nullptr;
    if (!list) return SharedKeysLine(Keys());
    list->ClearItems();
    list->InsertColumn("Action", 200);
    list->InsertColumn("Key", 80);
    list->InsertColumn("Also used by", 136);
    for (int i = 0; i < KeyActionCount; ++i) {
        const int other = ConflictOf(Keys(), i);
        // The waiting action shows a prompt in place of its key, so the list has to be filled
        // again when a capture starts or ends.
        const std::string name = i == m_capturing ? "press a key" : KeyName(Keys()[static_cast<size_t>(i)]);
        list->InsertItem(i, KeyActionOf(i).label, 0);
        list->InsertItem(i, name.c_str(), 0);
        list->InsertItem(i, other >= 0 ? KeyActionOf(other).label : "", 0);
    }
    return SharedKeysLine(Keys());
}

// An action past the last one is refused and leaves a waiting capture as it was; a valid one
// replaces the action that was waiting.
bool KeyInput::Capture(int action) {
    if (action < 0) {
        const bool was = m_capturing >= 0;
        m_capturing = -1;
        return was;
    }
    if (action >= KeyActionCount) return false;
    m_capturing = action;
    return true;
}

void KeyInput::Reset() {
    m_capturing = -1;
    Rebind(DefaultKeys());
    Save();
}

// While the Controls page waits for a key, the next key pressed is the action's new key (Escape keeps the old
// one); that key's release is swallowed too, so it drives nothing.
KeyInput::Taken KeyInput::TakeCapturedKey(int keyCode, bool pressed) {
    if (m_capturing < 0) {
        // After H is captured, H's release arrives here with nothing waiting: it matches once, the
        // mark goes back to 0, and later releases of H are routed as usual.
        if (pressed || keyCode != m_swallowRelease) return Taken::No;
        m_swallowRelease = 0;
        return Taken::Swallowed;
    }
    if (!pressed || (keyCode != KEY_ESCAPE && !IsBindableKey(keyCode))) return Taken::No; // mouse clicks go on
    const int action = m_capturing;
    m_capturing = -1;
    // Set for Escape too, or its release would be routed as a command after it had closed the
    // capture.
    m_swallowRelease = keyCode;
    if (keyCode != KEY_ESCAPE) {
        // A copy with one entry changed; another action that already has this key keeps it, and
        // FillList shows the conflict.
        KeyTable keys = Keys();
        keys[static_cast<size_t>(action)] = keyCode;
        Rebind(keys);
        Save();
    }
    return Taken::Yes;
}

// Route is not told whether the key went down or up, so a key gets the same route for both and the
// caller tells them apart.
KeyRoute KeyInput::OnKey(int keyCode, bool pressed, int state, bool exporting) {
    // The modifiers are followed first; their own bindings (Shift turns the camera) still drive.
    m_table.TrackModifier(keyCode, pressed);
    switch (TakeCapturedKey(keyCode, pressed)) {
    case Taken::Swallowed:
        return {};
    case Taken::Yes:
        return {KeyCommand::ShowControls};
    case Taken::No:
        break;
    }
    return m_table.Route(state, keyCode, exporting);
}

} // namespace th
