// The file system: an index of the loose files under a root folder plus the directories of every pack
// file found there; paths in the program's form, loose files winning over packed ones. An installed game adds
// a user folder over the root: looked in first, and the only place written to.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fs/DirEntry.h"
#include "fs/IFileSystem.h"

namespace th {

class FileNormal;

class FileList final : public IFileList {
public:
    FileList(std::string directory, std::vector<std::string> entries)
        : m_directory(std::move(directory)), m_entries(std::move(entries)) {}
    const char* GetDirectory() override { return m_directory.c_str(); }
    int GetCount() override { return static_cast<int>(m_entries.size()); }
    // Null for an index outside the list.
    const char* GetEntry(int index) override;

private:
    std::string m_directory;
    std::vector<std::string> m_entries;
};

// A program path split into its components; the last is the file name.
struct SplitPath {
    std::vector<std::string> components;
    std::string directory; // every component but the last, each followed by a backslash
};
SplitPath SplitProgramPath(const std::string& path);

class FileSystem final : public IFileSystem {
public:
    // `root` is the disk folder that ".\" stands for (the program folder; tests use a temporary one).
    explicit FileSystem(std::string root = ".");
    ~FileSystem() override;

    // The player's own folder over the root (empty: none, everything lives under the root). Reads look there
    // first; writes, appends and replacements go only there. The folder is made at the next mount.
    void SetUserRoot(std::string userRoot) { m_userRoot = std::move(userRoot); }

    void Init() override;
    void Shutdown() override {}
    bool Rescan() override;
    bool Mount() override;
    void CloseAll() override;
    IFileList* ListDirectory(const char* path, const char* filter) override;
    void FreeList(IFileList* list) override { delete list; }
    int ReadWhole(const char* path, std::unique_ptr<char[]>* out) override;
    void WriteWhole(const char* path, const void* data, int length) override;
    IFile* Open(const char* path, int mode) override;
    void Close(IFile* file) override { delete file; }
    bool FinishWrite(IFile* file, int& error) override;
    bool ReplaceFile(const char* temporaryPath, const char* path, int& error) override;
    bool RemoveFile(const char* path) override;
    std::string WritePath(const char* path) override;

private:
    struct Pack {
        std::unique_ptr<FileNormal> handle;
        DirEntry root;
    };

    // The disk path of a program path under `root`, or empty when a component could leave it.
    static std::string DiskPath(const std::string& root, const std::vector<std::string>& components);
    // Where writes go: the user folder when there is one, else the root.
    const std::string& WriteRoot() const { return m_userRoot.empty() ? m_root : m_userRoot; }
    // The disk path of a loose file the mount saw (the user folder's copy first), or empty.
    std::string LooseDiskPath(const std::vector<std::string>& components) const;
    // A folder on disk by device and inode, so a link that leads back up the tree is recognised.
    struct FolderId {
        uint64_t device = 0, inode = 0;
        bool operator==(const FolderId&) const = default;
    };
    void Scan(const std::string& diskFolder, DirEntry& into, int depth, std::vector<FolderId>& ancestors);
    // The loose index of a disk folder, its tree under a "." node.
    void ScanRoot(const std::string& root, DirEntry& index);

    std::string m_root;
    std::string m_userRoot;
    DirEntry m_looseRoot;
    DirEntry m_userLooseRoot;
    std::map<std::string, Pack> m_packs;
};

// The node at the end of the components, or null.
const DirEntry* FindEntry(const DirEntry& root, const std::vector<std::string>& components);

} // namespace th
