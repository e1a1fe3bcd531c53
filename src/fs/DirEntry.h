// One node of a file index (loose or packed): a directory with ordered children, or a file with its sizes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace th {

struct DirEntry {
    bool isDirectory = false;
    uint32_t dataOffset = 0; // packed file: position of its stored block in the pack
    uint32_t size = 0;       // packed file: uncompressed size; loose file: size seen by the scan
    uint32_t storedSize = 0; // packed file: size of the stored block
    // Ordered by byte-wise comparison of the names (std::char_traits<char> compares as unsigned char,
    // and a prefix sorts first).
    std::map<std::string, DirEntry> children;
};

} // namespace th
