// Rewriting a whole file safely: the bytes go to a temporary file beside it, which replaces the old file
// only once it is complete and on disk. Used for the save file, the settings files and custom maps.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace th {

class IFile;
class IFileSystem;

// Calls `write` with a file open for writing; when it returns true the result replaces `path`. False when
// the file cannot be written or replaced; the old file is then untouched.
bool SafeWriteFile(IFileSystem& fs, const char* path, const std::function<bool(IFile&)>& write);
// The same for bytes already in memory.
bool SafeWriteBytes(IFileSystem& fs, const char* path, const std::string& bytes);

enum class CappedRead { Read, Missing, TooLarge };
// Reads a whole small file into `text`, its size checked before anything is read: a file of any size may lie
// where a small one is expected. `text` is empty unless the file was read.
CappedRead ReadCappedFile(IFileSystem& fs, const char* path, size_t maxBytes, std::string& text);

} // namespace th
