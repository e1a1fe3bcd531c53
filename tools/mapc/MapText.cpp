// Map text form: "time", "cars" and "count" lines, then "<kind> <size> <rotation> <x> <z> <model>" lines.
#include "MapText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace th {

namespace {

// Converts a MapDocument to text and back. The position of a word in kKinds is its kind number in
// both directions. MapFromText handles header and record lines as they come, in any order, but
// collects the rows of a drawing and passes them to EntitiesFromDrawing after the last line, so
// drawn entities follow the listed ones. Only then is the record count known and checked. The
// first error ends the reading with a message, and the document may by then be partly filled.
constexpr const char* kKinds[] = {"none", "path", "turnpoint", "start", "end", "engine", "color", "body", "assembly"};

std::string Number(float v) {
    char text[32];
    // For example 0.1f is written as 0.100000001, which strtof reads back as the same float.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v)); // nine digits give the float back exactly
    return text;
}

bool ParseWhole(const std::string& word, long& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success, so an old value
    // must be removed first. The end pointer catches the rest: "12x" stops at the x and is
    // refused.
    errno = 0;
    out = std::strtol(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool ParseReal(const std::string& word, float& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return *end == '\0';
}

// A drawing of the map, one "|" line per row of cells: paths as arrows (< > ^ v, the way items run), turn
// points as "+", big nodes as 2 x 2 blocks of their letter (S start, E end, M engine, B body, C colour,
// A assembly), "." for an empty cell. The drawing is centred on the 32 x 32 grid; the top row is the far
// side of the default camera (-z), the left column -x.
bool EntitiesFromDrawing(const std::vector<std::pair<int, std::string>>& rows, std::vector<MapEntity>& out, std::string& error) {
    const int height = static_cast<int>(rows.size());
    int width = 0;
    for (const auto& [number, row] : rows)
        width = std::max(width, static_cast<int>(row.size()));
    if (width > 32 || height > 32) {
        error = "line " + std::to_string(rows.front().first) + ": a drawing is at most 32 cells wide and 32 high";
        return false;
    }
    // A drawing 6 wide and 2 high starts at column 13 and row 15. With an odd width the spare cell
    // is on the right: 5 wide also starts at 13.
    const int col0 = (32 - width) / 2, row0 = (32 - height) / 2;
    // Anything outside the drawing, or past the end of a short row, reads as empty, so the 2 x 2
    // test below needs no bounds checks of its own.
    auto at = [&](int r, int c) {
        return r >= 0 && r < height && c >= 0 && c < static_cast<int>(rows[static_cast<size_t>(r)].second.size())
                   ? rows[static_cast<size_t>(r)].second[static_cast<size_t>(c)]
                   : '.';
    };
    std::vector<std::vector<bool>> used(static_cast<size_t>(height), std::vector<bool>(32, false));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const char ch = at(r, c);
            if (ch == '.' || ch == ' ' || used[static_cast<size_t>(r)][static_cast<size_t>(c)]) continue;
            MapEntity e;
            e.rotation = 1;
            // Cells are 25 units wide and these are their centres: column 0 is at -387.5, column
            // 16 at 12.5 and column 31 at 387.5.
            const float x = -387.5f + 25.0f * static_cast<float>(col0 + c), z = -387.5f + 25.0f * static_cast<float>(row0 + r);
            const int direction = ch == '<' ? 1 : ch == 'v' ? 2 : ch == '>' ? 3 : ch == '^' ? 4 : 0;
            // The kind numbers here must agree with the positions in kKinds.
            static const struct {
                char letter;
                int kind;
                const char* model;
            } kBig[] = {{'S', 3, "Start"}, {'E', 4, "End"},  {'M', 5, "Engine"},
                        {'C', 6, "Color"}, {'B', 7, "Body"}, {'A', 8, "Assembly"}};
            if (direction) {
                e.kind = 1, e.rotation = direction, e.x = x, e.z = z, e.modelPath = ".\\Entity\\Path\\Path.mdl";
            } else if (ch == '+') {
                e.kind = 2, e.x = x, e.z = z, e.modelPath = ".\\Entity\\TurnPoint\\TurnPoint.mdl";
            } else {
                const auto* big = std::find_if(std::begin(kBig), std::end(kBig), [ch](const auto& b) { return b.letter == ch; });
                // Rows are read from the top and cells from the left, so the first cell met of a
                // block is its top left one; the other three must carry the same letter.
                if (big == std::end(kBig) || at(r, c + 1) != ch || at(r + 1, c) != ch || at(r + 1, c + 1) != ch) {
                    error = "line " + std::to_string(rows[static_cast<size_t>(r)].first) + ": \"" + std::string(1, ch) +
                            "\" at column " + std::to_string(c + 1) + " is not a path, a turn point or a 2 x 2 node";
                    return false;
                }
                // Marks the other three cells, so the scan does not take them for the start of
                // another block.
                used[static_cast<size_t>(r)][static_cast<size_t>(c + 1)] = true;
                used[static_cast<size_t>(r + 1)][static_cast<size_t>(c)] =
                    used[static_cast<size_t>(r + 1)][static_cast<size_t>(c + 1)] = true;
                // Half a cell further each way is the corner where the four cells meet: a block
                // whose top left cell is centred on 12.5 sits at 25.
                e.kind = big->kind, e.size = 1, e.x = x + 12.5f, e.z = z + 12.5f;
                e.modelPath = std::string(".\\Entity\\") + big->model + "\\" + big->model + ".mdl";
            }
            out.push_back(std::move(e));
        }
    return true;
}

} // namespace

const char* KindKeyword(int kind) { return kind >= 0 && kind <= 8 ? kKinds[kind] : nullptr; }

// -1 is also what the word "-1" itself gives, so a caller that accepts that number has to look at
// the word too, as MapFromText does.
int KindFromText(const std::string& word) {
    for (int k = 0; k <= 8; ++k)
        if (word == kKinds[k]) return k;
    long n;
    return ParseWhole(word, n) && n >= INT32_MIN && n <= INT32_MAX ? static_cast<int>(n) : -1;
}

std::string MapToText(const MapDocument& map) {
    std::string out = "# Tarnholt map: time limit in minutes, car target, record count, then one line per entity:\n"
                      "# kind size rotation x z model\n";
    out += "time " + Number(map.header.timeLimitMinutes) + "\n";
    out += "cars " + std::to_string(map.header.carTarget) + "\n";
    out += "count " + std::to_string(map.header.entityCount) + "\n";
    for (const MapEntity& e : map.entities) {
        const char* kind = KindKeyword(e.kind);
        // A kind without a keyword is written as its number, which KindFromText accepts as well.
        out += (kind ? std::string(kind) : std::to_string(e.kind)) + " ";
        out += e.size == 0 ? "small" : e.size == 1 ? "big" : std::to_string(e.size);
        out += " " + std::to_string(e.rotation) + " " + Number(e.x) + " " + Number(e.z) + " " + e.modelPath + "\n";
    }
    return out;
}

bool MapFromText(const std::string& text, MapDocument& map, std::string& error) {
    map = MapDocument{};
    bool haveCount = false, haveTime = false, haveCars = false;
    std::istringstream in(text);
    std::string line;
    std::vector<std::pair<int, std::string>> drawing;
    // Blank and comment lines are counted too, so the number in a message is the one an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '|') {
            // The closing bar is optional and whatever follows it is dropped: in "|..>>|" the
            // second bar is at 5, so four characters are taken from position 1.
            drawing.emplace_back(
                number, line.substr(1, line.find('|', 1) == std::string::npos ? std::string::npos : line.find('|', 1) - 1));
            continue;
        }
        std::istringstream words(line);
        std::string first;
        words >> first;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        long n = 0;
        std::string word;
        if (first == "time") {
            words >> word;
            if (!ParseReal(word, map.header.timeLimitMinutes)) return bad("time needs a number of minutes");
            haveTime = true;
        } else if (first == "cars" || first == "count") {
            words >> word;
            // long can be wider than the 32-bit header field, so the range is checked before the
            // cast.
            if (!ParseWhole(word, n) || n < INT32_MIN || n > INT32_MAX) return bad(first + " needs a whole number");
            (first == "cars" ? map.header.carTarget : map.header.entityCount) = static_cast<int32_t>(n);
            (first == "cars" ? haveCars : haveCount) = true;
        } else {
            MapEntity e;
            e.kind = KindFromText(first);
            if (e.kind < 0 && first != "-1") return bad("unknown kind \"" + first + "\"");
            std::string size, rotation, x, z;
            // A missing field leaves its string empty, and the parsers refuse an empty word, so
            // short lines end in an error below.
            words >> size >> rotation >> x >> z;
            if (size == "small") e.size = 0;
            else if (size == "big") e.size = 1;
            else if (ParseWhole(size, n)) e.size = static_cast<int32_t>(n);
            else return bad("size must be small, big or a number");
            if (!ParseWhole(rotation, n)) return bad("rotation must be a whole number");
            e.rotation = static_cast<int32_t>(n);
            if (!ParseReal(x, e.x) || !ParseReal(z, e.z)) return bad("x and z must be numbers");
            // The model path is the rest of the line, so it may contain spaces; only the single
            // space that separates it from z is removed.
            std::getline(words, e.modelPath);
            if (!e.modelPath.empty() && e.modelPath[0] == ' ') e.modelPath.erase(0, 1);
            map.entities.push_back(std::move(e));
        }
    }
    if (!haveTime || !haveCars) {
        error = "a map needs a time line and a cars line";
        return false;
    }
    if (!drawing.empty() && !EntitiesFromDrawing(drawing, map.entities, error)) return false;
    // The header's count is what the game reads: it must be the number of records written.
    const auto records = static_cast<int32_t>(map.entities.size());
    // The count line may be left out. When present it has to cover listed and drawn entities
    // together.
    if (haveCount && map.header.entityCount != records) {
        error = "the count line says " + std::to_string(map.header.entityCount) + " records but the text has " +
                std::to_string(records);
        return false;
    }
    map.header.entityCount = records;
    return true;
}

} // namespace th
