// The help panels and rule cards (see HelpCards.h).
#include "game/session/screens/HelpCards.h"

#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/session/Notices.h"
#include "ui/IUIManager.h"
#include "ui/UI.h"

namespace th {

namespace {

constexpr const char* kHelpPanelNames[kHelpPanelCount] = {"Crucible", "Armor",  "Misc", "Motor",  "Carbody",
                                                          "Car",      "Redcar", "Help", "SurHelp"};

} // namespace

void HelpCards::ReadConfig(IFile& file) { ReadGameConfig(file, m_options, m_shown); }

void HelpCards::Bind() {
    for (int i = 0; i < kHelpPanelCount; ++i)
        m_panels[i] = g_uiManager->FindUI(kHelpPanelNames[i]);
    m_rules.Bind();
}

bool HelpCards::LoadSeen(std::string& error) { return m_rules.Load(*g_fileSystem, error); }

void HelpCards::Reset() {
    for (bool& shown : m_shown)
        shown = false;
    // Kept at once, like the cards' own file: the help comes back at the next start too.
    SaveConfig();
    m_rules.Reset(g_fileSystem);
}

void HelpCards::WriteFlags(IFile& file) const {
    for (int i = 0; i < kHelpPanelCount; ++i)
        file.Printf("h%d %d\r\n", i, m_shown[i] ? 1 : 0);
}

bool HelpCards::Want(int panel, bool allowed) {
    // A replay and the menus' backdrop play through without cards.
    if (!m_options.help || panel < 0 || panel >= kHelpPanelCount || m_shown[panel] || !allowed) return false;
    m_queue.Want(panel);
    return true;
}

HelpCards::Hold HelpCards::ShowDue(bool running, bool allowed, float now) {
    if (!running || m_queue.OnScreen() || !m_options.help || !allowed) return Hold::None;
    const int panel = m_queue.TakeDuePanel(now);
    if (panel >= 0) {
        if (m_shown[panel]) return Hold::None;
        // Kept as seen the moment it is shown: a program that ends now does not bring it back.
        m_shown[panel] = true;
        SaveConfig();
        if (m_panels[panel]) m_panels[panel]->SetVisible(true);
        m_queue.Showing(m_panels[panel], now);
        // The mode's card opens the mission and stops its music; a part's card lets the music play on.
        return panel == kHelpNormalPanel || panel == kHelpSurvivalPanel ? Hold::FactoryAndMusic : Hold::Factory;
    }
    if (!m_rules.Waiting() || !m_queue.RuleCardDue(now)) return Hold::None;
    if (!m_rules.ShowWaiting(g_fileSystem)) return Hold::None;
    m_queue.Showing(m_rules.Window(), now, true);
    return Hold::Factory;
}

void HelpCards::SaveConfig() {
    std::string failure;
    if (!SafeWriteFile(
            *g_fileSystem, kGameConfigPath, [this](IFile& f) { return WriteGameConfig(f, m_options, m_shown); }, &failure))
        m_notices.Show(failure);
}

} // namespace th
