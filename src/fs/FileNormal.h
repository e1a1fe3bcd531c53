// A loose file on disk, read and written through a buffered C stream.
#pragma once

#include <cstdio>
#include <string>

#include "fs/IFileSystem.h"

namespace th {

class FileNormal final : public IFile {
public:
    // Opens the disk file for `mode` (read, write = create or truncate, append); null when the disk refuses.
    // `name` and `directory` are the program's own path form of the file.
    static FileNormal* OpenDisk(const std::string& diskPath, int mode, const std::string& name, const std::string& directory);
    ~FileNormal() override;

    const char* GetFileName() override { return m_name.c_str(); }
    const char* GetPath() override { return m_directory.c_str(); }
    const char* GetExtension() override { return m_extension.c_str(); }
    void Flush() override;
    int Read(void* buffer, int count) override;
    int Write(const void* data, int count) override;
    int Printf(const char* format, ...) override TH_PRINTF(2, 3);
    // Up to capacity - 1 bytes through the next line feed; cut at the first carriage return; leading tabs
    // removed. At the end of the file the buffer is left as it was.
    void ReadLine(char* buffer, int capacity) override;
    int GetSize() override { return m_size; }
    int Tell() override;
    bool IsEOF() override { return Tell() >= m_size; }
    bool IsPacked() override { return false; }
    void Rewind() override;
    void SeekEnd() override;
    void Seek(int offset, int origin) override;
    void* GetHandle() override { return m_stream; }

    // The disk path it was opened with.
    const std::string& DiskPath() const { return m_diskPath; }
    // Closes a file opened for writing once everything given to it is on the disk: the stream flushed and
    // synced, the size on disk compared with the bytes given to Write and Printf (the program's writers
    // never seek while writing), the stream closed. 0 when all of that held, else the first error (an errno
    // value; EIO when the disk kept fewer bytes without saying why). The stream is closed either way.
    int Finish();

private:
    FileNormal() = default;
    void NoteError(int error);

    std::string m_name;
    std::string m_directory;
    std::string m_extension;
    int m_mode = FileRead;
    int m_size = 0;
    std::FILE* m_stream = nullptr;
    std::string m_diskPath;
    long long m_given = 0; // bytes handed to Write and Printf
    int m_writeError = 0;
};

// The upper-cased text after the first "." of a file name, empty when there is none.
std::string FileExtension(const std::string& name);

} // namespace th
