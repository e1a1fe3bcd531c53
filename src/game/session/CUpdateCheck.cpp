// The online update (see CUpdateCheck.h): settings, the thread, the transfers with libcurl, the signature
// with libsodium and the replacement of the executable.
#include "game/session/CUpdateCheck.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "fs/IFileSystem.h"
#include "game/session/Settings.h"
#include "game/session/Version.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {
namespace {

constexpr const char* kUserAgent = "TarnholtUpdate";
constexpr const char* kUpdateWindow = "UpdateWindow";
constexpr const char* kUpdateProgress = "UpdateProgress";
constexpr long kConnectSeconds = 10;
constexpr long kStallSeconds = 20;
constexpr size_t kMaxSignatureBytes = 1024;

// --- Transfers ------------------------------------------------------------------------------------------------

enum class Fetch { Ok, CannotOpen, Broken, Stopped };

// One request's settings and result. `stop` may be null, and the body goes either into `bytes`, up
// to `limit`, or to `write` when that is set. `curl` is filled by Get only while the transfer
// runs, so that a writer can ask for the content length.
struct Transfer {
    const std::atomic<bool>* stop = nullptr;
    size_t limit = 0;           // bytes kept in `bytes`; 0 for a transfer written through `write`
    std::string bytes;
    bool (*write)(void* context, const char* data, size_t size, CURL* curl) = nullptr;
    void* context = nullptr;
    CURL* curl = nullptr;
};

// libcurl treats any return value other than `size` as a write error and aborts, so returning 0 is
// how both a stop request and a failed writer end the transfer.
size_t OnData(char* data, size_t, size_t size, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->stop && *t->stop) return 0;
    if (t->write) return t->write(t->context, data, size, t->curl) ? size : 0;
    // With a limit of 1024 and 1000 bytes held, a chunk of 100 has room for 24; the full 100 is
    // still reported, so the transfer goes on.
    const size_t room = t->limit > t->bytes.size() ? t->limit - t->bytes.size() : 0;
    t->bytes.append(data, std::min(size, room));
    return size; // what does not fit is dropped, as a fixed buffer would
}

// A nonzero return aborts the transfer. OnData runs only when data arrives, so this callback is
// what notices a stop while connecting or waiting for a silent server.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->stop && *t->stop ? 1 : 0;
}

// Runs one blocking request on the calling thread. The caller sets up `t` beforehand and must keep
// it alive until the return, because both callbacks work on it through a raw pointer.
Fetch Get(const std::string& url, Transfer& t) {
    CURL* curl = curl_easy_init();
    if (!curl) return Fetch::CannotOpen;
    t.curl = curl;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which is required when transfers run
    // outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Makes a status of 400 or more fail the transfer, so the body of an error page is not
    // delivered as if it were the requested file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Together with the next option this gives up after 20 seconds below 1 byte per second. There
    // is no limit on the total time, so a slow but moving download may finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // The progress callback is off by default; without this line OnProgress would not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    // The status must be read before the handle is cleaned up. It stays 0 when no HTTP answer
    // came, which the last line uses to tell an unreachable file from a broken transfer.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    t.curl = nullptr;
    // Tested before the result, because a stop otherwise looks like an ordinary curl error. A
    // transfer that completed just as the stop was set also counts as stopped.
    if (t.stop && *t.stop) return Fetch::Stopped;
    if (result == CURLE_OK) return Fetch::Ok;
    // No answer, or an error status: the file could not be opened. An answer that broke off: a failed transfer.
    return status == 0 || status >= 400 ? Fetch::CannotOpen : Fetch::Broken;
}

// --- The download of the executable ---------------------------------------------------------------------------

struct Download {
    // CheckForUpdate opens and closes `fd`; the writer only uses it. `steps` counts the bar steps
    // already queued, so that each block is counted once.
    UpdateUiQueue* ui = nullptr;
    int fd = -1;
    bool started = false, failed = false;
    size_t bytes = 0, steps = 0;
};

// Called at the first data, when the headers are in and the length can be known. Without a length,
// or with a null `curl`, the range falls back to 100. Nothing touches the widgets here: the
// changes are queued for ApplyUiChanges.
void StartProgress(Download& d, CURL* curl) {
    curl_off_t length = -1;
    if (curl) curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const int top = length >= 0 ? static_cast<int>(length / kUpdateBlock) : 100;
    d.ui->Push({UpdateUiChange::Show, kUpdateWindow});
    d.ui->Push({UpdateUiChange::SetRange, kUpdateProgress, 0, top});
    d.ui->Push({UpdateUiChange::SetPos, kUpdateProgress, 0});
    d.ui->Push({UpdateUiChange::SetStep, kUpdateProgress, 1});
    d.started = true;
}

// The bar steps once for every block of 4,094 bytes, the last one counted even when it is short.
void StepProgress(Download& d, bool finished) {
    // For 10,000 bytes, 10,000 / 4,094 gives two steps while data arrives, and the rounded-up
    // (10,000 + 4,093) / 4,094 gives the third at the end. Exactly 8,188 bytes give two either
    // way.
    const size_t due = finished ? (d.bytes + kUpdateBlock - 1) / kUpdateBlock : d.bytes / kUpdateBlock;
    for (; d.steps < due; ++d.steps) d.ui->Push({UpdateUiChange::Step, kUpdateProgress});
}

bool WriteDownload(void* context, const char* data, size_t size, CURL* curl) {
    auto& d = *static_cast<Download*>(context);
    if (!d.started) StartProgress(d, curl);
    size_t done = 0;
    while (done < size) {
        // write may take only part of the chunk, so the loop continues from `done` until
        // everything is on file.
        const ssize_t n = write(d.fd, data + done, size - done);
        if (n <= 0) {
            // Returning false makes OnData abort the transfer; the flag also records that the
            // cause was local.
            d.failed = true;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    d.bytes += size;
    StepProgress(d, false);
    return true;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// "/opt/game/th" gives "/opt/game" and a bare "th" gives ".". A file in the root gives an empty
// string, which still works because callers add the "/" themselves.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies a file into `folder` under a temporary name there; the name, or empty on failure.
std::string CopyInto(const std::string& from, const std::string& folder) {
    std::ifstream source(from, std::ios::binary);
    if (!source) return {};
    const std::string bytes((std::istreambuf_iterator<char>(source)), {});
    std::string name = folder + "/.update.XXXXXX";
    // mkstemp replaces the X characters in `name` itself, so from here on it holds the real path.
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data is forced to disk before the caller renames the file into place, so the new name
    // does not end up pointing at unwritten contents.
    const bool ok = done == bytes.size() && fsync(fd) == 0;
    close(fd);
    if (!ok) {
        unlink(name.c_str());
        return {};
    }
    return name;
}

} // namespace

// --- The queue of window changes ---------------------------------------------------------------------------------

void UpdateUiQueue::Push(UpdateUiChange change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changes.push_back(std::move(change));
}

std::vector<UpdateUiChange> UpdateUiQueue::Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapping empties the queue under a brief lock and keeps the order. The caller then applies
    // the changes without holding up the pushing thread.
    std::vector<UpdateUiChange> out;
    out.swap(m_changes);
    return out;
}

void ApplyUpdateUiChange(const UpdateUiChange& change) {
    // The widget is looked up by name for each change, so a window that does not exist simply
    // ignores it. Show and Hide work on any widget, the rest only on a Progress.
    UI* widget = g_uiManager ? g_uiManager->FindUI(change.widget.c_str()) : nullptr;
    if (!widget) return;
    auto* bar = dynamic_cast<Progress*>(widget);
    switch (change.kind) {
    case UpdateUiChange::Show:
        widget->SetVisible(true);
        break;
    case UpdateUiChange::Hide:
        widget->SetVisible(false);
        break;
    case UpdateUiChange::SetRange:
        if (bar) bar->SetRange(change.a, change.b);
        break;
    case UpdateUiChange::SetPos:
        if (bar) bar->SetPos(change.a);
        break;
    case UpdateUiChange::SetStep:
        if (bar) bar->SetStep(change.a);
        break;
    case UpdateUiChange::Step:
        if (bar) bar->Step();
        break;
    }
}

// --- Settings, check and replace -----------------------------------------------------------------------------------

bool ReadUpdateSettings(IFile& file, std::string& baseUrl, std::array<uint8_t, 32>& key) {
    std::string url, hex;
    ReadSettings(file, kQualitySettingsLine, [&](const char* k, const char* v) {
        if (std::strcmp(k, "updateurl") == 0) url = v;
        else if (std::strcmp(k, "updatekey") == 0) hex = v;
    });
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t')) hex.pop_back();
    while (!url.empty() && (url.back() == ' ' || url.back() == '\t')) url.pop_back();
    // rfind from position 0 tests the prefix only. Passing it also means that `url` is not empty,
    // which url.back() below relies on.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    size_t length = 0;
    // 64 hex digits make the 32 bytes of the key. With a null end pointer, sodium_hex2bin fails on
    // any character that is not a hex digit.
    if (hex.size() != 64 ||
        sodium_hex2bin(key.data(), key.size(), hex.c_str(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != key.size())
        return false;
    // File names are appended directly to the base, so "/game" has to become "/game/".
    if (url.back() != '/') url += '/';
    baseUrl = url;
    return true;
}

// Blocks until the whole check is over and returns one of the Update codes. A stop shows up as
// UpdateCannotOpen during the version file and as UpdateDownloadFailed during the later transfers.
int CheckForUpdate(const UpdateJob& job, UpdateUiQueue& ui) {
    const std::atomic<bool>* stop = job.stop.get();
    // The version file: at most 4,094 bytes, taken exactly as they come (a line end makes it malformed).
    Transfer ini;
    ini.stop = stop;
    ini.limit = kUpdateBlock;
    if (Get(job.baseUrl + "update.ini", ini) != Fetch::Ok) return UpdateCannotOpen;
    if (ini.bytes.empty()) return UpdateNoVersionFile;
    const std::string local = ReadExecutableVersion(job.executablePath);
    if (local.empty()) return UpdateNoLocalVersion;
    if (!IsNewerVersion(ini.bytes, local)) return UpdateNotNewer;

    // The new executable, into a file of our own in the temporary folder.
    const std::string name = NameOf(job.executablePath);
    std::string temporary = job.temporaryFolder + "/" + name + ".XXXXXX";
    Download download;
    download.ui = &ui;
    download.fd = mkstemp(temporary.data());
    if (download.fd < 0) return UpdateDownloadFailed;
    Transfer exe;
    exe.stop = stop;
    exe.write = WriteDownload;
    exe.context = &download;
    const Fetch got = Get(job.baseUrl + name, exe);
    // Synced before closing so that a late write error is still seen; it then counts as a failed
    // download.
    const bool synced = fsync(download.fd) == 0;
    close(download.fd);
    // Every failure between here and the replacement must go through this, so that the temporary
    // file is removed and the window, if it was shown, is hidden again.
    auto fail = [&](int code) {
        unlink(temporary.c_str());
        if (download.started) ui.Push({UpdateUiChange::Hide, kUpdateWindow});
        return code;
    };
    if (got == Fetch::CannotOpen && !download.started) return fail(UpdateCannotOpen);
    if (got != Fetch::Ok || download.failed || !synced) return fail(UpdateDownloadFailed);
    // An empty body never calls the writer, so the window is opened here instead.
    if (!download.started) StartProgress(download, nullptr);
    StepProgress(download, true);

    // The signature over the version text, a zero byte and the executable: nothing is replaced without it.
    Transfer sig;
    sig.stop = stop;
    sig.limit = kMaxSignatureBytes;
    if (Get(job.baseUrl + name + ".sig", sig) != Fetch::Ok || sig.bytes.size() != crypto_sign_BYTES)
        return fail(UpdateDownloadFailed);
    // Signing the version text along with the program ties the two together: a signature made for
    // one version does not verify beside another version's text. The program is read back from
    // disk, so the check covers what was actually written.
    std::string message = ini.bytes;
    message.push_back('\0');
    message += ReadWholeFile(temporary);
    if (sodium_init() < 0 ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.bytes.data()),
                                    reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                    job.key.data()) != 0)
        return fail(UpdateDownloadFailed);

    if (!ReplaceExecutable(job.executablePath, temporary)) {
        unlink(temporary.c_str());
        return UpdateCannotReplace; // the progress window stays as it is
    }
    ui.Push({UpdateUiChange::Hide, kUpdateWindow});
    return UpdateInstalled;
}

// `move` returns 0 on success, like rename. On false `fresh` is still there for the caller to
// remove; on true it is gone, either renamed or deleted.
bool ReplaceExecutable(const std::string& current, const std::string& fresh, RenameFunction move) {
    // The new file is first made ready beside the executable (copied there when it lies elsewhere, perhaps
    // on another file system), so that what follows is two renames within one folder: the program can end
    // at any moment without leaving the player with no executable for long.
    std::string staged = fresh;
    const bool copied = FolderOf(fresh) != FolderOf(current);
    if (copied) staged = CopyInto(fresh, FolderOf(current));
    // mkstemp creates files readable and writable by the owner only, so the execute permission has
    // to be added before the file takes the program's place.
    if (staged.empty() || chmod(staged.c_str(), 0755) != 0) {
        if (copied && !staged.empty()) unlink(staged.c_str());
        return false;
    }
    const std::string backup = FolderOf(current) + "/" + kUpdateBackupName;
    // The result is ignored, since having no earlier backup is normal.
    unlink(backup.c_str());
    // A running program keeps its file open under Linux, so its executable can be renamed while it
    // runs. The backup stays in the folder after a successful update.
    if (move(current.c_str(), backup.c_str()) != 0) {
        if (copied) unlink(staged.c_str());
        return false;
    }
    if (move(staged.c_str(), current.c_str()) != 0) {
        if (copied) unlink(staged.c_str());
        move(backup.c_str(), current.c_str()); // never leave the player without a program
        return false;
    }
    if (copied) unlink(fresh.c_str());
    return true;
}

// --- The thread --------------------------------------------------------------------------------------------------

struct CUpdateCheck::Shared {
    UpdateUiQueue ui;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int result = -1;
    UpdateJob job;
    std::thread thread;
};

CUpdateCheck::~CUpdateCheck() { Stop(); }

void CUpdateCheck::Start() {
    if (m_shared || !g_fileSystem) return; // once per run
    IFile* file = g_fileSystem->Open(kUpdateConfigPath, FileRead);
    if (!file) return;
    UpdateJob job;
    const bool configured = ReadUpdateSettings(*file, job.baseUrl, job.key);
    g_fileSystem->Close(file);
    if (!configured) return;
    char path[4096];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    job.executablePath.assign(path, static_cast<size_t>(n));
    const char* tmp = std::getenv("TMPDIR");
    job.temporaryFolder = tmp && *tmp ? tmp : "/tmp";
    // Done before the thread exists, because curl's global setup is not guaranteed to be
    // thread-safe.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    m_shared = std::make_shared<Shared>();
    m_shared->job = std::move(job);
    // The thread keeps the shared state alive, so it never reaches into a destroyed object.
    std::shared_ptr<Shared> shared = m_shared;
    m_shared->thread = std::thread([shared] {
        const int code = CheckForUpdate(shared->job, shared->ui);
        // The messages are queued before `done` and `result` are set, so whoever sees a final
        // result can already find its window change in the queue. Other codes show no message.
        if (code == UpdateDownloadFailed) shared->ui.Push({UpdateUiChange::Show, "DownloadError"});
        if (code == UpdateInstalled) shared->ui.Push({UpdateUiChange::Show, "Update"});
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = code;
        shared->done = true;
        shared->finished.notify_all();
    });
}

// Widgets change on the thread that calls this, not on the worker, so it has to be called
// repeatedly for the progress bar to move.
void CUpdateCheck::ApplyUiChanges() {
    if (!m_shared) return;
    for (const UpdateUiChange& change : m_shared->ui.Take()) ApplyUpdateUiChange(change);
}

// Waits at most about a second. After a join or detach the thread is no longer joinable, so the
// second call from the destructor does nothing. The flag is read only during transfers, so a
// replacement already under way runs to its end.
void CUpdateCheck::Stop() {
    if (!m_shared || !m_shared->thread.joinable()) return;
    *m_shared->job.stop = true;
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    // The wait releases the mutex so the worker can report. The predicate covers a worker that
    // finished earlier as well as spurious wakeups.
    const bool ended = m_shared->finished.wait_for(lock, std::chrono::seconds(1), [&] { return m_shared->done; });
    lock.unlock();
    if (ended) m_shared->thread.join();
    else m_shared->thread.detach(); // it holds its own share of the state and ends on its own
}

// -1 means either that no check was started or that it is still running.
int CUpdateCheck::GetResult() const {
    if (!m_shared) return -1;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->result;
}

} // namespace th
