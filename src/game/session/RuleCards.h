// The rule cards: a short card that holds the factory to name one rule, with a picture of the thing it names.
// A mission's own card (from its par entry) says what is new in it once its first part is on the floor; the
// factory's rules come the first time a part is lost to them, and say why that part was lost and where it
// belongs: a machine destroys what it does not take, an assembly has no use for a raw part, an assembly holds
// one part of each kind. Each card comes once per player (".\Cards.txt"), only with help cards on and never
// in a replay; when it may come is the card queue's to say.
#pragma once

#include <string>

#include "game/progress/ParTimes.h"
#include "game/progress/SeenCards.h"

namespace th {

class IFileSystem;
class Text;
class UI;

class RuleCards {
public:
    // Finds the card's window ("RuleCard"), its title and text and its pictures in the loaded layouts.
    void Bind();
    // The cards this player has read, from ".\Cards.txt"; false with the reason when it was refused or had a
    // line that is no card (what could be read is kept).
    bool Load(IFileSystem& fs, std::string& error);
    // Every card may come again (the player asked for the help cards again); the file is written at once.
    void Reset(IFileSystem* fs);
    // A mission was opened; its own card, if it has one, waits for its first part.
    void MissionOpened(const std::string& mission, const ParTime* par);
    // Nothing waits any more (the mission stopped).
    void Drop();
    // A loss's card waiting goes (its run was restarted); the mission's own card still waits for a part.
    void DropLosses() { m_waiting = m_waitingNode = -1; }
    // The first part is on the floor: the mission's card may come.
    void PartOnFloor();
    // A part of `itemKind` was lost at a node of `nodeKind`: a factory rule's card may come.
    void PartLost(int itemKind, int nodeKind);
    // Shows the waiting card, if any, and keeps it as read in the player's file; true when it did (the
    // caller holds the factory).
    bool ShowWaiting(IFileSystem* fs);
    bool Waiting() const { return m_waiting >= 0 || m_missionReady; }
    bool Shown(const std::string& card) const { return m_seen.cards.count(card) > 0; }
    UI* Window() const { return m_window; }

    // A factory rule's card for a part of `itemKind` lost at a node of `nodeKind`: its key among the cards
    // read, its title, text and picture; false when no card explains that loss.
    struct Card {
        const char* key = nullptr;
        std::string title, text, picture;
    };
    static bool CardForLoss(int itemKind, int nodeKind, Card& card);

private:
    // Keeps the cards read in the player's file; a file that cannot be written is said on screen.
    void Save(IFileSystem* fs);
    void Show(const std::string& title, const std::string& text, const std::string& picture);

    UI* m_window = nullptr;
    Text *m_title = nullptr, *m_text = nullptr;
    std::string m_mission;                  // the open mission
    RuleCardText m_card;                    // its card; none when the picture is empty
    bool m_missionReady = false;            // its card waits to be shown
    int m_waiting = -1, m_waitingNode = -1; // the kind of part, and where, whose loss's card waits
    SeenCards m_seen;                       // "mission NAME" and the factory rules' names read by this player
};

} // namespace th
