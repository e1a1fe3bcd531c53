// Rewriting a whole file safely: the bytes go to a temporary file beside it, which replaces the old file
// only once it is complete and on disk. Used for the save file, the settings files and custom maps.
#pragma once

#include <functional>

namespace th {

class IFile;
class IFileSystem;

// Calls `write` with a file open for writing; when it returns true the result replaces `path`. False when
// the file cannot be written or replaced; the old file is then untouched.
bool SafeWriteFile(IFileSystem& fs, const char* path, const std::function<bool(IFile&)>& write);

} // namespace th
