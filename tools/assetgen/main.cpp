// assetgen: makes the game's assets from the short descriptions kept under assets/. Deterministic (the same
// descriptions give the same bytes); run by the build into the game folder.
//
//   assetgen ui-textures DESCRIPTION OUT_DIR   the interface textures (see assets/ui/textures.txt)
//   assetgen glow-chain OUT_DIR                   ".\Effect\PostProcess.txt" and the glow chain's effects
//   assetgen sounds OUT_DIR                       the machines' sounds, the interface click and the music
//   assetgen models MODELS_DIR GAME_DIR            every model of assets/models, their shared effects and the
//                                                 assembly's status icons
//   assetgen app-icon MODELS_DIR MODEL OUT_DIR     the desktop icon drawn from one model, in the hicolor sizes
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppIcon.h"
#include "Models.h"
#include "PostEffects.h"
#include "Sounds.h"
#include "UiTextures.h"
#include "render/PngImage.h"

namespace {

// Picks a command from the argument count and first word, has the generators build their files in
// memory, and writes those whose bytes differ from what is on disk. The models and ui-textures
// commands parse all their descriptions before the first write, so a bad description leaves the
// output folder as it was. Messages go to stderr, and the exit code is 0 for success, 1 for a
// failed read, parse or write, and 2 for a wrong command line. Help that was asked for goes to
// stdout and counts as success.
int Usage(FILE* out) {
    std::fputs("usage: assetgen ui-textures DESCRIPTION OUT_DIR\n"
               "       assetgen glow-chain OUT_DIR\n"
               "       assetgen sounds OUT_DIR\n"
               "       assetgen models MODELS_DIR GAME_DIR\n"
               "       assetgen app-icon MODELS_DIR MODEL OUT_DIR\n"
               "Writes the interface textures a description lists, one .tga file each, into OUT_DIR.\n"
               "A description line is \"Name.tga WIDTH HEIGHT STYLE COLOUR [COLOUR]\"; lines starting with # are\n"
               "comments. Styles: flat, panel, bevel, pressed, field, arrow-up, arrow-down, tick, thumb, veil.\n"
               "glow-chain writes PostProcess.txt (effect qualities 0, 1 and 2) and the glow chain's files into OUT_DIR.\n"
               "sounds writes Engine, Body, Color, Assembly, End and Click.wav and the music loop BGM.wav into OUT_DIR.\n"
               "models reads MODELS_DIR/palette.txt and every other MODELS_DIR/*.txt (one model each) and writes\n"
               "Entity/NAME/..., the shared Effect/ files and UIFiles/Icon*.tga under GAME_DIR.\n"
               "app-icon draws MODELS_DIR/MODEL.txt as the desktop icon: OUT_DIR/SIZExSIZE/apps/tarnholt.png for the\n"
               "sizes 48, 64, 128 and 256.\n"
               "A model description: \"model NAME small|big|item [KIND]\" first, then one entry a line:\n"
               "  box|wedge SWATCH X0 Y0 Z0 X1 Y1 Z1      bevel SWATCH X0 Y0 Z0 X1 Y1 Z1 CUT\n"
               "  cyl SWATCH X Y Z R LENGTH               cone SWATCH X Y Z R0 R1 LENGTH\n"
               "  torus SWATCH X Y Z R TUBE               prism SWATCH FROM TO A B A B A B ...\n"
               "  bone NAME PARENT X Y Z                  shadow X0 Y0 Z0 X1 Y1 Z1\n"
               "  clip NAME BONE move|spin|swing FRAMES X Y Z   emit NAME smoke|fire|spark|paint X Y Z\n"
               "Shapes take axis=x|y|z, seg=3..32 and bone=NAME at the end of the line. A palette line is\n"
               "\"swatch NAME PATTERN #RRGGBB [#RRGGBB]\" (plain, panel, belt, stripe, hazard, arrow, grille, tread, glow).\n",
               out);
    return out == stdout ? 0 : 2;
}

// Writes a file only when its bytes change, so the build does not see fresh files every time.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes) {
    // A file that does not exist yet simply fails to open, and control goes on to the write.
    std::ifstream in(path, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), {}) == bytes) return true;
    // The old file is closed before it is replaced, since some systems refuse to rename over an
    // open one.
    in.close();
    // The new bytes go into a neighbour of the target first, so the rename stays within one folder
    // and an interrupted write does not leave the target half written.
    const auto temporary = path.string() + ".tmp";
    {
        // The inner block ends the stream's life, which flushes and closes the temporary file
        // before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    // With an error code the rename reports failure through the return value instead of throwing.
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

// The text is left untouched when the file cannot be opened. Binary mode keeps line ends as they
// are on disk.
bool ReadText(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Text files get "\r\n" line ends: packed files end their lines only there (loose ones take either).
std::string GameBytes(const std::filesystem::path& name, const std::string& bytes) {
    // An inserted carriage return would corrupt an image or a sound. Any other extension is
    // treated as text, so a new binary kind has to be added to this test.
    const std::string ext = name.extension().string();
    if (ext == ".tga" || ext == ".wav") return bytes;
    std::string out;
    // Room for one added byte in sixteen; the string still grows by itself if the lines are
    // shorter.
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A line end that already has its carriage return is left alone, so "a\nb\r\n" becomes
        // "a\r\nb\r\n" and a second pass would change nothing.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

// Files are written in list order and the first failure stops the loop, leaving the earlier ones
// in place. If a name occurs twice, the later entry wins.
bool WriteAll(const std::filesystem::path& root, const th::assetgen::FileList& files) {
    for (const auto& [name, text] : files) {
        const std::string bytes = GameBytes(name, text);
        std::error_code ec;
        // The result is not checked here: if the folder is still missing, the write below fails
        // and reports the path.
        std::filesystem::create_directories((root / name).parent_path(), ec);
        if (!WriteIfChanged(root / name, bytes)) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", (root / name).string().c_str());
            return false;
        }
    }
    return true;
}

bool LoadPalette(const std::filesystem::path& folder, th::assetgen::Palette& palette) {
    std::string text, error;
    const auto paletteFile = folder / "palette.txt";
    if (!ReadText(paletteFile, text)) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", paletteFile.string().c_str());
        return false;
    }
    // The path is handed to the reader for use in its messages, so its error is printed here
    // without adding the file name.
    if (!th::assetgen::ReadPalette(text, paletteFile.string(), palette, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool LoadModel(const std::filesystem::path& path, const th::assetgen::Palette& palette, th::assetgen::ModelRecipe& model) {
    std::string text, error;
    // The parser runs only if the read succeeded. ReadText sets no error, so an empty one is taken
    // below to mean that the file could not be read.
    if (!ReadText(path, text) || !th::assetgen::ReadModelDescription(text, path.string(), palette, model, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.empty() ? ("cannot read " + path.string()).c_str() : error.c_str());
        return false;
    }
    return true;
}

// The desktop icon in each size the desktop menus ask for.
int AppIcons(const std::filesystem::path& folder, const std::string& modelName, const std::filesystem::path& out) {
    using namespace th::assetgen;
    Palette palette;
    ModelRecipe model;
    // The order matters: the model's description is read against the palette, so the palette has
    // to be loaded first. Each loader has already printed its message when it returns false.
    if (!LoadPalette(folder, palette) || !LoadModel(folder / (modelName + ".txt"), palette, model)) return 1;
    const std::vector<ModelTriangle> triangles = ModelTriangles(model);
    const std::vector<Rgba> atlas = DrawAtlas(palette);
    // The atlas comes as a bare pixel array and is taken to be square, so its side is the root of
    // the count: 65,536 pixels give 256. Rounding keeps a root that falls just short of a whole
    // number from losing a pixel.
    const int atlasSize = static_cast<int>(std::lround(std::sqrt(static_cast<double>(atlas.size()))));
    // The icon is drawn anew for each size instead of being scaled from one picture. Sizes written
    // before a failure stay on disk.
    for (const int size : {48, 64, 128, 256}) {
        th::RgbaImage image;
        image.width = image.height = size;
        // Flattens the pixels into the four-bytes-a-pixel array that the PNG encoder is given.
        for (const Rgba& p : DrawAppIcon(triangles, atlas, atlasSize, size))
            image.pixels.insert(image.pixels.end(), {p.r, p.g, p.b, p.a});
        std::vector<uint8_t> png;
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const auto path = out / sizeName / "apps" / "tarnholt.png";
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!th::EncodePng(image, png) || !WriteIfChanged(path, std::string(png.begin(), png.end()))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}

// Every model description in a folder (sorted by name, so the output does not depend on the folder's order).
int Models(const std::filesystem::path& folder, const std::filesystem::path& game) {
    using namespace th::assetgen;
    Palette palette;
    // Loading the palette first also catches a missing folder, which the listing below would pass
    // over as an empty one.
    if (!LoadPalette(folder, palette)) return 1;
    std::vector<std::filesystem::path> descriptions;
    std::error_code ec;
    // The error code makes a folder that cannot be opened yield no entries instead of an
    // exception. The palette shares the .txt extension, so it is left out by name.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "palette.txt") descriptions.push_back(entry.path());
    // The order also decides which of several bad descriptions is reported.
    std::sort(descriptions.begin(), descriptions.end());
    FileList files = SharedModelFiles(palette);
    for (const FileList& more : {AssemblyIcons(palette)})
        files.insert(files.end(), more.begin(), more.end());
    for (const auto& path : descriptions) {
        ModelRecipe model;
        // Returning here is still before any write, because the files are only collected in this
        // loop.
        if (!LoadModel(path, palette, model)) return 1;
        const FileList more = ModelFiles(model);
        files.insert(files.end(), more.begin(), more.end());
    }
    return WriteAll(game, files) ? 0 : 1;
}

} // namespace

// argc counts the program's own name, so a command with one argument has argc 3.
int main(int argc, char** argv) {
    using namespace th::assetgen;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(stdout);
    if (argc == 3 && (std::string(argv[1]) == "glow-chain" || std::string(argv[1]) == "sounds")) {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        // Both generators return name and content pairs, so one loop serves them. GameBytes passes
        // the .wav files through and gives the effect texts their line ends.
        for (const auto& [name, text] : std::string(argv[1]) == "sounds" ? SoundFiles() : GlowChainFiles())
            if (!WriteIfChanged(std::filesystem::path(argv[2]) / name, GameBytes(name, text))) {
                std::fprintf(stderr, "assetgen: cannot write %s\n", name.c_str());
                return 1;
            }
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "models") return Models(argv[2], argv[3]);
    if (argc == 5 && std::string(argv[1]) == "app-icon") return AppIcons(argv[2], argv[3], argv[4]);
    // What arrives here matched no command above. The models command also has four arguments, so
    // it must be tested before this line, which would otherwise answer it with the usage text.
    if (argc != 4 || std::string(argv[1]) != "ui-textures") return Usage(stderr);
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<TextureRecipe> recipes;
    std::string error;
    // The description's path is passed along so that a message starts with the file and line.
    if (!ReadTextureDescriptions(text, argv[2], recipes, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[3], ec);
    for (const TextureRecipe& s : recipes) {
        // The parser has refused names with slashes, so each texture lands directly in the output
        // folder.
        const auto path = std::filesystem::path(argv[3]) / s.name;
        // Texture bytes skip GameBytes, which would return a .tga unchanged.
        if (!WriteIfChanged(path, EncodeTga(s.width, s.height, DrawTexture(s)))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
