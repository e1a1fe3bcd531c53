// The quantiser on a table of pictures against the colour error it promises, and animations written with
// giflib and read back with it: a GIF89a of the right size, frame count and delays, whose composited frames
// match the pictures given; a cancelled export and an unwritable folder leave no file.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "render/ColourQuantiser.h"
#include "render/GifAnimation.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace th {
namespace {

using Picture = std::vector<uint8_t>; // RGBA

Picture Make(int w, int h, const std::function<void(int, int, uint8_t*)>& paint) {
    Picture p(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            paint(x, y, &p[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]);
    return p;
}

// Mean and largest error per channel of a picture mapped through a palette.
void Errors(const Picture& p, const QuantPalette& palette, const std::vector<uint8_t>& indices, double& mean, int& worst) {
    double sum = 0;
    worst = 0;
    for (size_t i = 0; i < indices.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const int e = std::abs(p[i * 4 + static_cast<size_t>(k)] -
                                   palette.rgb[static_cast<size_t>(indices[i]) * 3 + static_cast<size_t>(k)]);
            sum += e;
            worst = std::max(worst, e);
        }
    mean = sum / static_cast<double>(indices.size() * 3);
}

TEST(ColourQuantiserTest, EachPictureKeepsTheErrorItPromises) {
    std::mt19937 random(7);
    const int w = 160, h = 120;
    const struct {
        const char* name;
        Picture picture;
        double mean; // the promised mean error per channel, in 8-bit levels
        int worst;   // and the largest
    } cases[] = {
        // A few flat colours, as most of the factory is: each keeps its 5-bit level (at most half a level off).
        {"flat",
         Make(w, h,
              [](int x, int y, uint8_t* p) {
                  static const uint8_t c[4][3] = {{0x46, 0x4C, 0x55}, {0xE6, 0x9F, 0x00}, {0x00, 0x72, 0xB2}, {0xC8, 0x10, 0x2E}};
                  const uint8_t* k = c[(x / 40 + y / 30) % 4];
                  p[0] = k[0], p[1] = k[1], p[2] = k[2];
              }),
         4.0, 4},
        // A smooth ramp across the cube: 256 entries cover it within a few levels.
        {"ramp",
         Make(w, h,
              [](int x, int y, uint8_t* p) {
                  p[0] = static_cast<uint8_t>(x * 255 / 159), p[1] = static_cast<uint8_t>(y * 255 / 119),
                  p[2] = static_cast<uint8_t>((x + y) * 255 / 278);
              }),
         6.0, 24},
        // Noise: the worst case, still far better than chance (about 85 levels).
        {"noise",
         Make(w, h,
              [&random](int, int, uint8_t* p) {
                  p[0] = static_cast<uint8_t>(random()), p[1] = static_cast<uint8_t>(random()),
                  p[2] = static_cast<uint8_t>(random());
              }),
         14.0, 64},
    };
    for (const auto& c : cases) {
        ColourHistogram histogram;
        histogram.Add(c.picture.data(), static_cast<size_t>(w * h));
        const QuantPalette palette = BuildPalette(histogram, 255);
        ASSERT_GE(palette.count, 1) << c.name;
        EXPECT_LE(palette.count, 255) << c.name;
        const PaletteMap map(palette);
        std::vector<uint8_t> indices(static_cast<size_t>(w * h));
        double mean = 0;
        int worst = 0;
        map.Map(c.picture.data(), w, h, false, indices.data());
        Errors(c.picture, palette, indices, mean, worst);
        EXPECT_LE(mean, c.mean) << c.name;
        EXPECT_LE(worst, c.worst) << c.name;
        // Light dithering costs at most a level or two on average.
        map.Map(c.picture.data(), w, h, true, indices.data());
        Errors(c.picture, palette, indices, mean, worst);
        EXPECT_LE(mean, c.mean + 2) << c.name << " dithered";
    }
    // Four colours give four entries, exactly their bins' colours; an empty histogram one black entry.
    ColourHistogram four;
    four.Add(cases[0].picture.data(), static_cast<size_t>(w * h));
    EXPECT_EQ(BuildPalette(four, 255).count, 4);
    EXPECT_EQ(BuildPalette(ColourHistogram{}, 255).count, 1);
}

// What a reader shows after each frame: the frames drawn over each other, transparent pixels left alone.
struct Decoded {
    int width = 0, height = 0;
    std::vector<Picture> frames;
    std::vector<int> delays;
};

Decoded Decode(const std::string& path) {
    Decoded d;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) return d;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &code);
        return d;
    }
    d.width = gif->SWidth, d.height = gif->SHeight;
    Picture canvas(static_cast<size_t>(d.width * d.height) * 4, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < image.ImageDesc.Height; ++y)
            for (int x = 0; x < image.ImageDesc.Width; ++x) {
                const int index = image.RasterBits[y * image.ImageDesc.Width + x];
                if (index == gcb.TransparentColor) continue;
                const GifColorType c = map->Colors[index];
                uint8_t* p = &canvas[(static_cast<size_t>(y + image.ImageDesc.Top) * static_cast<size_t>(d.width) +
                                      static_cast<size_t>(x + image.ImageDesc.Left)) *
                                     4];
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
            }
        d.frames.push_back(canvas);
        d.delays.push_back(gcb.DelayTime);
    }
    DGifCloseFile(gif, &code);
    return d;
}

TEST(GifAnimationTest, FrameDelaysAddUpToTheRealTime) {
    int sum = 0;
    for (int i = 0; i < 15; ++i)
        sum += FrameDelay(i, 15);
    EXPECT_EQ(sum, 100);
    EXPECT_EQ(FrameDelay(0, 15), 7);
    EXPECT_EQ(FrameDelay(1, 15), 6);
    EXPECT_EQ(FrameDelay(0, 100), 2) << "never under 2";
}

TEST(GifAnimationTest, AShortRunReadsBackFrameForFrame) {
    TempDir dir;
    const int w = 48, h = 36;
    // A belt of three colours with a square moving along it; the fourth frame is the third again.
    auto frame = [&](int at) {
        return Make(w, h, [at](int x, int y, uint8_t* p) {
            const bool square = x >= at && x < at + 8 && y >= 14 && y < 22;
            p[0] = square ? 0xC8 : 0x46, p[1] = square ? 0x10 : static_cast<uint8_t>(y < 18 ? 0x4C : 0x60),
            p[2] = square ? 0x2E : 0x55;
        });
    };
    const std::vector<Picture> pictures = {frame(0), frame(10), frame(20), frame(20), frame(30)};
    ColourHistogram histogram;
    for (const Picture& p : pictures)
        histogram.Add(p.data(), static_cast<size_t>(w * h));
    const QuantPalette palette = BuildPalette(histogram, 255);
    GifAnimation gif;
    std::string error;
    const std::string path = dir.Path() + "/01 First Turn 00-55.gif";
    ASSERT_TRUE(gif.Open(path, w, h, palette, error)) << error;
    for (size_t i = 0; i < pictures.size(); ++i)
        ASSERT_TRUE(gif.AddFrame(pictures[i].data(), FrameDelay(static_cast<int>(i), 15), false, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path)) << "the file appears only once it is whole";
    ASSERT_TRUE(gif.Close(200, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    const Decoded d = Decode(path);
    std::ifstream file(path, std::ios::binary);
    char magic[6] = {};
    file.read(magic, 6);
    EXPECT_EQ(std::string(magic, 6), "GIF89a");
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    // The repeated frame is folded into the one before it; the last is held two seconds more.
    ASSERT_EQ(d.frames.size(), 4u);
    EXPECT_EQ(d.delays, (std::vector<int>{7, 6, 7 + 7, 6 + 200}));
    const size_t shown[] = {0, 1, 2, 4};
    for (size_t i = 0; i < d.frames.size(); ++i) {
        int worst = 0;
        for (size_t k = 0; k < d.frames[i].size(); k += 4)
            for (size_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(d.frames[i][k + c] - pictures[shown[i]][k + c]));
        EXPECT_LE(worst, 4) << "frame " << i << " (a flat colour keeps its 5-bit level)";
    }
    // A moving square: each later frame stores only the rectangle that changed.
    int code = 0;
    GifFileType* raw = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(DGifSlurp(raw), GIF_OK);
    EXPECT_EQ(raw->SavedImages[0].ImageDesc.Width, w);
    EXPECT_LT(raw->SavedImages[1].ImageDesc.Width, w);
    EXPECT_LE(raw->SavedImages[1].ImageDesc.Height, 8);
    DGifCloseFile(raw, &code);
}

TEST(GifAnimationTest, ACancelledOrRefusedExportLeavesNothing) {
    TempDir dir;
    QuantPalette palette;
    palette.count = 2;
    const Picture black = Make(8, 8, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 0; });
    std::string error;
    {
        GifAnimation gif;
        ASSERT_TRUE(gif.Open(dir.Path() + "/a.gif", 8, 8, palette, error)) << error;
        ASSERT_TRUE(gif.AddFrame(black.data(), 7, true, error));
        gif.Cancel();
        EXPECT_FALSE(gif.IsOpen());
    }
    {
        GifAnimation gif; // dropped while open: the same
        ASSERT_TRUE(gif.Open(dir.Path() + "/b.gif", 8, 8, palette, error)) << error;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    GifAnimation gif;
    EXPECT_FALSE(gif.Open(dir.Path() + "/no such folder/c.gif", 8, 8, palette, error));
    EXPECT_EQ(error.rfind("Can't save the animation in " + dir.Path() + "/no such folder (", 0), 0u) << error;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// On a full disk (nothing, or only 4,096 bytes of a file) the export fails with the message of a failed
// write and leaves neither the animation nor its partial file.
TEST(GifAnimationTest, AFullDiskLeavesNoFile) {
    QuantPalette palette;
    palette.count = 255;
    for (size_t i = 0; i < 255; ++i)
        palette.rgb[i * 3] = palette.rgb[i * 3 + 1] = palette.rgb[i * 3 + 2] = static_cast<uint8_t>(i);
    std::mt19937 random(7);
    const Picture noise = Make(64, 64, [&](int, int, uint8_t* p) { p[0] = p[1] = p[2] = static_cast<uint8_t>(random()); });
    for (const rlim_t limit : {rlim_t{0}, rlim_t{4096}}) {
        TempDir dir;
        std::string error;
        bool done = false;
        {
            const FileSizeLimit full(limit);
            GifAnimation gif;
            done = gif.Open(dir.Path() + "/a.gif", 64, 64, palette, error);
            for (int frame = 0; done && frame < 4; ++frame)
                done = gif.AddFrame(noise.data(), 7, false, error);
            done = done && gif.Close(100, error);
        }
        EXPECT_FALSE(done) << limit;
        EXPECT_EQ(error.rfind("Can't save the animation in " + dir.Path() + " (", 0), 0u) << error;
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << limit;
    }
}

} // namespace
} // namespace th
