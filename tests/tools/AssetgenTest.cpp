// assetgen's generators: deterministic output, sounds the game's own reader takes (effects short and at
// about -6 dBFS, the music a minute long, quieter, and seamless), interface textures from descriptions, and
// description errors that name their file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "Models.h"
#include "PostEffects.h"
#include "Sounds.h"
#include "UiTextures.h"
#include "sound/WavReader.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace th {
namespace {

using namespace assetgen;

// Checks the generators through their functions and, for the models, also through the command-line
// tool. Sounds go back through ReadWav, then Samples and PeakDb turn the bytes into values for the
// level and seam checks. Descriptions written in the tests are parsed into recipes and then drawn
// or meshed, while bad ones must fail with a message that contains a given fragment.
// ReadShippedModels reads the palette before the models, because every model is parsed against it,
// and supplies the footprint and colour tests.
std::vector<int16_t> Samples(const WavData& wav) {
    std::vector<int16_t> s(wav.samples.size() / 2);
    // Samples are stored low byte first: bytes 0x34 0x12 give 0x1234. The cast to int16_t restores
    // the sign, so 0x00 0x80 becomes -32768.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(wav.samples[2 * i] | wav.samples[2 * i + 1] << 8);
    return s;
}

// Level of the loudest sample against full scale: a peak of 16384 gives 20 * log10(0.5), about
// -6.02 dB. Widening to int first lets abs take -32768, and silence gives minus infinity.
double PeakDb(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return 20 * std::log10(peak / 32768.0);
}

TEST(AssetgenTest, SoundsAreDeterministicReadableAndLevelled) {
    const auto files = SoundFiles();
    EXPECT_EQ(files, SoundFiles()); // the same bytes every time
    ASSERT_EQ(files.size(), 11u);
    for (const auto& [name, bytes] : files) {
        WavData wav;
        std::string error;
        ASSERT_TRUE(ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, wav, error)) << name << ": " << error;
        EXPECT_EQ(wav.channels, 1) << name;
        EXPECT_EQ(wav.bitsPerSample, 16) << name;
        EXPECT_EQ(wav.sampleRate, kSoundRate) << name;
        const std::vector<int16_t> s = Samples(wav);
        const double seconds = static_cast<double>(s.size()) / kSoundRate;
        // The two music tracks are held to a minimum length and a seam check; the other sounds are
        // effects, held to a maximum length and soft ends.
        if (name == "BGM.wav" || name == "Menu.wav") {
            EXPECT_GE(seconds, name == "BGM.wav" ? 60.0 : 30.0) << name;
            EXPECT_LT(PeakDb(s), -8.0); // under the effects
            // The seam: the last sample joins the first no harder than neighbouring samples usually do.
            std::vector<int> jumps;
            for (size_t i = 1; i < s.size(); ++i)
                jumps.push_back(std::abs(s[i] - s[i - 1]));
            // The limit is the 99th percentile of the neighbour jumps, not the largest, so a few
            // sharp attacks in the music cannot excuse a bad seam. With 1000 jumps it is the one
            // at index 990 in sorted order. Only that element is read, so a partial sort is
            // enough.
            std::nth_element(jumps.begin(), jumps.begin() + static_cast<std::ptrdiff_t>(jumps.size() * 99 / 100), jumps.end());
            EXPECT_LE(std::abs(s.front() - s.back()), jumps[jumps.size() * 99 / 100]);
        } else {
            EXPECT_LT(seconds, 2.0) << name;
            // The tolerance allows peaks from about 16050 to 16800.
            EXPECT_NEAR(PeakDb(s), -6.0, 0.2) << name;
            // 400 is about 1.2% of full scale, so an effect has to begin and end close to silence.
            EXPECT_LT(std::abs(static_cast<int>(s.front())), 400) << name << " starts softly";
            EXPECT_LT(std::abs(static_cast<int>(s.back())), 400) << name << " ends without a click";
        }
    }
}

TEST(AssetgenTest, TexturesComeFromDescriptionsAndBadLinesAreNamed) {
    std::vector<TextureRecipe> recipes;
    std::string error;
    ASSERT_TRUE(
        ReadTextureDescriptions("# a comment\nPanel.tga 8 4 panel #1E2530E6 #3C4656\n\nTick.tga 16 16 tick #00000000 #F0E442\n",
                                "textures.txt", recipes, error))
        << error;
    // The comment and the blank line yield no recipe.
    ASSERT_EQ(recipes.size(), 2u);
    const std::vector<Rgba> panel = DrawTexture(recipes[0]);
    ASSERT_EQ(panel.size(), 32u);
    EXPECT_EQ(panel[0].r, 0x3C); // the border
    // Pixels run row by row, 8 to a row, so index 9 is the second pixel of the second row, just
    // inside a one-pixel border.
    EXPECT_EQ(panel[9].r, 0x1E); // the inside
    EXPECT_EQ(panel[9].a, 0xE6);
    const std::string tga = EncodeTga(8, 4, panel);
    // An 18-byte TGA header and four bytes a pixel, uncompressed: 18 + 128 = 146 bytes.
    EXPECT_EQ(tga.size(), 18u + 8 * 4 * 4);
    EXPECT_EQ(tga, EncodeTga(8, 4, DrawTexture(recipes[0])));
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {{"A.tga 8 8 panel\n", "textures.txt:1: expected"},
               {"\nA.tga 0 8 flat #FFFFFF\n", "textures.txt:2: each side"},
               {"A.tga 8 8 wobbly #FFFFFF\n", "unknown style"},
               {"A.tga 8 8 flat #FFFFF\n", "not a colour"},
               {"../A.tga 8 8 flat #FFFFFF\n", "not a plain .tga file name"},
               {"A.tga x 8 flat #FFFFFF\n", "two whole numbers"}};
    for (const auto& c : bad) {
        recipes.clear();
        EXPECT_FALSE(ReadTextureDescriptions(c.text, "textures.txt", recipes, error)) << c.text;
        // Only a fragment is matched, which leaves the rest of the message free to change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(AssetgenTest, TheGlowChainListsABlockForEveryEffectQuality) {
    const auto files = GlowChainFiles();
    auto list = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.first == "PostProcess.txt"; });
    ASSERT_NE(list, files.end());
    // The newline is part of the search, so "quality 1" cannot be satisfied by a longer number
    // such as "quality 10".
    for (const char* block : {"quality 0\n", "quality 1\n", "quality 2\n"})
        EXPECT_NE(list->second.find(block), std::string::npos) << block;
}

// Every file under a folder, by relative path.
std::map<std::string, std::string> FolderBytes(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            // Keys are relative to the root, so trees written to different folders can be compared
            // directly.
            files[std::filesystem::relative(e.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return files;
}

TEST(AssetgenTest, TheModelsAreTheSameBytesOnEveryRun) {
    TempDir dir;
    for (const char* out : {"a", "b"}) {
        // Each run is a process of its own, so output that depended on addresses, time or leftover
        // state could differ between the two folders.
        const ToolResult run = RunTool(ASSETGEN_PATH, std::string("models ") + MODELS_DIR + " " + dir.Path() + "/" + out);
        ASSERT_EQ(run.status, 0) << run.output;
    }
    const auto a = FolderBytes(dir.Path() + "/a"), b = FolderBytes(dir.Path() + "/b");
    // Two empty folders would also compare equal, so the tool must have written a real set of
    // files.
    EXPECT_GT(a.size(), 100u);
    // A plain truth check keeps a mismatch from printing the contents of both folders.
    EXPECT_TRUE(a == b);
    for (const char* must : {"Effect/Terrain.mtrl", "Effect/PostProcess.txt", "UIFiles/Icon000.tga", "UIFiles/Icon011.tga",
                             "Entity/Platform/Platform.mdl", "Entity/RedCar/RedCar.mdl", "Entity/Path/Path.ent"})
        EXPECT_TRUE(a.count(must)) << must;
}

// Fatal assertions need a function that returns void, so a palette that fails to parse is reported
// here and the calling test carries on.
Palette TestPalette() {
    Palette palette;
    std::string error;
    EXPECT_TRUE(ReadPalette("# grey\nswatch steel panel #8A939E\nswatch lamp glow #FFD27A\n", "palette.txt", palette, error))
        << error;
    return palette;
}

TEST(AssetgenTest, ModelDescriptionsBuildMeshesPerBoneAndMaterialAndNameTheirBadLines) {
    const Palette palette = TestPalette();
    ModelRecipe model;
    std::string error;
    ASSERT_TRUE(ReadModelDescription("model Press big press\nbone ram base 0 10 0\nbox steel -20 0 -20 20 10 20\n"
                                     "cyl steel 0 10 0 3 5 seg=8 bone=ram\nbox lamp -1 10 -1 1 11 1\nshadow -20 0 -20 20 10 20\n"
                                     "clip start ram move 31 0 -4 0\nemit smoke1 smoke 0 20 0\n",
                                     "Press.txt", palette, model, error))
        << error;
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : ModelFiles(model))
        files[name] = bytes;
    // Shapes are split by bone and material: the steel box goes to the body mesh, the cylinder on
    // the ram bone to its own, and the lamp box to a second body mesh.
    for (const char* name : {"Entity/Press/Press.mdl", "Entity/Press/Press_body.mesh", "Entity/Press/Press_ram.mesh",
                             "Entity/Press/Press_body_lamp.mesh", "Entity/Press/Press.skel", "Entity/Press/Press_start.anim",
                             "Entity/Press/Press_smoke1.prt", "Entity/Press/Press_hull0.shadow", "Entity/Press/Press.ent"})
        EXPECT_TRUE(files.count(name)) << name;
    EXPECT_EQ(files["Entity/Press/Press.ent"], "press\r\nbig\r\n.\\Entity\\Press\\Press.mdl\r\n");
    // A file that is missing reads as an empty string through operator[], so these searches fail
    // without a crash.
    EXPECT_NE(files["Entity/Press/Press_ram.mesh"].find("\nram\n.\\Entity\\Press\\Press.skel\n"), std::string::npos);
    EXPECT_NE(files["Entity/Press/Press_body_lamp.mesh"].find("Lamp.mtrl"), std::string::npos);
    const auto [lo, hi] = ModelBounds(model);
    EXPECT_FLOAT_EQ(lo.x, -20);
    // The cylinder starts at y 10 and is 5 high, so it ends at 15, above the lamp box's 11. The
    // ram bone's own height of 10 is not added again.
    EXPECT_FLOAT_EQ(hi.y, 15);

    // The cases cover a missing first line, unknown names, missing numbers, corners in the wrong
    // order and a model without shapes. The "nan" case is there because standard number parsing
    // accepts that word.
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {{"box steel 0 0 0 1 1 1\n", "M.txt:1: the first line"},
               {"model M small\n\nbox rust 0 0 0 1 1 1\n", "M.txt:3: unknown swatch"},
               {"model M small\nbox steel 0 0 0 1 1\n", "M.txt:2: expected \"box SWATCH"},
               {"model M small\nbox steel 1 0 0 0 1 1\n", "below the second"},
               {"model M small\nbox steel 0 0 0 1 1 1 bone=arm\n", "no bone \"arm\""},
               {"model M small\nbox steel 0 0 0 1 1 1 wobble=2\n", "unknown option"},
               {"model M small\nbox steel 0 0 0 1 1 nan\n", "M.txt:2"},
               {"model M small\nbone a base 0 0 0\nclip go b move 31 0 1 0\n", "M.txt:3: expected \"clip"},
               {"model M small\nemit e lava 0 0 0\n", "M.txt:2: expected \"emit"},
               {"model M small\nspin 1\n", "unknown keyword \"spin\""},
               {"model M small\n", "no shapes"}};
    for (const auto& c : bad) {
        EXPECT_FALSE(ReadModelDescription(c.text, "M.txt", palette, model, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    Palette broken;
    EXPECT_FALSE(ReadPalette("swatch a plain #112233\nswatch b swirl #112233\n", "palette.txt", broken, error));
    EXPECT_NE(error.find("palette.txt:2: unknown pattern"), std::string::npos) << error;
}

// Each shipped model keeps to its footprint: one cell for small nodes, four for big ones, and items small enough
// that two on neighbouring cells (25 units apart) never touch.
// The shipped palette and every shipped model description, read as assetgen reads them.
void ReadShippedModels(Palette& palette, std::vector<ModelRecipe>& models) {
    std::string text, error;
    std::ifstream in(std::string(MODELS_DIR) + "/palette.txt");
    text.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_TRUE(ReadPalette(text, "palette.txt", palette, error)) << error;
    for (const auto& e : std::filesystem::directory_iterator(MODELS_DIR)) {
        // The palette lies in the same folder as the models but is not a model description.
        if (e.path().filename() == "palette.txt") continue;
        std::ifstream file(e.path());
        text.assign(std::istreambuf_iterator<char>(file), {});
        ModelRecipe model;
        // The full path is passed as the name, so a failure tells which description is bad. Folder
        // order is unspecified, so callers must not rely on the order of models.
        ASSERT_TRUE(ReadModelDescription(text, e.path().string(), palette, model, error)) << error;
        models.push_back(model);
    }
}

TEST(AssetgenTest, ShippedModelsFitTheirCells) {
    Palette palette;
    std::vector<ModelRecipe> models;
    // A fatal failure inside the helper only returns from the helper; this wrapper is what stops
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(ReadShippedModels(palette, models));
    int count = 0;
    for (const ModelRecipe& model : models) {
        const auto [lo, hi] = ModelBounds(model);
        // Cells are 25 units wide: a big node may span 50, two cells each way, and a small one 25.
        // Anything else may span 24, which leaves a gap of 1 between items on neighbouring cells.
        const float half = model.size == "big" ? 25.0f : model.size == "small" ? 12.5f : 12.0f;
        EXPECT_GE(lo.x, -half) << model.name;
        EXPECT_GE(lo.z, -half) << model.name;
        EXPECT_LE(hi.x, half) << model.name;
        EXPECT_LE(hi.z, half) << model.name;
        EXPECT_GE(lo.y, 0.0f) << model.name;
        ++count;
    }
    // The exact count also keeps the loop from passing on an empty folder, and must change when a
    // model is added or removed.
    EXPECT_EQ(count, 17); // eight map entities, the junction a merge wears, seven items and the platform
}

// Items read apart at play distance: each item's main colour (the swatch that covers most of its surface) is
// far from every other item's and from the pallet's brown, and each is big enough to see (about 1.5 times the
// first items, which were 10-15 pixels across at 1024 x 768).
TEST(AssetgenTest, ItemsDifferByColourAndSize) {
    Palette palette;
    std::vector<ModelRecipe> models;
    ASSERT_NO_FATAL_FAILURE(ReadShippedModels(palette, models));
    std::map<std::string, Rgba> main; // item -> its main colour
    for (const ModelRecipe& model : models) {
        if (model.size != "item" || model.name == "Platform") continue; // the platform carries the items
        std::map<const Swatch*, float> area;
        for (const Primitive& p : model.primitives) {
            // A copy holding a single primitive makes ModelTriangles return that primitive's
            // triangles alone, so their area can be credited to its swatch.
            ModelRecipe one = model;
            one.primitives = {p};
            for (const ModelTriangle& t : ModelTriangles(one)) {
                const Vec3 a{t.p[1].x - t.p[0].x, t.p[1].y - t.p[0].y, t.p[1].z - t.p[0].z};
                const Vec3 b{t.p[2].x - t.p[0].x, t.p[2].y - t.p[0].y, t.p[2].z - t.p[0].z};
                // The cross product of two edges is twice the triangle's area in length: edges (2,
                // 0, 0) and (0, 0, 3) give (0, -6, 0), so the area is 3.
                const Vec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
                area[p.swatch] += 0.5f * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
            }
        }
        const auto biggest = std::max_element(area.begin(), area.end(), [](auto& l, auto& r) { return l.second < r.second; });
        main[model.name] = biggest->first->a;
        const auto [lo, hi] = ModelBounds(model);
        // Height does not count, only the wider side on the ground. With the footprint limit
        // above, an item's wider side lies between 14 and 24.
        EXPECT_GE(std::max(hi.x - lo.x, hi.z - lo.z), 14.0f) << model.name << " is too small to read";
    }
    // The map is keyed by name, so two items sharing a name would also show up here.
    ASSERT_EQ(main.size(), 7u);
    ASSERT_NE(palette.Find("pallet"), nullptr);
    main["(the pallet)"] = palette.Find("pallet")->a;
    // Straight-line distance in RGB, ignoring alpha: (200, 100, 50) and (160, 100, 20) differ by
    // 40, 0 and 30, which gives 50 and would fail the limit of 60.
    auto distance = [](Rgba p, Rgba q) {
        const float r = static_cast<float>(p.r) - q.r, g = static_cast<float>(p.g) - q.g, b = static_cast<float>(p.b) - q.b;
        return std::sqrt(r * r + g * g + b * b);
    };
    // Starting j after i compares each pair once and never a colour with itself: 28 pairs for the
    // seven items and the pallet.
    for (auto i = main.begin(); i != main.end(); ++i)
        for (auto j = std::next(i); j != main.end(); ++j)
            EXPECT_GE(distance(i->second, j->second), 60.0f) << i->first << " and " << j->first << " look alike";
}

} // namespace
} // namespace th
