// The two mission lists of the menus (normal and survival): their rows from the map folders and the save
// file's progress and records, the par column, the "*" on records set with hints, the official missions'
// marks, the note line under each list's title and the marks line under the normal list, and the par and
// marks lines of the Win window.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "game/progress/MissionMarks.h"
#include "game/progress/ParTimes.h"

namespace th {

class IFileSystem;
class List;
class MissionRecords;
class Notices;
class Text;
class UI;

// The list columns after the save file's own: the record, then the par the build worked out.
inline constexpr int kRecordColumn = 3;
inline constexpr int kParColumn = 4;
inline constexpr int kMarksColumn = 5; // the normal list only

// Rebuilds both lists from ".\Map" and ".\CustomMap" with the current progress and records (and counts the
// official maps into `records`). A map whose name is not a mission's (MissionName.h), and a custom map named
// like an official mission, are left out; `notListed` (when given) says which and why ("FILE: REASON"). False
// when the official folder cannot be listed (the lists then hold only their columns).
bool FillMissionLists(MissionRecords& records, IFileSystem& fs, List* normal, List* survival,
                      std::vector<std::string>* notListed = nullptr);

class MissionLists {
public:
    // Finds the lists and their note lines in the loaded layouts; the player's marks files that do not read,
    // or cannot be written, are told through `notices` (not owned; may be null).
    void Bind(Notices* notices);
    // Reads the par times the build made (a game without them shows none; a broken file is refused with a
    // warning).
    void LoadParTimes();
    // Fills both lists, then adds the par column and marks records set with hints.
    bool Build(MissionRecords& records, IFileSystem& fs);
    // The line under each list's title: the selected mission's note when it has one, else the list's hint.
    void ShowNotes();
    // The Win window's par and marks lines (RunOutcome says what they are).
    void ShowWinLines(const std::string& par, const std::string& marks);
    // The marks held grew (a won run earned some): the list's cells and the marks line under it say so again.
    void MarksEarned();

    // Row `row` of the normal list: its mission's name, whether it is official, and its map's path.
    std::string MapPathOf(int row, std::string& name, bool& official) const;
    // Row `row`'s mission name in `list` ("" when there is none).
    static std::string RowName(List* list, int row);

    List* Normal() const { return m_normal; }
    List* Survival() const { return m_survival; }
    List* Of(int mode) const;
    const ParTable& Pars() const { return m_pars; }
    // The marks the player holds for an official mission (Mark bits).
    unsigned MarksOf(const std::string& mission) const { return m_marks.Of(mission); }
    // The marks the lists show, as last read or written: what a won run earns is added to them.
    MissionMarks& HeldMarks() { return m_marks; }

private:
    void Decorate(IFileSystem& fs);
    void ShowMarksCells();
    void Report(const std::string& problem);

    Notices* m_notices = nullptr;
    List *m_normal = nullptr, *m_survival = nullptr;
    Text *m_parText = nullptr, *m_marksText = nullptr, *m_marksGoalText = nullptr;
    UI* m_deleteButton = nullptr;
    ParTable m_pars;
    MissionMarks m_marks;                  // as last read or written
    std::set<std::string> m_notListedSaid; // the maps left out of the lists that were said on the console
    struct NoteLine {
        List* list = nullptr;
        Text* text = nullptr;
        std::string hint; // the line as the layout has it
        int row = -1;     // the row whose line is on show
    } m_noteLines[2];
};

} // namespace th
