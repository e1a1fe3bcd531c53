// A player's strategy for the turn points of a running mission: before the part at the head of a turn point's
// queue leaves, the turn point is clicked round to the exit whose shortest route (through further turn
// points) ends at a node that takes that part. Used by the console's "autoplay" and by the solver.
#pragma once

#include <vector>

namespace th {

class CItem;
class CNode;
class CTurnNode;

struct SteerClick {
    float time;    // the engine time of the click, in ms
    float x, z;    // the turn point clicked
};

// The exit of `turn` that leads a part of `itemKind` to a node that takes it in the fewest hops, or -1 when
// no exit does.
int BestExit(const CTurnNode& turn, int itemKind);

// Clicks every turn point of `nodes` whose queue head is not pointed at its best exit (through the game's node
// click event, as the mouse does). Appends the clicks to `log` when given; returns how many were made.
int Steer(const std::vector<CNode*>& nodes, float time, std::vector<SteerClick>* log);

// A hint: the turn point the strategy would click next, the exit it would choose, and the part it is for.
struct HintChoice {
    CTurnNode* turn = nullptr;
    int exit = -1;
    const CItem* item = nullptr;
};

// Of the turn points whose nearest coming part (the first that will reach it) is not pointed at its best
// exit, the one whose part is nearest; an empty choice when every turn point already points right.
HintChoice NextHint(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items);

} // namespace th
