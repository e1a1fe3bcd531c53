// The game folder the build assembles, walked file by file through the real readers on the recording renderer:
// every model in both tiers and at every quality, every texture, effect, descriptor and sound, with no error or
// warning on the console; and the same files read back out of the play folder's pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "fs/FileSystem.h"
#include "game/maps/EntityDescriptor.h"
#include "render/null/RendererNull.h"
#include "render/resources/CResourceManager.h"
#include "render/resources/Geometry.h"
#include "render/resources/Mesh.h"
#include "scene/ModelDef.h"
#include "sound/WavReader.h"
#include "support/FakeSubsystems.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// The program path of a file under the game folder: ".\Entity\Path\Path.mdl".
std::string ProgramPath(const fs::path& file) {
    // The path is taken relative to GAME_DIR even when the play folder is mounted, so the same
    // program path is asked of the loose files and of the pack.
    std::string s = ".\\" + fs::relative(file, GAME_DIR).string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// A file's bytes through the mounted file system (so from the pack when the folder has one).
std::string Bytes(const fs::path& file) {
    // A failed read and an empty file both come back as an empty string; the parsers called on the
    // result then have to report the problem.
    std::unique_ptr<char[]> data;
    const int size = g_fileSystem->ReadWhole(ProgramPath(file).c_str(), &data);
    return size > 0 ? std::string(data.get(), static_cast<size_t>(size)) : std::string();
}

// The list comes from the game folder on disk, whichever root is mounted, so a file left out of
// the pack shows up as a failed load. Directory iteration has no fixed order, hence the sort,
// which keeps failures in the same order from run to run.
std::vector<fs::path> Files(const char* folder, const char* extension) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(GAME_DIR) / folder))
        if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The tier, and the folder mounted: the assembled game folder (loose files) or the play folder (one pack).
struct Setup {
    const char* tier;
    const char* root;
};

class GameDataTest : public testing::TestWithParam<Setup> {
protected:
    void SetUp() override {
        using testing::_;
        ON_CALL(fakes.engine, ErrorText(_)).WillByDefault([this](const std::string& t) { messages.push_back("error: " + t); });
        ON_CALL(fakes.engine, WarningText(_)).WillByDefault([this](const std::string& t) {
            messages.push_back("warning: " + t);
        });
        ON_CALL(fakes.renderConfig, GetSettings()).WillByDefault(testing::ReturnRef(quality));
        renderer.SetTechnique(GetParam().tier);
        ASSERT_TRUE(fileSystem.Mount());
        ASSERT_TRUE(renderer.Init());
        ASSERT_TRUE(renderer.CreateDevice());
    }

    FakeSubsystems fakes;
    FileSystem fileSystem{GetParam().root};
    RendererNull renderer;
    CResourceManager resources;
    RenderSettings quality;
    std::vector<std::string> messages;
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fileSystem};
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    ScopedGlobal<ResourceManager> resourcesSlot{g_resourceManager, &resources};
};

TEST_P(GameDataTest, EveryModelLoadsAtEveryQualityInsideItsBounds) {
    const auto models = Files("Entity", ".mdl");
    ASSERT_EQ(models.size(), 17u); // eight map entities, the merges' junction, seven items and the platform
    for (int shadow : {0, 1})
        for (int level : {0, 1, 2}) {
            quality.shadow = shadow;
            quality.material = level;
            quality.effect = level;
            for (const fs::path& file : models) {
                const std::string path = ProgramPath(file);
                auto model = std::make_unique<ModelDef>();
                ASSERT_TRUE(model->LoadModel(path.c_str())) << path;
                EXPECT_GT(model->GetMeshCount(), 0) << path;
                const bool flat = path.find("Path") != std::string::npos || path.find("Platform") != std::string::npos;
                if (shadow && !flat) {
                    EXPECT_GT(model->GetShadowMeshCount(), 0) << path;
                }
                const Vector3* bounds = model->GetBounds();
                for (BaseMesh* mesh : model->meshes) {
                    EXPECT_GE(mesh->boundsMin.x, bounds[0].x - 1e-3f) << path;
                    EXPECT_GE(mesh->boundsMin.y, bounds[0].y - 1e-3f) << path;
                    EXPECT_GE(mesh->boundsMin.z, bounds[0].z - 1e-3f) << path;
                    EXPECT_LE(mesh->boundsMax.x, bounds[1].x + 1e-3f) << path;
                    EXPECT_LE(mesh->boundsMax.y, bounds[1].y + 1e-3f) << path;
                    EXPECT_LE(mesh->boundsMax.z, bounds[1].z + 1e-3f) << path;
                }
                // Clips and emitters the machines play exist, and playing them is quiet.
                model->PlayAnimation("start", false);
                for (const char* emitter : {"start", "smoke1", "smoke2", "spark1", "spark2", "color"})
                    model->PlayEmitter(emitter, true, Matrix4{});
                model->PlayEmitter("Stop", false, Matrix4{});
            }
        }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_P(GameDataTest, EveryTextureEffectDescriptorAndSoundReads) {
    for (const char* folder : {"Effect", "UIFiles", "Entity"})
        for (const fs::path& file : Files(folder, ".tga")) {
            Resource* texture = resources.CreateResource(ProgramPath(file).c_str(), ResTexture, true);
            EXPECT_NE(texture, nullptr) << file;
            // Released straight away, so each file is loaded on its own and nothing piles up in
            // the registry.
            if (texture) resources.ReleaseResource(texture);
        }
    for (const fs::path& file : Files("Effect", ".fx")) {
        Resource* effect = resources.CreateResource(ProgramPath(file).c_str(), ResEffect, true);
        EXPECT_NE(effect, nullptr) << file;
        if (effect) resources.ReleaseResource(effect);
    }
    const auto descriptors = Files("Entity", ".ent");
    EXPECT_EQ(descriptors.size(), 8u); // one per placeable kind
    for (const fs::path& file : descriptors) {
        const std::string text = Bytes(file);
        EntityDescriptor descriptor;
        // Stops the test on a bad descriptor, because the lines below cut into its model path.
        ASSERT_EQ(ParseEntityDescriptor(text, descriptor), DescriptorResult::Ok) << file;
        EXPECT_GT(descriptor.kind, 0) << file;
        // Drops the leading ".\" and turns the separators round, so ".\Entity\Path\Path.mdl"
        // becomes "Entity/Path/Path.mdl", a path the disk check can use on any platform.
        std::string onDisk = descriptor.modelPath.substr(2);
        for (char& c : onDisk)
            if (c == '\\') c = '/';
        EXPECT_TRUE(fs::exists(fs::path(GAME_DIR) / onDisk)) << descriptor.modelPath;
    }
    const auto sounds = Files("Sound", ".wav");
    EXPECT_EQ(sounds.size(), 11u);
    for (const fs::path& file : sounds) {
        const std::string data = Bytes(file);
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        WavData wav;
        std::string error;
        EXPECT_TRUE(ReadWav(bytes, wav, error)) << file << ": " << error;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Three runs: both tiers on the loose files, then tech20 on the play folder, which sends the same
// reads through the pack.
INSTANTIATE_TEST_SUITE_P(Folders, GameDataTest,
                         testing::Values(Setup{"fixed", GAME_DIR}, Setup{"tech20", GAME_DIR}, Setup{"tech20", PLAY_DIR}));

} // namespace
} // namespace th
