// Pack writer: 8-byte header, then the entry tree with every file's stored block.
#include "PackBuilder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "fs/PackCodec.h"

namespace th {

namespace {

// Builds a pack in two steps: ReadFolderTree loads a disk folder, contents included, into a tree
// of PackNodes, and BuildPack flattens that tree depth first into one byte array. Both work by
// recursion, and an entry's size is filled in only after everything inside it has been appended.
// Names are sorted while reading, so the folder's own listing order does not affect the pack.
// After a failure the output may hold part of the result and should not be used.
constexpr uint8_t kHeader[8] = {'F', 'P', 'K', 0, 1, 0, 0, 0};
constexpr uint64_t kMaxEntrySize = 0xFFFFFFFFu;

// Stores the low byte first, into four bytes that must already exist.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    PutU32(out, out.size() - 4, v);
}

bool AppendEntry(const PackNode& node, std::vector<uint8_t>& out, std::string& error) {
    if (node.name.size() > 0xFFFF || node.name.empty() || node.name.find('\\') != std::string::npos ||
        node.name.find('\0') != std::string::npos) {
        error = "name cannot be stored in a pack: \"" + node.name + "\"";
        return false;
    }
    // An offset, not a pointer, because the vector may move its storage as it grows.
    const size_t start = out.size();
    out.push_back(node.isDirectory ? 2 : 1);
    // The fixed part is 12 bytes including the type: the size at 4 to 7, the name length at 8 and
    // 9, zeros elsewhere.
    out.resize(start + 12, 0); // reserved bytes, entry size (filled in below), name length, reserved
    out[start + 8] = static_cast<uint8_t>(node.name.size() & 0xFF);
    out[start + 9] = static_cast<uint8_t>(node.name.size() >> 8);
    out.insert(out.end(), node.name.begin(), node.name.end());
    if (node.isDirectory) {
        // Children follow the name directly and count towards this entry's size.
        for (const PackNode& child : node.children)
            if (!AppendEntry(child, out, error)) return false;
    } else {
        if (node.data.size() > 0xFFFFFFFFu) {
            error = "file too large for a pack: \"" + node.name + "\"";
            return false;
        }
        const std::vector<uint8_t> block = EncodeStoredBlock(node.data);
        // The stored length comes first, then the original one. A file "a.txt" with a 20-byte
        // block makes an entry of 12 + 5 + 8 + 20 = 45 bytes.
        AppendU32(out, static_cast<uint32_t>(block.size()));
        AppendU32(out, static_cast<uint32_t>(node.data.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    // Checked in 64 bits, since children that each fit can add up to too much for the four-byte
    // field.
    const uint64_t size = out.size() - start;
    if (size > kMaxEntrySize) {
        error = "entry too large for a pack: \"" + node.name + "\"";
        return false;
    }
    PutU32(out, start + 4, static_cast<uint32_t>(size));
    return true;
}

} // namespace

namespace {

DiskId IdOf(const struct stat& st) { return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}; }

bool Contains(const std::vector<DiskId>& ids, const DiskId& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool ReadFolder(const std::string& folder, PackNode& root, std::string& error, const std::vector<DiskId>& exclude,
                std::vector<DiskId>& ancestors) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = "cannot read folder " + folder;
        return false;
    }
    std::vector<std::string> names;
    // The dot test also drops "." and "..".
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // stat follows links, so a linked folder gets its target's identity, which the ancestor
        // test below relies on. A link to nothing ends the read with an error.
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            error = "cannot read " + path;
            return false;
        }
        const DiskId id = IdOf(st);
        // Comparing identities instead of names also catches an excluded file reached through a
        // link.
        if (Contains(exclude, id)) continue;
        PackNode child;
        child.name = name;
        child.isDirectory = S_ISDIR(st.st_mode);
        if (child.isDirectory) {
            // Only folders on the current path count, so one linked from two places is packed
            // twice.
            if (Contains(ancestors, id)) continue; // a link back up the tree: following it never ends
            ancestors.push_back(id);
            const bool ok = ReadFolder(path, child, error, exclude, ancestors);
            // Popped before the result is tested, so each push has its pop on failure too.
            ancestors.pop_back();
            if (!ok) return false;
        } else {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                error = "cannot read " + path;
                return false;
            }
            child.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        root.children.push_back(std::move(child));
    }
    return true;
}

} // namespace

bool ReadFolderTree(const std::string& folder, PackNode& root, std::string& error, const std::vector<DiskId>& exclude) {
    root.isDirectory = true;
    // A name set by the caller is kept; an empty one would be refused by AppendEntry.
    if (root.name.empty()) root.name.assign(1, '.');
    std::vector<DiskId> ancestors;
    struct stat st {};
    // The starting folder goes on the list so that a link straight back to it is skipped. If stat
    // fails, ReadFolder reports the problem.
    if (stat(folder.c_str(), &st) == 0) ancestors.push_back(IdOf(st));
    return ReadFolder(folder, root, error, exclude, ancestors);
}

bool BuildPack(const PackNode& root, std::vector<uint8_t>& pack, std::string& error) {
    pack.assign(std::begin(kHeader), std::end(kHeader));
    return AppendEntry(root, pack, error);
}

} // namespace th
