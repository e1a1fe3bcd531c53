// The cards a player has read (see SeenCards.h).
#include "game/progress/SeenCards.h"

#include "core/TextFields.h"
#include "fs/SafeWrite.h"
#include "game/progress/MissionName.h"

namespace th {

namespace {

// Keeps the set of read cards as text, one key a line under a fixed header. Writing and reading
// share one test of what a key is, so a saved line is one the reader accepts. A wrong header
// refuses the whole text, while a bad line costs only itself.
constexpr std::string_view kHeader = "tarnholt-cards 1";
constexpr std::string_view kRules[] = {"destroyed", "unused", "assembly"};
constexpr std::string_view kMissionPrefix = "mission ";

} // namespace

bool IsSeenCardKey(std::string_view key) {
    for (std::string_view rule : kRules)
        if (key == rule) return true;
    // The prefix is compared first because the second substr would throw on a key shorter than it.
    return key.substr(0, kMissionPrefix.size()) == kMissionPrefix && IsMissionName(key.substr(kMissionPrefix.size()));
}

std::string FormatSeenCards(const SeenCards& seen) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const std::string& card : seen.cards)
        if (IsSeenCardKey(card)) text += card + "\r\n";
    return text;
}

bool ParseSeenCards(std::string_view text, SeenCards& out, int& skipped, std::string& error) {
    skipped = 0;
    if (text.size() > kMaxSeenCardsBytes) return error = "too large", false;
    SeenCards seen;
    bool headed = false;
    ForEachLine(text, [&](std::string_view line, int number) {
        // A wrong first line returns false here and leaves `headed` false, which refuses the text
        // below.
        if (number == 1) return headed = line == kHeader;
        if (line.empty()) return true;
        if (IsSeenCardKey(line)) {
            seen.cards.insert(std::string(line));
        } else if (skipped++ == 0) {
            error = LineError(number, "not a card");
        }
        return true;
    });
    if (!headed) return error = "not a file of cards read", false;
    // The good keys are handed over even when lines were skipped, so a false result can still come
    // with cards.
    out = std::move(seen);
    return skipped == 0;
}

bool LoadSeenCards(IFileSystem& fs, SeenCards& seen, std::string& error) {
    // Cleared first, so a missing or refused file leaves no cards from before.
    seen = SeenCards{};
    std::string text;
    const CappedRead read = ReadCappedFile(fs, kSeenCardsPath, kMaxSeenCardsBytes, text);
    if (read == CappedRead::Missing) return true;
    if (read == CappedRead::TooLarge) return error = "too large", false;
    int skipped = 0;
    return ParseSeenCards(text, seen, skipped, error);
}

bool SaveSeenCards(IFileSystem& fs, const SeenCards& seen, std::string* failure) {
    return SafeWriteBytes(fs, kSeenCardsPath, FormatSeenCards(seen), failure);
}

} // namespace th
