// The session's windows and the texts it writes in them: the menu and the mission lists' windows, the loading
// bar, the top bar with its clock, cars and lost parts, the goal, the Win and Lose windows' lines, the survival
// bonus that flashes under the clock, and the editor's Time and Red cars boxes. The session decides what is
// on show; this part finds the widgets in the shipped layouts and writes them.
#pragma once

#include <initializer_list>
#include <string>

#include "core/math/MathTypes.h"

namespace th {

class EditBox;
class Progress;
class Text;
class UI;

inline constexpr int kLastSeconds = 10; // the clock turns red and ticks for the last seconds
inline constexpr Color kClockRed{0.95f, 0.26f, 0.21f, 1};
inline constexpr float kBonusFlashMs = 1600; // the survival bonus flashes under the clock
// The editor's Time (minutes) and Red cars boxes for a new map.
inline constexpr const char* kEditorDefaultMinutes = "2";
inline constexpr const char* kEditorDefaultCars = "3";

class SessionWindows {
public:
    enum Window { Load, Start, Game, ReplaySign, LostSign, HintButton, Win, Lose, Survival, Edit, Menu, kWindowCount };

    // Finds the windows and texts in the loaded layouts (none is required: a missing one is not written).
    void Bind();
    void Show(Window window, bool visible);
    void Hide(std::initializer_list<Window> windows);
    // Every window a mission's flow shows (the export shows none of them).
    void HideRunWindows();

    // The loading bar for a mission named `name` of `records` records, and a step of it.
    void ShowLoading(const std::string& name, int records);
    void StepLoading();
    // The mission's name as the loading bar and the top bar show it; "Editor Test" for the editor's map.
    void SetMissionName(const char* name);
    std::string MissionName() const;
    // The top bar: a best run plays itself, so the screen says so and there is nothing to hint.
    void ShowTopBar(bool playsBack);
    // The goal beside the clock: the time limit and the cars to build; survival has none.
    void ShowGoal(int timeLimit, int carTarget);
    void HideGoal();
    // The clock, red for its last seconds (`secondsLeft`), the red cars built and the parts lost.
    void ShowClock(int clock, int secondsLeft);
    void ShowCars(int cars, int lost);
    // The Win window's record line and the Lose window's reason.
    void SetRecordLine(const std::string& text);
    void SetLoseLine(const std::string& text);
    // The survival bonus under the clock: "+N s" flashing four times a second until `untilMs` (engine time).
    void FlashBonus(int seconds, float untilMs);
    void UpdateBonus(float timeMs);
    void HideBonus();

    // The editor's Time (minutes) and Red cars boxes.
    const char* TimeBoxText() const;
    const char* CarBoxText() const;
    // Showing a window empties its edit boxes: the editor's time, car target and map name outlive a test run,
    // and a new map starts with a time and an order a first mission might have.
    void ShowEditorKeepingItsBoxes();
    void FillEmptyEditorBoxes();

private:
    static void SetText(Text* text, const char* value);

    UI* m_windows[kWindowCount] = {};
    Text *m_bonusText = nullptr, *m_gameTimeText = nullptr, *m_gameCarText = nullptr, *m_mapTimeText = nullptr,
         *m_mapCarText = nullptr, *m_lostText = nullptr, *m_loseText = nullptr, *m_mapInfoText = nullptr, *m_recordText = nullptr;
    EditBox *m_timeEditBox = nullptr, *m_carEditBox = nullptr;
    Progress* m_progress = nullptr;
    Color m_clockColour{1, 1, 1, 1};
    float m_bonusEnd = 0; // engine time the survival bonus stops flashing; 0 when none
};

} // namespace th
