// mapc: prints a map file as text, builds a map file from text, and checks that a map's line can start,
// with the game's own reader and mission start run headless.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "MapText.h"
#include "core/math/MathLib.h"
#include "fs/FileSystem.h"
#include "game/maps/MissionCode.h"
#include "game/maps/MissionLine.h"

namespace {

// Command-line front end for map files, in which main picks one command by name and argument
// count. Text and Check load a map through ReadDocument, which opens it with the game's file
// system by way of MapSource; Build goes from parsed text to the record writers. Code and Uncode
// work on the file's raw bytes with ordinary streams, and use the game's readers to refuse bad
// input. Failures go to stderr through Fail, while the verdict of Check on a map it could open
// goes to stdout.
constexpr const char* kUsage =
    "usage: mapc text MAP.fct          print the map as text (header lines, then one line per entity)\n"
    "       mapc build MAP.txt OUT.fct  write the map file the text describes (a count line must match\n"
    "                                   the number of records)\n"
    "       mapc check MAP.fct          read the map and link its line as the game does; prints a line\n"
    "                                   starting with \"ok\" (exit 0) or \"error\" (exit 1)\n"
    "       mapc code MAP.fct           print the map's mission code, the line players paste to share it\n"
    "       mapc uncode CODE OUT.fct    check a mission code as the game does and write its map file\n"
    "       mapc --help\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "mapc: %s\n", message.c_str());
    return 1;
}

// Opens a disk file through the game's file system rooted at its folder, as the game opens maps.
struct MapSource {
    // Declared before the file pointer and alive until the destructor body has run, so the file is
    // closed while its file system still exists.
    th::FileSystem fs;
    th::IFile* file = nullptr;
    explicit MapSource(const std::string& path) : fs(Folder(path)) {
        // A failed mount leaves the file null, which callers see in the same way as a file that
        // cannot be opened.
        if (!fs.Mount()) return;
        // The disk folder becomes the root, so "maps/a.fct" is opened as .\a.fct inside "maps".
        file = fs.Open((".\\" + Name(path)).c_str(), th::FileRead);
    }
    ~MapSource() { fs.Close(file); }
    // "maps/a.fct" gives "maps", "a.fct" gives "." and "/a.fct" gives "/", where cutting at the
    // slash would leave an empty name.
    static std::string Folder(const std::string& p) {
        const size_t slash = p.rfind('/');
        return slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    }
    static std::string Name(const std::string& p) {
        const size_t slash = p.rfind('/');
        return slash == std::string::npos ? p : p.substr(slash + 1);
    }
};

// Reads header and records; `complete` is false when the file ends before the count is reached.
bool ReadDocument(const std::string& path, th::MapDocument& map, bool& complete, std::string& error) {
    // Closes the file on each return path below. The result is true even for a map that is cut
    // short, so callers must look at the complete flag as well.
    MapSource source(path);
    if (!source.file) {
        error = "cannot open " + path;
        return false;
    }
    if (!th::ReadMapHeader(*source.file, map.header)) {
        error = path + " is too short to hold a map header";
        return false;
    }
    complete = true;
    // A count of zero or less reads no records and still counts as complete.
    for (int i = 0; i < map.header.entityCount; ++i) {
        th::MapEntity e;
        if (!th::ReadMapRecord(*source.file, e)) {
            complete = false;
            break;
        }
        map.entities.push_back(std::move(e));
    }
    if (complete && !source.file->IsEOF())
        std::fprintf(stderr, "mapc: %s has %d bytes after its last record; they are ignored\n", path.c_str(),
                     source.file->GetSize() - source.file->Tell());
    return true;
}

int Text(const char* path) {
    th::MapDocument map;
    bool complete = false;
    std::string error;
    if (!ReadDocument(path, map, complete, error)) return Fail(error);
    // Printed before the completeness test, so the records that could be read are shown even when
    // the command then fails.
    std::fputs(th::MapToText(map).c_str(), stdout);
    if (!complete) return Fail(std::string(path) + " ends inside a record");
    return 0;
}

int Build(const char* textPath, const char* outPath) {
    std::ifstream in(textPath, std::ios::binary);
    if (!in) return Fail(std::string("cannot open ") + textPath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    th::MapDocument map;
    std::string error;
    // The text is parsed in full before the output is opened, so a mistake in it leaves an
    // existing map file untouched.
    if (!th::MapFromText(text, map, error)) return Fail(std::string(textPath) + ": " + error);
    th::FileSystem fs(MapSource::Folder(outPath));
    th::IFile* out = fs.Open((".\\" + MapSource::Name(outPath)).c_str(), th::FileWrite);
    if (!out) return Fail(std::string("cannot write ") + outPath);
    bool ok = th::WriteMapHeader(*out, map.header);
    for (const th::MapEntity& e : map.entities)
        ok = ok && th::WriteMapRecord(*out, e);
    fs.Close(out);
    return ok ? 0 : Fail(std::string("cannot write ") + outPath);
}

int Check(const char* path) {
    th::MapDocument map;
    bool complete = false;
    std::string error;
    if (!ReadDocument(path, map, complete, error)) return Fail(error);
    // Verdicts go to stdout, where a script can read them beside the "ok" line; only a map that
    // could not be loaded goes through Fail.
    auto report = [](const std::string& what) {
        std::printf("error: %s\n", what.c_str());
        return 1;
    };
    // Records are counted from 1: with four read in full, the broken one is number 5.
    if (!complete) return report("the file ends inside record " + std::to_string(map.entities.size() + 1));
    th::MissionLine line;
    bool linking = false;
    const std::string why = th::CheckPlayableMap(map, line, linking);
    // An empty reason means the line could be linked; anything else is the text to report.
    if (!why.empty()) return report(why);
    std::printf("ok: %zu nodes (%s), %d start nodes linked, %d assembly nodes\n", line.nodes.size(),
                th::DescribeNodeCounts(line).c_str(), line.startCount, line.assemblyCount);
    return 0;
}

std::string ReadDiskFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    // Taken before the read, so it tells only whether the file could be opened.
    ok = static_cast<bool>(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Code(const char* path) {
    bool opened = false;
    const std::string bytes = ReadDiskFile(path, opened);
    if (!opened) return Fail(std::string("cannot open ") + path);
    th::MapDocument map;
    std::string error;
    // The decoded map is not used further. This step only checks that the bytes form a map; the
    // code is then made from the bytes themselves.
    if (!th::ReadMapBytes(bytes, map, error)) return Fail(std::string(path) + ": " + error);
    std::printf("%s\n", th::EncodeMissionCode(bytes).c_str());
    return 0;
}

int Uncode(const char* code, const char* outPath) {
    std::string bytes, error;
    // The output is opened only after the code is accepted, so a refused code neither creates nor
    // empties a file.
    if (!th::ReadMissionCode(code, bytes, error)) return Fail("refused: " + error);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested below.
    out.close();
    return out ? 0 : Fail(std::string("cannot write ") + outPath);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "text" && argc == 3) return Text(argv[2]);
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    if (command == "code" && argc == 3) return Code(argv[2]);
    if (command == "uncode" && argc == 4) return Uncode(argv[2], argv[3]);
    // Reached for an unknown command, a wrong number of arguments or no command. The exit code 2
    // differs from the 1 of a failed command.
    std::fputs(kUsage, stderr);
    return 2;
}
