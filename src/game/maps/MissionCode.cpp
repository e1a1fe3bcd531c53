// Mission codes (see MissionCode.h).
#include "game/maps/MissionCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/Crc32.h"
#include "fs/BinaryIO.h"
#include "fs/IFileSystem.h"
#include "fs/PackCodec.h"
#include "game/maps/MissionLine.h"

namespace th {

namespace {

// Turns the bytes of a map file into one line of text and back. Encoding parses the bytes, takes
// the three-byte-a-record body when that loses nothing and the whole file otherwise, packs it,
// puts the unpacked size in front and the CRC-32 behind, and spells the result in letters. Reading
// undoes these steps in reverse and expands a version 2 body into map file bytes, so both versions
// go through the same parsing and playability checks. Failures travel as plain reason strings,
// whose exact wording picks the message a player sees.
constexpr std::string_view kPrefix = "THM";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kModelFolder = ".\\Entity\\";
constexpr std::string_view kModelExtension = ".mdl";

// A map file in memory: the game's binary readers and writers work on it as on a file on disk.
class StringFile final : public IFile {
public:
    explicit StringFile(std::string bytes = {}) : m_bytes(std::move(bytes)) {}
    const char* GetFileName() override { return "code.fct"; }
    const char* GetPath() override { return ""; }
    const char* GetExtension() override { return "fct"; }
    void Flush() override {}
    // Gives fewer bytes than asked for near the end and 0 at the end, which is how a reader
    // notices a map that is cut short.
    int Read(void* buffer, int count) override {
        if (count <= 0 || m_at >= m_bytes.size()) return 0;
        const size_t n = std::min(static_cast<size_t>(count), m_bytes.size() - m_at);
        std::copy_n(m_bytes.data() + m_at, n, static_cast<char*>(buffer));
        m_at += n;
        return static_cast<int>(n);
    }
    // Appends at the end whatever m_at is and leaves m_at alone, so seeking moves only the reads.
    int Write(const void* data, int count) override {
        if (count <= 0) return 0;
        m_bytes.append(static_cast<const char*>(data), static_cast<size_t>(count));
        return count;
    }
    int Printf(const char*, ...) override { return 0; }
    void ReadLine(char* buffer, int capacity) override {
        if (buffer && capacity > 0) buffer[0] = '\0';
    }
    int GetSize() override { return static_cast<int>(m_bytes.size()); }
    int Tell() override { return static_cast<int>(m_at); }
    bool IsEOF() override { return m_at >= m_bytes.size(); }
    bool IsPacked() override { return true; }
    void Rewind() override { m_at = 0; }
    void SeekEnd() override { m_at = m_bytes.size(); }
    // Works in 64 bits and clamps to 0..size: at position 4, an offset of -9 from the current
    // place lands on 0. Since m_at never passes the size, the subtraction in Read cannot wrap
    // round.
    void Seek(int offset, int origin) override {
        const int64_t base = origin == SeekCurrent   ? static_cast<int64_t>(m_at)
                             : origin == SeekFromEnd ? static_cast<int64_t>(m_bytes.size())
                                                     : 0;
        m_at = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(m_bytes.size())));
    }
    void* GetHandle() override { return m_bytes.data(); }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

// Lowest byte first on any machine: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Reads what PutU32 wrote. The caller must have checked that four bytes exist from `at` on. The
// cast to unsigned char keeps a byte of 0x80 or more from spreading its sign over the higher bits.
uint32_t GetU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
    return v;
}

// Takes three bytes at a time as 24 bits and writes them as four letters, the highest six bits
// first. No padding is added, so the length alone tells the reader how many bytes the last group
// holds.
std::string Base64Url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 2]);
        // A last group of one byte gives 4 / 3 + 1 = 2 letters, one of two bytes 8 / 3 + 1 = 3,
        // and three or more bytes left give the full 4.
        const size_t letters = std::min<size_t>(4, (bytes.size() - i) * 4 / 3 + ((bytes.size() - i) < 3 ? 1 : 0));
        for (size_t k = 0; k < letters; ++k)
            out += kAlphabet[(chunk >> (18 - 6 * k)) & 63];
    }
    return out;
}

// False on a letter outside the alphabet or a length no byte string has.
bool FromBase64Url(std::string_view letters, std::string& bytes) {
    // One letter over a multiple of four carries six bits, too few for a byte.
    if (letters.size() % 4 == 1) return false;
    bytes.clear();
    uint32_t chunk = 0;
    int bits = 0;
    for (char c : letters) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '-') value = 62;
        else if (c == '_') value = 63;
        if (value < 0) return false;
        // Older bits may fall off the top of chunk: at most 12 of its low bits are still unread
        // here. For "QQ", 16 x 64 + 16 = 1040 holds 12 bits, and 1040 >> 4 gives 65, the letter A;
        // the four bits left over are dropped.
        chunk = (chunk << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((chunk >> bits) & 0xff);
        }
    }
    return true;
}

// A path must start with the folder and end with the extension, case included, with at least one
// character between them. Refusing "\.." keeps it from climbing out of the folder, and the
// character list leaves out slashes and colons.
bool IsModelPath(const std::string& path) {
    if (path.size() > kMaxModelPathLength || path.size() <= kModelFolder.size() + kModelExtension.size()) return false;
    if (path.compare(0, kModelFolder.size(), kModelFolder) != 0) return false;
    if (path.compare(path.size() - kModelExtension.size(), kModelExtension.size(), kModelExtension) != 0) return false;
    if (path.find("\\..") != std::string::npos || path.find("\\\\") != std::string::npos) return false;
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\\' || c == '.' || c == '_' ||
               c == '-' || c == ' ';
    });
}

// The model the game ships for an entity kind: what its descriptor in ".\Entity" names.
std::string ShippedModelPath(int kind) {
    static const char* const kModels[] = {nullptr, "Path", "TurnPoint", "Start", "End", "Engine", "Color", "Body", "Assembly"};
    // The empty string stands for a kind with no model, and CheckPlayableMap tests for it. The
    // check also keeps the index inside the table and off its null first entry.
    if (kind < 1 || kind > 8) return {};
    return std::string(kModelFolder) + kModels[kind] + "\\" + kModels[kind] + std::string(kModelExtension);
}

// The compact body of a version 2 code: the header's time limit (its float's bits) and car target, the
// record count, then three bytes a record: its first cell (row x 32 + column) and kind x 4 + rotation - 1.
// Everything else a record holds follows from those for a map the editor made (its size and model from its
// kind, its position from its cell); a map with anything else is coded whole, as version 1.
constexpr size_t kCompactHeader = 4 + 1 + 2;

// Small kinds stand on the centre of one cell. Big ones cover two by two cells and stand on the
// corner those four share, 12.5 from each centre along both axes.
bool IsBig(int kind) { return kind != KindPath && kind != KindTurn; }

// The cell a record stands on, when it stands exactly where the editor puts an entity of its size there.
bool CompactCell(const MapEntity& e, int& cell) {
    const float half = IsBig(e.kind) ? 12.5f : 0.0f;
    const int column = CellIndex(e.x - half), row = CellIndex(e.z - half);
    if (!IsCellIndex(column) || !IsCellIndex(row) || CellCentre(column) + half != e.x || CellCentre(row) + half != e.z)
        return false;
    // Row 2, column 5 becomes 69. The highest value is 1023, so two bytes hold it.
    cell = row * 32 + column;
    return true;
}

// False means the map cannot be rebuilt from three bytes a record, or its numbers do not fit their
// fields: one byte for the car target, two for the count. The body may then be half written and
// must be thrown away.
bool CompactBody(const MapDocument& map, std::string& body) {
    if (map.header.carTarget < 0 || map.header.carTarget > 255 || map.entities.size() > 0xffff) return false;
    uint32_t timeBits = 0;
    // The float is copied bit for bit, so the time limit comes back exactly, without rounding
    // through text.
    std::memcpy(&timeBits, &map.header.timeLimitMinutes, 4);
    PutU32(body, timeBits);
    body += static_cast<char>(map.header.carTarget);
    body += static_cast<char>(map.entities.size() & 0xff);
    body += static_cast<char>(map.entities.size() >> 8);
    for (const MapEntity& e : map.entities) {
        int cell = 0;
        // Each value tested here is one that MapOfCompactBody derives instead of reading. A new
        // field in a record needs a test here too, or the code would drop it silently.
        if (e.kind < KindPath || e.kind > KindAssembly || e.rotation < 1 || e.rotation > 4 || e.size != (IsBig(e.kind) ? 1 : 0) ||
            e.modelPath != ShippedModelPath(e.kind) || !CompactCell(e, cell))
            return false;
        body += static_cast<char>(cell & 0xff);
        body += static_cast<char>(cell >> 8);
        // Kind 3 with rotation 2 gives 13; reading takes 13 / 4 = 3 and 13 % 4 + 1 = 2.
        body += static_cast<char>(e.kind * 4 + e.rotation - 1);
    }
    return true;
}

// The map a compact body stands for; false when the body is not one.
bool MapOfCompactBody(std::string_view body, MapDocument& map) {
    if (body.size() < kCompactHeader) return false;
    const uint32_t timeBits = GetU32(body, 0);
    std::memcpy(&map.header.timeLimitMinutes, &timeBits, 4);
    map.header.carTarget = static_cast<unsigned char>(body[4]);
    const size_t count = static_cast<unsigned char>(body[5]) | static_cast<size_t>(static_cast<unsigned char>(body[6])) << 8;
    // The size must match exactly, 37 bytes for 10 records, which keeps the reads in the loop
    // inside the body and leaves no room for extra bytes.
    if (body.size() != kCompactHeader + 3 * count) return false;
    map.header.entityCount = static_cast<int32_t>(count);
    map.entities.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kCompactHeader + 3 * i;
        const int cell = static_cast<unsigned char>(body[at]) | static_cast<unsigned char>(body[at + 1]) << 8;
        const int kindAndTurn = static_cast<unsigned char>(body[at + 2]);
        MapEntity& e = map.entities[i];
        e.kind = kindAndTurn / 4;
        e.rotation = kindAndTurn % 4 + 1;
        // Two bytes can name cells up to 65535 and the third byte kinds up to 63, so both need a
        // limit. The rotation needs none, as the remainder gives 1 to 4.
        if (cell >= 32 * 32 || e.kind < KindPath || e.kind > KindAssembly) return false;
        e.size = IsBig(e.kind) ? 1 : 0;
        // The same shift that CompactCell takes off; the two must agree for a position to survive
        // the round trip.
        const float half = e.size == 1 ? 12.5f : 0.0f;
        e.x = CellCentre(cell % 32) + half;
        e.z = CellCentre(cell / 32) + half;
        e.modelPath = ShippedModelPath(e.kind);
    }
    return true;
}

// A packed body under its size and checksum, in the letters of a code of `version`.
std::string CodeOf(std::string_view body, int version) {
    const std::vector<uint8_t> block = EncodeStoredBlock(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    std::string payload;
    // The size before packing goes first, because the reader needs it to make its buffer before it
    // can unpack the block.
    PutU32(payload, static_cast<uint32_t>(body.size()));
    payload.append(reinterpret_cast<const char*>(block.data()), block.size());
    return MissionCodeOfPayload(std::move(payload), version);
}

} // namespace

// The record count comes from the entities themselves; the header's own entityCount is not passed
// on.
std::string MapBytes(const MapDocument& map) {
    StringFile file;
    WriteMap(file, map.header.timeLimitMinutes, map.header.carTarget, map.entities);
    // Bytes() returns a reference, so without the move the whole text would be copied out of a
    // file about to be destroyed.
    return std::move(file.Bytes());
}

// The map is emptied first and filled as the records are read, so after false it holds the records
// before the bad one.
bool ReadMapBytes(const std::string& bytes, MapDocument& map, std::string& error) {
    StringFile file(bytes);
    map = MapDocument{};
    // The comma sets the reason and then returns false; the other refusals here and in
    // ReadMissionCode are written the same way.
    if (!ReadMapHeader(file, map.header)) return error = "too short for a map header", false;
    // Each record takes at least 24 bytes: a count beyond what the bytes can hold is refused before reading.
    if (map.header.entityCount < 0 || static_cast<size_t>(map.header.entityCount) > bytes.size() / 24)
        return error = "more records than the map holds", false;
    for (int32_t i = 0; i < map.header.entityCount; ++i) {
        MapEntity e;
        if (!ReadMapRecord(file, e)) return error = "it ends inside record " + std::to_string(i + 1), false;
        if (!IsModelPath(e.modelPath)) return error = "record " + std::to_string(i + 1) + " names no model of the game", false;
        std::string reason;
        if (!CheckMapRecord(e, reason)) return error = "record " + std::to_string(i + 1) + ": " + reason, false;
        map.entities.push_back(std::move(e));
    }
    if (!file.IsEOF()) return error = "bytes after its last record", false;
    return true;
}

// Returns the first problem found, with the numeric limits and cell checks ahead of building the
// line. `linking` becomes true just before the building, so a missing start also counts as a
// linking problem.
std::string CheckPlayableMap(const MapDocument& map, MissionLine& line, bool& linking) {
    linking = false;
    if (std::string why = TimeLimitProblem(map.header.timeLimitMinutes); !why.empty()) return why;
    if (map.header.carTarget < 1 || map.header.carTarget > kMaxCarTarget)
        return "car target " + std::to_string(map.header.carTarget) + " is not within 1-99";
    // The map must open in the editor as it will play: every record a shipped entity's model, on cells of
    // its own (the footprints the editor gives them), so never more records than the grid has cells.
    constexpr int kGridCells = 32 * 32;
    if (map.entities.size() > static_cast<size_t>(kGridCells))
        return std::to_string(map.entities.size()) + " records, more than the grid's " + std::to_string(kGridCells) + " cells";
    for (size_t i = 0; i < map.entities.size(); ++i)
        if (map.entities[i].modelPath.empty())
            return "record " + std::to_string(i + 1) + " has no model path; the game cannot load it";
    // Holds the number of the record on each cell, counted from 1, with 0 for a free cell. The
    // limit of 1024 records above keeps the numbers within 16 bits.
    std::vector<uint16_t> owner(kGridCells, 0);
    for (size_t i = 0; i < map.entities.size(); ++i) {
        const MapEntity& e = map.entities[i];
        const std::string record = "record " + std::to_string(i + 1);
        const std::string model = ShippedModelPath(e.kind);
        if (model.empty()) continue; // a kind of no entity: the line's building names it
        if (e.modelPath != model) return record + " names " + e.modelPath + ", not a model the game ships for its kind";
        const float half = e.size == 1 ? 12.5f : 0.0f;
        for (const float dz : {-half, half})
            for (const float dx : {-half, half}) {
                const int row = CellIndex(e.z + dz), column = CellIndex(e.x + dx);
                if (!IsCellIndex(row) || !IsCellIndex(column)) return record + " lies off the grid";
                uint16_t& cell = owner[static_cast<size_t>(row * 32 + column)];
                // A record of size 0 has a half of 0 and meets its own cell four times, so its own
                // number is no clash.
                if (cell != 0 && cell != i + 1)
                    return record + " stands on a cell of record " + std::to_string(cell) + " (row " + std::to_string(row + 1) +
                           ", column " + std::to_string(column + 1) + ")";
                cell = static_cast<uint16_t>(i + 1);
            }
    }
    linking = true;
    std::string error;
    if (!line.Build(map.entities, error)) {
        // Build reports in two ways: through `error` for an unknown kind or a missing start, and
        // through line.failure for an entity off the grid.
        if (error.empty()) return line.failure.Describe();
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return error == "No memory" ? "an entity of kind none (or unknown) has no node" : error;
    }
    if (!line.Link()) return line.failure.Describe();
    return "";
}

std::string EncodeMissionCode(const std::string& mapBytes) {
    // A map the editor made (every record where and what the editor puts) codes compactly and comes back to
    // the same bytes; any other map is coded whole.
    MapDocument map;
    std::string error, body;
    // Decoding ends in MapBytes, so the bytes come back unchanged only if MapBytes gives them here
    // too. The comparison catches whatever the parsed map does not keep.
    if (ReadMapBytes(mapBytes, map, error) && CompactBody(map, body) && MapBytes(map) == mapBytes)
        return CodeOf(body, kMissionCodeVersion);
    // Nothing is checked on this path: bytes that are no map still get a code, and ReadMissionCode
    // is what refuses them.
    return CodeOf(mapBytes, 1);
}

std::string MissionCodeOfPayload(std::string payload, int version) {
    // The checksum is computed before PutU32 appends anything, so it covers the payload without
    // its own four bytes.
    PutU32(payload, Crc32(payload));
    return std::string(kPrefix) + std::to_string(version) + "." + Base64Url(payload);
}

// The cheap tests on the text come first and the map checks last. mapBytes is emptied at the start
// and set only once everything has passed, so after false it is empty.
bool ReadMissionCode(std::string_view code, std::string& mapBytes, std::string& error) {
    mapBytes.clear();
    if (code.size() > kMaxMissionCodeLength) return error = "too large", false;
    std::string text;
    for (char c : code)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
    if (text.compare(0, kPrefix.size(), kPrefix) != 0) return error = "not a mission code", false;
    const size_t dot = text.find('.', kPrefix.size());
    const std::string version = text.substr(kPrefix.size(), dot == std::string::npos ? std::string::npos : dot - kPrefix.size());
    // At most six digits, so std::stoi can neither overflow nor throw.
    if (dot == std::string::npos || version.empty() || version.size() > 6 ||
        !std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return error = "not a mission code", false;
    // Tested before the letters are decoded, so a later format asks for an update instead of being
    // called damaged.
    if (std::stoi(version) > kMissionCodeVersion) return error = "made by a newer version", false;
    if (std::stoi(version) < 1) return error = "not a mission code", false;
    std::string payload;
    if (!FromBase64Url(std::string_view(text).substr(dot + 1), payload)) return error = "not a mission code", false;
    // The least a payload can be: its size, a block header and the checksum. This also makes the
    // GetU32 calls below stay in range.
    if (payload.size() < 4 + kStoredBlockHeader + 4) return error = "damaged: cut short", false;
    const size_t body = payload.size() - 4;
    if (GetU32(payload, body) != Crc32(std::string_view(payload).substr(0, body))) return error = "damaged: checksum", false;
    const uint32_t size = GetU32(payload, 0);
    // The block lies between the size and the checksum: a payload of 100 bytes has its checksum at
    // 96 and a block of 92 bytes from 4.
    const std::string_view block = std::string_view(payload).substr(4, body - 4);
    // Both limits come before the buffer is made, since four bytes could ask for almost 4 GB. The
    // second refuses a size that a block this long could not unpack to.
    if (size > kMaxMapBytes || size > MaxDecodedSize(block.size())) return error = "too large", false;
    std::string bytes(size, '\0');
    if (!DecodeStoredBlock(std::span(reinterpret_cast<const uint8_t*>(block.data()), block.size()),
                           std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())))
        return error = "damaged: checksum", false;
    if (std::stoi(version) == 2) {
        MapDocument compact;
        if (!MapOfCompactBody(bytes, compact)) return error = "damaged: not a map", false;
        bytes = MapBytes(compact);
        // A compact record grows from 3 bytes to at least 24. A body of 65535 records is 196612
        // bytes and passes the first limit, yet its map would take over 1.5 million.
        if (bytes.size() > kMaxMapBytes) return error = "too large", false;
    }
    MapDocument map;
    std::string why;
    if (!ReadMapBytes(bytes, map, why)) return error = "the map is not valid: " + why, false;
    MissionLine line;
    bool linking = false;
    why = CheckPlayableMap(map, line, linking);
    // These two openings are what MissionCodeRefusal looks for.
    if (!why.empty()) return error = (linking ? "the map does not link: " : "the map is not valid: ") + why, false;
    mapBytes = std::move(bytes);
    return true;
}

// Reasons are matched by their full text or their opening words, so a change of wording in
// ReadMissionCode must be made here too, or the reason falls through to the last, general
// sentence.
std::string MissionCodeRefusal(const std::string& reason) {
    if (reason == "not a mission code")
        return "This is not a mission code. A code starts with THM and comes from the editor's Copy code.";
    if (reason == "made by a newer version")
        return "This code comes from a newer version of the game: update it to play this mission.";
    if (reason == "damaged: checksum" || reason == "damaged: cut short" || reason == "damaged: not a map")
        return "This code is damaged (a letter is missing or changed). Copy it again, whole.";
    if (reason == "too large") return "This code is longer than any mission can be.";
    const std::string map = "the map is not valid: ", link = "the map does not link: ";
    // rfind from position 0 tests only the start of the reason; substr then keeps the detail after
    // it for the brackets.
    if (reason.rfind(map, 0) == 0)
        return "The mission in this code is broken and cannot be played (" + reason.substr(map.size()) + ").";
    if (reason.rfind(link, 0) == 0)
        return "The mission in this code has a line that does not connect (" + reason.substr(link.size()) + ").";
    return "This code cannot be opened (" + reason + ").";
}

} // namespace th
