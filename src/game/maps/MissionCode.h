// Mission codes: a map as one line of text a player can paste into a chat and a friend can paste back.
// "THM" and the format version, a dot, then the map packed (the packs' LZ scheme) and written in the URL-safe
// base64 alphabet, with its size and a CRC-32: version 2 packs three bytes a record, version 1 the map file's
// bytes. A code is outside input: its reader
// refuses anything but a whole, playable map, with its reason in one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/maps/MapFile.h"

namespace th {

class MissionLine;

// Version 2 codes a map the editor made in three bytes a record; version 1 (still read) codes any map whole.
inline constexpr int kMissionCodeVersion = 2;
// A full 32 x 32 grid of entities is under 50 KB as a map file, under 20,000 letters as a code.
inline constexpr size_t kMaxMissionCodeLength = 200 * 1024;
inline constexpr size_t kMaxMapBytes = 256 * 1024;
inline constexpr size_t kMaxModelPathLength = 128;

// The bytes of a map file as the game writes it.
std::string MapBytes(const MapDocument& map);
// A whole map file read from bytes: the header, exactly its records, nothing after them, and model paths
// that name a model of the game (".\Entity\...\NAME.mdl"). False with the reason.
bool ReadMapBytes(const std::string& bytes, MapDocument& map, std::string& error);

// Why a map cannot be played, as `mapc check` says it: its limits, then its line's building and linking.
// Empty when it can be; `line` is left built and linked for a report.
std::string CheckPlayableMap(const MapDocument& map, MissionLine& line, bool& linking);

std::string EncodeMissionCode(const std::string& mapBytes);
// The code of a payload (the body's size, then its packed block) under its checksum, in the letters of a code
// of `version`: the last step of EncodeMissionCode, and how fuzzing reaches the unpacking and the map checks
// with payloads of its own.
std::string MissionCodeOfPayload(std::string payload, int version = kMissionCodeVersion);
// The map bytes of a code that passes every check, or false with the reason: "not a mission code", "made by a
// newer version", "too large", "damaged: checksum", "damaged: cut short", "damaged: not a map", "the map is
// not valid: ..." or "the map does not link: ...". Blanks and line breaks inside the code (a chat's wrapping) are ignored.
bool ReadMissionCode(std::string_view code, std::string& mapBytes, std::string& error);
// A reason of ReadMissionCode in a player's words, with what to do about it: "damaged: checksum" becomes
// "This code is damaged (a letter is missing or changed). Copy it again, whole." Reasons about the map keep
// their detail after a sentence a player understands.
std::string MissionCodeRefusal(const std::string& reason);

} // namespace th
