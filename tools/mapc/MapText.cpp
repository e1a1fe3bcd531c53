// Map text form: "time", "cars" and "count" lines, then "<kind> <size> <rotation> <x> <z> <model>" lines.
#include "MapText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace th {

namespace {

constexpr const char* kKinds[] = {"none", "path", "turnpoint", "start", "end", "engine", "color", "body", "assembly"};

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v)); // nine digits give the float back exactly
    return text;
}

bool ParseWhole(const std::string& word, long& out) {
    if (word.empty()) return false;
    char* end = nullptr;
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

} // namespace

const char* KindKeyword(int kind) { return kind >= 0 && kind <= 8 ? kKinds[kind] : nullptr; }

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
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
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
            if (!ParseWhole(word, n) || n < INT32_MIN || n > INT32_MAX) return bad(first + " needs a whole number");
            (first == "cars" ? map.header.carTarget : map.header.entityCount) = static_cast<int32_t>(n);
            (first == "cars" ? haveCars : haveCount) = true;
        } else {
            MapEntity e;
            e.kind = KindFromText(first);
            if (e.kind < 0 && first != "-1") return bad("unknown kind \"" + first + "\"");
            std::string size, rotation, x, z;
            words >> size >> rotation >> x >> z;
            if (size == "small")
                e.size = 0;
            else if (size == "big")
                e.size = 1;
            else if (ParseWhole(size, n))
                e.size = static_cast<int32_t>(n);
            else
                return bad("size must be small, big or a number");
            if (!ParseWhole(rotation, n)) return bad("rotation must be a whole number");
            e.rotation = static_cast<int32_t>(n);
            if (!ParseReal(x, e.x) || !ParseReal(z, e.z)) return bad("x and z must be numbers");
            std::getline(words, e.modelPath);
            if (!e.modelPath.empty() && e.modelPath[0] == ' ') e.modelPath.erase(0, 1);
            map.entities.push_back(std::move(e));
        }
    }
    if (!haveTime || !haveCars) {
        error = "a map needs a time line and a cars line";
        return false;
    }
    // The header's count is what the game reads: it must be the number of records written.
    const auto records = static_cast<int32_t>(map.entities.size());
    if (haveCount && map.header.entityCount != records) {
        error = "the count line says " + std::to_string(map.header.entityCount) + " records but the text has " +
                std::to_string(records);
        return false;
    }
    map.header.entityCount = records;
    return true;
}

} // namespace th
