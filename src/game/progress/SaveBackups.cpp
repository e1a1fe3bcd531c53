// The save file's backups and its recovery at start.
#include "game/progress/SaveBackups.h"

#include <cstdint>
#include <cstring>

#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/progress/KeptAside.h"
#include "game/progress/Records.h"

namespace th {

namespace {

// The little-endian 32-bit value at `at`, moving past it; false past the end.
bool TakeI32(const std::string& bytes, size_t& at, int32_t& value) {
    if (bytes.size() - at < 4) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    value = static_cast<int32_t>(v);
    at += 4;
    return true;
}

// The file's bytes when it is there, reads as a save file and is not too large.
bool ReadGoodSave(IFileSystem& fs, const std::string& path, std::string& bytes) {
    return ReadCappedFile(fs, path.c_str(), kMaxSaveBytes, bytes) == CappedRead::Read && SaveFileReads(bytes);
}

} // namespace

std::string SaveBackupPath(int n) { return std::string(kSavePath) + "." + std::to_string(n); }

bool SaveFileReads(const std::string& bytes) {
    if (bytes.empty()) return true;
    size_t at = 0;
    int32_t progress = 0, count = 0;
    if (!TakeI32(bytes, at, progress) || progress < 0 || !TakeI32(bytes, at, count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0, time = 0, cars = 0;
        if (!TakeI32(bytes, at, length) || length < 0 || static_cast<size_t>(length) > bytes.size() - at) return false;
        at += static_cast<size_t>(length);
        if (!TakeI32(bytes, at, time) || !TakeI32(bytes, at, cars) || time < 0 || cars < 0) return false;
    }
    return at == bytes.size();
}

namespace {

// Stages the backups as the next save moves them: the save file as it is (when it reads) becomes backup 1,
// backup 1 backup 2, and so on.
bool StageSaveBackups(SafeWriteBatch& batch, IFileSystem& fs) {
    fs.Rescan(); // the index is taken at the mount: the files written since (the last save, the backups) join it
    std::string current;
    if (!ReadGoodSave(fs, kSavePath, current) || current.empty()) return true; // nothing worth keeping
    // The oldest first: as the batch puts them in place, each backup is replaced only by the one after it.
    for (int n = kSaveBackupCount; n > 1; --n) {
        std::string older;
        if (ReadCappedFile(fs, SaveBackupPath(n - 1).c_str(), kMaxSaveBytes, older) == CappedRead::Read &&
            !batch.StageBytes(SaveBackupPath(n).c_str(), older))
            return false;
    }
    return batch.StageBytes(SaveBackupPath(1).c_str(), current);
}

} // namespace

bool SaveWithBackups(IFileSystem& fs, const std::function<bool(IFile&)>& write, std::string* failure) {
    // The new save file is whole on the disk before any backup is touched, and the backups are too before
    // any of them moves: a disk that cannot take them all leaves every file as it was.
    SafeWriteBatch save(fs), backups(fs);
    const bool done = save.Stage(kSavePath, write) && StageSaveBackups(backups, fs) && backups.Commit() && save.Commit();
    if (!done && failure) *failure = !save.Failure().empty() ? save.Failure() : backups.Failure();
    return done;
}

bool SaveProgress(IFileSystem& fs, const MissionRecords& records, std::string* failure) {
    return SaveWithBackups(
        fs, [&](IFile& file) { return records.Write(file); }, failure);
}

SaveRecovery RecoverSaveFile(IFileSystem& fs) {
    SaveRecovery result;
    std::string damaged;
    const CappedRead read = ReadCappedFile(fs, kSavePath, kMaxSaveBytes, damaged);
    if (read == CappedRead::Missing || (read == CappedRead::Read && damaged.empty())) {
        // Before the next save rotates the backups away, the newest one with progress in it comes back.
        for (int n = 1; n <= kSaveBackupCount; ++n) {
            std::string good;
            if (ReadGoodSave(fs, SaveBackupPath(n), good) && !good.empty()) {
                if (SafeWriteBytes(fs, kSavePath, good)) result.emptied = true, result.backup = n;
                break;
            }
        }
        return result;
    }
    if (read == CappedRead::Read && SaveFileReads(damaged)) return result;
    result.damaged = true;
    if (read == CappedRead::TooLarge) return result; // too large to copy aside: left where it is
    result.keptAside = KeepAside(fs, kSavePath, damaged, kMaxSaveBytes);
    if (result.keptAside.empty()) return result;
    for (int n = 1; n <= kSaveBackupCount; ++n) {
        std::string good;
        if (ReadGoodSave(fs, SaveBackupPath(n), good) && SafeWriteBytes(fs, kSavePath, good)) {
            result.backup = n;
            break;
        }
    }
    return result;
}

} // namespace th
