// Reading pack archives: the entry tree into an index, and one packed file into memory.
// Works on any IFile positioned anywhere, so a pack can be read from disk or from memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fs/DirEntry.h"

namespace th {

class IFile;
class FilePack;

inline constexpr int kPackHeaderSize = 8;
inline constexpr int kPackEntryHeaderSize = 12;
// Deeper nesting than any real data tree has; a pack that claims more is treated as ending there.
inline constexpr int kPackMaxDepth = 128;

// Reads the entries that follow the current position into `directory`, for at most `budget` bytes (the
// root's budget is the pack size - 8). A pack cut short or with sizes that do not add up yields the entries
// that could be read; the result is false only when memory cannot be obtained.
bool ReadPackDirectory(IFile& pack, int64_t budget, DirEntry& directory);

// Reads the pack header and then the root directory of a whole pack.
bool ReadPack(IFile& pack, DirEntry& root);

// Decompresses one packed file found in the pack's index. Null when the stored block is corrupt or does not
// lie inside the pack, or when memory cannot be obtained.
std::unique_ptr<FilePack> OpenPacked(IFile& pack, const DirEntry& file, const std::string& name, const std::string& directory);

} // namespace th
