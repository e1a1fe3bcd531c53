// The file system: the loose scan, pack mounting, lookups (loose before packed), listings and opens.
// Only this file and FileNormal turn program paths into disk paths.
#include "fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fs/FileNormal.h"
#include "fs/FilePack.h"
#include "fs/PackReader.h"

namespace th {

namespace {

constexpr const char* kPackExtension = "FPK";
constexpr const char* kDirectoryFilter = "\\";
// Folder links could make the scan endless; no real data tree is this deep.
constexpr int kMaxScanDepth = 64;

bool IsHidden(const char* name) { return name[0] == '.'; }

// Makes a disk folder and every folder on its way, for its owner only as the base-directory rules ask (a
// folder that is there keeps its mode); false when one cannot be made.
bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool IsRegularFile(const std::string& diskPath) {
    struct stat st {};
    return stat(diskPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A component that would take a disk path out of its folder, or that the disk layer cannot name.
bool IsUnsafeComponent(const std::string& c) {
    if (c.empty() || c == "..") return true;
    for (unsigned char ch : c)
        if (ch == '/' || ch < 32) return true;
    return false;
}

} // namespace

const char* FileList::GetEntry(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_entries[static_cast<size_t>(index)].c_str();
}

SplitPath SplitProgramPath(const std::string& path) {
    SplitPath result;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('\\', start);
        result.components.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    for (size_t i = 0; i + 1 < result.components.size(); ++i)
        result.directory += result.components[i] + "\\";
    return result;
}

const DirEntry* FindEntry(const DirEntry& root, const std::vector<std::string>& components) {
    const DirEntry* node = &root;
    for (const std::string& c : components) {
        auto it = node->children.find(c);
        if (it == node->children.end()) return nullptr;
        node = &it->second;
    }
    return node;
}

FileSystem::FileSystem(std::string root) : m_root(std::move(root)) {}

FileSystem::~FileSystem() = default;

void FileSystem::Init() {
    if (g_engine) g_engine->Print("Initializing File System...\n");
}

bool FileSystem::Rescan() {
    CloseAll();
    return Mount();
}

void FileSystem::Scan(const std::string& diskFolder, DirEntry& into, int depth, std::vector<FolderId>& ancestors) {
    into.isDirectory = true;
    if (depth > kMaxScanDepth) return;
    DIR* dir = opendir(diskFolder.c_str());
    if (!dir) return; // a folder that cannot be listed stays empty
    while (dirent* e = readdir(dir)) {
        if (IsHidden(e->d_name)) continue; // also skips "." and ".."
        const std::string diskPath = diskFolder + "/" + e->d_name;
        struct stat st {};
        if (stat(diskPath.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // A link back to a folder on the way down would loop; it is left out of the index.
            const FolderId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
            if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) continue;
            ancestors.push_back(id);
            Scan(diskPath, into.children[e->d_name], depth + 1, ancestors);
            ancestors.pop_back();
        } else {
            DirEntry& child = into.children[e->d_name];
            child.isDirectory = false;
            child.size = static_cast<uint32_t>(st.st_size);
        }
    }
    closedir(dir);
}

void FileSystem::ScanRoot(const std::string& root, DirEntry& index) {
    index = DirEntry{};
    index.isDirectory = true;
    std::vector<FolderId> ancestors;
    struct stat st {};
    if (stat(root.c_str(), &st) == 0)
        ancestors.push_back(FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    Scan(root, index.children["."], 0, ancestors);
}

bool FileSystem::Mount() {
    ScanRoot(m_root, m_looseRoot);
    if (!m_userRoot.empty()) {
        // The player's folder is made at the first start, so the log and the first save have a place to go;
        // nothing is copied into it.
        if (!MakeFolders(m_userRoot) && g_engine) g_engine->Warning("Cannot make the folder %s\n", m_userRoot.c_str());
        ScanRoot(m_userRoot, m_userLooseRoot);
    }

    IFileList* packs = ListDirectory(".", kPackExtension);
    bool ok = true;
    for (int i = 0; packs && i < packs->GetCount(); ++i) {
        const std::string name = packs->GetEntry(i);
        Pack pack;
        const std::string disk = LooseDiskPath({".", name});
        if (!disk.empty()) pack.handle.reset(FileNormal::OpenDisk(disk, FileRead, name, ".\\"));
        if (!pack.handle) continue;
        if (!ReadPack(*pack.handle, pack.root)) {
            ok = false;
            break;
        }
        m_packs.insert_or_assign(name, std::move(pack));
    }
    FreeList(packs);
    return ok;
}

void FileSystem::CloseAll() {
    m_looseRoot = DirEntry{};
    m_userLooseRoot = DirEntry{};
    m_packs.clear();
}

IFileList* FileSystem::ListDirectory(const char* path, const char* filter) {
    if (!path) return nullptr;
    const SplitPath split = SplitProgramPath(path);
    const DirEntry* dir = FindEntry(m_looseRoot, split.components);
    for (auto it = m_packs.begin(); !dir && it != m_packs.end(); ++it)
        dir = FindEntry(it->second.root, split.components);
    // The player's folder adds its own files to the listing (a custom map beside the shipped ones).
    const DirEntry* userDir = FindEntry(m_userLooseRoot, split.components);
    if (userDir && !userDir->isDirectory) userDir = nullptr;
    if (!dir && !userDir) return nullptr;

    std::vector<std::string> names;
    const bool directories = filter && std::strcmp(filter, kDirectoryFilter) == 0;
    for (const DirEntry* from : {dir, userDir}) {
        if (!from) continue;
        for (const auto& [name, entry] : from->children) {
            if (directories) {
                if (entry.isDirectory) names.push_back(name);
            } else if (!entry.isDirectory) {
                if (!filter || (name.find('.') != std::string::npos && FileExtension(name) == filter)) names.push_back(name);
            }
        }
    }
    if (dir && userDir) {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
    }
    return new FileList(path, std::move(names));
}

int FileSystem::ReadWhole(const char* path, std::unique_ptr<char[]>* out) {
    IFile* file = Open(path, FileRead);
    if (!file) return 0;
    const int size = file->GetSize();
    if (out) {
        auto buffer = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
        const int read = file->Read(buffer.get(), size);
        buffer[static_cast<size_t>(read > 0 ? read : 0)] = '\0';
        *out = std::move(buffer);
    }
    Close(file);
    return size;
}

void FileSystem::WriteWhole(const char* path, const void* data, int length) {
    IFile* file = Open(path, FileWrite);
    if (!file) return;
    if (data) file->Write(data, length);
    Close(file);
}

std::string FileSystem::DiskPath(const std::string& root, const std::vector<std::string>& components) {
    if (components.size() < 2 || components[0] != ".") return {};
    std::string disk = root;
    for (size_t i = 1; i < components.size(); ++i) {
        if (IsUnsafeComponent(components[i])) return {};
        disk += "/" + components[i];
    }
    return disk;
}

std::string FileSystem::LooseDiskPath(const std::vector<std::string>& components) const {
    const DirEntry* user = FindEntry(m_userLooseRoot, components);
    if (user && !user->isDirectory) return DiskPath(m_userRoot, components);
    const DirEntry* loose = FindEntry(m_looseRoot, components);
    if (!loose || loose->isDirectory) return {};
    // A shipped file the player has since changed is read from their folder, as a rewritten file in the
    // program folder would be read anew.
    if (!m_userRoot.empty()) {
        std::string user = DiskPath(m_userRoot, components);
        if (!user.empty() && IsRegularFile(user)) return user;
    }
    return DiskPath(m_root, components);
}

IFile* FileSystem::Open(const char* path, int mode) {
    if (!path) return nullptr;
    const SplitPath split = SplitProgramPath(path);
    const std::string& name = split.components.back();

    if (mode == FileWrite) {
        const std::string disk = DiskPath(WriteRoot(), split.components);
        if (disk.empty()) return nullptr;
        // A write makes the folders on its way (".\CustomMap" on a fresh install, say); the components were
        // checked by DiskPath, so they stay inside the root.
        std::string folder = WriteRoot();
        for (size_t i = 1; i + 1 < split.components.size(); ++i) {
            folder += "/" + split.components[i];
            if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) break;
        }
        return FileNormal::OpenDisk(disk, FileWrite, name, split.directory);
    }
    if (mode == FileAppend && !m_userRoot.empty()) {
        // Appending changes the file, so it happens in the player's folder, never to a shipped copy.
        const std::string disk = DiskPath(m_userRoot, split.components);
        return disk.empty() ? nullptr : FileNormal::OpenDisk(disk, FileAppend, name, split.directory);
    }

    const DirEntry* user = FindEntry(m_userLooseRoot, split.components);
    const DirEntry* loose = FindEntry(m_looseRoot, split.components);
    if ((user && !user->isDirectory) || (loose && !loose->isDirectory)) {
        const std::string disk = LooseDiskPath(split.components);
        if (disk.empty()) return nullptr;
        return FileNormal::OpenDisk(disk, mode == FileAppend ? FileAppend : FileRead, name, split.directory);
    }
    for (auto& [packName, pack] : m_packs) {
        const DirEntry* packed = FindEntry(pack.root, split.components);
        if (packed && !packed->isDirectory) return OpenPacked(*pack.handle, *packed, name, split.directory).release();
    }
    if (mode == FileAppend) {
        // A file the mount did not see (a log created since, or none yet) is appended to on disk, created
        // when missing: the caller wants to add to it, never to lose what is there.
        const std::string disk = DiskPath(m_root, split.components);
        return disk.empty() ? nullptr : FileNormal::OpenDisk(disk, FileAppend, name, split.directory);
    }
    return nullptr;
}

std::string FileSystem::WritePath(const char* path) {
    if (!path) return {};
    return DiskPath(WriteRoot(), SplitProgramPath(path).components);
}

bool FileSystem::RemoveFile(const char* path) {
    if (!path) return false;
    const std::string disk = DiskPath(WriteRoot(), SplitProgramPath(path).components);
    struct stat st {};
    if (disk.empty() || lstat(disk.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return std::remove(disk.c_str()) == 0;
}

} // namespace th

namespace th {

bool FileSystem::FinishWrite(IFile* file, int& error) {
    auto* normal = dynamic_cast<FileNormal*>(file);
    error = normal ? normal->Finish() : EINVAL;
    delete file;
    return error == 0;
}

bool FileSystem::ReplaceFile(const char* temporaryPath, const char* path, int& error) {
    error = EINVAL;
    if (!temporaryPath || !path) return false;
    const std::string from = DiskPath(WriteRoot(), SplitProgramPath(temporaryPath).components);
    const std::string to = DiskPath(WriteRoot(), SplitProgramPath(path).components);
    if (from.empty() || to.empty()) return false;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        std::remove(from.c_str()); // never left behind to hold the disk's last free space
        return false;
    }
    error = 0;
    // The rename itself is on the disk only once the folder is.
    const size_t slash = to.rfind('/');
    const int folder = open(slash == std::string::npos ? "." : to.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

} // namespace th
