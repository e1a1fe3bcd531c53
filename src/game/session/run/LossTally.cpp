// The parts a run lost (see LossTally.h).
#include "game/session/run/LossTally.h"

#include <algorithm>
#include <vector>

namespace th {

namespace {

// A machine destroys a part it does not take; an assembly or the exit throws one away.
const char* PlaceWords(int nodeKind) {
    switch (nodeKind) {
    case KindEngine:
        return "destroyed at the engine machine";
    case KindBody:
        return "destroyed at the body machine";
    case KindColor:
        return "destroyed at the colour machine";
    case KindAssembly:
        return "lost at the assembly";
    case KindEnd:
        return "lost at the exit";
    default:
        return "lost on the line";
    }
}

// What was wrong, after the place: where the part belongs, or that the assembly had one already.
std::string CauseWords(int itemKind, int nodeKind, bool plural) {
    // Describe puts this text straight after the place, so an empty result leaves the entry ending
    // at "lost on the line".
    const LossCause cause = CauseOfLoss(itemKind, nodeKind);
    if (cause == LossCause::OffTheLine) return "";
    if (cause == LossCause::SecondOfAKind) return plural ? " (it held one already each time)" : " (it held one already)";
    // Where a kind belongs is said of the kind ("misc crates belong in the assembly"), however many were lost;
    // "armor" is the same word for one or many.
    return std::string(" (") + PartName(itemKind, true) + (itemKind != ItemArmor ? " belong " : " belongs ") +
           (itemKind == ItemRedCar ? "at " : "in ") + WherePartBelongs(itemKind) + ")";
}

} // namespace

// Counts and total are zeroed together, because Add keeps the total equal to the sum of all
// counts.
void LossTally::Clear() {
    for (auto& place : m_counts)
        std::fill(std::begin(place), std::end(place), 0);
    m_total = 0;
}

void LossTally::Add(int itemKind, int nodeKind) {
    // Both indexes are checked before the array is touched. A rejected loss leaves the total alone
    // too, so Total never exceeds what Describe can list.
    if (itemKind < 0 || itemKind >= kItemKindCount || nodeKind < 0 || nodeKind >= kPlaces) return;
    ++m_counts[nodeKind][itemKind];
    ++m_total;
}

int LossTally::Count(int itemKind, int nodeKind) const {
    // The same bounds as in Add, so a kind that could not be counted reads as 0 instead of
    // indexing outside the array.
    if (itemKind < 0 || itemKind >= kItemKindCount || nodeKind < 0 || nodeKind >= kPlaces) return 0;
    return m_counts[nodeKind][itemKind];
}

// The place alone settles the cause, except at the assembly, where the kind of part matters too.
// CauseWords turns the result into text.
LossCause CauseOfLoss(int itemKind, int nodeKind) {
    switch (nodeKind) {
    case KindEngine:
    case KindBody:
    case KindColor:
        return LossCause::WrongMachine;
    case KindAssembly:
        // The assembly uses these three kinds, so losing one there means its place was already
        // filled. Any other kind, such as a crucible, gives NoUse.
        return itemKind == ItemMotor || itemKind == ItemCarBody || itemKind == ItemMisc ? LossCause::SecondOfAKind
                                                                                        : LossCause::NoUse;
    case KindEnd:
        return LossCause::NotRed;
    default:
        return LossCause::OffTheLine;
    }
}

const char* PartName(int kind, bool plural) {
    switch (kind) {
    case ItemCrucible:
        return plural ? "crucibles" : "crucible";
    case ItemArmor:
        // The word is the same for one or many, which is why CauseWords picks its verb for armor
        // separately.
        return "armor";
    case ItemMisc:
        return plural ? "misc crates" : "misc crate";
    case ItemMotor:
        return plural ? "motors" : "motor";
    case ItemCarBody:
        return plural ? "car bodies" : "car body";
    case ItemCar:
        return plural ? "grey cars" : "grey car";
    case ItemRedCar:
        return plural ? "red cars" : "red car";
    default:
        return plural ? "parts" : "part";
    }
}

const char* WherePartBelongs(int kind) {
    switch (kind) {
    case ItemCrucible:
        return "the engine machine";
    case ItemArmor:
        return "the body machine";
    case ItemCar:
        return "the colour machine";
    case ItemRedCar:
        return "the exit";
    // Motors, car bodies and misc crates end up here, and so does any unknown kind.
    default:
        return "the assembly";
    }
}

// Flattens the table into entries, sorts them by count and writes out the first `most`. Two
// crucibles lost at the colour machine read "2 crucibles destroyed at the colour machine
// (crucibles belong in the engine machine)".
std::string LossTally::Describe(int most) const {
    struct Entry {
        int count, item, place;
    };
    std::vector<Entry> entries;
    for (int place = 0; place < kPlaces; ++place)
        for (int item = 0; item < kItemKindCount; ++item)
            if (m_counts[place][item] > 0) entries.push_back({m_counts[place][item], item, place});
    // The largest first; ties in the order of the places and kinds, so the line does not change between runs.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.count > b.count; });
    std::string text;
    int rest = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The loop runs on past the limit to add up the remaining counts. With counts 5, 3, 2, 1,
        // 1 and a limit of 3, the last two make "2 more elsewhere": parts are summed, not entries.
        if (static_cast<int>(i) >= most) {
            rest += e.count;
            continue;
        }
        if (!text.empty()) text += "; ";
        // The same test, a count other than 1, chooses the plural for the part's name and for the
        // cause, so the two agree.
        text += std::to_string(e.count) + " " + PartName(e.item, e.count != 1) + " " + PlaceWords(e.place) +
                CauseWords(e.item, e.place, e.count != 1);
    }
    if (rest > 0) text += "; " + std::to_string(rest) + " more elsewhere";
    return text;
}

std::string LostPartsLine(int total) {
    // A total of 0 or less gives no text, 1 gives "1 part lost" and 3 gives "3 parts lost".
    if (total <= 0) return "";
    return std::to_string(total) + (total == 1 ? " part lost" : " parts lost");
}

std::string LoseSummary(const LossTally& losses, int carsBuilt, int carsNeeded) {
    // Clamped so that building more cars than needed never gives a negative shortage. With 7 built
    // of 10 needed the text starts "3 red cars short (7 of 10)."
    const int missing = std::max(0, carsNeeded - carsBuilt);
    std::string text = missing == 1 ? "1 red car short" : std::to_string(missing) + " red cars short";
    text += " (" + std::to_string(std::max(0, carsBuilt)) + " of " + std::to_string(std::max(0, carsNeeded)) + ").";
    // Uses the default limit of three entries. An empty description means no loss was counted, and
    // the line then blames the route's speed.
    const std::string lost = losses.Describe();
    text += lost.empty() ? " Nothing was lost on the way: the route was too slow." : " " + lost + ".";
    return text;
}

} // namespace th
