// Safe whole-file rewriting through the file system (write "<path>.tmp", force it to disk, replace), the
// messages of a failed write, and capped reads.
#include "fs/SafeWrite.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "fs/IFileSystem.h"

namespace th {

// Codes without a phrase of their own fall through to the system's text, its first letter lowered
// because the reason follows a colon: "No such device" becomes "no such device".
std::string WriteFailureReason(int error) {
    switch (error) {
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EFBIG:
        return "the file is larger than the system allows";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOENT:
    case ENOTDIR:
        return "its folder is missing";
    case EISDIR:
        return "a folder has its name";
    case EIO:
        return "the disk reported an error";
    default:
        break;
    }
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string ShownPath(const char* path) {
    std::string shown = path ? path : "";
    // rfind with position 0 can match only at the start, so this is a prefix test. It must run
    // before the loop below turns the backslash it looks for into a slash.
    if (shown.rfind(".\\", 0) == 0) shown.erase(0, 2);
    for (char& c : shown)
        if (c == '\\') c = '/';
    return shown;
}

std::string CannotWriteMessage(const char* path, int error) {
    return "Cannot write " + ShownPath(path) + ": " + WriteFailureReason(error);
}

// Commit takes a path off the list as it handles it, so only files it never reached are still
// listed here.
SafeWriteBatch::~SafeWriteBatch() {
    for (const std::string& path : m_staged)
        m_fs.RemoveFile((path + ".tmp").c_str());
}

bool SafeWriteBatch::Fail(const std::string& path, int error) {
    // Only the first failure is kept; the constant false lets callers record and return in one
    // statement.
    if (m_failure.empty()) m_failure = CannotWriteMessage(path.c_str(), error);
    return false;
}

bool SafeWriteBatch::Stage(const char* path, const std::function<bool(IFile&)>& write) {
    // A null path fails without recording a message, so the batch stays usable and Failure() stays
    // empty.
    if (!path) return false;
    if (!m_failure.empty()) return false;
    const std::string temporary = std::string(path) + ".tmp";
    // Cleared so that a value left by an earlier call is not blamed on this open; if Open fails
    // without setting errno, EACCES stands in.
    errno = 0;
    IFile* file = m_fs.Open(temporary.c_str(), FileWrite);
    if (!file) return Fail(path, errno ? errno : EACCES);
    const bool written = write(*file);
    int error = 0;
    // Runs even when the writer returned false, and its error is reported ahead of the writer's.
    const bool finished = m_fs.FinishWrite(file, error);
    m_staged.emplace_back(path); // whatever happened, the temporary file goes when the batch ends
    if (!finished) return Fail(path, error);
    // A writer that gave up without a write failing (nothing it could say more about) is still a failure.
    if (!written) return Fail(path, EIO);
    return true;
}

bool SafeWriteBatch::StageBytes(const char* path, const std::string& bytes) {
    return Stage(
        path, [&](IFile& f) { return f.Write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size()); });
}

// With A, B and C staged and B failing, A is already replaced and C's temporary file is left to
// the destructor. The recorded failure makes a further Commit return false at once.
bool SafeWriteBatch::Commit() {
    if (!m_failure.empty()) return false;
    while (!m_staged.empty()) {
        // A copy, because the erase below destroys the string in the list.
        const std::string path = m_staged.front();
        m_staged.erase(m_staged.begin());
        int error = 0;
        if (!m_fs.ReplaceFile((path + ".tmp").c_str(), path.c_str(), error)) return Fail(path, error);
    }
    return true;
}

bool SafeWriteFile(IFileSystem& fs, const char* path, const std::function<bool(IFile&)>& write, std::string* failure) {
    SafeWriteBatch batch(fs);
    const bool done = batch.Stage(path, write) && batch.Commit();
    // Failure() is empty here only for a null path, hence EINVAL.
    if (!done && failure) *failure = batch.Failure().empty() ? CannotWriteMessage(path, EINVAL) : batch.Failure();
    return done;
}

bool SafeWriteBytes(IFileSystem& fs, const char* path, const std::string& bytes, std::string* failure) {
    return SafeWriteFile(
        fs, path,
        [&](IFile& f) { return f.Write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size()); },
        failure);
}

CappedRead ReadCappedFile(IFileSystem& fs, const char* path, size_t maxBytes, std::string& text) {
    text.clear();
    IFile* file = path ? fs.Open(path, FileRead) : nullptr;
    if (!file) return CappedRead::Missing;
    const int size = file->GetSize();
    // The sign is tested before the cast, since a negative size would become a huge size_t. A size
    // equal to maxBytes still passes.
    const bool tooLarge = size > 0 && static_cast<size_t>(size) > maxBytes;
    if (size > 0 && !tooLarge) {
        text.resize(static_cast<size_t>(size));
        const int read = file->Read(text.data(), size);
        // Trimmed to what arrived: 60 bytes read of 100 leave 60, and an error leaves none.
        text.resize(static_cast<size_t>(read > 0 ? read : 0));
    }
    fs.Close(file);
    return tooLarge ? CappedRead::TooLarge : CappedRead::Read;
}

} // namespace th
