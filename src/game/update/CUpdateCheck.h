// The update room (game/update): the online update's check, download, signature and replacement (here), its
// interface for the session (UpdateCheck.h) and the versions (Version). It reads its settings through the
// progress room and shows its window through the UI manager.
//
// The online update: once per run a background thread asks the update server for a newer version, downloads
// the new executable with its signature, and puts it in place only when the signature verifies with the
// configured key. The thread touches no global pointer: the windows it wants changed go through a queue
// that the main thread applies each frame. Included by the program's wiring and the update tests.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "game/update/UpdateCheck.h"

namespace th {

class IFile;

inline constexpr const char* kUpdateConfigPath = ".\\Update.cfg";
inline constexpr const char* kUpdateBackupName = "tarnholt.bak";
// New programs are staged beside the executable under this prefix; leftovers of an interrupted update are
// removed by the next check.
inline constexpr const char* kUpdateStagePrefix = ".update.";
// The largest executable an update may bring; a larger one is refused before or while it downloads.
inline constexpr size_t kMaxUpdateExecutableBytes = 256u << 20;
inline constexpr int kUpdateBlock = 4094;

enum UpdateResult {
    UpdateInstalled = 0,
    UpdateNoConnection = 1,
    UpdateCannotOpen = 2,
    UpdateNoVersionFile = 3,
    UpdateDownloadFailed = 4,
    UpdateNoLocalVersion = 5,
    UpdateNotNewer = 6,
    UpdateCannotReplace = 7,
};

// One change to the update windows, made on the main thread.
struct UpdateUiChange {
    enum Kind { Show, Hide, SetRange, SetPos, SetStep, Step } kind = Show;
    std::string widget;
    int a = 0, b = 0;
    bool operator==(const UpdateUiChange&) const = default;
};

class UpdateUiQueue {
public:
    void Push(UpdateUiChange change);
    // Everything pushed so far, in order; the queue is empty afterwards.
    std::vector<UpdateUiChange> Take();

private:
    std::mutex m_mutex;
    std::vector<UpdateUiChange> m_changes;
};

// Applies one change through the UI manager (main thread only); unknown widgets are skipped.
void ApplyUpdateUiChange(const UpdateUiChange& change);

// Everything the check needs, handed to the thread at its start.
struct UpdateJob {
    std::string baseUrl;           // the update folder's address, ending in "/"
    std::array<uint8_t, 32> key{}; // the Ed25519 public key
    std::string executablePath;    // the running executable
    size_t maxExecutableBytes = kMaxUpdateExecutableBytes;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

// Reads "updateurl" and "updatekey" (64 hex digits); false when either is missing or malformed, or the
// address is not an http or https address.
bool ReadUpdateSettings(IFile& file, std::string& baseUrl, std::array<uint8_t, 32>& key);
// The whole check (the result codes above), reporting the window changes to `ui`.
int CheckForUpdate(const UpdateJob& job, UpdateUiQueue& ui);
// Puts `fresh` in place of `current`: written beside it and flushed, the old program kept as the backup
// beside it (a hard link, or a copy), then one rename over `current`, and the folder flushed. Nothing
// is replaced when `stop` is set before the rename. False on failure, with nothing left behind and the old
// program in place. `move` renames (tests hand in one that fails).
using RenameFunction = int (*)(const char* from, const char* to);
bool ReplaceExecutable(const std::string& current, std::string_view fresh, const std::atomic<bool>* stop = nullptr,
                       RenameFunction move = &std::rename);
// Removes the staged files an interrupted update left in `folder`.
void RemoveStaleStagedFiles(const std::string& folder);

class CUpdateCheck final : public IUpdateCheck {
public:
    ~CUpdateCheck() override;
    void Start() override;
    void ApplyUiChanges() override;
    void Stop() override;

    // The result of the finished check, or -1 while it runs or when none was started.
    int GetResult() const;
    // An installed game is kept up to date by its package manager: with the check off, Start does nothing,
    // whatever Update.cfg says.
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    struct Shared;
    bool m_enabled = true;
    std::shared_ptr<Shared> m_shared;
};

} // namespace th
