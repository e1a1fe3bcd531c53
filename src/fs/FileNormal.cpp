// Loose files: a buffered C stream with the program's own line reading and size-at-open rules.
#include "fs/FileNormal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "core/IEngine.h"

namespace th {

// Wraps one C stream per object: OpenDisk opens and measures it, and the destructor closes it. The
// mode given at opening decides what works later, as Read and ReadLine need read mode while Write
// and Printf refuse it. The size is taken once at opening and does not follow later writes,
// whereas Tell asks the stream each time.
std::string FileExtension(const std::string& name) {
    // Searches from the front, so "a.tar.gz" gives "TAR.GZ".
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

FileNormal* FileNormal::OpenDisk(const std::string& diskPath, int mode, const std::string& name, const std::string& directory) {
    const char* modeText = mode == FileWrite ? "wb" : mode == FileAppend ? "ab" : "rb";
    std::FILE* stream = std::fopen(diskPath.c_str(), modeText);
    if (!stream) return nullptr;
    long size = 0;
    if (mode != FileWrite) {
        std::fseek(stream, 0, SEEK_END);
        size = std::ftell(stream);
        std::rewind(stream);
    }
    // Sizes and positions are ints throughout the program: a file it cannot measure is refused for
    // reading. A log opened to append keeps growing; its size is only clamped.
    if (mode == FileRead && size > INT_MAX) {
        std::fclose(stream);
        if (g_engine) g_engine->Warning("File too large to read: %s\n", diskPath.c_str());
        return nullptr;
    }
    auto* file = new FileNormal;
    file->m_stream = stream;
    file->m_mode = mode;
    file->m_name = name;
    file->m_directory = directory;
    file->m_extension = FileExtension(name);
    file->m_size = static_cast<int>(std::clamp<long>(size, 0, INT_MAX));
    file->m_diskPath = diskPath;
    return file;
}

FileNormal::~FileNormal() {
    if (m_stream) std::fclose(m_stream);
}

// A stream that failed once has lost bytes (a failed flush drops its buffer): the first error is kept.
void FileNormal::NoteError(int error) {
    if (!m_writeError) m_writeError = error ? error : EIO;
}

void FileNormal::Flush() {
    if (m_stream && std::fflush(m_stream) != 0 && m_mode != FileRead) NoteError(errno);
}

int FileNormal::Finish() {
    if (!m_stream) return m_writeError ? m_writeError : EBADF;
    if (m_mode != FileWrite) return EINVAL;
    if (std::fflush(m_stream) != 0) NoteError(errno);
    const int fd = fileno(m_stream);
    struct stat st {};
    if (!m_writeError && fsync(fd) != 0) NoteError(errno);
    if (!m_writeError && fstat(fd, &st) != 0) NoteError(errno);
    if (!m_writeError && st.st_size != m_given) NoteError(EIO);
    if (std::fclose(m_stream) != 0) NoteError(errno);
    m_stream = nullptr;
    return m_writeError;
}

int FileNormal::Read(void* buffer, int count) {
    if (m_mode != FileRead || count <= 0 || !buffer) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_stream));
}

int FileNormal::Write(const void* data, int count) {
    if (m_mode == FileRead || count <= 0 || !data || !m_stream) return 0;
    m_given += count;
    const size_t written = std::fwrite(data, 1, static_cast<size_t>(count), m_stream);
    if (written != static_cast<size_t>(count)) NoteError(errno);
    return static_cast<int>(written);
}

// Formatted first, so that what was given is known and goes through Write's checks.
int FileNormal::Printf(const char* format, ...) {
    if (m_mode == FileRead || !format) return 0;
    char small[256];
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        NoteError(errno);
        return 0;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(again);
        return Write(small, n);
    }
    std::vector<char> large(static_cast<size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    return Write(large.data(), n);
}

// fgets keeps the line feed, so cutting at the carriage return removes both: "\t\tab\r\n" becomes
// "ab", but "ab\n" keeps its line feed. A line longer than the buffer continues in the next call.
void FileNormal::ReadLine(char* buffer, int capacity) {
    if (!buffer || capacity <= 0 || m_mode != FileRead) return;
    if (!std::fgets(buffer, capacity, m_stream)) return; // end of file: the buffer stays as it was
    if (char* cr = std::strchr(buffer, '\r')) *cr = '\0';
    size_t tabs = 0;
    while (buffer[tabs] == '\t')
        ++tabs;
    // The ranges overlap, so this must be memmove; the extra byte carries the terminator along.
    if (tabs) std::memmove(buffer, buffer + tabs, std::strlen(buffer + tabs) + 1);
}

int FileNormal::Tell() {
    const long pos = std::ftell(m_stream);
    // A failed ftell returns -1 and is reported as position 0.
    return pos > 0 ? static_cast<int>(pos) : 0;
}

void FileNormal::Rewind() { std::rewind(m_stream); }

void FileNormal::SeekEnd() { std::fseek(m_stream, 0, SEEK_END); }

void FileNormal::Seek(int offset, int origin) {
    // Any origin other than the two tested counts from the start.
    const int whence = origin == SeekCurrent ? SEEK_CUR : origin == SeekFromEnd ? SEEK_END : SEEK_SET;
    std::fseek(m_stream, offset, whence);
}

} // namespace th
