// Fuzzes the pack reader: the directory tree of a whole pack, then the open of every file it lists.
#include <cstdint>
#include <functional>
#include <vector>

#include "fs/FilePack.h"
#include "fs/PackReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The pack is read from memory through the same IFile operations as from disk.
    th::FilePack pack("fuzz.fpk", ".\\", std::vector<uint8_t>(data, data + size));
    th::DirEntry root;
    if (!th::ReadPack(pack, root)) return 0;
    std::function<void(const th::DirEntry&)> openAll = [&](const th::DirEntry& dir) {
        for (const auto& [name, entry] : dir.children) {
            if (entry.isDirectory) {
                openAll(entry);
            } else if (auto file = th::OpenPacked(pack, entry, name, "")) {
                char line[64];
                while (!file->IsEOF())
                    file->ReadLine(line, sizeof line);
            }
        }
    };
    openAll(root);
    return 0;
}
