// The map editor's test run, saving, opening and mission codes (see CGameEdit.h).
// Builds on the run it edits (its entities) and its host (the test run, notices, results), the map file's
// checks, the file system for custom maps and the clipboard for codes.
#include "game/editor/CGameEdit.h"

#include <cctype>
#include <cstdio>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/GameTypes.h"
#include "game/editor/EditPanel.h"
#include "game/editor/EditorHost.h"
#include "game/maps/MapFile.h"
#include "game/maps/MissionCode.h"
#include "game/maps/MissionLine.h"
#include "game/progress/MissionName.h"
#include "game/session/run/FactoryRun.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

// --- Test run and saving ----------------------------------------------------------------------------------------

// Why the map cannot play, in a few words for the panel (empty when it can); a linking problem is marked on
// the map where it lies.
std::string CGameEdit::PlayProblem(const std::string& time, const std::string& cars) {
    m_problemShown = false;
    MapDocument map;
    map.header = {ParseFloat(time.c_str()), ParseInt(cars.c_str()), 0};
    map.entities.assign(m_run.Entities().begin(), m_run.Entities().end());
    map.header.entityCount = static_cast<int32_t>(map.entities.size());
    MissionLine line;
    bool linking = false;
    std::string why = CheckPlayableMap(map, line, linking);
    if (why.empty() || !linking) return why;
    if (!line.failure.rule.empty()) {
        m_problemHalf = line.failure.Where(m_problemX, m_problemZ);
        m_problemShown = true;
        std::string brief = line.failure.Brief();
        if (!brief.empty() && brief.back() == ')') brief.insert(brief.size() - 1, ", marked");
        return brief;
    }
    if (why == "There is no StartNode") return "the map needs a start";
    return why;
}

bool CGameEdit::TestRun() {
    const std::string time = PanelText("TimeEditBox"), cars = PanelText("CarEditBox");
    // The same checks as saving, with a name that passes them; what stops it is said on the panel.
    std::string message = CheckMapForSave("test", time, cars, {});
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    if (message.empty()) message = PlayProblem(time, cars);
    if (!message.empty()) {
        message = "No test run: " + message;
        SetPanelMessage(message);
        g_engine->Print("%s\n", message.c_str());
        return false;
    }
    if (!m_host.StartTestRun()) {
        SetPanelMessage("No test run: the map cannot start");
        g_engine->Error("Can't create map\n");
        return false;
    }
    SetPanelMessage("");
    m_host.SetMode(GameModeNormal);
    m_shownTool = "-"; // the panel comes back with all its marks after the test run
    return true;
}

bool CGameEdit::SaveMap(const char* name) {
    const std::string mapName = TypedMissionName(name ? name : "");
    std::vector<std::string> existing;
    if (List* list = FindWidget<List>("MapListList"))
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (const char* text = list->GetItemText(row, 1)) existing.push_back(text);
    // Records and best runs are kept by mission name: a custom map may not take an official mission's.
    std::vector<std::string> official;
    ListMissionNames(*g_fileSystem, kOfficialMapFolder, official);
    existing.insert(existing.end(), official.begin(), official.end());
    const std::string time = PanelText("TimeEditBox"), cars = PanelText("CarEditBox");
    const std::string message = CheckMapForSave(mapName, time, cars, existing);
    if (message == "-") return false;
    if (!message.empty()) {
        g_engine->Error("%s", message.c_str());
        return false;
    }
    if (!WriteCustomMap(mapName)) return false;
    g_engine->Print("Save map: %s, successfully\n", mapName.c_str());
    return true;
}

bool CGameEdit::WriteCustomMap(const std::string& name) {
    const std::string time = PanelText("TimeEditBox"), cars = PanelText("CarEditBox");
    const std::vector<MapEntity> entities(m_run.Entities().begin(), m_run.Entities().end());
    const float minutes = ParseFloat(time.c_str());
    const int target = ParseInt(cars.c_str());
    const std::string path = std::string(kCustomMapFolder) + "\\" + name + ".fct";
    std::string failure;
    if (!SafeWriteFile(
            *g_fileSystem, path.c_str(), [&](IFile& file) { return WriteMap(file, minutes, target, entities); }, &failure)) {
        m_host.ShowNotice(failure.c_str());
        return false;
    }
    return true;
}

bool CGameEdit::IsCustomMap(const char* typed) {
    const std::string name = TypedMissionName(typed ? typed : "");
    if (!IsMissionName(name)) return false;
    g_fileSystem->Rescan(); // a map saved since the last listing counts
    IFile* file = g_fileSystem->Open((std::string(kCustomMapFolder) + "\\" + name + ".fct").c_str(), FileRead);
    if (!file) return false;
    g_fileSystem->Close(file);
    return true;
}

bool CGameEdit::ReplaceMap(const char* name) {
    const std::string mapName = TypedMissionName(name ? name : "");
    if (!IsCustomMap(mapName.c_str())) return SaveMap(mapName.c_str()); // nothing to replace: an ordinary save
    // The same checks as a new map, the name itself excepted: it is the custom map being replaced.
    const std::string message = CheckMapForSave(mapName, PanelText("TimeEditBox"), PanelText("CarEditBox"), {});
    if (message == "-") return false;
    if (!message.empty()) {
        g_engine->Error("%s", message.c_str());
        return false;
    }
    if (!WriteCustomMap(mapName)) return false;
    // Another map under the old name: what was won on the old one does not count for it (the question said so).
    m_host.ForgetResults(mapName);
    g_engine->Print("Save map: %s, successfully\n", mapName.c_str());
    return true;
}

void CGameEdit::ListCustomMaps(const char* listName) {
    List* list = listName ? FindWidget<List>(listName) : nullptr;
    if (!list) return;
    list->ClearItems();
    list->InsertColumn("Name", 240);
    g_fileSystem->Rescan();
    std::vector<std::string> names;
    ListMissionNames(*g_fileSystem, kCustomMapFolder, names);
    for (size_t i = 0; i < names.size(); ++i)
        list->InsertItem(static_cast<int>(i), names[i].c_str(), 0);
}

bool CGameEdit::OpenMap(const char* name) {
    const std::string mapName = name ? name : "";
    const std::string path = std::string(kCustomMapFolder) + "\\" + mapName + ".fct";
    if (!IsMissionName(mapName)) return false;
    g_fileSystem->Rescan(); // a map saved since the last listing opens too
    std::string bytes, error;
    const CappedRead read = ReadCappedFile(*g_fileSystem, path.c_str(), kMaxMapBytes, bytes);
    MapDocument map;
    if (read != CappedRead::Read) error = read == CappedRead::Missing ? "no such map" : "too large";
    else ReadMapBytes(bytes, map, error);
    if (!error.empty()) {
        g_engine->Error("Can't open map: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (!StartEditMode()) return false;
    for (size_t i = 0; i < map.entities.size(); ++i) {
        if (m_grid.Place(map.entities[i])) continue;
        g_engine->Error("Can't open map: %s: record %zu cannot be placed\n", path.c_str(), i + 1);
        StartEditMode();
        return false;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(map.header.timeLimitMinutes));
    SetPanelText("TimeEditBox", text);
    std::snprintf(text, sizeof text, "%d", map.header.carTarget);
    SetPanelText("CarEditBox", text);
    SetPanelText("EditName", mapName.c_str());
    g_engine->Print("Open map: %s\n", mapName.c_str());
    return true;
}

std::string CGameEdit::CopyMissionCode() {
    const std::string time = PanelText("TimeEditBox"), cars = PanelText("CarEditBox");
    std::string message = CheckMapForSave("code", time, cars, {});
    if (!message.empty()) {
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        return "Not copied: " + message;
    }
    // A code is only worth sharing when the map plays: the reader of the code checks the same.
    const std::string why = PlayProblem(time, cars);
    if (!why.empty()) return "Not copied: " + why;
    MapDocument map;
    map.header = {ParseFloat(time.c_str()), ParseInt(cars.c_str()), 0};
    map.entities.assign(m_run.Entities().begin(), m_run.Entities().end());
    map.header.entityCount = static_cast<int32_t>(map.entities.size());
    const std::string code = EncodeMissionCode(MapBytes(map));
    if (!g_system || !g_system->SetClipboardText(code.c_str())) return "Not copied: the clipboard cannot be used";
    return "Code copied (" + std::to_string(code.size()) + " letters)";
}

} // namespace th
