// The player's own missions (see CustomMissions.h).
#include "game/session/custom/CustomMissions.h"

#include <utility>
#include <vector>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/GameTypes.h"
#include "game/maps/MapFile.h"
#include "game/maps/MissionCode.h"
#include "game/progress/HelpedRecords.h"
#include "game/progress/MissionName.h"
#include "game/progress/Records.h"
#include "game/progress/Replay.h"
#include "game/progress/SaveBackups.h"
#include "game/session/MissionLists.h"
#include "game/session/Notices.h"
#include "ui/Widgets.h"

namespace th {

namespace {

// The mission code on the clipboard as map bytes, or the reason it is refused.
std::string ReadClipboardCode(std::string& bytes) {
    std::string clip, error;
    if (!g_system || !g_system->GetClipboardText(clip) || clip.empty())
        return "The clipboard is empty. Copy a mission code first (the editor's Copy code makes one).";
    if (!ReadMissionCode(clip, bytes, error)) return MissionCodeRefusal(error);
    return "";
}

} // namespace

CustomMissions::CustomMissions(MissionRecords& records, const MissionLists& lists, Notices& notices,
                               std::function<void()> refreshLists)
    : m_records(records), m_lists(lists), m_notices(notices), m_refreshLists(std::move(refreshLists)) {}

std::string CustomMissions::CheckPastedCode() {
    m_checkedCode.clear();
    std::string bytes;
    std::string refused = ReadClipboardCode(bytes);
    // The map added is the one checked here, whatever the clipboard holds by the time the player names it.
    if (refused.empty()) m_checkedCode = std::move(bytes);
    return refused;
}

std::string CustomMissions::AddPastedMission(const char* name) {
    std::string bytes = m_checkedCode;
    if (bytes.empty()) {
        std::string refused = ReadClipboardCode(bytes);
        if (!refused.empty()) return refused;
    }
    std::string mapName = TypedMissionName(name ? name : "");
    while (!mapName.empty() && mapName.back() == ' ')
        mapName.pop_back();
    while (!mapName.empty() && mapName.front() == ' ')
        mapName.erase(mapName.begin());
    std::vector<std::string> existing;
    for (List* list : {m_lists.Normal(), m_lists.Survival()})
        for (int row = 0; list && row < list->GetItemCount(); ++row)
            if (const char* text = list->GetItemText(row, 1)) existing.push_back(text);
    // The editor's rules for a map's name; the code's own time and cars were checked with the map.
    std::string message = CheckMapForSave(mapName, "1", "1", existing);
    if (message == "-") return "Give the mission a name";
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    if (!message.empty()) return message;
    const std::string path = std::string(kCustomMapFolder) + "\\" + mapName + ".fct";
    std::string failure;
    if (!SafeWriteBytes(*g_fileSystem, path.c_str(), bytes, &failure)) return failure;
    m_checkedCode.clear();
    g_engine->Print("Mission added from a code: %s\n", mapName.c_str());
    if (m_refreshLists) m_refreshLists();
    return "";
}

void CustomMissions::ForgetResults(const std::string& name) {
    // Both are kept by name, so a custom map that shares an official mission's name (saved before such names
    // were refused) leaves them to the official mission.
    List* normal = m_lists.Normal();
    for (int r = 0; normal && r < normal->GetItemCount(); ++r) {
        const char* type = normal->GetItemText(r, 2);
        const char* other = normal->GetItemText(r, 1);
        if (type && other && std::string(type) == "Official" && name == other) return;
    }
    g_fileSystem->RemoveFile(ReplayPath(name, GameModeNormal).c_str());
    g_fileSystem->RemoveFile(ReplayPath(name, GameModeSurvival).c_str());
    std::string failure;
    if (m_records.records.erase(name) > 0 && !SaveProgress(*g_fileSystem, m_records, &failure)) m_notices.Show(failure);
    HelpedRecords helped;
    std::string error;
    if (LoadHelpedRecords(*g_fileSystem, helped, error) && helped.Forget(name) &&
        !SaveHelpedRecords(*g_fileSystem, helped, &failure))
        m_notices.Show(failure);
}

bool CustomMissions::Delete(int row) {
    List* normal = m_lists.Normal();
    if (!normal || row < 0 || row >= normal->GetItemCount()) return false;
    const char* type = normal->GetItemText(row, 2);
    const char* text = normal->GetItemText(row, 1);
    if (!type || std::string(type) != "Custom" || !text) return false; // official missions stay
    const std::string name = text;
    const std::string path = std::string(kCustomMapFolder) + "\\" + name + ".fct";
    if (!g_fileSystem->RemoveFile(path.c_str())) {
        g_engine->Warning("Cannot delete %s\n", path.c_str());
        return false;
    }
    // Its best runs and records go with it: a new mission of the same name starts afresh.
    ForgetResults(name);
    g_engine->Print("Mission deleted: %s\n", name.c_str());
    if (m_refreshLists) m_refreshLists();
    return true;
}

} // namespace th
