// The mission name rule (see MissionName.h).
#include "game/progress/MissionName.h"

#include <cstdint>

namespace th {

namespace {

// The code point of the UTF-8 sequence at `at`, moving `at` past it; false for anything but a shortest
// sequence of a Unicode scalar value.
bool NextCodePoint(std::string_view text, size_t& at, uint32_t& cp) {
    // Read as unsigned, since a plain char may be negative from 0x80 up and would fail the range
    // checks.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    // Leads 0x80 to 0xC1 are continuation bytes or could only begin an overlong pair, and those
    // past 0xF4 would exceed 0x10FFFF.
    if (lead < 0x80) cp = lead;
    else if (lead >= 0xC2 && lead <= 0xDF) cp = lead & 0x1F, extra = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) cp = lead & 0x0F, extra = 2;
    else if (lead >= 0xF0 && lead <= 0xF4) cp = lead & 0x07, extra = 3;
    else return false;
    // The count left includes the lead byte, so it must be greater than `extra` for the loop to
    // stay inside the text.
    if (text.size() - at <= static_cast<size_t>(extra)) return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<size_t>(i));
        if ((next & 0xC0) != 0x80) return false;
        // Each further byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        cp = (cp << 6) | (next & 0x3F);
    }
    at += static_cast<size_t>(extra) + 1;
    constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    // Turns down longer spellings of a character: E0 80 AF decodes to 0x2F, below the 0x800 that
    // three bytes need.
    return cp >= kShortest[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

bool IsUtf8(std::string_view text) {
    uint32_t cp = 0;
    for (size_t at = 0; at < text.size();)
        if (!NextCodePoint(text, at, cp)) return false;
    return true;
}

} // namespace

std::string TypedMissionName(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    std::string utf8;
    for (unsigned char c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // Latin-1 codes equal the code points, so two bytes are enough: E9 becomes C3 A9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::string MissionNameProblem(std::string_view name) {
    if (name.empty()) return "it is empty";
    if (name.size() > kMaxMissionNameBytes) return "it is longer than " + std::to_string(kMaxMissionNameBytes) + " bytes";
    for (size_t at = 0; at < name.size();) {
        uint32_t cp = 0;
        if (!NextCodePoint(name, at, cp)) return "it is not UTF-8 text";
        // Tested on the code point, because 0x80 to 0x9F take two bytes in UTF-8 and a byte test
        // would hit parts of ordinary letters.
        if (cp < 32 || (cp >= 0x7F && cp <= 0x9F)) return "it holds a control character";
        if (cp == '/' || cp == '\\' || cp == '|') return "it holds a '/', '\\' or '|'";
        if (cp == '.') return "it holds a '.'";
    }
    return {};
}

} // namespace th
