// The parts a run lost: every part a machine destroyed (it takes another kind) or an assembly or the exit
// threw away (a second part of a kind, a part it has no use for), counted by kind and place, so that the top
// bar can count them and the Lose window can say where a run went wrong.
#pragma once

#include <string>

#include "game/objects/CItem.h"
#include "game/objects/CNode.h"

namespace th {

class LossTally {
public:
    static constexpr int kPlaces = KindAssembly + 1;

    void Clear();
    // One part of `itemKind` lost at a node of `nodeKind`; kinds out of range are not counted.
    void Add(int itemKind, int nodeKind);
    int Total() const { return m_total; }
    int Count(int itemKind, int nodeKind) const;
    // The losses for a player, the largest first, each with what was wrong: "3 armor destroyed at the engine
    // machine (armor belongs in the body machine); 2 motors lost at the assembly (it held one already)" ("" when
    // nothing was lost). At most `most` entries; the rest are summed as "N more".
    std::string Describe(int most = 3) const;

private:
    int m_counts[kPlaces][kItemKindCount] = {};
    int m_total = 0;
};

// Why a part was lost where it was: a machine takes one kind only; an assembly has no use for a part that is
// not a motor, a car body or a misc crate, and holds one of each; the exit counts red cars only.
enum class LossCause { WrongMachine, NoUse, SecondOfAKind, NotRed, OffTheLine };
LossCause CauseOfLoss(int itemKind, int nodeKind);
// A part's name for a player: "crucible", "armor", "misc crate" ("crucibles", "armor", "misc crates").
const char* PartName(int itemKind, bool plural);
// Where a kind of part is used: "the engine machine", "the assembly", "the exit".
const char* WherePartBelongs(int itemKind);

// "3 parts lost" for the top bar, "" for none.
std::string LostPartsLine(int total);
// The Lose window's line: what was lost and how many red cars were missing.
std::string LoseSummary(const LossTally& losses, int carsBuilt, int carsNeeded);

} // namespace th
