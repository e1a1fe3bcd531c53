// The rule cards (see RuleCards.h).
#include "game/session/RuleCards.h"

#include <iterator>

#include "core/IEngine.h"
#include "game/objects/CNode.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

namespace {

// The factory's rules, met in any mission.
struct FactoryRule {
    const char* name;    // its key among the cards shown
    const char* picture; // the card's picture: "RuleCard" + this
    const char* title;
    const char* text;
};
constexpr FactoryRule kFactoryRules[] = {
    {"destroyed", "Destroyed", "A machine destroys what it does not take",
     "The engine machine takes crucibles, the body machine armor and the colour machine cars. Anything else sent "
     "in is destroyed, and a red cross marks where."},
    {"assembly", "Assembly", "An assembly holds one part of each kind",
     "It takes one motor, one car body and one misc part, and its lamps show which it holds. A second part of a "
     "kind is lost there: send it another way, or round again."},
};
constexpr int kDestroyedRule = 0, kAssemblyRule = 1;

// The card's pictures, one of which is shown.
constexpr const char* kPictures[] = {"Clock", "Turn", "Start", "Assemblies", "Exits", "Ring", "Destroyed", "Assembly", "Redcar"};

UI* FindUI(const std::string& name) { return g_uiManager ? g_uiManager->FindUI(name.c_str()) : nullptr; }

} // namespace

void RuleCards::Bind() {
    m_window = FindUI("RuleCard");
    m_title = dynamic_cast<Text*>(FindUI("RuleCardTitle"));
    m_text = dynamic_cast<Text*>(FindUI("RuleCardText"));
}

void RuleCards::Reset() { m_shown.clear(); }

void RuleCards::MissionOpened(const std::string& mission, const ParTime* par) {
    Drop();
    m_mission = mission;
    m_card = par ? par->card : RuleCardText{};
}

void RuleCards::Drop() {
    m_missionReady = false;
    m_waiting = -1;
    m_card = {};
}

void RuleCards::PartOnFloor() {
    if (!m_card.picture.empty() && !Shown("mission " + m_mission)) m_missionReady = true;
}

void RuleCards::PartLost(int nodeKind) {
    int rule = -1;
    if (nodeKind == KindEngine || nodeKind == KindBody || nodeKind == KindColor) rule = kDestroyedRule;
    else if (nodeKind == KindAssembly) rule = kAssemblyRule;
    if (rule >= 0 && m_waiting < 0 && !Shown(kFactoryRules[rule].name)) m_waiting = rule;
}

bool RuleCards::ShowWaiting() {
    if (!m_window) return false;
    if (m_missionReady) {
        m_missionReady = false;
        m_shown.insert("mission " + m_mission);
        Show("New in this mission", m_card.text, m_card.picture);
        return true;
    }
    if (m_waiting < 0) return false;
    const FactoryRule& rule = kFactoryRules[m_waiting];
    m_waiting = -1;
    m_shown.insert(rule.name);
    Show(rule.title, rule.text, rule.picture);
    return true;
}

void RuleCards::Show(const char* title, const std::string& text, const std::string& picture) {
    if (m_title) m_title->SetText(title);
    if (m_text) m_text->SetText(text.c_str());
    if (g_engine) g_engine->Print("Card: %s\n", title);
    // Showing a window shows everything in it: the pictures but one are hidden after.
    m_window->SetVisible(true);
    for (const char* name : kPictures)
        if (UI* shown = FindUI(std::string("RuleCard") + name)) shown->SetVisible(picture == name);
}

} // namespace th
