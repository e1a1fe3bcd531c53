// Mission codes: every official map there and back bit for bit, the length a chat can take, and a table of
// bad codes each refused with its reason.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdint>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MapText.h"
#include "game/maps/MissionCode.h"
#include "game/maps/MissionLine.h"
#include "game/objects/CNode.h"

namespace th {
namespace {

// Binary mode keeps every byte, so line endings inside a map or code are not translated and the
// bit for bit comparisons hold. A file that cannot be opened gives an empty string, which the
// callers' later checks have to catch.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Turns a text fixture into the bytes of a map file, the form EncodeMissionCode takes. A fixture
// that does not parse is recorded as a failure by EXPECT_TRUE, but the function still returns
// whatever was built so far.
std::string FixtureBytes(const char* name) {
    MapDocument map;
    std::string error;
    EXPECT_TRUE(MapFromText(ReadFile(std::string(MAPS_DIR) + "/" + name), map, error)) << error;
    return MapBytes(map);
}

// Records are numbered from 1 in the reasons, so this count is also the number of the last record,
// the one a map cut ten bytes short ends inside.
int LineRecords() {
    MapDocument map;
    std::string error;
    MapFromText(ReadFile(std::string(MAPS_DIR) + "/line.txt"), map, error);
    return static_cast<int>(map.entities.size());
}

TEST(MissionCodeTest, EveryOfficialMapComesBackBitForBitFromAShortLine) {
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Map")) {
        if (entry.path().extension() != ".fct") continue;
        ++maps;
        const std::string bytes = ReadFile(entry.path());
        const std::string code = EncodeMissionCode(bytes);
        // One short message in a chat, even for a factory across the floor: the editor's maps code compactly.
        EXPECT_EQ(code.rfind("THM2.", 0), 0u) << entry.path();
        EXPECT_LT(code.size(), 1000u) << entry.path();
        // The letters allowed are those of URL-safe base64 plus the dot that closes the version
        // prefix, so a code holds no blank or other sign that a chat could alter.
        EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."), std::string::npos);
        std::string back, error;
        // ASSERT rather than EXPECT: after a refused code there is nothing in back worth
        // comparing, so the test stops at the first map that fails.
        ASSERT_TRUE(ReadMissionCode(code, back, error)) << entry.path() << ": " << error;
        EXPECT_EQ(back, bytes) << entry.path();
        // As pasted from a chat that wrapped it and added blanks round it.
        ASSERT_TRUE(ReadMissionCode("  " + code.substr(0, 40) + "\r\n" + code.substr(40) + "\n", back, error)) << error;
        EXPECT_EQ(back, bytes);
    }
    // Without this floor the test would pass on a folder with no maps in it, since the loop body
    // would never run.
    EXPECT_GE(maps, 12);
}

// The code reader's fuzz corpus starts from a real code of every official mission ("official-NN.txt"), so
// the fuzzer begins inside the version 2 body decoder: each is a whole code of a playable map.
TEST(MissionCodeTest, TheFuzzCorpusHoldsACodeOfEveryOfficialMission) {
    int officialMaps = 0, seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Map"))
        officialMaps += entry.path().extension() == ".fct";
    for (const auto& entry : std::filesystem::directory_iterator(std::string(FUZZ_CORPUS_DIR) + "/mission_code")) {
        // rfind from position 0 can match only at the start, so this is a "starts with" test.
        // Other seeds in the folder are passed over, because they need not be readable codes.
        if (entry.path().filename().string().rfind("official-", 0) != 0) continue;
        ++seeds;
        const std::string code = ReadFile(entry.path());
        EXPECT_EQ(code.rfind("THM2.", 0), 0u) << entry.path();
        std::string bytes, error;
        ASSERT_TRUE(ReadMissionCode(code, bytes, error)) << entry.path() << ": " << error;
        MapDocument map;
        ASSERT_TRUE(ReadMapBytes(bytes, map, error)) << entry.path() << ": " << error;
        MissionLine line;
        bool linking = false;
        // An empty string means the map can be played; otherwise the returned text is the reason
        // and shows up in the failure message.
        EXPECT_EQ(CheckPlayableMap(map, line, linking), "") << entry.path();
    }
    // Only the counts are compared, so adding an official map without adding its seed fails here,
    // while a seed made from the wrong map would not be noticed.
    EXPECT_EQ(seeds, officialMaps);
}

// A map the editor did not make (here a record off its cell's place) is coded whole, as a version 1 code,
// which still reads, and comes back the same; the editor's maps code in well under half the letters.
TEST(MissionCodeTest, AnyOtherMapIsCodedWholeAndOldCodesStillRead) {
    const std::string bytes = FixtureBytes("line.txt");
    MapDocument map;
    std::string error;
    ASSERT_TRUE(ReadMapBytes(bytes, map, error)) << error;
    map.entities[0].x += 0.5f; // still on its cell, but not where the editor puts it
    const std::string moved = MapBytes(map);
    const std::string whole = EncodeMissionCode(moved);
    EXPECT_EQ(whole.rfind("THM1.", 0), 0u);
    std::string back;
    ASSERT_TRUE(ReadMissionCode(whole, back, error)) << error;
    EXPECT_EQ(back, moved);
    const std::string compact = EncodeMissionCode(bytes);
    EXPECT_EQ(compact.rfind("THM2.", 0), 0u);
    // Doubling the compact size checks for "under half" in whole numbers: a whole code of 900
    // letters would need a compact one of at most 449.
    EXPECT_LT(compact.size() * 2, whole.size());
}

TEST(MissionCodeTest, BadCodesAreRefusedWithTheirReason) {
    const std::string good = EncodeMissionCode(FixtureBytes("line.txt"));
    std::string flipped = good;
    // The replacement depends on the letter already there: an 'A' becomes 'B' and anything else
    // becomes 'A', so the code is sure to differ by exactly one letter.
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';

    MapDocument base;
    std::string error;
    ASSERT_TRUE(MapFromText(ReadFile(std::string(MAPS_DIR) + "/line.txt"), base, error));
    // A limit inside the allowed range, so that the cases built from base are refused for their
    // own change and not for their time.
    base.header.timeLimitMinutes = 5;
    MapDocument escaping = base;
    escaping.entities[0].modelPath = ".\\Entity\\..\\..\\..\\home\\x.mdl";
    MapDocument outOfTime = escaping;
    // Undoes the escaping path with the model of the second record, leaving the time limit as the
    // fault to be reported. The limit of 61 is just past the top of 0-60.
    outOfTime.entities[0].modelPath = escaping.entities[1].modelPath;
    outOfTime.header.timeLimitMinutes = 61;
    // Records no editor makes: each field out of its range, in the first record (a path or turn point) or in
    // the first machine.
    size_t machine = 0, path = 0;
    // Size 1 marks a machine and size 0 a path or turn point. The indexes found here are used on
    // base as well, which works because outOfTime has the same records in the same order.
    while (machine < outOfTime.entities.size() && outOfTime.entities[machine].size != 1)
        ++machine;
    while (path < outOfTime.entities.size() && outOfTime.entities[path].size != 0)
        ++path;
    ASSERT_LT(machine, outOfTime.entities.size());
    ASSERT_LT(path, outOfTime.entities.size());
    // Each call works on a fresh copy, so no change leaks into the next case, and the limit of 61
    // is put back to 5 first. The encoder does not refuse bad maps, which lets these cases get
    // past the checksum to the reader's checks of the map itself.
    auto changed = [&](size_t record, auto change) {
        MapDocument map = outOfTime;
        map.header.timeLimitMinutes = 5;
        change(map.entities[record]);
        return EncodeMissionCode(MapBytes(map));
    };
    // Maps whose records are each in range but that would not open in the editor as they would play.
    auto whole = [&](auto change) {
        MapDocument map = base;
        change(map);
        return EncodeMissionCode(MapBytes(map));
    };
    const std::string records = std::to_string(base.entities.size());
    // The number an appended record gets: with 20 records in the fixture, the added one is
    // reported as record 21.
    const std::string next = std::to_string(base.entities.size() + 1);
    // Rows come from z and columns from x, and both are counted from 1 in the message although
    // CellIndex counts from 0.
    auto cellOf = [](float x, float z) {
        return "(row " + std::to_string(CellIndex(z) + 1) + ", column " + std::to_string(CellIndex(x) + 1) + ")";
    };
    const std::string at1 = "the map is not valid: record 1: ",
                      atPath = "the map is not valid: record " + std::to_string(path + 1) + ": ",
                      atMachine = "the map is not valid: record " + std::to_string(machine + 1) + ": ";

    const struct {
        // The prefix "THM2." is five letters long, so good.substr(5) is the bare body, to which
        // other prefixes are attached. Lower case, a missing version number and a missing dot all
        // make it no mission code, while a higher version, even one of two digits, is told apart
        // as newer.
        std::string code;
        // Compared in full, numbers included. Time limits are cut down to whole seconds, not
        // rounded: 0.16 minutes is 9.6 s and reads as 9 s, and 0.01 minutes is 0.6 s and reads as
        // 0 s.
        std::string reason;
    } cases[] = {
        {"", "not a mission code"},
        {"hello there", "not a mission code"},
        {"thm1." + good.substr(5), "not a mission code"},
        {"THM." + good.substr(5), "not a mission code"},
        {"THM1" + good.substr(5), "not a mission code"},
        {good.substr(0, 60) + "!" + good.substr(61), "not a mission code"},
        {"THM3." + good.substr(5), "made by a newer version"},
        {"THM10." + good.substr(5), "made by a newer version"},
        {flipped, "damaged: checksum"},
        {good.substr(0, good.size() - 4), "damaged: checksum"},
        {"THM1.AAAA", "damaged: cut short"},
        {"THM1." + std::string(kMaxMissionCodeLength, 'A'), "too large"},
        {EncodeMissionCode(FixtureBytes("line.txt") + "x"), "the map is not valid: bytes after its last record"},
        {EncodeMissionCode(FixtureBytes("line.txt").substr(0, 40)), "the map is not valid: more records than the map holds"},
        {EncodeMissionCode(FixtureBytes("line.txt").substr(0, FixtureBytes("line.txt").size() - 10)),
         "the map is not valid: it ends inside record " + std::to_string(LineRecords())},
        {EncodeMissionCode(MapBytes(escaping)), "the map is not valid: record 1 names no model of the game"},
        {EncodeMissionCode(MapBytes(outOfTime)), "the map is not valid: time limit of 61.000000 minutes is not within 0-60"},
        {whole([](MapDocument& m) { m.header.timeLimitMinutes = 0.01f; }),
         "the map is not valid: time limit of 0 s is under 10 s"},
        {whole([](MapDocument& m) { m.header.timeLimitMinutes = 0.16f; }),
         "the map is not valid: time limit of 9 s is under 10 s"},
        {changed(0, [](MapEntity& e) { e.rotation = INT32_MIN; }), at1 + "rotation -2147483648 is not within 1-4"},
        {changed(0, [](MapEntity& e) { e.rotation = 0; }), at1 + "rotation 0 is not within 1-4"},
        {changed(0, [](MapEntity& e) { e.rotation = 7; }), at1 + "rotation 7 is not within 1-4"},
        {changed(0, [](MapEntity& e) { e.kind = 0; }), at1 + "kind 0 is not an entity of the game"},
        {changed(0, [](MapEntity& e) { e.kind = 9; }), at1 + "kind 9 is not an entity of the game"},
        {changed(path, [](MapEntity& e) { e.size = 1; }), atPath + "a path or turn point bigger than a cell"},
        {changed(machine, [](MapEntity& e) { e.size = 0; }), atMachine + "a machine of one cell"},
        {changed(0, [](MapEntity& e) { e.x = 401; }), at1 + "it lies off the grid"},
        {changed(machine, [](MapEntity& e) { e.z = 400; }), atMachine + "it lies off the grid"},
        {whole([&](MapDocument& m) { m.entities.push_back(m.entities[path]); }),
         "the map is not valid: record " + next + " stands on a cell of record " + std::to_string(path + 1) + " " +
             cellOf(base.entities[path].x, base.entities[path].z)},
        {whole([&](MapDocument& m) {
             MapEntity engine = m.entities[machine];
             // Kind and model are changed together, since a model that does not belong to its
             // record's kind is refused for a different reason.
             engine.kind = KindEngine;
             engine.modelPath = ".\\Entity\\Engine\\Engine.mdl";
             // The shift leaves the two sharing the half of the machine on its +x side, which is
             // why the expected cell is taken 12.5 to the +x side of the machine's centre.
             engine.x += 25; // half over the machine
             m.entities.push_back(engine);
         }),
         "the map is not valid: record " + next + " stands on a cell of record " + std::to_string(machine + 1) + " " +
             cellOf(base.entities[machine].x + 12.5f, base.entities[machine].z - 12.5f)},
        {whole([&](MapDocument& m) {
             // Stops at 1025 records, one over the limit. The copies all lie on one cell too, so
             // the expected reason also fixes that the count is reported before any overlap.
             while (m.entities.size() <= 1024)
                 m.entities.push_back(m.entities[path]);
         }),
         "the map is not valid: 1025 records, more than the grid's 1024 cells"},
        {whole([&](MapDocument& m) { m.entities[path].modelPath = ".\\Entity\\Start\\Start.mdl"; }),
         "the map is not valid: record " + std::to_string(path + 1) +
             " names .\\Entity\\Start\\Start.mdl, not a model the game ships for its kind"},
        {whole([&](MapDocument& m) { m.entities[machine].modelPath = ".\\Entity\\Crane\\Crane.mdl"; }),
         "the map is not valid: record " + std::to_string(machine + 1) +
             " names .\\Entity\\Crane\\Crane.mdl, not a model the game ships for its kind"},
        {EncodeMissionCode(FixtureBytes("deadend.txt")),
         "the map does not link: a path ends in an empty cell at the turnpoint node (-37.5, -12.5), cell row 15 column 16"},
    };
    for (const auto& c : cases) {
        // Starts out filled so that the check for empty bytes below proves a refusal clears the
        // output, and a caller cannot go on with an earlier map.
        std::string bytes = "left over", why;
        EXPECT_FALSE(ReadMissionCode(c.code, bytes, why)) << c.code.substr(0, 40);
        EXPECT_EQ(why, c.reason) << c.code.substr(0, 40);
        EXPECT_TRUE(bytes.empty());
        // What the player reads: a sentence of their own, never the reader's shorthand.
        const std::string told = MissionCodeRefusal(why);
        // On an empty sentence told[0] is the null character, so isupper fails and back() is not
        // reached. The cast is needed because isupper is undefined for negative char values.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(told[0])) && told.back() == '.') << told;
        EXPECT_EQ(told.find("Refused"), std::string::npos) << told;
        // "cannot be opened" is the fallback for a reason with no sentence of its own, so a new
        // reason added to the cases without its wording fails here.
        EXPECT_EQ(told.find("cannot be opened"), std::string::npos) << "no wording for " << why;
    }
    // Exact sentences for each sort of reason. Both kinds of damage share one sentence, a map that
    // is not valid keeps only the detail after its prefix, in brackets, and an unknown reason is
    // quoted whole in the fallback.
    const struct {
        const char* reason;
        const char* told;
    } words[] = {
        {"damaged: checksum", "This code is damaged (a letter is missing or changed). Copy it again, whole."},
        {"damaged: cut short", "This code is damaged (a letter is missing or changed). Copy it again, whole."},
        {"not a mission code", "This is not a mission code. A code starts with THM and comes from the editor's Copy code."},
        {"made by a newer version", "This code comes from a newer version of the game: update it to play this mission."},
        {"the map is not valid: record 1: it lies off the grid",
         "The mission in this code is broken and cannot be played (record 1: it lies off the grid)."},
        {"something new", "This code cannot be opened (something new)."},
    };
    for (const auto& w : words)
        EXPECT_EQ(MissionCodeRefusal(w.reason), w.told);
}

} // namespace
} // namespace th
