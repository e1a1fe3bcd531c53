// A player's strategy for the turn points of a running mission: before the part at the head of a turn point's
// queue leaves, the turn point is clicked round to the exit whose shortest route (through further turn
// points) ends at a node that takes that part. Used by the console's "autoplay" and by the solver.
#pragma once

#include <vector>

namespace th {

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

} // namespace th
