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

struct FuzzWorld {
    MemoryFileSystem fs;
    RendererNull renderer;
    FuzzWorld() {
        fs.files[".\\Config.cfg"] = FuzzBytes("resolution 1\r\n");
        fs.files[".\\d.decl"] = FuzzBytes("d\n32\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n");
        fs.files[".\\s.decl"] = FuzzBytes("s\n12\n0 FLOAT3 POSITION 0\n");
        fs.files[".\\p.decl"] = FuzzBytes("p\n24\n0 FLOAT3 POSITION 0\n12 FLOAT2 TEXCOORD 0\n20 COLOR COLOR 0\n");
        fs.files[".\\e.fx"] = FuzzBytes("E\ntechnique fixed\ndecl .\\d.decl\npass\nLight\n1\nstate\nCullMode Cw\nend\nend\nend\n");
        fs.files[".\\s.fx"] = FuzzBytes("S\ntechnique fixed\ndecl .\\s.decl\npass\nShadow\n1\nend\nend\n");
        fs.files[".\\p.fx"] = FuzzBytes("P\ntechnique fixed\ndecl .\\p.decl\npass\nBlend\n1\nend\nend\n");
        fs.files[".\\m.mtrl"] = FuzzBytes("M\nnoshadow\nlow\n.\\e.fx\ntechnique fixed\npass\nend\nend\n");
        fs.files[".\\p.mtrl"] = FuzzBytes("P\nnoshadow\nlow\n.\\p.fx\n");
        fs.files[".\\k.skel"] = FuzzBytes("2\nroot\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                            "tip\n0\n1 0 0\n0 1 0\n0 0 1\n1 0 0\n1 0 0\n0 1 0\n0 0 1\n-1 0 0\n");
        fs.files[".\\k.skin"] = FuzzBytes("k\n3\n0 0 0\n0 1 0\n0 0\n1 0 0\n1\n0 1\n1 0 0\n0 1 0\n0 0\n1 0 0\n1\n1 1\n"
                                            "2 0 0\n0 1 0\n0 0\n1 0 0\n1\n1 1\n");
        fs.files[".\\q.mesh"] = FuzzBytes("q\n.\\m.mtrl\nnone\n0 0 0\n1 0 1\n3\n1\n0 0 0\n0 1 0\n0 0\n1 0 0\n"
                                            "1 0 0\n0 1 0\n1 0\n1 0 0\n0 0 1\n0 1 0\n0 1\n1 0 0\n0 2 1\n");
        fs.files[".\\q4.decl"] = FuzzBytes("q\n24\n0 FLOAT4 POSITIONT 0\n16 FLOAT2 TEXCOORD 0\n");
        fs.files[".\\g.fx"] = FuzzBytes("G\ntechnique fixed\ndecl .\\q4.decl\npass\nPostProcess\n1\nsamples 4\nend\n"
                                          "pass\nPostProcess\n1\nsamples 3\nend\nend\n");
        fs.files[".\\k.anim"] = FuzzBytes(".\\k.skel\n2\ntip\n1\n1 0 0\n2\n1 0 0 0\n0.9 0 0 0.4\n");
        fs.files[".\\k.prt"] = FuzzBytes("spark\n0 0 0\n0 1 0\nnone\n4\n.\\p.mtrl\n1\n0.5\n3\n1 1 1 1\n0 0 0 0\n0.2\n0.2\n0\n"
                                           "0 -9.8 0\n1\nsphere\n2\n30\n1\n2\n1\n1\n1\n1\n1\n.\\p.mtrl\n3\n0.05\n");
        g_fileSystem = &fs;
        g_renderer = &renderer;
        renderer.Init();
        renderer.CreateDevice();
    }
};

} // namespace th
