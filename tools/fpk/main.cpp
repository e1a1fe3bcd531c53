// fpk: creates, lists, extracts and verifies the game's pack archives.
// Reads packs with the game's own reader, so what fpk accepts the game accepts.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PackBuilder.h"
#include "fs/FileNormal.h"
#include "fs/FilePack.h"
#include "fs/PackReader.h"

namespace {

// Turns a folder into a pack and reads packs back, with one function per command that returns the
// process's exit code. List, Verify and Extract begin with LoadPack, which keeps the pack file
// open and reads its directory into a tree; Walk then visits the files in that tree. Verify and
// Extract fetch each file's data with OpenPacked and go on to the next file after a bad one.
// Create builds the whole pack in memory before it writes to disk. The exit code is 0 for success,
// 1 for a failure or a reported problem, 2 for a wrong command line.
constexpr const char* kUsage =
    "usage: fpk create OUT.fpk DIR   pack the folder tree DIR under the root entry \".\"\n"
    "                                (names starting with \".\" are left out, as the game hides them)\n"
    "       fpk list PACK            print every file's path, size and stored size\n"
    "       fpk extract PACK DIR     write every file under DIR\n"
    "       fpk verify PACK          decode every file and report problems\n"
    "       fpk --help\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "fpk: %s\n", message.c_str());
    return 1;
}

// The file has to stay open while the tree is in use: OpenPacked takes both, the entry for what to
// read and `file` to read it from.
struct OpenPack {
    std::unique_ptr<th::FileNormal> file;
    th::DirEntry root;
    bool sizesAddUp = true;
};

// Sizes that do not add up are no error here, only a cleared flag: Verify reports it, while List
// and Extract carry on with the entries they have.
bool LoadPack(const char* path, OpenPack& pack, std::string& error) {
    pack.file.reset(th::FileNormal::OpenDisk(path, th::FileRead, path, ""));
    if (!pack.file) {
        error = std::string("cannot open ") + path;
        return false;
    }
    if (pack.file->GetSize() < th::kPackHeaderSize) {
        error = std::string(path) + " is too short to be a pack";
        return false;
    }
    if (!th::ReadPack(*pack.file, pack.root)) {
        error = std::string("out of memory reading ") + path;
        return false;
    }
    pack.sizesAddUp = pack.file->Tell() == pack.file->GetSize();
    return true;
}

// Calls `visit` for every file with its components from the root (the first one is normally ".").
void Walk(const th::DirEntry& dir, std::vector<std::string>& components,
          const std::function<void(const std::vector<std::string>&, const th::DirEntry&)>& visit) {
    // All levels share one vector. A name is pushed before its entry is handled and popped after,
    // so `visit` sees the path only during its call and must copy what it wants to keep. Folders
    // themselves are not reported, so an empty one leaves no trace in any command.
    for (const auto& [name, entry] : dir.children) {
        components.push_back(name);
        if (entry.isDirectory) Walk(entry, components, visit);
        else visit(components, entry);
        components.pop_back();
    }
}

std::string ProgramPath(const std::vector<std::string>& components) {
    std::string path;
    // The separator goes in front of each part after the first: ".", "Entity", "Path.mdl" become
    // ".\Entity\Path.mdl".
    for (const std::string& c : components)
        path += (path.empty() ? "" : "\\") + c;
    return path;
}

// A name from a pack that cannot be used as a folder or file name under the extraction folder.
bool IsUnsafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return true;
    // Unsigned, so bytes above 127, as in UTF-8 names, do not count as control characters.
    for (unsigned char c : name)
        if (c == '/' || c < 32) return true;
    return false;
}

// Writes all of `bytes` to the descriptor; false on any short or failed write.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted call is simply repeated. A result of zero counts as failure, since the
        // loop would otherwise make no progress and never end.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The pack goes to a hidden temporary file beside OUT, which replaces OUT only once every byte is on disk:
// a failed run leaves the old pack (or nothing), never a truncated one. The temporary name starts with
// ".", so a pack written inside the folder being packed is never packed itself.
int Create(const char* out, const char* folder) {
    std::vector<th::DiskId> exclude;
    struct stat st {};
    // lstat looks at OUT itself, so a symbolic link is refused and not followed. An existing pack
    // is excluded by device and inode, which identify it however its path is spelled.
    if (lstat(out, &st) == 0) {
        if (!S_ISREG(st.st_mode)) return Fail(std::string("will not replace ") + out + ": not a regular file");
        exclude.push_back({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    }
    th::PackNode root;
    std::string error;
    if (!th::ReadFolderTree(folder, root, error, exclude)) return Fail(error);
    std::vector<uint8_t> bytes;
    if (!th::BuildPack(root, bytes, error)) return Fail(error);

    const std::string path = out;
    const size_t slash = path.rfind('/');
    // The temporary file must be in OUT's own folder, because rename cannot cross file systems.
    // "a/b.fpk" gives "a", "b.fpk" gives ".", and "/b.fpk" keeps its slash and gives "/".
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + (slash == 0 ? 1 : 0));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "/." + base + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return Fail("cannot write " + path + ": " + std::strerror(errno));
    // fsync comes before the rename, so OUT is never replaced by a file whose bytes are still
    // waiting to be written.
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        unlink(temp.c_str());
        return Fail("cannot write " + path + ": " + std::strerror(written ? errno : writeErrno));
    }
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // pack mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask); // mkstemp makes the file private; a pack is an ordinary file
    if (rename(temp.c_str(), out) != 0) {
        const int renameErrno = errno;
        unlink(temp.c_str());
        return Fail("cannot write " + path + ": " + std::strerror(renameErrno));
    }
    return 0;
}

int List(const char* path) {
    OpenPack pack;
    std::string error;
    if (!LoadPack(path, pack, error)) return Fail(error);
    std::vector<std::string> components;
    Walk(pack.root, components, [](const std::vector<std::string>& c, const th::DirEntry& e) {
        std::printf("%s\t%u\t%u\n", ProgramPath(c).c_str(), e.size, e.storedSize);
    });
    return 0;
}

int Verify(const char* path) {
    OpenPack pack;
    std::string error;
    if (!LoadPack(path, pack, error)) return Fail(error);
    int problems = 0, files = 0;
    if (!pack.sizesAddUp) {
        std::printf("%s: the directory ends at byte %d of %d (entry sizes do not add up)\n", path, pack.file->Tell(),
                    pack.file->GetSize());
        ++problems;
    }
    std::vector<std::string> components;
    Walk(pack.root, components, [&](const std::vector<std::string>& c, const th::DirEntry& e) {
        ++files;
        if (!th::OpenPacked(*pack.file, e, c.back(), "")) {
            std::printf("%s: stored block is corrupt or outside the pack\n", ProgramPath(c).c_str());
            ++problems;
        }
    });
    std::printf("%d files, %d problems\n", files, problems);
    return problems == 0 ? 0 : 1;
}

int Extract(const char* path, const char* folder) {
    OpenPack pack;
    std::string error;
    if (!LoadPack(path, pack, error)) return Fail(error);
    // Starting below "." keeps that name out of the components, where IsUnsafeName would refuse
    // it; the messages put it back by hand.
    auto dot = pack.root.children.find(".");
    if (dot == pack.root.children.end()) return Fail(std::string(path) + " has no root entry \".\"");
    int failures = 0;
    mkdir(folder, 0755);
    std::vector<std::string> components;
    Walk(dot->second, components, [&](const std::vector<std::string>& c, const th::DirEntry& e) {
        std::string disk = folder;
        for (size_t i = 0; i < c.size(); ++i) {
            if (IsUnsafeName(c[i])) {
                std::fprintf(stderr, "fpk: skipped unsafe name in %s\n", ProgramPath(c).c_str());
                ++failures;
                return;
            }
            disk += "/" + c[i];
            // Each part but the last is a folder. The result is ignored because the folder usually
            // exists already; if it could not be made, opening the file below fails and is
            // counted.
            if (i + 1 < c.size()) mkdir(disk.c_str(), 0755);
        }
        auto file = th::OpenPacked(*pack.file, e, c.back(), "");
        std::ofstream out(disk, std::ios::binary | std::ios::trunc);
        if (!file || !out.write(static_cast<const char*>(file->GetHandle()), file->GetSize())) {
            std::fprintf(stderr, "fpk: cannot extract .\\%s\n", ProgramPath(c).c_str());
            ++failures;
        }
    });
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "create" && argc == 4) return Create(argv[2], argv[3]);
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
    if (command == "verify" && argc == 3) return Verify(argv[2]);
    // A known command with the wrong number of arguments gets the usage text alone.
    if (!command.empty() && command != "create" && command != "list" && command != "extract" && command != "verify")
        std::fprintf(stderr, "fpk: unknown command \"%s\"\n", command.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
