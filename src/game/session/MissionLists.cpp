// The menus' mission lists (see MissionLists.h).
#include "game/session/MissionLists.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/GameTypes.h"
#include "game/maps/MapFile.h"
#include "game/progress/HelpedRecords.h"
#include "game/progress/Records.h"
#include "game/progress/Replay.h"
#include "game/session/Notices.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

namespace {

// Turns the map folders, the saved records and the par table into the rows of the two mission
// lists. Build first refills both lists, then Decorate reads the finished cells back to add par
// values and stars, so that order matters. Bind has to run before this because it finds the
// widgets, and LoadParTimes before Build, or the par column stays empty. ShowNotes and
// ShowParResult later look up the same par table. A widget that was not found stays null and is
// passed over.
constexpr const char* kMapPicture = ".\\UIFiles\\Map.tga";

struct Column {
    const char* title;
    int width;
};
// The normal list has a column more than the survival list: the marks.
constexpr Column kColumns[] = {{"Level", 40}, {"Name", 125}, {"Type", 45}, {"Record", 60}, {"Par", 50}, {"Marks", 50}};
constexpr int kSurvivalColumns = kMarksColumn;

int ColumnCount(bool normal) { return normal ? static_cast<int>(std::size(kColumns)) : kSurvivalColumns; }

void ResetList(List* list, bool normal) {
    if (!list) return;
    list->ClearItems();
    list->InsertPicture(kMapPicture);
    for (int c = 0; c < ColumnCount(normal); ++c)
        list->InsertColumn(kColumns[c].title, kColumns[c].width);
}

void AddRow(List* list, bool normal, int row, const std::string& name, const char* type, bool disabled) {
    if (!list) return;
    char level[16];
    std::snprintf(level, sizeof level, "%d", row + 1);
    const char* cells[] = {level, name.c_str(), type, "", "", ""};
    for (int c = 0; c < ColumnCount(normal); ++c)
        list->InsertItem(row, cells[c], 0);
    if (disabled) list->SetItemDisabled(row, true);
}

// The missions of a map folder, and what was left out and why.
struct FolderListing {
    std::vector<std::string> names, notListed;
};

// Adds every mission of a folder's listing from `firstRow` on; official ones are locked beyond `progress`.
void AddRows(const std::vector<std::string>& names, bool official, int firstRow, int progress, List* normal, List* survival) {
    const char* type = official ? "Official" : "Custom";
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[static_cast<size_t>(i)];
        AddRow(normal, true, firstRow + i, name, type, official && i > progress);
        AddRow(survival, false, firstRow + i, name, type, official && i >= progress);
    }
}

} // namespace

bool FillMissionLists(MissionRecords& records, IFileSystem& fs, List* normal, List* survival,
                      std::vector<std::string>* notListed) {
    ResetList(normal, true);
    ResetList(survival, false);
    std::vector<std::string> official, custom, refused;
    if (!ListMissionNames(fs, kOfficialMapFolder, official, &refused)) return false;
    ListMissionNames(fs, kCustomMapFolder, custom, &refused);
    // Results are kept by name: a custom map under an official mission's name (a file copied in, or saved
    // before such names were refused) would take over the official one's record, marks and best run, so it is
    // not a mission until it is renamed.
    std::erase_if(custom, [&](const std::string& name) {
        const bool namesake = std::find(official.begin(), official.end(), name) != official.end();
        if (namesake) refused.push_back(std::string(kCustomMapFolder) + "\\" + name + ".fct: an official mission has its name");
        return namesake;
    });
    const int officialCount = static_cast<int>(official.size());
    // Progress counts official missions won: a save file that says more (edited by hand, or from a game with
    // more missions) is held to the missions there are, so the next first win cannot overflow it.
    records.progress = std::clamp(records.progress, 0, officialCount);
    AddRows(official, true, 0, records.progress, normal, survival);
    records.officialCount = officialCount;
    AddRows(custom, false, officialCount, records.progress, normal, survival);
    if (notListed) *notListed = std::move(refused);

    char text[32];
    auto fill = [&](List* list, bool normalList) {
        if (!list) return;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            if (list->IsItemDisabled(row)) continue;
            const char* name = list->GetItemText(row, 1);
            auto it = records.records.find(name ? name : "");
            if (it == records.records.end()) continue;
            const MissionRecord& r = it->second;
            if (normalList && r.bestTime >= 1) {
                list->SetItemText(row, kRecordColumn, ClockText(r.bestTime).c_str());
            } else if (!normalList && r.bestCars >= 1) {
                std::snprintf(text, sizeof text, "%.2d", r.bestCars);
                list->SetItemText(row, kRecordColumn, text);
            }
        }
        list->SetCurSel(0);
    };
    fill(normal, true);
    fill(survival, false);
    return true;
}

// A file read only in part is said once a run, however often the lists are built.
void MissionLists::Report(const std::string& problem) {
    if (!problem.empty() && m_notices) m_notices->ShowOnce(problem);
}

void MissionLists::Bind(Notices* notices) {
    m_notices = notices;
    m_normal = FindWidget<List>("MapListList");
    m_survival = FindWidget<List>("SurMapList");
    m_parText = FindWidget<Text>("ParText");
    m_marksText = FindWidget<Text>("MarksText");
    m_marksGoalText = FindWidget<Text>("MarksGoalText");
    m_deleteButton = FindWidget<UI>("StartPanelDelete");
    m_noteLines[0] = {m_normal, FindWidget<Text>("StartPanelHint"), "", -1};
    m_noteLines[1] = {m_survival, FindWidget<Text>("SurvivalPanelHint"), "", -1};
    for (NoteLine& line : m_noteLines)
        if (line.text && line.text->GetText()) line.hint = line.text->GetText();
}

List* MissionLists::Of(int mode) const { return mode == GameModeSurvival ? m_survival : m_normal; }

void MissionLists::LoadParTimes() {
    // Cleared first, so a missing or oversized file leaves no par from an earlier load.
    m_pars.clear();
    std::string text, error;
    const CappedRead read = ReadCappedFile(*g_fileSystem, kParPath, kMaxParBytes, text);
    if (read == CappedRead::Missing) return; // a game without par times (custom data) shows none
    if (read == CappedRead::TooLarge) error = "too large";
    else ParseParTimes(text, m_pars, error);
    if (!error.empty()) g_engine->Warning("Par times refused: %s: %s\n", kParPath, error.c_str());
}

bool MissionLists::Build(MissionRecords& records, IFileSystem& fs) {
    std::vector<std::string> notListed;
    const bool built = FillMissionLists(records, fs, m_normal, m_survival, &notListed);
    // Each map left out is said once a run, not at every rebuild of the lists.
    for (const std::string& why : notListed)
        if (m_notListedSaid.insert(why).second && g_engine) g_engine->Warning("Not listed: %s; rename the file\n", why.c_str());
    Decorate(fs);
    return built;
}

void MissionLists::Decorate(IFileSystem& fs) {
    char text[32];
    HelpedRecords helped;
    std::string error;
    LoadHelpedRecords(fs, helped, error);
    Report(error);
    LoadMissionMarks(fs, m_marks, error);
    Report(error);
    ShowMarksCells();
    for (const bool normal : {true, false}) {
        List* list = normal ? m_normal : m_survival;
        if (!list) continue;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const char* name = list->GetItemText(row, 1);
            if (!name) continue;
            if (auto par = m_pars.find(name); par != m_pars.end()) {
                if (normal) list->SetItemText(row, kParColumn, ClockText(par->second.seconds).c_str());
                else {
                    std::snprintf(text, sizeof text, "%.2d", par->second.cars);
                    list->SetItemText(row, kParColumn, text);
                }
            }
            // A record set with hints or autoplay has a "*": the helped records' file says so, or (for a
            // record kept before there was one) its best run.
            const char* record = list->GetItemText(row, kRecordColumn);
            if (!record || !*record) continue;
            const int mode = normal ? GameModeNormal : GameModeSurvival;
            if (helped.Helped(mode, name)) {
                list->SetItemText(row, kRecordColumn, (std::string(record) + "*").c_str());
                continue;
            }
            std::string bytes;
            if (ReadCappedFile(fs, ReplayPath(name, normal ? GameModeNormal : GameModeSurvival).c_str(), kMaxReplayBytes,
                               bytes) != CappedRead::Read)
                continue;
            Replay best;
            std::string error;
            if (ParseReplay(bytes, best, error) && (best.hints > 0 || best.autoplay))
                list->SetItemText(row, kRecordColumn, (std::string(record) + "*").c_str());
        }
    }
}

void MissionLists::ShowMarksCells() {
    if (!m_normal) return;
    for (int row = 0; row < m_normal->GetItemCount(); ++row) {
        const char* name = m_normal->GetItemText(row, 1);
        if (name && m_pars.count(name)) m_normal->SetItemText(row, kMarksColumn, MarksCell(m_marks.Of(name)).c_str());
    }
}

void MissionLists::MarksEarned() {
    ShowMarksCells();
    m_noteLines[0].row = -2; // the marks line under the list says it again
}

void MissionLists::ShowNotes() {
    // Delete is offered for the player's own missions only (every frame: showing the page shows it again).
    if (m_deleteButton && m_normal && m_deleteButton->GetParent() && m_deleteButton->GetParent()->IsVisible()) {
        const int row = m_normal->GetCurSel();
        const char* type = row >= 0 ? m_normal->GetItemText(row, 2) : nullptr;
        const bool custom = type && std::string(type) == "Custom";
        if (m_deleteButton->IsVisible() != custom) m_deleteButton->SetVisible(custom);
    }
    for (NoteLine& line : m_noteLines) {
        Text* marks = line.list == m_normal ? m_marksGoalText : nullptr;
        if (!line.list || (!line.text && !marks)) continue;
        // A locked row can be selected to be looked at: the line says what opens it (Play does nothing there).
        const int selected = line.list->GetSelectedRow();
        const bool locked = selected >= 0 && line.list->IsItemDisabled(selected);
        const int row = locked ? -3 - selected : line.list->GetCurSel();
        if (row == line.row) continue;
        line.row = row;
        if (locked) {
            char why[96];
            int open = selected - 1;
            while (open >= 0 && line.list->IsItemDisabled(open))
                --open;
            if (line.list == m_survival || open < 0)
                std::snprintf(why, sizeof why, "Locked: win this mission in normal play first.");
            else std::snprintf(why, sizeof why, "Locked: the missions open one by one; win mission %d next.", open + 1);
            if (line.text) line.text->SetText(why);
            if (marks) marks->SetText("");
            continue;
        }
        const char* name = row >= 0 ? line.list->GetItemText(row, 1) : nullptr;
        const auto par = name ? m_pars.find(name) : m_pars.end();
        if (line.text)
            line.text->SetText(par != m_pars.end() && !par->second.note.empty() ? par->second.note.c_str() : line.hint.c_str());
        if (marks) marks->SetText(par != m_pars.end() ? MarksGoalsLine(par->second, m_marks.Of(name)).c_str() : "");
    }
}

void MissionLists::ShowWinLines(const std::string& par, const std::string& marks) {
    if (m_parText) m_parText->SetText(par.c_str());
    if (m_marksText) m_marksText->SetText(marks.c_str());
}

std::string MissionLists::MapPathOf(int row, std::string& name, bool& official) const {
    const char* type = m_normal && row >= 0 ? m_normal->GetItemText(row, 2) : nullptr;
    const char* text = m_normal && row >= 0 ? m_normal->GetItemText(row, 1) : nullptr;
    name = text ? text : "";
    official = type && std::string(type) == "Official";
    return std::string(official ? kOfficialMapFolder : kCustomMapFolder) + "\\" + name + ".fct";
}

std::string MissionLists::RowName(List* list, int row) {
    const char* name = list ? list->GetItemText(row, 1) : nullptr;
    return name ? name : "";
}

} // namespace th
