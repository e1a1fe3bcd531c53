// Packed files: reads, seeks and the packed form of line reading over the decompressed block.
#include "fs/FilePack.h"

#include <algorithm>
#include <cstring>

#include "fs/FileNormal.h"

namespace th {

FilePack::FilePack(std::string name, std::string directory, std::vector<uint8_t> data)
    : m_name(std::move(name)), m_directory(std::move(directory)), m_data(std::move(data)) {
    m_extension = FileExtension(m_name);
    m_length = static_cast<int>(m_data.size());
}

int FilePack::Read(void* buffer, int count) {
    if (!buffer || count <= 0 || m_position >= m_length) return 0;
    const int n = std::min(count, m_length - m_position);
    std::memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

void FilePack::ReadLine(char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    int copied = 0;
    while (m_position < m_length && copied < capacity - 1) {
        const char c = static_cast<char>(m_data[static_cast<size_t>(m_position)]);
        if (c == '\r') {
            m_position = std::min(m_position + 2, m_length);
            break;
        }
        ++m_position;
        if (c != '\t') buffer[copied++] = c;
    }
    buffer[copied] = '\0';
}

void FilePack::Seek(int offset, int origin) {
    // Worked out in 64 bits and clamped to the data, so no offset overflows the position or leaves it
    // before the start, where Read and IsEOF would disagree.
    int64_t base = 0;
    switch (origin) {
    case SeekStart:
        break;
    case SeekCurrent:
        base = m_position;
        break;
    case SeekFromEnd:
        base = m_length;
        break;
    default:
        return;
    }
    m_position = static_cast<int>(std::clamp<int64_t>(base + offset, 0, m_length));
}

} // namespace th
