// Builds pack archives from a folder tree: the tree goes under the root entry ".", every file compressed
// into a stored block. Shared by the fpk tool, the tests and the fuzz seed corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

// One node of a tree to pack: a file with its bytes or a directory with children (kept in byte order).
struct PackNode {
    std::string name;
    bool isDirectory = false;
    std::vector<uint8_t> data;
    std::vector<PackNode> children;
};

// A file or folder on disk by device and inode.
struct DiskId {
    uint64_t device = 0, inode = 0;
    bool operator==(const DiskId&) const = default;
};

// Reads a disk folder into a tree named "." (hidden entries, whose names start with ".", are left out).
// Files listed in `exclude` (the pack being replaced) are left out too, and a link back to a folder on the
// way down is not followed. False with a message when a file or folder cannot be read.
bool ReadFolderTree(const std::string& folder, PackNode& root, std::string& error, const std::vector<DiskId>& exclude = {});

// The bytes of a pack holding the tree; false with a message when a name or size does not fit the format.
bool BuildPack(const PackNode& root, std::vector<uint8_t>& pack, std::string& error);

} // namespace th
