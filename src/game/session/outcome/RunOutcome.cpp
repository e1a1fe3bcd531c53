// The end of a run (see RunOutcome.h).
#include "game/session/outcome/RunOutcome.h"

#include <cstdio>
#include <utility>

#include "core/IEngine.h"
#include "fs/SafeWrite.h"
#include "game/GameTypes.h"
#include "game/progress/HelpedRecords.h"
#include "game/progress/MissionName.h"
#include "game/progress/Records.h"
#include "game/progress/Replay.h"
#include "game/progress/SaveBackups.h"
#include "game/session/Notices.h"
#include "game/session/run/LossTally.h"

namespace th {

// All but the callback are held by reference, so the records, marks, pars and notices must outlive
// this object.
RunOutcome::RunOutcome(MissionRecords& records, MissionMarks& marks, const ParTable& pars, Notices& notices,
                       std::function<void()> recordsSaved)
    : m_records(records), m_marks(marks), m_pars(pars), m_notices(notices), m_recordsSaved(std::move(recordsSaved)) {}

// A run that is neither a replay nor one that keeps records gets an empty record line, yet still
// goes through ParAndMarks, which has its own conditions.
WinLines RunOutcome::NormalWon(const EndedRun& ended, Replay& run, IFileSystem& fs) {
    WinLines lines;
    if (ended.replay) lines.record = kReplayNoRecord;
    else if (ended.keepsRecords) lines.record = RecordNormal(ended, run, fs);
    ParAndMarks(ended, run, fs, lines);
    return lines;
}

TimeOverResult RunOutcome::TimeOver(const EndedRun& ended, Replay& run, const LossTally& losses, IFileSystem& fs) {
    TimeOverResult result;
    if (ended.mode == GameModeSurvival && ended.cars >= 1) {
        result.won = true;
        if (ended.replay) result.win.record = kReplayNoRecord;
        else if (ended.keepsRecords) result.win.record = RecordSurvival(ended, run, fs);
        ParAndMarks(ended, run, fs, result.win);
        return result;
    }
    // What went wrong: the red cars missing and where parts were lost.
    const int needed = ended.mode == GameModeNormal ? ended.carTarget : 1;
    // A normal run with 7 of 10 cars passes 7 and 10 on; a survival run gets here with no car
    // built and passes 0 and 1.
    result.lost = LoseSummary(losses, ended.cars, needed);
    return result;
}

std::string RunOutcome::RecordNormal(const EndedRun& ended, Replay& run, IFileSystem& fs) {
    const std::string& name = ended.listName;
    // Remembered before RecordNormalWin, which can move the progress on even when the time is no
    // record; the comparison below finds that case, which needs saving too.
    const int progress = m_records.progress;
    // This must come before the new time is compared, so that a time from the old map no longer
    // competes, and before KeepBestRun, which overwrites the replay file whose map hash is checked
    // here.
    const bool mapChanged = DropRecordOfAnotherMap(ended, fs);
    if (!m_records.RecordNormalWin(name, ended.officialRow, ended.clock)) {
        // No record, but maybe the first win of this official mission (the record came from elsewhere).
        if (m_records.progress != progress) {
            SaveRecords(fs);
            // The callback may be empty, and calling an empty std::function throws.
            if (m_recordsSaved) m_recordsSaved();
        }
        if (g_engine) g_engine->Print("Mission: %s completed\n", name.c_str());
        return "";
    }
    std::string text = "New record: " + ClockText(ended.clock) + (mapChanged ? kRecordOfChangedMap : "");
    KeepBestRun(ended, run, fs);
    // The suffixes add up in this order: "New record: 01:30 (map changed) (not saved)". The reason
    // for a failed write is shown as a notice by SaveRecords.
    if (!SaveRecords(fs)) text += kRecordNotSaved;
    if (m_recordsSaved) m_recordsSaved();
    if (g_engine) g_engine->Print("Mission: %s completed. New record: %s\n", name.c_str(), ClockText(ended.clock).c_str());
    return text;
}

// Works as RecordNormal does, with the count of cars in place of the time, but without its check
// of the progress: a run that is no record writes nothing.
std::string RunOutcome::RecordSurvival(const EndedRun& ended, Replay& run, IFileSystem& fs) {
    const std::string& name = ended.listName;
    const bool mapChanged = DropRecordOfAnotherMap(ended, fs);
    if (!m_records.RecordSurvival(name, ended.cars)) {
        if (g_engine) g_engine->Print("Mission: %s completed.\n", name.c_str());
        return "";
    }
    char cars[16];
    // The precision pads to two digits, so 7 cars read "07" and 12 read "12".
    std::snprintf(cars, sizeof cars, "%.2d", ended.cars);
    std::string text = std::string("New record: ") + cars + (mapChanged ? kRecordOfChangedMap : "");
    KeepBestRun(ended, run, fs);
    if (!SaveRecords(fs)) text += kRecordNotSaved;
    if (m_recordsSaved) m_recordsSaved();
    if (g_engine) g_engine->Print("Mission: %s completed. New record: %s\n", name.c_str(), cars);
    return text;
}

bool RunOutcome::DropRecordOfAnotherMap(const EndedRun& ended, IFileSystem& fs) {
    const std::string& name = ended.listName;
    const auto record = m_records.records.find(name);
    // With no record there is nothing to drop, and a checksum of 0 means the map could not be
    // read, so it must not pass for a changed map.
    if (record == m_records.records.end() || ended.mapChecksum == 0) return false;
    std::string text, error;
    Replay best;
    // The record is dropped on positive proof alone: the replay must be readable, parse, belong to
    // this mission and mode, and carry another map's hash. In any other case the record stands.
    if (ReadCappedFile(fs, ReplayPath(name, ended.mode).c_str(), kMaxReplayBytes, text) != CappedRead::Read ||
        !ParseReplay(text, best, error) || best.mission != name || best.mode != ended.mode || best.mapHash == ended.mapChecksum)
        return false; // no best run, or one of this map: the record stands
    // A reference into the record itself, so zeroing it below changes m_records in memory; the
    // file follows when the caller saves. The mission's record in the other mode is not touched.
    int& kept = ended.mode == GameModeSurvival ? record->second.bestCars : record->second.bestTime;
    if (kept == 0) return false;
    // Printed before the zeroing, because the message names the old figure.
    if (g_engine)
        g_engine->Print("Mission: %s: the map has changed since its record (%s), which goes with the old map\n", name.c_str(),
                        ended.mode == GameModeSurvival ? (std::to_string(kept) + " cars").c_str() : ClockText(kept).c_str());
    kept = 0;
    return true;
}

void RunOutcome::KeepBestRun(const EndedRun& ended, Replay& run, IFileSystem& fs) {
    // The mission's name becomes part of a file path, so a run whose name does not pass
    // IsMissionName is not kept.
    if (!ended.keepsRecords || !IsMissionName(run.mission)) return;
    // The result goes into the recording before FormatReplay turns it into text; set later, it
    // would be missing from the file.
    run.seconds = ended.clock;
    run.cars = ended.cars;
    const std::string text = FormatReplay(run);
    const std::string path = ReplayPath(run.mission, ended.mode);
    std::string failure;
    // A replay that cannot be written does not stop the helped flag below from being kept.
    if (!SafeWriteBytes(fs, path.c_str(), text, &failure)) m_notices.Show(failure);
    // Whether the record was helped is kept beside the save file as well, for the mission lists' "*".
    HelpedRecords helped;
    std::string problem;
    // A file read only in part was kept aside by the reading, so the records known now may replace it.
    LoadHelpedRecords(fs, helped, problem);
    if (!problem.empty()) m_notices.ShowOnce(problem);
    // One hint or the autoplay makes a record helped. An unhelped run passes false, so a new
    // record made without help replaces the old flag. The file is written when Set returns true.
    if (helped.Set(ended.mode, run.mission, run.hints > 0 || run.autoplay) && !SaveHelpedRecords(fs, helped, &failure))
        m_notices.Show(failure);
}

bool RunOutcome::SaveRecords(IFileSystem& fs) {
    std::string failure;
    const bool saved = SaveProgress(fs, m_records, &failure);
    if (!saved) m_notices.Show(failure);
    return saved;
}

void RunOutcome::ParAndMarks(const EndedRun& ended, const Replay& run, IFileSystem& fs, WinLines& lines) {
    // Pars and marks are the official missions' own: a custom run never earns or shows them.
    const auto par = ended.official ? m_pars.find(run.mission) : m_pars.end();
    // A custom run was given end() above, so it looks like a mission without a par: ParLine gets
    // null and can still name the hints.
    lines.par = ParLine(par == m_pars.end() ? nullptr : &par->second, ended.mode, ended.clock, ended.cars, run.hints);
    // Marks are earned by playing a mission, not by watching one or testing a map in the editor.
    const bool earns = ended.mode == GameModeNormal && ended.official && ended.earnsMarks && ended.cars >= ended.carTarget;
    // Past this point par is a real entry, which EarnMarks and MarksLine dereference below.
    if (!earns || par == m_pars.end()) return;
    // The file may have changed since the lists were built (another copy of the game): marks only add up.
    std::string error;
    MissionMarks kept;
    LoadMissionMarks(fs, kept, error);
    if (!error.empty()) m_notices.ShowOnce(error);
    // The file's marks are merged into those in memory first, since the save below writes all of
    // m_marks and would otherwise lose what another copy had added.
    for (const auto& [name, bits] : kept.earned)
        m_marks.Add(name, bits);
    const WonRun won{ended.clock, static_cast<int>(run.clicks.size()), ended.lost, run.hints, run.autoplay};
    // Read after the merge and before this run's marks are added, so that MarksLine can tell what
    // the run earned from what was already held.
    const unsigned before = m_marks.Of(run.mission);
    const unsigned now = EarnMarks(&par->second, won);
    if (m_marks.Add(run.mission, now)) {
        std::string failure;
        if (!SaveMissionMarks(fs, m_marks, &failure)) m_notices.Show(failure);
        lines.marksChanged = true;
    }
    lines.marks = MarksLine(par->second, now, before, won);
}

// In normal mode a lower clock is better: against a par of 90 s, 85 is beaten by 5 s, 90 equals it
// and 97 is 7 s over. In survival more cars are better: 3 against a par of 5 leaves 2 to go.
std::string RunOutcome::ParLine(const ParTime* par, int mode, int clock, int cars, int hints) {
    std::string line;
    if (par && mode == GameModeNormal) {
        const int p = par->seconds;
        if (clock < p) line = "Par " + ClockText(p) + ": beaten by " + std::to_string(p - clock) + " s!";
        else if (clock == p) line = "Par " + ClockText(p) + ": equalled!";
        else line = "Par " + ClockText(p) + ": " + std::to_string(clock - p) + " s over";
    } else if (par && mode == GameModeSurvival) {
        const int p = par->cars;
        if (cars > p) line = "Par " + std::to_string(p) + " cars: beaten!";
        else if (cars == p) line = "Par " + std::to_string(p) + " cars: equalled!";
        else line = "Par " + std::to_string(p) + " cars: " + std::to_string(p - cars) + " to go";
    }
    // The three spaces stand between the par and the hints, so they are left out when there is no
    // par text; a run without hints adds nothing.
    if (hints > 0) line += (line.empty() ? "" : "   ") + std::to_string(hints) + (hints == 1 ? " hint" : " hints");
    return line;
}

} // namespace th
