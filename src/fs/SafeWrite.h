// Rewriting a whole file safely: the bytes go to a temporary file beside it, which replaces the old file
// only once it is complete and on disk. Used for every file of the player's the game rewrites.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace th {

class IFile;
class IFileSystem;

// A program path as the player reads it: "Replay/01 First Turn.rpl" for ".\Replay\01 First Turn.rpl".
std::string ShownPath(const char* path);
// Why a write failed, as a player reads it ("the disk is full"), from an errno value.
std::string WriteFailureReason(int error);
// The one message of a file that could not be written: "Cannot write Save.save: the disk is full".
std::string CannotWriteMessage(const char* path, int error);

// Files written together, all or none: each is written whole to "<path>.tmp" and forced to the disk
// (Stage); only when every one is there do they replace their files, in the order staged (Commit). What
// was staged and not committed is removed when the batch ends, so a failure leaves every old file as it was.
class SafeWriteBatch {
public:
    explicit SafeWriteBatch(IFileSystem& fs) : m_fs(fs) {}
    ~SafeWriteBatch();
    SafeWriteBatch(const SafeWriteBatch&) = delete;
    SafeWriteBatch& operator=(const SafeWriteBatch&) = delete;

    // Calls `write` with "<path>.tmp" open for writing and finishes the file. False when it could not be
    // opened, `write` returned false or the disk did not take it all; nothing more is staged after a failure.
    bool Stage(const char* path, const std::function<bool(IFile&)>& write);
    bool StageBytes(const char* path, const std::string& bytes);
    // Replaces each file by its staged one. False at the first that cannot be (those before it are in
    // place: each is whole, old or new); false at once after a failed Stage.
    bool Commit();
    // The message of the first failure (CannotWriteMessage); empty while there is none.
    const std::string& Failure() const { return m_failure; }

private:
    bool Fail(const std::string& path, int error);

    IFileSystem& m_fs;
    std::vector<std::string> m_staged; // the paths whose temporary files are written
    std::string m_failure;
};

// Calls `write` with a file open for writing; when it returns true and every byte is on the disk, the result
// replaces `path`. False when the file cannot be written or replaced, with the message in `failure` when
// given; the old file is then untouched and no temporary file is left.
bool SafeWriteFile(IFileSystem& fs, const char* path, const std::function<bool(IFile&)>& write, std::string* failure = nullptr);
// The same for bytes already in memory.
bool SafeWriteBytes(IFileSystem& fs, const char* path, const std::string& bytes, std::string* failure = nullptr);

enum class CappedRead { Read, Missing, TooLarge };
// Reads a whole small file into `text`, its size checked before anything is read: a file of any size may lie
// where a small one is expected. `text` is empty unless the file was read.
CappedRead ReadCappedFile(IFileSystem& fs, const char* path, size_t maxBytes, std::string& text);

} // namespace th
