// When the cards that hold the factory may come (see CardQueue.h).
#include "game/session/CardQueue.h"

#include <algorithm>

#include "ui/UI.h"

namespace th {

void CardQueue::Clear() {
    if (OnScreen()) m_onScreen->SetVisible(false);
    m_onScreen = nullptr;
    m_waitingCount = 0;
    m_lastHold = -1e9f;
    m_lastWasRuleCard = false;
}

void CardQueue::Want(int panel) {
    if (panel < 0 || panel >= kHelpPanelCount) return;
    const auto end = m_waiting.begin() + m_waitingCount;
    // Refusing duplicates and out-of-range numbers keeps the count within the array.
    if (std::find(m_waiting.begin(), end, panel) != end || m_waitingCount == kHelpPanelCount) return;
    m_waiting[static_cast<size_t>(m_waitingCount++)] = panel;
}

void CardQueue::Watch(float gameTime, bool held) {
    if (m_onScreen && !m_onScreen->IsVisible()) m_onScreen = nullptr;
    // Moves forward on every held frame, so the gap runs from the end of a hold, not its start.
    if (held || m_onScreen) m_lastHold = gameTime;
    // Needs the closed card forgotten first; the next help panel then waits only the shorter gap.
    if (held && !m_onScreen) m_lastWasRuleCard = false; // the Pause window or the player's own hold
}

int CardQueue::TakeDuePanel(float gameTime) {
    // With the last hold at 20000, a panel is due from 24000, or from 30000 after a rule card.
    if (m_waitingCount == 0 || OnScreen() || gameTime - m_lastHold < (m_lastWasRuleCard ? kRuleCardGapMs : kPanelGapMs))
        return -1;
    const int panel = m_waiting[0];
    // Keeps the order of the rest: 3, 5, 7 becomes 5, 7, 3, and the smaller count drops the 3.
    std::rotate(m_waiting.begin(), m_waiting.begin() + 1, m_waiting.begin() + m_waitingCount);
    --m_waitingCount;
    return panel;
}

bool CardQueue::RuleCardDue(float gameTime) const {
    return !OnScreen() && m_waitingCount == 0 && gameTime - m_lastHold >= kRuleCardGapMs;
}

// The window must be visible by the next Watch, which otherwise forgets it.
void CardQueue::Showing(UI* window, float gameTime, bool ruleCard) {
    m_onScreen = window;
    m_lastHold = gameTime;
    m_lastWasRuleCard = ruleCard;
}

bool CardQueue::OnScreen() const { return m_onScreen && m_onScreen->IsVisible(); }

} // namespace th
