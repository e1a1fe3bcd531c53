// Safe whole-file rewriting through the file system (write "<path>.tmp", flush, replace), and capped reads.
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
    // A failed write still goes through ReplaceFile with a size no file has: the temporary file is removed
    // rather than left to hold the disk's last free space.
    return fs.ReplaceFile(temporary.c_str(), path, written ? size : -1) && written;
}

bool SafeWriteBytes(IFileSystem& fs, const char* path, const std::string& bytes) {
    return SafeWriteFile(fs, path, [&](IFile& f) {
        return f.Write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    });
}

CappedRead ReadCappedFile(IFileSystem& fs, const char* path, size_t maxBytes, std::string& text) {
    text.clear();
    IFile* file = path ? fs.Open(path, FileRead) : nullptr;
    if (!file) return CappedRead::Missing;
    const int size = file->GetSize();
    const bool tooLarge = size > 0 && static_cast<size_t>(size) > maxBytes;
    if (size > 0 && !tooLarge) {
        text.resize(static_cast<size_t>(size));
        const int read = file->Read(text.data(), size);
        text.resize(static_cast<size_t>(read > 0 ? read : 0));
    }
    fs.Close(file);
    return tooLarge ? CappedRead::TooLarge : CappedRead::Read;
}

} // namespace th
