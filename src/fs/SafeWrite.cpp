// Safe whole-file rewriting through the file system: write "<path>.tmp", flush, replace.
#include "fs/SafeWrite.h"

#include <string>

#include "fs/IFileSystem.h"

namespace th {

bool SafeWriteFile(IFileSystem& fs, const char* path, const std::function<bool(IFile&)>& write) {
    if (!path) return false;
    const std::string temporary = std::string(path) + ".tmp";
    IFile* file = fs.Open(temporary.c_str(), FileWrite);
    if (!file) return false;
    const bool written = write(*file);
    file->Flush();
    const int size = file->Tell(); // what was written, whether or not the disk took all of it
    fs.Close(file);
    return written && fs.ReplaceFile(temporary.c_str(), path, size);
}

} // namespace th
