// Loose files: a buffered C stream with the program's own line reading and size-at-open rules.
#include "fs/FileNormal.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstring>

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

FileNormal* FileNormal::OpenDisk(const std::string& diskPath, int mode, const std::string& name,
                                 const std::string& directory) {
    // "wb" empties an existing file, while "ab" puts every write at the end, wherever a seek has
    // moved.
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
    // The object now owns the stream, and deleting the object closes it.
    auto* file = new FileNormal;
    file->m_stream = stream;
    file->m_mode = mode;
    file->m_name = name;
    file->m_directory = directory;
    file->m_extension = FileExtension(name);
    // A failed ftell gives -1, which becomes size 0 here.
    file->m_size = static_cast<int>(std::clamp<long>(size, 0, INT_MAX));
    return file;
}

FileNormal::~FileNormal() {
    if (m_stream) std::fclose(m_stream);
}

void FileNormal::Flush() { std::fflush(m_stream); }

int FileNormal::Read(void* buffer, int count) {
    if (m_mode != FileRead || count <= 0 || !buffer) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_stream));
}

int FileNormal::Write(const void* data, int count) {
    if (m_mode == FileRead || count <= 0 || !data) return 0;
    return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(count), m_stream));
}

int FileNormal::Printf(const char* format, ...) {
    if (m_mode == FileRead) return 0;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(m_stream, format, args);
    va_end(args);
    return n < 0 ? 0 : n;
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
