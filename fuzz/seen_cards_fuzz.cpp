// Fuzzes the reader of the cards a player has read (".\Cards.txt", the player's to change): a refused file
// says why and leaves what was read before; what is read is only cards' keys, and reads back the same once
// written.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/progress/SeenCards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::SeenCards seen;
    seen.cards.insert("kept");
    std::string error;
    int skipped = 0;
    const bool read = th::ParseSeenCards(std::string_view(reinterpret_cast<const char*>(data), size), seen, skipped, error);
    if (!read && error.empty()) __builtin_trap();
    if (seen.cards.count("kept")) {
        if (seen.cards.size() != 1) __builtin_trap(); // refused whole: nothing else taken
        return 0;
    }
    for (const std::string& card : seen.cards)
        if (!th::IsSeenCardKey(card)) __builtin_trap();
    th::SeenCards again;
    if (!th::ParseSeenCards(th::FormatSeenCards(seen), again, skipped, error) || again.cards != seen.cards) __builtin_trap();
    return 0;
}
