// The rule cards: a short card that pauses the factory to name one rule, with a picture of the thing it
// names. A mission's own card (from its par entry) says what is new in it once its first part is on the
// floor; two cards of the factory's rules come the first time a run meets them: a machine destroys a part
// it does not take, and an assembly holds one part of each kind. Each card comes once a run of the program,
// only with help cards on and never in a replay; a card waits while another window pauses the game.
#pragma once

#include <set>
#include <string>

#include "game/progress/ParTimes.h"

namespace th {

class Text;
class UI;

class RuleCards {
public:
    // Finds the card's window ("RuleCard"), its title and text and its pictures in the loaded layouts.
    void Bind();
    // Every card may come again (the player asked for the help cards again).
    void Reset();
    // A mission was opened; its own card, if it has one, waits for its first part.
    void MissionOpened(const std::string& mission, const ParTime* par);
    // Nothing waits any more (the mission stopped).
    void Drop();
    // The first part is on the floor: the mission's card may come.
    void PartOnFloor();
    // A part was lost at a node of `nodeKind`: a factory rule's card may come.
    void PartLost(int nodeKind);
    // Shows the waiting card, if any; true when it did (the caller pauses the game).
    bool ShowWaiting();
    bool Waiting() const { return m_waiting >= 0 || m_missionReady; }
    bool Shown(const std::string& card) const { return m_shown.count(card) > 0; }

private:
    void Show(const char* title, const std::string& text, const std::string& picture);

    UI* m_window = nullptr;
    Text *m_title = nullptr, *m_text = nullptr;
    std::string m_mission;  // the open mission
    RuleCardText m_card;    // its card; none when the picture is empty
    bool m_missionReady = false; // its card waits to be shown
    int m_waiting = -1;     // a factory rule's card waiting to be shown
    std::set<std::string> m_shown; // "mission NAME" and the factory rules' names, this run
};

} // namespace th
