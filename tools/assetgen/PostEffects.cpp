// The glow chain's files (see PostEffects.h): bright parts found, blurred across and down at a quarter of the
// screen's size, and added back onto the frame.
#include "PostEffects.h"

namespace th::assetgen {
namespace {

// Builds the text of each glow effect, shader and vertex declaration, and hands them out as name
// and content pairs from GlowChainFiles. The pieces find each other only by the file names written
// inside the strings, so renaming an entry in that list also means changing the effects and
// PostProcess.txt. Each effect has a fixed technique made of texture stages and a tech20 one that
// runs a pixel shader.
const char* const kGlowDetect =
    "GlowDetect\ntechnique fixed\ndecl .\\Effect\\quad.decl\npass\nPostProcess\n1\nstate\nCullMode None\nLightingEnable 0\n"
    "DepthCheckEnable 0\nDepthWriteEnable 0\nBlendEnable 0\nStencilEnable 0\nTextureState 0\nFilter Linear Linear None\n"
    "Address Clamp Clamp\nBlend\nColorOp Modulate\nColorSrc Texture Texture\nAlphaOp Src1\nAlphaSrc Texture Current\nend\nend\n"
    "TextureState 1\nBlend\nColorOp Modulate\nColorSrc Current Current\nAlphaOp Src1\nAlphaSrc Current Current\nend\nend\nend\nend\nend\n"
    "technique tech20\ndecl .\\Effect\\quad.decl\npass\nPostProcess\n1\nps\nfilename .\\Effect\\glowdetect.psh\nend\nstate\n"
    "CullMode None\nLightingEnable 0\nDepthCheckEnable 0\nDepthWriteEnable 0\nBlendEnable 0\nStencilEnable 0\nTextureState 0\n"
    "Filter Linear Linear None\nAddress Clamp Clamp\nend\nend\nend\nend\n";

// Both techniques sum weighted samples over several passes: the first pass overwrites the target
// and the later ones add to it. Without that first overwrite, the target's old contents would stay
// in the blur.
std::string BlurEffect() {
    std::string fixedPasses;
    // The weight travels in the vertex colour's alpha: stage 0 takes alpha from Diffuse, stage 1
    // adds a second sample and keeps that alpha, and the blend multiplies by it. Four passes of
    // two samples make eight.
    for (int p = 0; p < 4; ++p)
        fixedPasses +=
            std::string("pass\nPostProcess\n1\nstate\nCullMode None\nLightingEnable 0\nDepthCheckEnable 0\n"
                        "DepthWriteEnable 0\nStencilEnable 0\nBlendEnable 1\nBlendState ") +
            (p == 0 ? "SrcAlpha Zero" : "SrcAlpha One") +
            "\nTextureState 0\nFilter Linear Linear None\nAddress Clamp Clamp\nBlend\nColorOp Src1\nColorSrc Texture Current\n"
            "AlphaOp Src1\nAlphaSrc Diffuse Current\nend\nend\nTextureState 1\nFilter Linear Linear None\nAddress Clamp Clamp\n"
            "Blend\nColorOp Add\nColorSrc Texture Current\nAlphaOp Src2\nAlphaSrc Texture Current\nend\nend\nend\nend\n";
    std::string shaderPasses;
    // Four samples, then three more added with One One, seven in all.
    for (int p = 0; p < 2; ++p)
        shaderPasses +=
            std::string("pass\nPostProcess\n1\nsamples ") + (p == 0 ? "4" : "3") +
            "\nps\nfilename .\\Effect\\blur.psh\nend\nstate\nCullMode None\nLightingEnable 0\nDepthCheckEnable 0\n"
            "DepthWriteEnable 0\nStencilEnable 0\nBlendEnable " +
            (p == 0 ? "0" : "1\nBlendState One One") +
            "\nTextureState 0\nFilter Linear Linear None\nAddress Clamp Clamp\nend\nTextureState 1\nAddress Clamp Clamp\nend\n"
            "TextureState 2\nAddress Clamp Clamp\nend\nTextureState 3\nAddress Clamp Clamp\nend\nend\nend\n";
    // Each pass string closes itself, so the two "end" lines here close the techniques.
    return "Blur\ntechnique fixed\ndecl .\\Effect\\blurquad.decl\n" + fixedPasses +
           "end\ntechnique tech20\ndecl .\\Effect\\blur4.decl\n" + shaderPasses + "end\n";
}

// The glow is added to the frame (One One). The fixed stage doubles the square of the colour where
// the shader scales it by 1.2, so 0.5 adds 0.5 in one and 0.6 in the other.
const char* const kCombine =
    "Combine\ntechnique fixed\ndecl .\\Effect\\quad.decl\npass\nPostProcess\n1\nstate\nCullMode None\nLightingEnable 0\n"
    "DepthCheckEnable 0\nDepthWriteEnable 0\nStencilEnable 0\nBlendEnable 1\nBlendState One One\nTextureState 0\n"
    "Filter Linear Linear None\nAddress Clamp Clamp\nBlend\nColorOp Modulate2x\nColorSrc Texture Texture\nAlphaOp Src1\n"
    "AlphaSrc Texture Current\nend\nend\nTextureState 1\nBlend\nColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\nend\n"
    "technique tech20\ndecl .\\Effect\\quad.decl\npass\nPostProcess\n1\nps\nfilename .\\Effect\\combine.psh\nend\nstate\n"
    "CullMode None\nLightingEnable 0\nDepthCheckEnable 0\nDepthWriteEnable 0\nStencilEnable 0\nBlendEnable 1\nBlendState One One\n"
    "TextureState 0\nFilter Linear Linear None\nAddress Clamp Clamp\nend\nend\nend\nend\n";

const char* const kGlowDetectPsh =
    "#version 120\nuniform sampler2D t;\n"
    "void main() { vec3 c = texture2D(t, gl_TexCoord[0].xy).rgb;\n"
    "    // Only what is near full brightness glows (lamps), in its own colour; lit steel does not.\n"
    "    gl_FragColor = vec4(c * c * smoothstep(0.88, 0.99, max(c.r, max(c.g, c.b))), 1.0); }\n";
// Always adds four samples, whatever the pass's "samples" line says, so one drops out only when
// its pc weight w is zero.
const char* const kBlurPsh =
    "#version 120\nuniform sampler2D s;\nuniform vec4 pc[4];\n"
    "void main() { vec3 c = texture2D(s, gl_TexCoord[0].xy).rgb * pc[0].w + texture2D(s, gl_TexCoord[1].xy).rgb * pc[1].w\n"
    "    + texture2D(s, gl_TexCoord[2].xy).rgb * pc[2].w + texture2D(s, gl_TexCoord[3].xy).rgb * pc[3].w;\n"
    "    gl_FragColor = vec4(c, 1.0); }\n";
const char* const kCombinePsh = "#version 120\nuniform sampler2D t;\n"
                                "void main() { gl_FragColor = vec4(texture2D(t, gl_TexCoord[0].xy).rgb * 1.2, 1.0); }\n";

} // namespace

std::vector<std::pair<std::string, std::string>> GlowChainFiles() {
    // Both blurs name the same blur.fx, which holds no direction: that has to come from the
    // texture coordinates supplied for each.
    const std::string postProcess =
        "quality 0\nend\nquality 1\nGlowDetect .\\Effect\\glowdetect.fx\nBlurH .\\Effect\\blur.fx\n"
        "BlurV .\\Effect\\blur.fx\nCombine .\\Effect\\combine.fx\nend\nquality 2\nGlowDetect .\\Effect\\glowdetect.fx\n"
        "BlurH .\\Effect\\blur.fx\nBlurV .\\Effect\\blur.fx\nCombine .\\Effect\\combine.fx\nend\n";
    // In a declaration the second line is the vertex size in bytes and each row starts with its
    // offset: blurquad is 16 + 4 + 8 + 8 = 36. A changed field moves the later offsets and the
    // size.
    return {
        {"quad.decl", "quad\n24\n0 FLOAT4 POSITIONT 0\n16 FLOAT2 TEXCOORD 0\n"},
        {"blurquad.decl", "blurquad\n36\n0 FLOAT4 POSITIONT 0\n16 COLOR COLOR 0\n20 FLOAT2 TEXCOORD 0\n28 FLOAT2 TEXCOORD 1\n"},
        {"blur4.decl", "blur4\n48\n0 FLOAT4 POSITIONT 0\n16 FLOAT2 TEXCOORD 0\n24 FLOAT2 TEXCOORD 1\n32 FLOAT2 TEXCOORD 2\n"
                       "40 FLOAT2 TEXCOORD 3\n"},
        {"glowdetect.fx", kGlowDetect},
        {"blur.fx", BlurEffect()},
        {"combine.fx", kCombine},
        {"glowdetect.psh", kGlowDetectPsh},
        {"blur.psh", kBlurPsh},
        {"combine.psh", kCombinePsh},
        {"PostProcess.txt", postProcess},
    };
}

} // namespace th::assetgen
