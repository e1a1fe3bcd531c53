// The player's own missions beside the official ones: a mission code pasted from the clipboard, checked when
// the dialog opens and added under the name the player gives it as a map of ".\CustomMap"; a custom mission
// deleted; and the results a replaced or deleted map no longer holds (its records, best runs and helped
// records) forgotten.
#pragma once

#include <functional>
#include <string>

namespace th {

class MissionLists;
class MissionRecords;
class Notices;

class CustomMissions {
public:
    // `records`: the player's records, written to ".\Save.save"; `lists`: the mission lists, whose rows name
    // the missions; `notices`: where a file that cannot be written is told; `refreshLists`: the map folders
    // are read again and the lists rebuilt (a mission was added or deleted).
    CustomMissions(MissionRecords& records, const MissionLists& lists, Notices& notices, std::function<void()> refreshLists);

    // Reads the mission code on the clipboard and keeps its map for AddPastedMission; the reason it is
    // refused, in the player's words, or empty.
    std::string CheckPastedCode();
    // Adds the map last checked (or, when none was, the one on the clipboard) as a custom mission named
    // `name`; what is wrong with the code or the name, or empty when it was added.
    std::string AddPastedMission(const char* name);
    // Deletes the custom mission of the normal list's row `row` with its results; official missions stay.
    bool Delete(int row);
    // A custom mission's map was replaced or deleted: its records and best runs no longer hold.
    void ForgetResults(const std::string& name);

private:
    MissionRecords& m_records;
    const MissionLists& m_lists;
    Notices& m_notices;
    std::function<void()> m_refreshLists;
    std::string m_checkedCode; // the map bytes of the pasted code last checked and not yet added
};

} // namespace th
