// assetgen: makes the game's assets from the short descriptions kept under assets/. Deterministic (the same
// descriptions give the same bytes); run by the build into the game folder.
//
//   assetgen ui-textures DESCRIPTION OUT_DIR   the interface textures (see assets/ui/textures.txt)
//   assetgen glow-chain OUT_DIR                   ".\Effect\PostProcess.txt" and the glow chain's effects
//   assetgen sounds OUT_DIR                       the machines' sounds, the interface click and the music
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PostEffects.h"
#include "Sounds.h"
#include "UiTextures.h"

namespace {

int Usage(FILE* out) {
    std::fputs("usage: assetgen ui-textures DESCRIPTION OUT_DIR\n"
               "       assetgen glow-chain OUT_DIR\n"
               "       assetgen sounds OUT_DIR\n"
               "Writes the interface textures a description lists, one .tga file each, into OUT_DIR.\n"
               "A description line is \"Name.tga WIDTH HEIGHT STYLE COLOUR [COLOUR]\"; lines starting with # are\n"
               "comments. Styles: flat, panel, bevel, pressed, field, arrow-up, arrow-down, tick, thumb.\n"
               "glow-chain writes PostProcess.txt (effect qualities 0, 1 and 2) and the glow chain's files into OUT_DIR.\n"
               "sounds writes Engine, Body, Color, Assembly, End and Click.wav and the music loop BGM.wav into OUT_DIR.\n",
               out);
    return out == stdout ? 0 : 2;
}

// Writes a file only when its bytes change, so the build does not see fresh files every time.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), {}) == bytes) return true;
    in.close();
    const auto temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    using namespace th::assetgen;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(stdout);
    if (argc == 3 && (std::string(argv[1]) == "glow-chain" || std::string(argv[1]) == "sounds")) {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        for (const auto& [name, text] : std::string(argv[1]) == "sounds" ? SoundFiles() : GlowChainFiles())
            if (!WriteIfChanged(std::filesystem::path(argv[2]) / name, text)) {
                std::fprintf(stderr, "assetgen: cannot write %s\n", name.c_str());
                return 1;
            }
        return 0;
    }
    if (argc != 4 || std::string(argv[1]) != "ui-textures") return Usage(stderr);
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<TextureRecipe> recipes;
    std::string error;
    if (!ReadTextureDescriptions(text, argv[2], recipes, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[3], ec);
    for (const TextureRecipe& s : recipes) {
        const auto path = std::filesystem::path(argv[3]) / s.name;
        if (!WriteIfChanged(path, EncodeTga(s.width, s.height, DrawTexture(s)))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
