// The strategy room (game/strategy): the turn-point strategy behind autoplay, hints and the solver's player.
// It sees nodes and items only, never the session.
//
// A player's strategy for the turn points of a running mission: before the part at the head of a turn point's
// queue leaves, the turn point is clicked round to the exit whose shortest route (through further turn
// points) ends at a node that can use that part now. When no node can (the assemblies already hold one, or
// one is on its way), a part is sent round a loop back to the same turn point if there is one, and otherwise
// to the nearest node that takes its kind. Used by the console's "autoplay", the hints and the solver.
#pragma once

#include <vector>

namespace th {

class CItem;
class CNode;
class CTurnNode;

struct SteerClick {
    float time; // the engine time of the click, in ms
    float x, z; // the turn point clicked
};

// The exit of `turn` for a part of `itemKind` (see above), or -1 when no exit leads anywhere useful. `items`
// are the parts in play, to know which are already on their way to an assembly; none are assumed without.
int BestExit(const CTurnNode& turn, int itemKind, const std::vector<CItem*>* items = nullptr);

// Clicks every turn point of `nodes` whose queue head is not pointed at its best exit (through the game's node
// click event, as the mouse does). Appends the clicks to `log` when given; returns how many were made.
int Steer(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items, float time, std::vector<SteerClick>* log);

// The same strategy at a person's pace: a turn point is clicked no sooner than `reactMs` after the part at the
// head of its queue came into view (out of any machine), and no two clicks come closer than `gapMs`; of the
// turn points that need a click, the one whose part is nearest goes first. Call `Next` each frame with the
// game time; it gives the turn point to click now, or null.
class PacedSteering {
public:
    PacedSteering(float reactMs, float gapMs) : m_reactMs(reactMs), m_gapMs(gapMs) {}
    CTurnNode* Next(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items, float now);
    void Clicked(float now) { m_lastClick = now; }

private:
    struct Seen {
        const CTurnNode* turn;
        const CItem* head;
        float since;
    };
    float m_reactMs, m_gapMs;
    float m_lastClick = -1e9f;
    std::vector<Seen> m_seen;
};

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
