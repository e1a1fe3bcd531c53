// A file system of a few files held in memory, for fuzz targets whose readers open files by name (and may
// open other files, such as an effect's declaration). Files open as packed files over a copy of the bytes.
#pragma once

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fs/FilePack.h"
#include "fs/IFileSystem.h"

namespace th {

class MemoryFileSystem final : public IFileSystem {
public:
    std::map<std::string, std::vector<uint8_t>> files; // program path -> bytes

    void Init() override {}
    void Shutdown() override {}
    bool Rescan() override { return true; }
    bool Mount() override { return true; }
    void CloseAll() override {}
    IFileList* ListDirectory(const char*, const char*) override { return nullptr; }
    void FreeList(IFileList* list) override { delete list; }
    int ReadWhole(const char* path, std::unique_ptr<char[]>* out) override {
        auto it = path ? files.find(path) : files.end();
        if (it == files.end()) return 0;
        if (out) {
            *out = std::make_unique<char[]>(it->second.size() + 1);
            std::copy(it->second.begin(), it->second.end(), out->get());
            (*out)[it->second.size()] = '\0';
        }
        return static_cast<int>(it->second.size());
    }
    void WriteWhole(const char*, const void*, int) override {}
    IFile* Open(const char* path, int mode) override {
        if (!path || mode != FileRead) return nullptr;
        auto it = files.find(path);
        if (it == files.end()) return nullptr;
        const std::string p = path;
        const size_t slash = p.rfind('\\');
        return new FilePack(slash == std::string::npos ? p : p.substr(slash + 1),
                            slash == std::string::npos ? std::string() : p.substr(0, slash + 1), it->second);
    }
    void Close(IFile* file) override { delete file; }
    bool FinishWrite(IFile* file, int& error) override {
        delete file;
        error = EROFS; // nothing is written to it
        return false;
    }
    bool ReplaceFile(const char*, const char*, int& error) override {
        error = EROFS;
        return false;
    }
    bool RemoveFile(const char*) override { return false; }
    std::string WritePath(const char*) override { return {}; } // nothing of it is on disk
};

} // namespace th
