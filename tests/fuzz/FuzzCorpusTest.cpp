// Every seed of every text-format fuzz corpus through its real reader, in the fuzz targets' own world: the
// seeds named "ok-*" must load, so a harness whose fixtures or seeds cannot be read fails here instead of
// fuzzing nothing but the first line of each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzLoaders.h"

namespace {

enum class Loader { Resource, Model, Particles, PostProcess };

struct Format {
    const char* folder;
    Loader loader;
    int type;
};

constexpr Format kFormats[] = {
    {"effect", Loader::Resource, th::ResEffect},
    {"material", Loader::Resource, th::ResMaterial},
    {"vertex_decl", Loader::Resource, th::ResVertexDecl},
    {"mesh", Loader::Resource, th::ResMesh},
    {"skin_mesh", Loader::Resource, th::ResSkinMesh},
    {"shadow_mesh", Loader::Resource, th::ResShadowMesh},
    {"skeleton", Loader::Resource, th::ResSkeleton},
    {"key_frame", Loader::Resource, th::ResKeyFrame},
    {"skin", Loader::Resource, th::ResSkin},
    {"model", Loader::Model, 0},
    {"particle", Loader::Particles, 0},
    {"postprocess", Loader::PostProcess, 0},
};

bool Load(const Format& format, const std::vector<uint8_t>& bytes) {
    switch (format.loader) {
    case Loader::Resource:
        return th::FuzzLoadResource(format.type, bytes.data(), bytes.size());
    case Loader::Model:
        return th::FuzzLoadModel(bytes.data(), bytes.size());
    case Loader::Particles:
        return th::FuzzLoadParticles(bytes.data(), bytes.size());
    case Loader::PostProcess:
        return th::FuzzLoadPostProcess(bytes.data(), bytes.size());
    }
    return false;
}

// Shown by name in test output instead of as bytes.
void PrintTo(const Format& format, std::ostream* out) { *out << format.folder; }

class FuzzCorpus : public testing::TestWithParam<Format> {};

TEST_P(FuzzCorpus, ValidSeedsLoadAndEverySeedIsRead) {
    const Format& format = GetParam();
    const std::filesystem::path folder = std::filesystem::path(FUZZ_CORPUS_DIR) / format.folder;
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    int valid = 0;
    for (const auto& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const bool ok = seed.filename().string().rfind("ok-", 0) == 0;
        // A seed in the game's form ends its lines with "\r\n", as every text file the game ships does.
        if (ok) {
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r')) << seed;
        }
        const bool loaded = Load(format, bytes);
        if (ok) {
            EXPECT_TRUE(loaded) << seed << " is named valid but does not load";
            ++valid;
        }
    }
    EXPECT_GE(valid, 3) << format.folder << " needs at least three valid seeds that reach its deep paths";
}

INSTANTIATE_TEST_SUITE_P(TextFormats, FuzzCorpus, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.folder); });

} // namespace
