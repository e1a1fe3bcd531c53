// The resource manager and textures on the recording renderer over a real program folder: sharing and
// counts, named buffers, failures, unknown releases, device notification, every TGA variant, mipmaps,
// video textures.
#include "RenderFixture.h"
#include "render/resources/Texture.h"
#include "render/resources/TgaImage.h"

namespace th {
namespace {

using testing::Return;

// A resource made in memory that counts device notifications; stands for the buffer and material classes.
class CountingResource final : public Resource {
public:
    // The type is fixed, so this class can stand in only where a vertex buffer is asked for.
    CountingResource() : Resource(ResVertexBuffer) {}
    bool Load(const char* fileName, bool cached) override {
        m_fileName = fileName;
        m_name = fileName;
        m_cached = cached;
        ++m_refCount;
        return std::string(fileName).find("bad") == std::string::npos;
    }
    // Create() takes the first reference itself, so the code that makes the resource must not add
    // another for the same request.
    bool Create(const char* name, bool cached) override {
        m_fileName = "local";
        m_name = name;
        m_cached = cached;
        ++m_refCount;
        return true;
    }
    void OnDeviceLost() override { ++lost; }
    void OnDeviceRestore() override { ++restored; }
    int GetRefCount() override { return m_refCount; }
    // The counters belong to the class, not to an object, so they add up over all instances and
    // survive from one test to the next. A test has to reset them before it measures.
    static inline int lost = 0, restored = 0;
};

class ResourceManagerTest : public RenderFixture {};

TEST_F(ResourceManagerTest, TexturesAreSharedByFileNameAndCounted) {
    // Two pixels of 32 bits need exactly these 8 bytes. The file is written before Start(), so it
    // is there when the folder is mounted.
    dir.Write("UIFiles/a.tga", Tga(2, 1, 32, std::string(8, '\x7F')));
    Start();
    Resource* first = resources.CreateResource(".\\UIFiles\\a.tga", ResTexture, true);
    ASSERT_NE(first, nullptr);
    // A second request for the same file returns the same object and raises its count to 2, so two
    // releases are needed before the device texture goes.
    EXPECT_EQ(resources.CreateResource(".\\UIFiles\\a.tga", ResTexture, true), first);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(first->GetName(), "a.tga");
    EXPECT_EQ(resources.FindResource(".\\UIFiles\\a.tga", ResTexture), first);
    // The type is part of the lookup: the same path asked for as an effect finds nothing.
    EXPECT_EQ(resources.FindResource(".\\UIFiles\\a.tga", ResEffect), nullptr);
    resources.ReleaseResource(first);
    EXPECT_EQ(renderer.LiveTextures(), 1);
    resources.ReleaseResource(first);
    EXPECT_EQ(renderer.LiveTextures(), 0);
    EXPECT_EQ(resources.RegisteredCount(ResTexture), 0);
    // Released once too often: reported and ignored, the pointer is never touched.
    resources.ReleaseResource(first);
    EXPECT_EQ(warnings.size(), 1u);
    // After the last release the path must be free again. A stale entry would hand back the
    // destroyed object; instead the file is loaded anew with a count of 1.
    Resource* again = resources.CreateResource(".\\UIFiles\\a.tga", ResTexture, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetRefCount(), 1);
    resources.ReleaseResource(again);
}

TEST_F(ResourceManagerTest, NamedBuffersAreSharedOnlyWhenCached) {
    Start();
    // Replaces the maker of vertex buffers with one that needs no device. The cast gives the
    // lambda the base pointer as its return type.
    resources.SetCreator(ResVertexBuffer, [] { return static_cast<Resource*>(new CountingResource); });
    Resource* a = resources.CreateNamedResource("IconVB", ResVertexBuffer, true);
    EXPECT_EQ(resources.CreateNamedResource("IconVB", ResVertexBuffer, true), a);
    // An uncached request neither finds the registered "IconVB" nor replaces it: b and c are
    // separate objects, and the lookup below still returns a.
    Resource* b = resources.CreateNamedResource("IconVB", ResVertexBuffer, false);
    Resource* c = resources.CreateNamedResource("IconVB", ResVertexBuffer, false);
    EXPECT_NE(b, c);
    EXPECT_NE(b, a);
    EXPECT_EQ(resources.FindResource("IconVB", ResVertexBuffer), a);
    // Reset here because creating or notifying other instances may already have moved the shared
    // counters.
    CountingResource::lost = CountingResource::restored = 0;
    resources.OnDeviceLost();
    resources.OnDeviceRestore();
    EXPECT_EQ(CountingResource::lost, 1); // only the registered one; owners notify the others
    EXPECT_EQ(CountingResource::restored, 1);
    resources.ReleaseResource(b); // uncached: destroyed at once
    resources.ReleaseResource(c);
    // Two cached requests returned a, so it takes two releases to leave the registry empty without
    // a warning.
    resources.ReleaseResource(a);
    resources.ReleaseResource(a);
    EXPECT_EQ(resources.RegisteredCount(ResVertexBuffer), 0);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ResourceManagerTest, FailuresLogOneLineAndRegisterNothing) {
    Start();
    EXPECT_EQ(resources.CreateResource(".\\missing.tga", ResTexture, true), nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"Failed to create texture: .\\missing.tga\n"});
    EXPECT_EQ(resources.RegisteredCount(ResTexture), 0);
    // These types, inside and outside the table's range, are turned down before anything is
    // logged, as is the null name below. That is why the error count is still 1 afterwards.
    for (int type : {14, 15, -1, 16}) {
        EXPECT_EQ(resources.CreateResource(".\\x", type, true), nullptr);
        EXPECT_EQ(resources.CreateNamedResource("x", type, true), nullptr);
    }
    EXPECT_EQ(resources.CreateResource(nullptr, ResTexture, true), nullptr);
    EXPECT_EQ(errors.size(), 1u);
    // A type whose class this build lacks fails with its own message.
    EXPECT_EQ(resources.CreateResource(".\\Effect\\a.fx", ResEffect, true), nullptr);
    EXPECT_EQ(errors.back(), "Failed to create effect: .\\Effect\\a.fx\n");
}

TEST_F(ResourceManagerTest, TgaVariantsMapToTheirFormats) {
    // Loading and having a device texture are separate results: an unsupported depth of 12 bits or
    // a .png file loads without one, while 8-bit grey and damaged files fail outright. The short
    // file holds 60 bytes where 4 x 4 pixels of 4 bytes need 64.
    const struct {
        const char* file;
        std::string bytes;
        bool loads;
        int kind; // 0: loads with no device texture
    } cases[] = {
        {"rgb.tga", Tga(2, 2, 24, std::string(12, 'c')), true, 2},
        {"argb.tga", Tga(2, 2, 32, std::string(16, 'c'), 5), true, 3},
        {"a1r5.tga", Tga(2, 2, 16, std::string(8, 'c')), true, 7},
        {"grey.tga", Tga(2, 2, 8, std::string(4, 'c')), false, 0},
        {"odd.tga", Tga(2, 2, 12, ""), true, 0},
        {"short.tga", Tga(4, 4, 32, std::string(60, 'c')), false, 0},
        {"header.tga", "TRUNCATED", false, 0},
        {"picture.png", "\x89PNG....", true, 0},
    };
    // All files are written before Start() mounts the folder, so no rescan is needed.
    for (const auto& c : cases)
        dir.Write(std::string("T/") + c.file, c.bytes);
    Start();
    for (const auto& c : cases) {
        // A fresh texture for each file, destroyed at the end of the pass, so no state carries
        // over from one variant to the next.
        Texture texture;
        EXPECT_EQ(texture.Load((std::string(".\\T\\") + c.file).c_str(), false), c.loads) << c.file;
        if (!c.loads) continue;
        if (c.kind == 0) {
            EXPECT_EQ(texture.deviceTexture, nullptr) << c.file;
            continue;
        }
        ASSERT_NE(texture.deviceTexture, nullptr) << c.file;
        // Checks the format the renderer was really asked for, then the one the texture remembers;
        // the two must agree.
        EXPECT_EQ(renderer.FindTexture(texture.deviceTexture)->format, c.kind) << c.file;
        EXPECT_EQ(texture.formatKind, c.kind);
        EXPECT_EQ(texture.width, 2);
    }
}

TEST_F(ResourceManagerTest, MipmapsWithFilteringExceptWhileALayoutLoads) {
    dir.Write("big.tga", Tga(256, 128, 32, std::string(256 * 128 * 4, '\0')));
    Start();
    // Filtering has to be on for the first half to get mipmaps; the second half keeps it on, so
    // only the loading state differs.
    quality.textureFilter = 1;
    {
        Texture t;
        ASSERT_TRUE(t.Load(".\\big.tga", false));
        // The longer side sets the number of levels: 256 halves eight times down to 1, which makes
        // 9 with the full size.
        EXPECT_EQ(t.mipLevels, 9);
        EXPECT_TRUE(renderer.FindTexture(t.deviceTexture)->mipmaps);
    }
    // While the user interface reports that it is loading, the same file must get a single level.
    ON_CALL(fakes.uiManager, IsLoading()).WillByDefault(Return(true));
    Texture t;
    ASSERT_TRUE(t.Load(".\\big.tga", false));
    EXPECT_EQ(t.mipLevels, 1);
}

TEST_F(ResourceManagerTest, VideoTextureLoadsNumberedFramesAndShowsTheFirst) {
    // The list holds the frame count and a base name. Each frame's four-digit number goes in front
    // of the extension, so intro.tga becomes intro0000.tga to intro0002.tga.
    dir.Write("Video/intro.txt", "3\r\n.\\Video\\intro.tga\r\n");
    for (int i = 0; i < 3; ++i)
        dir.Write("Video/intro000" + std::to_string(i) + ".tga", Tga(4, 2, 24, std::string(24, 'v')));
    Start();
    Resource* r = resources.CreateResource(".\\Video\\intro.txt", ResVideoTexture, false);
    ASSERT_NE(r, nullptr) << (errors.empty() ? "" : errors[0]);
    auto* video = static_cast<VideoTexture*>(r);
    EXPECT_EQ(video->frameCount, 3);
    // Three frames span two intervals of 33.33 ms, about 66.67 ms in all. FrameAt(40) is then 40 /
    // 33.33 = 1.2, which is frame 1.
    EXPECT_FLOAT_EQ(video->loopLength, 2 * 33.333332f);
    EXPECT_EQ(video->frames[0]->GetFileName(), ".\\Video\\intro0000.tga");
    EXPECT_EQ(video->frames[2]->GetFileName(), ".\\Video\\intro0002.tga");
    // The video texture shows the first frame's device texture and does not make a copy. Releasing
    // it must free the three frames and nothing twice.
    EXPECT_EQ(video->deviceTexture, video->frames[0]->deviceTexture);
    EXPECT_EQ(video->width, 4);
    EXPECT_EQ(video->FrameAt(40), 1);
    resources.ReleaseResource(r);
    EXPECT_EQ(renderer.LiveTextures(), 0);
    // A missing frame fails the load and frees the frames made so far.
    dir.Remove("Video/intro0002.tga");
    // Without the rescan the file system could still list the removed frame. The list was loaded
    // uncached, so the next request reads it again.
    ASSERT_TRUE(fs.Rescan());
    EXPECT_EQ(resources.CreateResource(".\\Video\\intro.txt", ResVideoTexture, false), nullptr);
    EXPECT_EQ(renderer.LiveTextures(), 0);
}

TEST_F(ResourceManagerTest, RenderTexturesFollowTheDevice) {
    Start();
    Resource* r = resources.CreateNamedResource("RenderTexture0", ResRenderTexture, false);
    ASSERT_NE(r, nullptr);
    auto* target = static_cast<RenderTexture*>(r);
    EXPECT_EQ(target->GetFileName(), "local");
    // Size and format must be set before CreateRenderTarget(). They stay in the object when the
    // device is lost, which lets OnDeviceRestore() build the target again without being told.
    target->width = 320;
    target->height = 240;
    target->formatKind = 3;
    ASSERT_TRUE(target->CreateRenderTarget());
    EXPECT_EQ(renderer.FindTexture(target->deviceTexture)->usage, 1);
    // Notified directly because the target was created uncached, and the manager passes device
    // events only to registered resources.
    target->OnDeviceLost();
    EXPECT_EQ(target->deviceTexture, nullptr);
    EXPECT_EQ(renderer.LiveTextures(), 0);
    target->OnDeviceRestore();
    EXPECT_NE(target->deviceTexture, nullptr);
    resources.ReleaseResource(r);
    EXPECT_EQ(renderer.LiveTextures(), 0);
}

TEST(TgaReaderTest, SizesThatLieAreRefusedBeforeAllocating) {
    std::string header(18, '\0');
    // Width and height are 16-bit values at bytes 12 to 15, and byte 16 holds the bits per pixel.
    // At 4 bytes each, 65535 x 65535 pixels come to about 17 billion bytes, more than 32 bits can
    // count, yet nothing follows the header.
    header[12] = header[13] = header[14] = header[15] = '\xFF'; // 65535 x 65535
    header[16] = 32;
    TgaImage image;
    std::string error;
    const std::vector<uint8_t> bytes(header.begin(), header.end());
    EXPECT_EQ(ReadTga(bytes, image, error), TgaResult::Error);
    EXPECT_TRUE(image.pixels.empty());
}

} // namespace
} // namespace th
