// The cards that explain the game as it happens: a help panel the first time a kind of part comes (and the
// mode's card when a mission opens), a rule card the first time a run loses a part to a rule, one at a time
// through the card queue, each once per player. What was seen is kept at once: the help flags in
// ".\GameConfig.cfg" (beside the game options), the rule cards in their own file.
#pragma once

#include <string>

#include "game/GameTypes.h"
#include "game/progress/Settings.h"
#include "game/session/CardQueue.h"
#include "game/session/RuleCards.h"

namespace th {

class IFile;
class Notices;
class UI;

class HelpCards {
public:
    HelpCards(GameOptions& options, Notices& notices) : m_options(options), m_notices(notices) {}

    // Reads the game options and help flags from ".\GameConfig.cfg" opened as `file`.
    void ReadConfig(IFile& file);
    // Finds the panels and the rule card's window among the loaded layouts.
    void Bind();
    // Reads which rule cards were seen; false with the reason when the file is refused.
    bool LoadSeen(std::string& error);
    // Every card comes again, from now and at the next start.
    void Reset();
    // Writes "h%d %d\r\n" for the nine help panels.
    void WriteFlags(IFile& file) const;
    bool Shown(int panel) const { return panel >= 0 && panel < kHelpPanelCount && m_shown[panel]; }

    // A panel's kind is new, or its mode's mission started: it waits for its turn when the player has help
    // on and `allowed` (the run shows cards); false when it does not wait.
    bool Want(int panel, bool allowed);
    // What showing a card asks of the factory.
    enum class Hold { None, Factory, FactoryAndMusic };
    // The card whose turn it is at game time `now` comes, when the factory runs and `allowed`: a waiting
    // help panel, else a waiting rule card. The mode's card holds the music too.
    Hold ShowDue(bool running, bool allowed, float now);
    // A card is on the screen; each frame the queue sees whether the factory stands (`paused`).
    bool OnScreen() const { return m_queue.OnScreen(); }
    void Watch(float now, bool paused) { m_queue.Watch(now, paused); }
    // The queue starts again (a run begins or ends: nothing it left waiting comes in the next).
    void ClearQueue() { m_queue.Clear(); }
    // The rule cards of the factory's rules.
    RuleCards& Rules() { return m_rules; }

private:
    // Kept at once; a file that cannot be written is told.
    void SaveConfig();

    GameOptions& m_options;
    Notices& m_notices;
    bool m_shown[kHelpPanelCount] = {};
    UI* m_panels[kHelpPanelCount] = {};
    CardQueue m_queue;
    RuleCards m_rules;
};

} // namespace th
