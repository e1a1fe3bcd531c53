// The one rule of what a mission's name may be: a table of names with the reason each is refused, at the
// edges of the length and of UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "game/progress/MissionName.h"

namespace th {
namespace {

TEST(MissionNameTest, NamesAreShortUtf8TextThatCannotNameAPath) {
    const std::string sixtyFour(64, 'x');
    const struct {
        std::string name;
        const char* problem; // "" when the name is a mission's
    } cases[] = {
        {"01 First Turn", ""},
        {"A name  with spaces ", ""},
        {sixtyFour, ""},
        {std::string(62, 'x') + "\xc3\xa9", ""}, // "é" in UTF-8: 64 bytes in all
        {"\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8f\xad", ""},
        {"", "it is empty"},
        {sixtyFour + "x", "it is longer than 64 bytes"},
        {std::string(63, 'x') + "\xc3\xa9", "it is longer than 64 bytes"},
        {"Caf\xe9", "it is not UTF-8 text"},          // Latin-1
        {"Caf\xc3", "it is not UTF-8 text"},          // cut inside a character
        {"\xc0\xaf", "it is not UTF-8 text"},         // an overlong "/"
        {"\xed\xa0\x80", "it is not UTF-8 text"},     // a surrogate
        {"\xf4\x90\x80\x80", "it is not UTF-8 text"}, // past U+10FFFF
        {"tab\there", "it holds a control character"},
        {"del\x7f", "it holds a control character"},
        {"c1 \xc2\x85", "it holds a control character"},
        {std::string("nul\0x", 5), "it holds a control character"},
        {"a/b", "it holds a '/', '\\' or '|'"},
        {"..\\Save", "it holds a '.'"},
        {"a\\b", "it holds a '/', '\\' or '|'"},
        {"note|text", "it holds a '/', '\\' or '|'"},
        {"v1.2", "it holds a '.'"},
        {"..", "it holds a '.'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MissionNameProblem(c.name), c.problem) << c.name;
        EXPECT_EQ(IsMissionName(c.name), std::string(c.problem).empty()) << c.name;
    }
}

// Typed text is Latin-1 (the interface's characters), pasted text UTF-8: both are kept as UTF-8.
TEST(MissionNameTest, ATypedNameIsKeptAsUtf8) {
    const struct {
        std::string typed, kept;
    } cases[] = {
        {"Plain", "Plain"}, {"Caf\xe9", "Caf\xc3\xa9"}, {"Caf\xc3\xa9", "Caf\xc3\xa9"}, {"\xff\xa0", "\xc3\xbf\xc2\xa0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypedMissionName(c.typed), c.kept) << c.typed;
        EXPECT_TRUE(c.kept.empty() || IsMissionName(c.kept)) << c.kept;
    }
}

} // namespace
} // namespace th
