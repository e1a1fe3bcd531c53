// The cards of the factory's rules and the missions' own cards a player has read: each comes once per player,
// not once a run of the program. Kept in ".\Cards.txt", a file of its own beside the game's options: a header
// line, then one card a line ("destroyed", "unused", "assembly" or "mission NAME").
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace th {

class IFileSystem;

inline constexpr const char* kSeenCardsPath = ".\\Cards.txt";
inline constexpr size_t kMaxSeenCardsBytes = 64 * 1024;

struct SeenCards {
    std::set<std::string> cards; // the keys of the cards read
};

// A card's key as the file keeps it: a factory rule's name, or "mission " and a mission's name.
bool IsSeenCardKey(std::string_view key);

std::string FormatSeenCards(const SeenCards& seen);
// The file is the player's, so nothing in it is trusted. A file that is not one of these (its header) is
// refused: false with the reason and `seen` as it was. A line that is no card's key is skipped: `skipped`
// counts them and `error` names the first ("line 3: not a card").
bool ParseSeenCards(std::string_view text, SeenCards& seen, int& skipped, std::string& error);

// Reads ".\Cards.txt": missing, none read (true); refused or partly skipped, what could be read, false and
// the reason.
bool LoadSeenCards(IFileSystem& fs, SeenCards& seen, std::string& error);
// Writes it whole or not at all; false with the message in `failure` when given.
bool SaveSeenCards(IFileSystem& fs, const SeenCards& seen, std::string* failure = nullptr);

} // namespace th
