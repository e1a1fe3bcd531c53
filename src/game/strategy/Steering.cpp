// The turn-point strategy (see Steering.h).
#include "game/strategy/Steering.h"

#include <algorithm>
#include <cmath>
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

// Whether `node` can use a part of this kind now: an assembly only while its slot for the kind is free and no
// part of the kind is already on its way to it (a second one would be destroyed).
bool Wants(const CNode& node, int itemKind, const std::vector<CItem*>& items) {
    if (!Takes(node, itemKind)) return false;
    if (node.kind != KindAssembly) return true;
    const auto& assembly = static_cast<const CAssemblyNode&>(node);
    if ((itemKind == ItemMotor && assembly.HasMotor()) || (itemKind == ItemCarBody && assembly.HasCarBody()) ||
        (itemKind == ItemMisc && assembly.HasMisc()))
        return false;
    for (const CItem* item : items)
        if (item && item->node == &node && (item->hidden ? item->targetKind : item->kind) == itemKind) return false;
    return true;
}

// Hops from `from` to the nearest node for which `goal` holds, passing only through turn points; -1 for none.
template <class Goal>
int Distance(CNode* from, Goal goal) {
    std::deque<std::pair<CNode*, int>> open{{from, 0}};
    std::vector<CNode*> seen;
    while (!open.empty()) {
        auto [node, hops] = open.front();
        open.pop_front();
        if (!node) continue;
        bool visited = false;
        for (CNode* s : seen)
            visited = visited || s == node;
        if (visited) continue;
        seen.push_back(node);
        if (goal(*node)) return hops;
        if (node->kind != KindTurn) continue;
        const auto* turn = static_cast<CTurnNode*>(node);
        for (int e = 0; e < turn->ExitCount(); ++e)
            open.emplace_back(turn->ExitSuccessor(e), hops + 1);
    }
    return -1;
}

// The exit whose route reaches a node for which `goal` holds in the fewest hops, or -1.
template <class Goal>
int NearestExit(const CTurnNode& turn, Goal goal) {
    int best = -1, bestHops = 0;
    for (int e = 0; e < turn.ExitCount(); ++e) {
        const int hops = Distance(turn.ExitSuccessor(e), goal);
        if (hops >= 0 && (best < 0 || hops < bestHops)) best = e, bestHops = hops;
    }
    return best;
}

} // namespace

int BestExit(const CTurnNode& turn, int itemKind, const std::vector<CItem*>* items) {
    static const std::vector<CItem*> none;
    const std::vector<CItem*>& inPlay = items ? *items : none;
    const int useful = NearestExit(turn, [&](const CNode& n) { return n.kind != KindTurn && Wants(n, itemKind, inPlay); });
    if (useful >= 0) return useful;
    const int takes = NearestExit(turn, [&](const CNode& n) { return n.kind != KindTurn && Takes(n, itemKind); });
    if (takes < 0) return -1; // of no use anywhere from here: wherever it goes, it is lost
    // Nothing can use it now, but something could later: round a loop back here beats losing it.
    const int loop = NearestExit(turn, [&](const CNode& n) { return &n == &turn; });
    return loop >= 0 ? loop : takes;
}

HintChoice NextHint(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items) {
    HintChoice best;
    float bestDistance = 0;
    for (CNode* node : nodes) {
        if (!node || node->kind != KindTurn) continue;
        auto* turn = static_cast<CTurnNode*>(node);
        if (turn->ExitCount() < 2) continue;
        // The part that reaches this turn point first: its queue head, or the nearest part heading for it.
        // A part still inside a machine is not in view yet, and its kind is the one it had going in: no hint
        // for it until it comes out.
        const CItem* first = turn->QueueHead();
        if (first && first->hidden) continue;
        if (!first)
            for (const CItem* item : items)
                if (item && !item->hidden && item->node == node && (!first || item->distance < first->distance)) first = item;
        if (!first) continue;
        const int exit = BestExit(*turn, first->kind, &items);
        if (exit < 0 || exit == turn->CurrentExit()) continue;
        if (!best.turn || first->distance < bestDistance) best = {turn, exit, first}, bestDistance = first->distance;
    }
    return best;
}

int Steer(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items, float time, std::vector<SteerClick>* log) {
    int clicks = 0;
    for (CNode* node : nodes) {
        if (!node || node->kind != KindTurn) continue;
        auto* turn = static_cast<CTurnNode*>(node);
        const CItem* head = turn->QueueHead();
        if (!head || turn->ExitCount() < 2) continue;
        // A machine may still be turning the part into another: steer for the kind that comes out.
        const int best = BestExit(*turn, head->hidden ? head->targetKind : head->kind, &items);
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

CTurnNode* PacedSteering::Next(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items, float now) {
    CTurnNode* chosen = nullptr;
    float chosenDistance = 0;
    for (CNode* node : nodes) {
        if (!node || node->kind != KindTurn) continue;
        auto* turn = static_cast<CTurnNode*>(node);
        const CItem* head = turn->QueueHead();
        auto seen = std::find_if(m_seen.begin(), m_seen.end(), [turn](const Seen& s) { return s.turn == turn; });
        if (!head || head->hidden) { // nothing in view coming to this turn point
            if (seen != m_seen.end()) m_seen.erase(seen);
            continue;
        }
        if (seen == m_seen.end()) seen = m_seen.insert(m_seen.end(), Seen{turn, head, now});
        else if (seen->head != head) *seen = Seen{turn, head, now};
        if (now - seen->since < m_reactMs || turn->ExitCount() < 2) continue;
        const int best = BestExit(*turn, head->kind, &items);
        if (best < 0 || best == turn->CurrentExit()) continue;
        const float distance = std::fabs(head->itemPosition.x - turn->x) + std::fabs(head->itemPosition.z - turn->z);
        if (!chosen || distance < chosenDistance) chosen = turn, chosenDistance = distance;
    }
    return chosen && now - m_lastClick >= m_gapMs ? chosen : nullptr;
}

} // namespace th
