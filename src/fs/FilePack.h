// A packed file, decompressed whole into memory when it was opened. Read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fs/IFileSystem.h"

namespace th {

class FilePack final : public IFile {
public:
    FilePack(std::string name, std::string directory, std::vector<uint8_t> data);

    const char* GetFileName() override { return m_name.c_str(); }
    const char* GetPath() override { return m_directory.c_str(); }
    const char* GetExtension() override { return m_extension.c_str(); }
    void Flush() override {}
    int Read(void* buffer, int count) override;
    int Write(const void*, int) override { return 0; }
    int Printf(const char*, ...) override { return 0; }
    // Up to a carriage return (skipping it and the byte after it), the end, or capacity - 1 bytes; tabs are
    // dropped wherever they are; a lone line feed is an ordinary byte. The buffer is always terminated.
    void ReadLine(char* buffer, int capacity) override;
    int GetSize() override { return m_length; }
    int Tell() override { return m_position; }
    bool IsEOF() override { return m_position >= m_length; }
    bool IsPacked() override { return true; }
    void Rewind() override { m_position = 0; }
    void SeekEnd() override { m_position = m_length; }
    void Seek(int offset, int origin) override;
    void* GetHandle() override { return m_data.data(); }

private:
    std::string m_name;
    std::string m_directory;
    std::string m_extension;
    int m_position = 0;
    int m_length = 0;
    std::vector<uint8_t> m_data;
};

} // namespace th
