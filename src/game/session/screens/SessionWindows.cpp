// The session's windows and texts (see SessionWindows.h).
#include "game/session/screens/SessionWindows.h"

#include <cstdio>
#include <iterator>

#include "game/progress/MissionMarks.h"
#include "game/session/run/LossTally.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

namespace {

// Must stay in the order of the Window enum, since Bind stores the window found for name i at
// m_windows[i]. HintButton, at 5, is the layout's "GameHint".
constexpr const char* kWindowNames[SessionWindows::kWindowCount] = {
    "Load", "Start", "Game", "ReplaySign", "LostSign", "GameHint", "Win", "Lose", "Survival", "Edit", "Menu"};

} // namespace

void SessionWindows::Bind() {
    m_gameTimeText = FindWidget<Text>("GameTimeText");
    m_bonusText = FindWidget<Text>("GameBonusText");
    // The layout's own colour is read before ShowClock can paint the text red, so the clock can go
    // back to it.
    if (m_gameTimeText) m_clockColour = m_gameTimeText->GetColor();
    m_gameCarText = FindWidget<Text>("GameCarText");
    m_mapTimeText = FindWidget<Text>("MapTimeText");
    m_mapCarText = FindWidget<Text>("MapCarText");
    m_lostText = FindWidget<Text>("GameLostText");
    m_loseText = FindWidget<Text>("LoseText");
    m_mapInfoText = FindWidget<Text>("MapInfoText");
    m_recordText = FindWidget<Text>("RecordText");
    m_timeEditBox = FindWidget<EditBox>("TimeEditBox");
    m_carEditBox = FindWidget<EditBox>("CarEditBox");
    m_progress = FindWidget<Progress>("Progress");
    for (int i = 0; i < kWindowCount; ++i)
        m_windows[i] = g_uiManager ? g_uiManager->FindUI(kWindowNames[i]) : nullptr;
}

void SessionWindows::Show(Window window, bool visible) {
    // A window that was not found is null and is skipped, so callers need no check of their own.
    if (m_windows[window]) m_windows[window]->SetVisible(visible);
}

void SessionWindows::Hide(std::initializer_list<Window> windows) {
    for (const Window w : windows)
        Show(w, false);
}

void SessionWindows::HideRunWindows() {
    // Windows already hidden are left alone and get no SetVisible call.
    for (const Window w : {Load, Start, Win, Lose, Survival, Menu, Game})
        if (m_windows[w] && m_windows[w]->IsVisible()) Show(w, false);
}

void SessionWindows::SetText(Text* text, const char* value) {
    if (text) text->SetText(value);
}

void SessionWindows::ShowLoading(const std::string& name, int records) {
    Show(Load, true);
    if (m_progress) {
        // The range is the record count and the step is 1, so a mission of 40 records fills the
        // bar after 40 calls of StepLoading.
        m_progress->SetRange(0, records);
        m_progress->SetPos(0);
        m_progress->SetStep(1);
    }
    SetMissionName(name.c_str());
}

void SessionWindows::StepLoading() {
    if (m_progress) m_progress->Step();
}

void SessionWindows::SetMissionName(const char* name) { SetText(m_mapInfoText, name); }

// The name is read back from the widget, its only store here; without that widget, or with null
// text, the result is an empty string.
std::string SessionWindows::MissionName() const {
    const char* name = m_mapInfoText ? m_mapInfoText->GetText() : nullptr;
    return name ? name : "";
}

void SessionWindows::ShowTopBar(bool playsBack) {
    Show(Game, true);
    Show(ReplaySign, playsBack);
    // The hint button and the replay sign are opposites: exactly one of them is asked to show.
    Show(HintButton, !playsBack);
}

void SessionWindows::ShowGoal(int timeLimit, int carTarget) {
    SetText(m_mapTimeText, ClockText(timeLimit).c_str());
    char text[16];
    // Pads to two digits: 3 is written as "03", 12 as "12".
    std::snprintf(text, sizeof text, "%.2d", carTarget);
    SetText(m_mapCarText, text);
}

void SessionWindows::HideGoal() {
    if (m_mapTimeText) m_mapTimeText->SetVisible(false);
    if (m_mapCarText) m_mapCarText->SetVisible(false);
}

void SessionWindows::ShowClock(int clock, int secondsLeft) {
    SetText(m_gameTimeText, ClockText(clock).c_str());
    // The last ten seconds are red.
    if (m_gameTimeText) m_gameTimeText->SetColor(secondsLeft <= kLastSeconds ? kClockRed : m_clockColour);
}

void SessionWindows::ShowCars(int cars, int lost) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", cars);
    SetText(m_gameCarText, text);
    // Parts lost, under the cars: only once there are some.
    SetText(m_lostText, LostPartsLine(lost).c_str());
    Show(LostSign, lost > 0);
}

void SessionWindows::SetRecordLine(const std::string& text) { SetText(m_recordText, text.c_str()); }

void SessionWindows::SetLoseLine(const std::string& text) { SetText(m_loseText, text.c_str()); }

// Writes the text and the end time only; UpdateBonus makes it visible, so that must be called each
// frame with the same clock as `untilMs`.
void SessionWindows::FlashBonus(int seconds, float untilMs) {
    if (!m_bonusText) return;
    char text[16];
    std::snprintf(text, sizeof text, "+%d s", seconds);
    m_bonusText->SetText(text);
    m_bonusEnd = untilMs;
}

void SessionWindows::UpdateBonus(float timeMs) {
    if (!m_bonusText || m_bonusEnd <= 0) return;
    // Blinks four times a second while it lasts.
    const bool over = timeMs >= m_bonusEnd;
    // The time left is cut into slices of 125 ms, and even slices show the text. With 1600 ms
    // left, 12.8 becomes 12 and it shows; with 1450 left, 11.6 becomes 11 and it is hidden. The
    // last slice is 0, so it ends on show.
    m_bonusText->SetVisible(!over && static_cast<int>((m_bonusEnd - timeMs) / 125) % 2 == 0);
    // The line above has hidden the text by now; zero makes later calls return early.
    if (over) m_bonusEnd = 0;
}

void SessionWindows::HideBonus() {
    m_bonusEnd = 0;
    if (m_bonusText) m_bonusText->SetVisible(false);
}

// Null when the layout has no such box, so callers must check before reading.
const char* SessionWindows::TimeBoxText() const { return m_timeEditBox ? m_timeEditBox->GetText() : nullptr; }

const char* SessionWindows::CarBoxText() const { return m_carEditBox ? m_carEditBox->GetText() : nullptr; }

void SessionWindows::ShowEditorKeepingItsBoxes() {
    static constexpr const char* kBoxes[] = {"TimeEditBox", "CarEditBox", "EditName"};
    std::string kept[std::size(kBoxes)];
    EditBox* boxes[std::size(kBoxes)] = {};
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        boxes[i] = FindWidget<EditBox>(kBoxes[i]);
        // Copied into strings before Show, because showing the window empties the boxes and a
        // pointer to their text could not be relied on afterwards.
        if (boxes[i] && boxes[i]->GetText()) kept[i] = boxes[i]->GetText();
    }
    Show(Edit, true);
    for (size_t i = 0; i < std::size(kBoxes); ++i)
        if (boxes[i]) boxes[i]->SetText(kept[i].c_str());
}

void SessionWindows::FillEmptyEditorBoxes() {
    // Null and empty text both count as empty; anything already typed is kept.
    if (m_timeEditBox && (!m_timeEditBox->GetText() || !*m_timeEditBox->GetText())) m_timeEditBox->SetText(kEditorDefaultMinutes);
    if (m_carEditBox && (!m_carEditBox->GetText() || !*m_carEditBox->GetText())) m_carEditBox->SetText(kEditorDefaultCars);
}

} // namespace th
