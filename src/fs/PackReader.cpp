// Pack archives: the directory reader (bounded by the pack's size and a depth limit, whatever the entry
// sizes say) and the open of a packed file (bounds of the stored block checked before allocating).
#include "fs/PackReader.h"

#include <new>
#include <vector>

#include "fs/FilePack.h"
#include "fs/IFileSystem.h"
#include "fs/PackCodec.h"

namespace th {

namespace {

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool ReadExact(IFile& file, void* buffer, int count) { return count == 0 || file.Read(buffer, count) == count; }

struct EntryHeader {
    uint8_t type = 0;
    uint32_t entrySize = 0;
    std::string name;
};

bool ReadEntryHeader(IFile& pack, EntryHeader& header) {
    uint8_t raw[kPackEntryHeaderSize];
    if (!ReadExact(pack, raw, kPackEntryHeaderSize)) return false;
    header.type = raw[0];
    header.entrySize = U32(raw + 4);
    const int nameLength = raw[8] | raw[9] << 8;
    header.name.resize(static_cast<size_t>(nameLength));
    return ReadExact(pack, header.name.data(), nameLength);
}

// Returns false when the reading of this directory must end (end of data or an entry that cannot be
// skipped safely); `outOfMemory` tells the caller to fail the whole mount.
bool ReadEntries(IFile& pack, int64_t budget, DirEntry& directory, int depth, bool& outOfMemory) {
    while (!pack.IsEOF() && budget != 0) {
        EntryHeader header;
        if (!ReadEntryHeader(pack, header)) return false;
        const int64_t nameLength = static_cast<int64_t>(header.name.size());
        if (header.type == 1) {
            uint8_t sizes[8];
            if (!ReadExact(pack, sizes, 8)) return false;
            DirEntry file;
            file.storedSize = U32(sizes);
            file.size = U32(sizes + 4);
            file.dataOffset = static_cast<uint32_t>(pack.Tell());
            // A skip that would go backwards or nowhere could loop for ever: the pack ends here instead.
            const int64_t skip = static_cast<int64_t>(header.entrySize) - nameLength - 20;
            if (skip < 0 || static_cast<int64_t>(pack.Tell()) + skip > pack.GetSize()) {
                directory.children.insert_or_assign(header.name, file);
                return false;
            }
            directory.children.insert_or_assign(header.name, file);
            pack.Seek(static_cast<int>(skip), SeekCurrent);
        } else {
            if (depth >= kPackMaxDepth) return false;
            DirEntry& child = directory.children[header.name];
            child.isDirectory = true;
            const int64_t childBudget = static_cast<int64_t>(header.entrySize) - nameLength - kPackEntryHeaderSize;
            if (!ReadEntries(pack, childBudget, child, depth + 1, outOfMemory) || outOfMemory) return false;
        }
        budget -= header.entrySize;
    }
    return true;
}

} // namespace

bool ReadPackDirectory(IFile& pack, int64_t budget, DirEntry& directory) {
    bool outOfMemory = false;
    try {
        ReadEntries(pack, budget, directory, 0, outOfMemory);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    return !outOfMemory;
}

bool ReadPack(IFile& pack, DirEntry& root) {
    root.isDirectory = true;
    uint8_t header[kPackHeaderSize];
    if (!ReadExact(pack, header, kPackHeaderSize)) return true; // too short to hold anything: empty
    return ReadPackDirectory(pack, static_cast<int64_t>(pack.GetSize()) - kPackHeaderSize, root);
}

std::unique_ptr<FilePack> OpenPacked(IFile& pack, const DirEntry& file, const std::string& name, const std::string& directory) {
    const uint64_t end = static_cast<uint64_t>(file.dataOffset) + file.storedSize;
    if (file.isDirectory || end > static_cast<uint64_t>(pack.GetSize())) return nullptr;
    if (file.size > MaxDecodedSize(file.storedSize)) return nullptr;
    try {
        std::vector<uint8_t> block(file.storedSize);
        pack.Seek(static_cast<int>(file.dataOffset), SeekStart);
        if (!ReadExact(pack, block.data(), static_cast<int>(block.size()))) return nullptr;
        std::vector<uint8_t> data(file.size);
        if (!DecodeStoredBlock(block, data)) return nullptr;
        return std::make_unique<FilePack>(name, directory, std::move(data));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace th
