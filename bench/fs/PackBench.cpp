// Pack codec against zlib, side by side in one run on the same data: decode throughput (fpk decoder vs
// zlib inflate) and compressed size (fpk encoder vs zlib level 6). Each file is compressed on its own, as a
// pack stores it. Prints the figures and the ratios fpk / zlib.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fs/PackCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct DataSet {
    std::string name;
    std::vector<Bytes> files;
};

DataSet ProjectSources(const std::string& root) {
    DataSet set{"project sources", {}};
    for (const char* folder : {"src", "tests", "tools"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(root + "/" + folder))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                set.files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
    return set;
}

// Text like the game's assets (keyword lines, numbers), binary like maps and images (records with small
// variations, noise), in files of a few KiB to a few hundred KiB.
DataSet SyntheticMix() {
    DataSet set{"synthetic text/binary mix", {}};
    std::mt19937 random(11);
    const char* words[] = {"texture", "effect", "mesh", "position", "normal", "vertex", "technique", "pass"};
    for (int f = 0; f < 24; ++f) {
        Bytes file;
        const size_t size = 4096u << (f % 7);
        while (file.size() < size) {
            switch (f % 3) {
            case 0: { // text
                std::string line = std::string(words[random() % 8]) + " " + std::to_string(random() % 1000) + "." +
                                   std::to_string(random() % 100) + "\r\n";
                file.insert(file.end(), line.begin(), line.end());
                break;
            }
            case 1: { // records
                const uint32_t rec[4] = {static_cast<uint32_t>(random() % 9), static_cast<uint32_t>(file.size() / 16),
                                         0x42c80000u, static_cast<uint32_t>(random() % 4)};
                const auto* p = reinterpret_cast<const uint8_t*>(rec);
                file.insert(file.end(), p, p + sizeof rec);
                break;
            }
            default: // image-like: smooth gradient with noise
                file.push_back(static_cast<uint8_t>((file.size() / 3) % 256 + random() % 4));
            }
        }
        set.files.push_back(std::move(file));
    }
    return set;
}

Bytes ZlibCompress(const Bytes& in) {
    uLongf size = compressBound(in.size());
    Bytes out(size);
    compress2(out.data(), &size, in.data(), in.size(), 6);
    out.resize(size);
    return out;
}

// Best of `rounds` timings of decoding every file once, in seconds.
template <class Decode>
double BestTime(int rounds, Decode decode) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        decode();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void Run(const DataSet& set) {
    size_t raw = 0, fpkSize = 0, zlibSize = 0;
    std::vector<Bytes> fpk, zlib;
    double fpkEncode = 0, zlibEncode = 0;
    for (const Bytes& f : set.files) {
        raw += f.size();
        auto start = Clock::now();
        fpk.push_back(th::EncodeStoredBlock(f));
        fpkEncode += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        zlib.push_back(ZlibCompress(f));
        zlibEncode += std::chrono::duration<double>(Clock::now() - start).count();
        fpkSize += fpk.back().size();
        zlibSize += zlib.back().size();
    }
    std::vector<Bytes> out;
    for (const Bytes& f : set.files)
        out.emplace_back(f.size());

    bool ok = true;
    const double fpkTime = BestTime(15, [&] {
        for (size_t i = 0; i < fpk.size(); ++i)
            ok &= th::DecodeStoredBlock(fpk[i], out[i]);
    });
    for (size_t i = 0; i < out.size(); ++i)
        ok &= out[i] == set.files[i];
    const double zlibTime = BestTime(15, [&] {
        for (size_t i = 0; i < zlib.size(); ++i) {
            uLongf size = out[i].size();
            ok &= uncompress(out[i].data(), &size, zlib[i].data(), zlib[i].size()) == Z_OK;
        }
    });

    const double mb = static_cast<double>(raw) / 1e6;
    std::printf("%s: %zu files, %.2f MB%s\n", set.name.c_str(), set.files.size(), mb, ok ? "" : " (ROUND TRIP FAILED)");
    std::printf("  size    fpk %9zu bytes (%.1f%%)   zlib-6 %9zu bytes (%.1f%%)   ratio fpk/zlib %.3f\n", fpkSize,
                100.0 * fpkSize / raw, zlibSize, 100.0 * zlibSize / raw, static_cast<double>(fpkSize) / zlibSize);
    std::printf("  decode  fpk %7.0f MB/s                zlib   %7.0f MB/s                ratio fpk/zlib %.2f\n", mb / fpkTime,
                mb / zlibTime, zlibTime / fpkTime);
    std::printf("  encode  fpk %7.1f MB/s                zlib   %7.1f MB/s   (one pass; packs are built once)\n", mb / fpkEncode,
                mb / zlibEncode);
}

} // namespace

int main(int argc, char** argv) {
    // An argument that is not an option names another source tree to measure.
    const std::string root = argc > 1 && argv[1][0] != '-' ? argv[1] : TH_SOURCE_DIR;
    std::printf("fpk pack codec vs zlib %s (best of 15 decoding rounds)\n", zlibVersion());
    Run(ProjectSources(root));
    Run(SyntheticMix());
    return 0;
}
