// The online update (see CUpdateCheck.h): settings, the thread, the transfers with libcurl, the signature
// with libsodium and the replacement of the executable.
#include "game/update/CUpdateCheck.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "fs/IFileSystem.h"
#include "game/progress/Settings.h"
#include "game/update/Version.h"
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

// --- The download's progress window -----------------------------------------------------------------------------

struct Download {
    UpdateUiQueue* ui = nullptr;
    bool started = false;
    size_t bytes = 0, steps = 0;
};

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
    const size_t due = finished ? (d.bytes + kUpdateBlock - 1) / kUpdateBlock : d.bytes / kUpdateBlock;
    for (; d.steps < due; ++d.steps)
        d.ui->Push({UpdateUiChange::Step, kUpdateProgress});
}

// --- Transfers ------------------------------------------------------------------------------------------------

enum class Fetch { Ok, CannotOpen, Broken, Stopped };

struct Transfer {
    const std::atomic<bool>* stop = nullptr;
    size_t limit = 0;          // bytes kept in `bytes`
    bool refuseLarger = false; // past the limit the transfer fails (the executable); otherwise it just ends
    bool full = false;         // the limit was reached and the rest was not read
    bool begun = false;        // bytes have come
    std::string bytes;
    // The download whose progress this transfer shows, counting the bytes after the first `counted` of `bytes`
    // (the executable's: the version text before it is not the program's).
    Download* progress = nullptr;
    size_t counted = 0;
    CURL* curl = nullptr;
};

size_t OnData(char* data, size_t, size_t size, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->stop && *t->stop) return 0;
    if (!t->begun && t->curl) {
        // The body of anything but a 200 is not the file: not a byte of it is read.
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) return 0;
    }
    if (t->progress && !t->begun && size > 0) StartProgress(*t->progress, t->curl);
    t->begun = true;
    const size_t room = t->limit > t->bytes.size() ? t->limit - t->bytes.size() : 0;
    if (size > room) {
        // Nothing past the limit is read: a file too large for what it should be is never held whole.
        if (t->refuseLarger) return 0;
        t->bytes.append(data, room);
        t->full = true;
        return 0;
    }
    t->bytes.append(data, size);
    if (t->progress) {
        t->progress->bytes = t->bytes.size() - t->counted;
        StepProgress(*t->progress, false);
    }
    return size;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->stop && *t->stop ? 1 : 0;
}

Fetch Get(const std::string& url, Transfer& t) {
    CURL* curl = curl_easy_init();
    if (!curl) return Fetch::CannotOpen;
    t.curl = curl;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // A file announced larger than its limit is refused before a byte of it is read.
    if (t.refuseLarger) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit - t.bytes.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    t.curl = nullptr;
    if (t.stop && *t.stop) return Fetch::Stopped;
    // Only a 200 carries the file: a redirection's or any other answer's body is not it.
    if (status != 0 && status != 200) return Fetch::CannotOpen;
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && t.full)) return status == 200 ? Fetch::Ok : Fetch::Broken;
    // No answer: the file could not be opened. An answer that broke off (or grew past its limit): a failed
    // transfer.
    return status == 0 ? Fetch::CannotOpen : Fetch::Broken;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes `bytes` into a new file in `folder` under a temporary name there, flushed to the disk; the name,
// or empty on failure (nothing left behind).
std::string StageInto(const std::string& folder, const char* bytes, size_t size) {
    std::string name = folder + "/" + kUpdateStagePrefix + "XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    const bool ok = WriteAll(fd, bytes, size) && fchmod(fd, 0755) == 0 && fsync(fd) == 0;
    close(fd);
    if (!ok) {
        unlink(name.c_str());
        return {};
    }
    return name;
}

// A copy of `from` at `to` (for a backup where hard links cannot be made).
bool CopyFile(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    bool ok = out >= 0;
    char buffer[65536];
    for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;)
        ok = n > 0 && WriteAll(out, buffer, static_cast<size_t>(n));
    if (out >= 0) ok = fsync(out) == 0 && close(out) == 0 && ok;
    close(in);
    if (!ok) unlink(to.c_str());
    return ok;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

// --- The queue of window changes ---------------------------------------------------------------------------------

void UpdateUiQueue::Push(UpdateUiChange change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changes.push_back(std::move(change));
}

std::vector<UpdateUiChange> UpdateUiQueue::Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<UpdateUiChange> out;
    out.swap(m_changes);
    return out;
}

void ApplyUpdateUiChange(const UpdateUiChange& change) {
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
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t'))
        hex.pop_back();
    while (!url.empty() && (url.back() == ' ' || url.back() == '\t'))
        url.pop_back();
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    size_t length = 0;
    if (hex.size() != 64 || sodium_hex2bin(key.data(), key.size(), hex.c_str(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != key.size())
        return false;
    if (url.back() != '/') url += '/';
    baseUrl = url;
    return true;
}

int CheckForUpdate(const UpdateJob& job, UpdateUiQueue& ui) {
    const std::atomic<bool>* stop = job.stop.get();
    RemoveStaleStagedFiles(FolderOf(job.executablePath));
    // The version file: at most 4,094 bytes, taken exactly as they come (a line end makes it malformed).
    Transfer ini;
    ini.stop = stop;
    ini.limit = kUpdateBlock;
    if (Get(job.baseUrl + "update.ini", ini) != Fetch::Ok) return UpdateCannotOpen;
    if (ini.bytes.empty()) return UpdateNoVersionFile;
    const std::string local = ReadExecutableVersion(job.executablePath);
    if (local.empty()) return UpdateNoLocalVersion;
    if (!IsNewerVersion(ini.bytes, local)) return UpdateNotNewer;

    // The new executable, held once: the signature covers the version text, a zero byte and the program,
    // so they are laid out that way in one buffer, and the bytes installed are the bytes verified.
    const std::string name = job.executablePath.substr(FolderOf(job.executablePath).size() + 1);
    Download download;
    download.ui = &ui;
    Transfer exe;
    exe.stop = stop;
    exe.limit = ini.bytes.size() + 1 + job.maxExecutableBytes; // the limit counts the prefix too
    exe.refuseLarger = true;
    exe.bytes = ini.bytes;
    exe.bytes.push_back('\0');
    const size_t programStart = exe.bytes.size();
    // Progress counts the program's bytes only.
    exe.progress = &download;
    exe.counted = programStart;
    const Fetch got = Get(job.baseUrl + name, exe);
    auto fail = [&](int code) {
        if (download.started) ui.Push({UpdateUiChange::Hide, kUpdateWindow});
        return code;
    };
    if (got == Fetch::CannotOpen && !download.started) return fail(UpdateCannotOpen);
    if (got != Fetch::Ok) return fail(UpdateDownloadFailed);
    if (!download.started) StartProgress(download, nullptr);
    download.bytes = exe.bytes.size() - programStart;
    StepProgress(download, true);

    // The signature: nothing is replaced without it.
    Transfer sig;
    sig.stop = stop;
    sig.limit = kMaxSignatureBytes;
    if (Get(job.baseUrl + name + ".sig", sig) != Fetch::Ok || sig.full || sig.bytes.size() != crypto_sign_BYTES)
        return fail(UpdateDownloadFailed);
    if (sodium_init() < 0 || crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.bytes.data()),
                                                         reinterpret_cast<const unsigned char*>(exe.bytes.data()),
                                                         exe.bytes.size(), job.key.data()) != 0)
        return fail(UpdateDownloadFailed);

    if (!ReplaceExecutable(job.executablePath, std::string_view(exe.bytes).substr(programStart), stop))
        return UpdateCannotReplace; // the progress window stays as it is
    ui.Push({UpdateUiChange::Hide, kUpdateWindow});
    return UpdateInstalled;
}

void RemoveStaleStagedFiles(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const size_t prefix = std::strlen(kUpdateStagePrefix);
    while (const dirent* entry = readdir(dir))
        if (std::strncmp(entry->d_name, kUpdateStagePrefix, prefix) == 0) unlinkat(dirfd(dir), entry->d_name, 0);
    closedir(dir);
}

bool ReplaceExecutable(const std::string& current, std::string_view fresh, const std::atomic<bool>* stop, RenameFunction move) {
    // The new program is written beside the executable first; the backup is a second name for the old
    // program; one rename within the folder then swaps the new one in. At every moment a whole program
    // stands under the executable's name.
    const std::string folder = FolderOf(current);
    const std::string staged = StageInto(folder, fresh.data(), fresh.size());
    if (staged.empty()) return false;
    const std::string backup = folder + "/" + kUpdateBackupName;
    unlink(backup.c_str());
    if (link(current.c_str(), backup.c_str()) != 0 && !CopyFile(current, backup)) {
        unlink(staged.c_str());
        return false;
    }
    // A quit asked for meanwhile leaves the old program as it is.
    if ((stop && *stop) || move(staged.c_str(), current.c_str()) != 0) {
        unlink(staged.c_str());
        unlink(backup.c_str());
        return false;
    }
    SyncFolder(folder);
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
    if (m_shared || !g_fileSystem || !m_enabled) return; // once per run, and never for an installed game
    IFile* file = g_fileSystem->Open(kUpdateConfigPath, FileRead);
    if (!file) return;
    UpdateJob job;
    const bool configured = ReadUpdateSettings(*file, job.baseUrl, job.key);
    g_fileSystem->Close(file);
    if (!configured) return;
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    job.executablePath.assign(path, static_cast<size_t>(n));
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    m_shared = std::make_shared<Shared>();
    m_shared->job = std::move(job);
    // The thread keeps the shared state alive, so it never reaches into a destroyed object.
    std::shared_ptr<Shared> shared = m_shared;
    m_shared->thread = std::thread([shared] {
        const int code = CheckForUpdate(shared->job, shared->ui);
        if (code == UpdateDownloadFailed) shared->ui.Push({UpdateUiChange::Show, "DownloadError"});
        if (code == UpdateInstalled) shared->ui.Push({UpdateUiChange::Show, "Update"});
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = code;
        shared->done = true;
        shared->finished.notify_all();
    });
}

void CUpdateCheck::ApplyUiChanges() {
    if (!m_shared) return;
    for (const UpdateUiChange& change : m_shared->ui.Take())
        ApplyUpdateUiChange(change);
}

void CUpdateCheck::Stop() {
    if (!m_shared || !m_shared->thread.joinable()) return;
    *m_shared->job.stop = true;
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    const bool ended = m_shared->finished.wait_for(lock, std::chrono::seconds(1), [&] { return m_shared->done; });
    lock.unlock();
    if (ended) m_shared->thread.join();
    else m_shared->thread.detach(); // it holds its own share of the state and ends on its own
}

int CUpdateCheck::GetResult() const {
    if (!m_shared) return -1;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->result;
}

} // namespace th
