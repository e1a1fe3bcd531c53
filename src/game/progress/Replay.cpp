// Replay files (see Replay.h).
#include "game/progress/Replay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Crc32.h"
#include "core/TextFields.h"
#include "game/GameTypes.h"

namespace th {

namespace {

// Turns a recorded run into checksummed text and back. Writing puts the version line first, then
// the run's fields and its clicks, and closes with a CRC-32 of all the text so far. Reading goes
// the other way round: the size and the checksum are tested before the first field is looked at,
// then the lines fill a local replay that reaches the caller only when the whole text has passed.
// Only the version line has a fixed place; the other fields are known by their first word and may
// come in any order, once each.
constexpr const char* kMagic = "tarnholt-replay";
// Version 2 added the map's checksum; a version 1 run cannot be matched to its map and is refused.
constexpr int kVersion = 2;
// Every cell centre of the grid lies inside this square (32 cells of 25 units round the origin).
constexpr float kGridHalf = 400;

// A coordinate on the grid: a finite decimal number within its half-width.
bool ParseCoordinate(std::string_view word, float& value) {
    // The word is a view with no terminator, which strtof needs, so it is copied; the limit of 48
    // leaves room for the zero in the 64 bytes.
    if (word.empty() || word.size() > 48) return false;
    char buffer[64];
    std::memcpy(buffer, word.data(), word.size());
    buffer[word.size()] = '\0';
    // Keeps out forms strtof would take: "1e2", "0x10", "inf" and "nan" all stop here.
    for (const char* c = buffer; *c; ++c)
        if (!(std::isdigit(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.')) return false;
    char* end = nullptr;
    const float v = std::strtof(buffer, &end);
    // The conversion must use the whole word, so "1-2", "1.2.3" and a lone "-" are refused.
    // Exactly 400 or -400 still passes.
    if (end != buffer + word.size() || !std::isfinite(v) || std::fabs(v) > kGridHalf) return false;
    value = v;
    return true;
}

// Splits at spaces, and a run of spaces gives no empty word. The words are views into `line`: they
// must not outlive it, and ParseReplay uses their position in it to find where a mission's name
// starts.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The shortest plain decimal that reads back as exactly `v` (never an exponent, which the reader refuses).
std::string Coordinate(float v) {
    char text[64];
    // With no precision given, to_chars picks the fewest digits that restore the same float, so
    // 12.5 is written "12.5". A value that does not fit the buffer is written as "0".
    const auto [end, code] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return code == std::errc{} ? std::string(text, end) : std::string("0");
}

} // namespace

std::string ReplayPath(const std::string& mission, int mode) {
    // Any mode other than survival gets the plain ".rpl" name.
    return std::string(kReplayFolder) + "\\" + mission + (mode == GameModeSurvival ? ".survival.rpl" : ".rpl");
}

std::string FormatReplay(const Replay& r) {
    std::string text = std::string(kMagic) + " " + std::to_string(kVersion) + "\r\n";
    text += "mission " + r.mission + "\r\n";
    char map[32];
    std::snprintf(map, sizeof map, "map %08x\r\n", r.mapHash);
    text += map;
    text += std::string("mode ") + (r.mode == GameModeSurvival ? "survival" : "normal") + "\r\n";
    text += "seed " + std::to_string(r.seed) + "\r\n";
    text += "result " + std::to_string(r.seconds) + " " + std::to_string(r.cars) + "\r\n";
    text += "hints " + std::to_string(r.hints) + "\r\n";
    text += std::string("autoplay ") + (r.autoplay ? "1" : "0") + "\r\n";
    for (const ReplayClick& c : r.clicks)
        text += "click " + std::to_string(c.timeMs) + " " + Coordinate(c.x) + " " + Coordinate(c.z) + "\r\n";
    char end[32];
    // The sum covers the text up to and including the line break before "end", the same bytes
    // ParseReplay sums, so nothing may be added to `text` after this. The padding matters too: the
    // reader wants eight digits, so 1a2b goes out as 00001a2b.
    std::snprintf(end, sizeof end, "end %08x\r\n", Crc32(text));
    return text + end;
}

bool ParseReplay(std::string_view text, Replay& out, std::string& error) {
    if (text.size() > kMaxReplayBytes) return error = "too large", false;
    // The checksum line first: a file cut short or changed anywhere is refused before anything is read.
    const size_t endLine = text.rfind("end ");
    // The last "end " must open a line. Otherwise a file cut off after a mission called "Week end
    // 2" would have part of that name taken for its checksum line.
    if (endLine == std::string_view::npos || (endLine > 0 && text[endLine - 1] != '\n'))
        return error = "cut short: no end line", false;
    std::string_view last = text.substr(endLine + 4);
    // The final line break is outside the sum, so the file reads with or without it.
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r'))
        last.remove_suffix(1);
    if (last.size() != 8) return error = "damaged: checksum", false;
    char hex[9];
    std::memcpy(hex, last.data(), 8);
    hex[8] = '\0';
    char* hexEnd = nullptr;
    const unsigned long sum = std::strtoul(hex, &hexEnd, 16);
    if (hexEnd != hex + 8 || sum != Crc32(text.substr(0, endLine))) return error = "damaged: checksum", false;

    Replay r;
    // One flag for each required line: 0 version, 1 mission, 2 mode, 3 seed, 4 result, 5 hints, 6
    // map, 7 autoplay. A set flag makes a repeated line an error, and a flag still unset at the
    // end means the line is missing. A new field needs a larger array and its own index.
    bool seen[8] = {};
    const bool read = ForEachLine(text.substr(0, endLine), [&](std::string_view line, int lineNumber) {
        const std::vector<std::string_view> w = Words(line);
        auto fail = [&](const char* reason) {
            error = LineError(lineNumber, reason);
            return false;
        };
        long long a = 0, b = 0;
        if (lineNumber == 1) {
            if (w.size() != 2 || w[0] != kMagic) return error = "not a replay", false;
            if (!ParseWholeNumber(w[1], 1, 1000000, a)) return fail("bad version");
            if (a > kVersion) return error = "made by a newer version", false;
            if (a < kVersion) return error = "made by an older version of the game, which did not note its map", false;
            seen[0] = true;
            return true;
        }
        // Has to come before the tests below, which all look at the first word.
        if (w.empty()) return fail("empty line");
        if (w[0] == "mission") {
            // The name is the rest of the line after the word and one space: it may hold spaces of its own.
            const size_t after = static_cast<size_t>(w[0].data() + w[0].size() - line.data()) + 1;
            // For "mission Big Town" the name starts at 7 + 1 = 8, and its inner spaces stay as
            // they are. A bare "mission" gives 8 in a line of 7, where substr would throw, so the
            // name is taken as empty instead.
            const std::string_view name = after < line.size() ? line.substr(after) : std::string_view();
            if (seen[1] || !IsMissionName(name)) return fail("bad mission name");
            r.mission.assign(name);
            seen[1] = true;
        } else if (w[0] == "map") {
            if (seen[6] || w.size() != 2 || w[1].size() != 8 ||
                !std::all_of(w[1].begin(), w[1].end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
                return fail("bad map checksum");
            // The eight characters are known to be hex digits by now, so the conversion needs no
            // check of its own and the value fits 32 bits.
            r.mapHash = static_cast<uint32_t>(std::strtoul(std::string(w[1]).c_str(), nullptr, 16));
            seen[6] = true;
        } else if (w[0] == "mode") {
            if (seen[2] || w.size() != 2 || (w[1] != "normal" && w[1] != "survival")) return fail("bad mode");
            r.mode = w[1] == "survival" ? GameModeSurvival : GameModeNormal;
            seen[2] = true;
        } else if (w[0] == "seed") {
            // The upper bound is the largest 32-bit value, so the cast below loses nothing.
            if (seen[3] || w.size() != 2 || !ParseWholeNumber(w[1], 0, 0xFFFFFFFFll, a)) return fail("bad seed");
            r.seed = static_cast<uint32_t>(a);
            seen[3] = true;
        } else if (w[0] == "result") {
            // The time limit is in milliseconds and the result in seconds: 86,400,000 / 1000
            // allows up to 86,400.
            if (seen[4] || w.size() != 3 || !ParseWholeNumber(w[1], 0, kMaxReplayTimeMs / 1000, a) ||
                !ParseWholeNumber(w[2], 0, 100000, b))
                return fail("bad result");
            r.seconds = static_cast<int>(a), r.cars = static_cast<int>(b);
            seen[4] = true;
        } else if (w[0] == "hints") {
            if (seen[5] || w.size() != 2 || !ParseWholeNumber(w[1], 0, 1000000, a)) return fail("bad hint count");
            r.hints = static_cast<int>(a);
            seen[5] = true;
        } else if (w[0] == "autoplay") {
            if (seen[7] || w.size() != 2 || (w[1] != "0" && w[1] != "1")) return fail("bad autoplay mark");
            r.autoplay = w[1] == "1";
            seen[7] = true;
        } else if (w[0] == "click") {
            ReplayClick c;
            if (w.size() != 4 || !ParseWholeNumber(w[1], 0, kMaxReplayTimeMs, a) || !ParseCoordinate(w[2], c.x) ||
                !ParseCoordinate(w[3], c.z))
                return fail("bad click");
            c.timeMs = static_cast<int>(a);
            // Equal times are allowed and keep their order in the file: after a click at 1500,
            // another at 1500 passes and one at 1499 is refused.
            if (!r.clicks.empty() && c.timeMs < r.clicks.back().timeMs) return fail("time goes backwards");
            if (r.clicks.size() >= kMaxReplayClicks) return fail("too many clicks");
            r.clicks.push_back(c);
        } else {
            return fail("unknown line");
        }
        return true;
    });
    if (!read) return false;
    // Clicks have no flag, so a run without any is valid.
    for (bool s : seen)
        if (!s) return error = "a header line is missing", false;
    // Every failure returns before this, so a refused file leaves the caller's replay as it was.
    out = std::move(r);
    return true;
}

} // namespace th
