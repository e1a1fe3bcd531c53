// The turn-point strategy (see Steering.h).
#include "game/session/Steering.h"

#include <deque>
#include <utility>

#include "game/objects/CItem.h"
#include "game/objects/NodeKinds.h"
#include "game/objects/ObjectModel.h"

namespace th {

namespace {

// Whether a node other than a turn point takes a part of this kind and makes something of it.
bool Takes(const CNode& node, int itemKind) {
    switch (node.kind) {
    case KindEngine:
        return itemKind == ItemCrucible;
    case KindBody:
        return itemKind == ItemArmor;
    case KindColor:
        return itemKind == ItemCar;
    case KindAssembly:
        return itemKind == ItemMisc || itemKind == ItemMotor || itemKind == ItemCarBody;
    case KindEnd:
        return itemKind == ItemRedCar;
    default:
        return false;
    }
}

// Hops from `from` to the nearest node that takes the part, passing only through turn points; -1 for none.
int Distance(CNode* from, int itemKind) {
    std::deque<std::pair<CNode*, int>> open{{from, 0}};
    std::vector<CNode*> seen;
    while (!open.empty()) {
        auto [node, hops] = open.front();
        open.pop_front();
        if (!node) continue;
        bool visited = false;
        for (CNode* s : seen) visited = visited || s == node;
        if (visited) continue;
        seen.push_back(node);
        if (node->kind != KindTurn) {
            if (Takes(*node, itemKind)) return hops;
            continue;
        }
        const auto* turn = static_cast<CTurnNode*>(node);
        for (int e = 0; e < turn->ExitCount(); ++e) open.emplace_back(turn->ExitSuccessor(e), hops + 1);
    }
    return -1;
}

} // namespace

int BestExit(const CTurnNode& turn, int itemKind) {
    int best = -1, bestHops = 0;
    for (int e = 0; e < turn.ExitCount(); ++e) {
        const int hops = Distance(turn.ExitSuccessor(e), itemKind);
        if (hops >= 0 && (best < 0 || hops < bestHops)) best = e, bestHops = hops;
    }
    return best;
}

HintChoice NextHint(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items) {
    HintChoice best;
    float bestDistance = 0;
    for (CNode* node : nodes) {
        if (!node || node->kind != KindTurn) continue;
        auto* turn = static_cast<CTurnNode*>(node);
        if (turn->ExitCount() < 2) continue;
        // The part that reaches this turn point first: its queue head, or the nearest part heading for it.
        const CItem* first = turn->QueueHead();
        if (!first)
            for (const CItem* item : items)
                if (item && !item->hidden && item->node == node && (!first || item->distance < first->distance)) first = item;
        if (!first) continue;
        const int exit = BestExit(*turn, first->kind);
        if (exit < 0 || exit == turn->CurrentExit()) continue;
        if (!best.turn || first->distance < bestDistance) best = {turn, exit, first}, bestDistance = first->distance;
    }
    return best;
}

int Steer(const std::vector<CNode*>& nodes, float time, std::vector<SteerClick>* log) {
    int clicks = 0;
    for (CNode* node : nodes) {
        if (!node || node->kind != KindTurn) continue;
        auto* turn = static_cast<CTurnNode*>(node);
        const CItem* head = turn->QueueHead();
        if (!head || turn->ExitCount() < 2) continue;
        const int best = BestExit(*turn, head->kind);
        if (best < 0) continue;
        // Each click moves the turn point on by one exit, as the player's click does.
        const int needed = (best - turn->CurrentExit() + turn->ExitCount()) % turn->ExitCount();
        for (int i = 0; i < needed; ++i) {
            SendGameEvent(turn, g_evNodeClick);
            if (log) log->push_back({time, turn->x, turn->z});
        }
        clicks += needed;
    }
    return clicks;
}

} // namespace th
