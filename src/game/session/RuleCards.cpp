// The rule cards (see RuleCards.h).
#include "game/session/RuleCards.h"

#include "core/IEngine.h"
#include "game/objects/CItem.h"
#include "game/objects/CNode.h"
#include "game/session/IGame.h"
#include "game/session/run/LossTally.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

namespace {

// The card's pictures, one of which is shown.
constexpr const char* kPictures[] = {"Clock", "Turn", "Start", "Assemblies", "Exits", "Ring", "Destroyed", "Assembly", "Redcar"};

// Any kind other than the engine and body machines gets the colour machine's sentence, so this is
// only right for a node that is a machine; CardForLoss calls it for LossCause::WrongMachine alone.
const char* MachineTakes(int nodeKind) {
    switch (nodeKind) {
    case KindEngine:
        return "The engine machine takes only crucibles";
    case KindBody:
        return "The body machine takes only armor";
    default:
        return "The colour machine takes only grey cars";
    }
}

// Changes only an ASCII lower-case first letter; empty text and text that starts with anything
// else come back as they were.
std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

UI* FindUI(const std::string& name) { return g_uiManager ? g_uiManager->FindUI(name.c_str()) : nullptr; }

} // namespace

// The kind is checked against the range before any name is looked up for it. On false `card` is
// left as the caller passed it, so it must not be read then.
bool RuleCards::CardForLoss(int itemKind, int nodeKind, Card& card) {
    if (itemKind < 0 || itemKind >= kItemKindCount) return false;
    const std::string part = PartName(itemKind, false);
    // Said of the kind: "Crucibles belong in the engine machine." ("armor" is one word for one or many).
    const std::string belongs = Capitalised(PartName(itemKind, true)) + (itemKind == ItemArmor ? " belongs " : " belong ") +
                                (itemKind == ItemRedCar ? "at " : "in ") + WherePartBelongs(itemKind) + ".";
    switch (CauseOfLoss(itemKind, nodeKind)) {
    case LossCause::WrongMachine:
        // The first field is the key kept among the cards read, the last a name from kPictures. A
        // picture name missing from that list would leave the card with no picture, as Show hides
        // each one that does not match.
        card = {"destroyed", "Wrong machine: destroyed",
                std::string(MachineTakes(nodeKind)) + ", so it destroyed that " + part + ". " + belongs +
                    " A red cross marks where a part was lost.",
                "Destroyed"};
        return true;
    case LossCause::NoUse:
        // This rule and the next share the "Assembly" picture but have keys of their own, so
        // having read one does not hold back the other.
        card = {"unused", "No use at the assembly",
                "An assembly takes a motor, a car body and a misc crate, nothing else, so that " + part + " was lost there. " +
                    belongs,
                "Assembly"};
        return true;
    case LossCause::SecondOfAKind:
        card = {"assembly", "One of each kind",
                "An assembly holds one motor, one car body and one misc crate; its lamps show which it has. It had a " + part +
                    " already, so the second was lost: send it another way, or round again.",
                "Assembly"};
        return true;
    default:
        return false; // the exit's throwing away has no card
    }
}

void RuleCards::Bind() {
    m_window = FindUI("RuleCard");
    m_title = dynamic_cast<Text*>(FindUI("RuleCardTitle"));
    m_text = dynamic_cast<Text*>(FindUI("RuleCardText"));
}

bool RuleCards::Load(IFileSystem& fs, std::string& error) { return LoadSeenCards(fs, m_seen, error); }

void RuleCards::Reset(IFileSystem* fs) {
    m_seen.cards.clear();
    Save(fs);
}

// Drop comes first because it also empties m_card. A mission without a par entry gets an empty
// card, whose empty picture keeps PartOnFloor from ever making it ready.
void RuleCards::MissionOpened(const std::string& mission, const ParTime* par) {
    Drop();
    m_mission = mission;
    m_card = par ? par->card : RuleCardText{};
}

void RuleCards::Drop() {
    m_missionReady = false;
    m_waiting = m_waitingNode = -1;
    m_card = {};
}

void RuleCards::PartOnFloor() {
    // The "mission " prefix keeps these keys apart from the factory rules': a mission named
    // "unused" is stored as "mission unused".
    if (!m_card.picture.empty() && !Shown("mission " + m_mission)) m_missionReady = true;
}

void RuleCards::PartLost(int itemKind, int nodeKind) {
    Card card;
    // One loss waits at a time and the first is kept; a later one is dropped, not queued, and its
    // card can come at another such loss. Only a loss that has a card is stored.
    if (m_waiting >= 0 || !CardForLoss(itemKind, nodeKind, card) || Shown(card.key)) return;
    m_waiting = itemKind;
    m_waitingNode = nodeKind;
}

bool RuleCards::ShowWaiting(IFileSystem* fs) {
    if (!m_window) return false;
    std::string key;
    // The mission's own card goes before a loss's. A loss waiting at the same time stays in
    // m_waiting for the next call.
    if (m_missionReady) {
        m_missionReady = false;
        key = "mission " + m_mission;
        Show("New in this mission", m_card.text, m_card.picture);
    } else {
        Card card;
        if (m_waiting < 0 || !CardForLoss(m_waiting, m_waitingNode, card)) return false;
        m_waiting = m_waitingNode = -1;
        key = card.key;
        Show(card.title, card.text, card.picture);
    }
    // Marked as read before the file is written, so even when the write fails the card does not
    // come again in this run.
    m_seen.cards.insert(key);
    Save(fs);
    return true;
}

void RuleCards::Save(IFileSystem* fs) {
    std::string failure;
    if (fs && !SaveSeenCards(*fs, m_seen, &failure) && g_game) g_game->ShowNotice(failure.c_str());
}

void RuleCards::Show(const std::string& title, const std::string& text, const std::string& picture) {
    if (m_title) m_title->SetText(title.c_str());
    if (m_text) m_text->SetText(text.c_str());
    if (g_engine) g_engine->Print("Card: %s\n", title.c_str());
    // Showing a window shows everything in it: the pictures but one are hidden after.
    m_window->SetVisible(true);
    for (const char* name : kPictures)
        if (UI* shown = FindUI(std::string("RuleCard") + name)) shown->SetVisible(picture == name);
}

} // namespace th
