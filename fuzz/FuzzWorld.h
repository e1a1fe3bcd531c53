// The fixed surroundings of the asset fuzz targets: an in-memory program folder with a declaration, an
// effect, a material, a skeleton and a skin that the formats under test may name, and the recording
// renderer. Made once per target process.
#pragma once

#include <string>
#include <vector>

#include "MemoryFileSystem.h"
#include "render/null/RendererNull.h"

namespace th {

inline std::vector<uint8_t> FuzzBytes(const std::string& s) { return {s.begin(), s.end()}; }

// A text file as the game's data holds it: packed files end a line only at "\r", so every "\n" of the
// fixture gains one in front.
inline std::vector<uint8_t> FuzzText(const std::string& s) {
    std::vector<uint8_t> out;
    out.reserve(s.size() + s.size() / 8);
    for (char c : s) {
        if (c == '\n') out.push_back('\r');
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

struct FuzzWorld {
    MemoryFileSystem fs;
    RendererNull renderer;
    FuzzWorld() {
        fs.files[".\\d.decl"] = FuzzText("d\n32\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n");
        fs.files[".\\s.decl"] = FuzzText("s\n12\n0 FLOAT3 POSITION 0\n");
        fs.files[".\\p.decl"] = FuzzText("p\n24\n0 FLOAT3 POSITION 0\n12 FLOAT2 TEXCOORD 0\n20 COLOR COLOR 0\n");
        fs.files[".\\e.fx"] = FuzzText("E\ntechnique fixed\ndecl .\\d.decl\npass\nLight\n1\nstate\nCullMode Cw\nend\nend\nend\n");
        fs.files[".\\s.fx"] = FuzzText("S\ntechnique fixed\ndecl .\\s.decl\npass\nShadow\n1\nend\nend\n");
        fs.files[".\\p.fx"] = FuzzText("P\ntechnique fixed\ndecl .\\p.decl\npass\nBlend\n1\nend\nend\n");
        // Both variants, so that meshes load with shadows off (the defaults) and at full quality.
        fs.files[".\\m.mtrl"] = FuzzText("M\nnoshadow\nlow\n.\\e.fx\ntechnique fixed\npass\nend\nend\n"
                                         "shadow\nhigh\n.\\e.fx\ntechnique fixed\npass\nend\nend\n");
        fs.files[".\\p.mtrl"] = FuzzText("P\nnoshadow\nlow\n.\\p.fx\nshadow\nhigh\n.\\p.fx\n");
        fs.files[".\\k.skel"] = FuzzText("2\nroot\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                         "tip\n0\n1 0 0\n0 1 0\n0 0 1\n1 0 0\n1 0 0\n0 1 0\n0 0 1\n-1 0 0\n");
        fs.files[".\\k.skin"] = FuzzText("k\n3\n0 0 0\n0 1 0\n0 0\n1 0 0\n1\n0 1\n1 0 0\n0 1 0\n0 0\n1 0 0\n1\n1 1\n"
                                         "2 0 0\n0 1 0\n0 0\n1 0 0\n1\n1 1\n");
        fs.files[".\\q.mesh"] = FuzzText("q\n.\\m.mtrl\nnone\n0 0 0\n1 0 1\n3\n1\n0 0 0\n0 1 0\n0 0\n1 0 0\n"
                                         "1 0 0\n0 1 0\n1 0\n1 0 0\n0 0 1\n0 1 0\n0 1\n1 0 0\n0 2 1\n");
        fs.files[".\\q4.decl"] = FuzzText("q\n24\n0 FLOAT4 POSITIONT 0\n16 FLOAT2 TEXCOORD 0\n");
        fs.files[".\\g.fx"] = FuzzText("G\ntechnique fixed\ndecl .\\q4.decl\npass\nPostProcess\n1\nsamples 4\nend\n"
                                       "pass\nPostProcess\n1\nsamples 3\nend\nend\n");
        fs.files[".\\k.anim"] = FuzzText(".\\k.skel\n2\ntip\n1\n1 0 0\n2\n1 0 0 0\n0.9 0 0 0.4\n");
        fs.files[".\\k.prt"] = FuzzText("spark\n0 0 0\n0 1 0\nnone\n4\n.\\p.mtrl\n1\n0.5\n3\n1 1 1 1\n0 0 0 0\n0.2\n0.2\n0\n"
                                        "0 -9.8 0\n1\nsphere\n2\n30\n1\n2\n1\n1\n1\n1\n1\n.\\p.mtrl\n3\n0.05\n");
        // For model definitions: a mesh on a bone, a skin mesh, a shadow mesh owned by q.mesh and a particle
        // system with trails on a bone.
        fs.files[".\\b.mesh"] = FuzzText("b\n.\\m.mtrl\ntip\n.\\k.skel\n0 0 0\n1 1 1\n3\n1\n0 0 0\n0 1 0\n0 0\n1 0 0\n"
                                         "1 0 0\n0 1 0\n1 0\n1 0 0\n0 0 1\n0 1 0\n0 1\n1 0 0\n0 1 2\n");
        fs.files[".\\k.smesh"] = FuzzText("ks\n.\\m.mtrl\n.\\k.skin\n0 0 0\n2 1 0\n3\n1\n0 1 2\nnone\n");
        fs.files[".\\c.shadow"] = FuzzText("c\n.\\s.fx\n.\\s.fx\n.\\q.mesh\n3\n0 0 0\n1 0 0\n0 0 1\n2\n0 1 0\n0 2 1\n"
                                           "0 -1 0\n0 1 2\n3\n0 1 0 1\n0 1 1 2\n0 1 2 0\n");
        fs.files[".\\t.prt"] = FuzzText("spark\n0 0 0\n0 1 0\n.\\k.skel\ntip\n3\n.\\p.mtrl\n0.5\n0.5\n2\n1 1 1 1\n"
                                        "0 0 0 0\n0.2\n0.2\n1\n0\n10\n1\n2\n0.1\n0.1\n0.1\n0.1\n1\n.\\p.mtrl\n3\n0.05\n");
        g_fileSystem = &fs;
        g_renderer = &renderer;
        renderer.Init();
        renderer.CreateDevice();
    }
};

} // namespace th
