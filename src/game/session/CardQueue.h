// When the cards that hold the factory may come: the help panels (a kind of part the first time it appears,
// How to play) and the rule cards. One card is on screen at a time; cards that arrive together wait their
// turn, and each keeps a gap of game time from the hold before it, so that a new player is never handed two
// cards in one step: a help panel waits until 4 s after the last hold, a rule card (ours, not the player's
// own question) until 10 s after it and until no help panel waits, and a panel after a rule card keeps the
// same 10 s. The factory is held while a card is up.
#pragma once

#include <array>

#include "game/progress/Settings.h"

namespace th {

class UI;

// The mode cards among the help panels: How to play, and the survival mode's.
inline constexpr int kHelpNormalPanel = 7, kHelpSurvivalPanel = 8;

class CardQueue {
public:
    static constexpr float kPanelGapMs = 4000;
    static constexpr float kRuleCardGapMs = 10000;

    // A run starts or stops: the card on screen is taken down and nothing waits; the first card may come at once.
    void Clear();
    // Help panel `panel` wants to come (its kind is new); a panel already waiting keeps its place.
    void Want(int panel);
    // Once a frame, with the run's game time and whether the factory stands for any reason (a card, the Pause
    // window): a hold is remembered as the game time it happened at, and a card the player closed is forgotten.
    void Watch(float gameTime, bool held);
    // The help panel that may come now (the first that asked), or -1; taken off the queue.
    int TakeDuePanel(float gameTime);
    bool RuleCardDue(float gameTime) const;
    // `window` is the card now on screen; `ruleCard` when it is one of ours rather than a help panel.
    void Showing(UI* window, float gameTime, bool ruleCard = false);
    bool OnScreen() const;

private:
    std::array<int, kHelpPanelCount> m_waiting{};
    int m_waitingCount = 0;
    UI* m_onScreen = nullptr;
    float m_lastHold = -1e9f;       // game time of the last hold; long ago when there was none this run
    bool m_lastWasRuleCard = false; // that hold was a rule card on screen
};

} // namespace th
