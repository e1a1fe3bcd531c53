// The glow chain on the recording renderer: the list's blocks, the render texture sizes, the blur taps of
// each pass, the order of targets when it runs, and failures.
#include "render/post/GlowChain.h"
#include "RenderFixture.h"

namespace th {
namespace {

constexpr const char* kQuadDecl = "q\n24\n0 FLOAT4 POSITIONT 0\n16 FLOAT2 TEXCOORD 0\n";
std::string Effect(const char* passes) {
    return std::string("E\ntechnique fixed\ndecl .\\Effect\\q.decl\n") + passes +
           "end\ntechnique tech20\ndecl .\\Effect\\q.decl\n" +
           "pass\nPostProcess\n1\nsamples 4\nend\npass\nPostProcess\n1\nsamples 3\nend\nend\n";
}

class GlowChainTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir.Write("Effect/q.decl", kQuadDecl);
        const char* one = "pass\nPostProcess\n1\nend\n";
        dir.Write("Effect/glow.fx", Effect(one));
        dir.Write("Effect/blur.fx", Effect("pass\nPostProcess\n1\nend\npass\nPostProcess\n1\nend\n"));
        dir.Write("Effect/PostProcess.txt", "quality 0\nend\n"
                                            "quality 1\nGlowDetect .\\Effect\\glow.fx\nBlurH .\\Effect\\blur.fx\n"
                                            "BlurV .\\Effect\\blur.fx\nCombine .\\Effect\\glow.fx\nend\n"
                                            "quality 3\nSparkle .\\Effect\\glow.fx\nend\n");
        Start();
    }
    GlowChain chain;
};

TEST_F(GlowChainTest, TheBlockOfTheQualityRunsThroughTwoQuarterTextures) {
    ASSERT_TRUE(chain.Build(1)) << (warnings.empty() ? "" : warnings.back());
    EXPECT_EQ(chain.EffectCount(), 4);
    EXPECT_EQ(chain.TextureSize(0), 256); // 800 x 600 / 4 = 200 x 150, rounded up to powers of two
    EXPECT_EQ(chain.TextureSize(1), 256);
    renderer.ClearCalls();
    chain.Run();
    std::vector<std::string> targets;
    for (const std::string& c : renderer.Calls())
        if (c.rfind("SetRenderTarget", 0) == 0 || c.rfind("CopyRenderTarget", 0) == 0) targets.push_back(c);
    // Copy the frame, three steps into the textures, the combine onto the frame, then the frame again.
    EXPECT_EQ(targets, (std::vector<std::string>{"CopyRenderTarget h", "SetRenderTarget 1", "SetRenderTarget 1",
                                                 "SetRenderTarget 1", "SetRenderTarget 0", "SetRenderTarget 0"}));
    EXPECT_EQ(renderer.CountCalls("DrawTriangles"), 1 + 2 + 2 + 1);
    chain.Release();
    EXPECT_EQ(renderer.LiveTextures(), 0);
}

TEST_F(GlowChainTest, ShaderBlursSplitTheSevenTapsOverTheirPasses) {
    renderer.SetTechnique("tech20");
    PostProcessBlurH blur;
    ASSERT_TRUE(blur.Init(".\\Effect\\blur.fx", 256, 256));
    EXPECT_FALSE(blur.IsFixedFunction());
    renderer.ClearCalls();
    blur.Render(nullptr);
    // Pass one uploads the weights of taps 0 to 3, pass two those of taps 4 to 6.
    std::vector<std::string> constants;
    for (const std::string& c : renderer.Calls())
        if (c.rfind("SetPixelConstant", 0) == 0) constants.push_back(c);
    ASSERT_EQ(constants.size(), 7u);
    EXPECT_EQ(constants[0], "SetPixelConstant 0 0 0 0 0.015625");
    EXPECT_EQ(constants[3], "SetPixelConstant 3 0 0 0 0.3125");
    EXPECT_EQ(constants[4], "SetPixelConstant 0 0 0 0 0.234375");
}

TEST_F(GlowChainTest, EmptyBlocksAndBrokenLists) {
    EXPECT_TRUE(chain.Build(0));
    EXPECT_EQ(chain.EffectCount(), 0);
    EXPECT_TRUE(chain.Build(2)); // no block for 2: an empty chain, the frame shows without glow
    EXPECT_EQ(chain.EffectCount(), 0);
    renderer.ClearCalls();
    chain.Run();
    EXPECT_EQ(renderer.CountCalls("CopyRenderTarget"), 0);
    EXPECT_FALSE(chain.Build(3)); // an unknown step fails the build
    EXPECT_NE(warnings.back().find("unknown step Sparkle"), std::string::npos) << warnings.back();
    dir.Remove("Effect/PostProcess.txt");
    ASSERT_TRUE(fs.Rescan());
    EXPECT_FALSE(chain.Build(1));
}

TEST_F(GlowChainTest, TheQualityIsANumberHoweverItIsWritten) {
    const char* steps = "GlowDetect .\\Effect\\glow.fx\nCombine .\\Effect\\glow.fx\nend\n";
    for (const char* head : {"quality 01\n", "quality  1\n", "quality 1 \n", "quality +1\n"}) {
        dir.Write("Effect/PostProcess.txt", std::string(head) + steps);
        ASSERT_TRUE(fs.Rescan());
        ASSERT_TRUE(chain.Build(1)) << head;
        EXPECT_EQ(chain.EffectCount(), 2) << head;
    }
    dir.Write("Effect/PostProcess.txt", std::string("quality 1x\n") + steps);
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(chain.Build(1));
    EXPECT_EQ(chain.EffectCount(), 0); // not a number: not the block of 1
}

} // namespace
} // namespace th
