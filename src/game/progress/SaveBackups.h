// Backups of the save file: each time ".\Save.save" is rewritten, the file as it was (when it reads) is kept
// as ".\Save.save.1", the one before as ".2" and ".3". A save file that cannot be read at start is set aside,
// never overwritten, and the newest backup that reads takes its place.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace th {

class IFileSystem;

inline constexpr int kSaveBackupCount = 3;
// Far above any real save file (a few bytes a mission); a larger file is not a save file.
inline constexpr size_t kMaxSaveBytes = 4 * 1024 * 1024;

// ".\Save.save.N" for N in 1..kSaveBackupCount (1 is the newest).
std::string SaveBackupPath(int n);

// Whether the bytes are a whole save file: empty (a fresh game), or the progress, the record count and every
// record, with nothing left over.
bool SaveFileReads(const std::string& bytes);

class IFile;
class MissionRecords;
// How the game saves: ".\Save.save" is written whole and forced to the disk, then the backups the save moves
// (the save file as it is becomes backup 1, backup 1 backup 2, ...) are too, and only then do they all
// take their places, oldest first. A crash at any moment leaves the save file and every backup whole; a disk
// that cannot take them all leaves every file as it was. False, with the message in `failure` when given,
// when anything could not be written.
bool SaveWithBackups(IFileSystem& fs, const std::function<bool(IFile&)>& write, std::string* failure = nullptr);
// The player's records saved that way.
bool SaveProgress(IFileSystem& fs, const MissionRecords& records, std::string* failure = nullptr);

struct SaveRecovery {
    bool damaged = false;  // the save file was there and did not read
    bool emptied = false;  // the save file was missing or empty while a backup held progress
    int backup = 0;        // the backup that took its place, 0 = none read
    std::string keptAside; // where the damaged file was kept; empty when it could not be
};
// At start: a save file that does not read is copied aside (".\Save.save.damaged", or ".damaged.2" and on
// when that is taken; a copy made at an earlier start is not made again) and replaced by the newest backup
// that reads. A missing or empty save file (a crash between truncating and writing, a file removed by hand)
// is replaced by the newest backup that reads and holds progress; with no such backup it is a new game.
// Nothing changes when it reads, or when a damaged file cannot be kept aside.
SaveRecovery RecoverSaveFile(IFileSystem& fs);

} // namespace th
