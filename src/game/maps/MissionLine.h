// The production line of a mission built from its map: the placement grid, the nodes, the start-node
// table, and the depth-first path linking from every start node. Works without a window or models, so the
// map tool runs the same code headless.
#pragma once

#include <string>
#include <vector>

#include "game/maps/MapFile.h"
#include "game/objects/NodeKinds.h"

namespace th {

inline constexpr int kMaxStartNodes = 6;

struct GridCell {
    bool occupied = false;
    CNode* node = nullptr;
    int rotation = 0;
};

// Why a line could not start, in a form a tool can print. The game itself stays silent about linking.
struct LineFailure {
    std::string rule; // what went wrong, in words
    int nodeKind = 0; // the node being linked (0 when not about a node)
    float nodeX = 0, nodeZ = 0;
    int row = -1, column = -1; // the cell concerned, -1 when none
    std::string Describe() const;
    // The same in a few words for the editor's panel, "a path ends in an empty cell (row 16, column 18)",
    // the cell counted from 1 as the player counts.
    std::string Brief() const;
    // The centre of the cell concerned (or of the node's cells), where the editor marks the problem; returns
    // half the width of what is marked.
    float Where(float& x, float& z) const;
};

class MissionLine {
public:
    MissionLine() = default;
    ~MissionLine() { Clear(); }
    MissionLine(const MissionLine&) = delete;
    MissionLine& operator=(const MissionLine&) = delete;

    // Fills the grid and creates the nodes from the map's entities (their scene objects supply each node's
    // world matrix and model when present). False with `error` set ("No memory\n" for an entity of a kind
    // without a node, "There is no StartNode\n") or with `failure` set when an entity lies off the grid.
    template <class Entities>
    bool Build(const Entities& entities, std::string& error) {
        ClearGrid();
        for (const MapEntity& e : entities)
            if (!AddEntity(e, error)) return false;
        return CheckStartNodes(error);
    }
    // Links the paths depth first from every start node in table order; false with `failure` set.
    bool Link();
    // Deletes every node and empties the grid and tables.
    void Clear();

    std::vector<CNode*> nodes;
    CStartNode* startNodes[kMaxStartNodes] = {};
    int startCount = 0;
    int assemblyCount = 0;
    GridCell grid[32][32];
    LineFailure failure;

private:
    void ClearGrid();
    bool AddEntity(const MapEntity& entity, std::string& error);
    bool CheckStartNodes(std::string& error);
    void Register(CNode* node);
    bool LinkFrom(CNode* node);
    bool Fail(std::string rule, const CNode* node, int row = -1, int column = -1);
};

// Counts of the kinds of node in a line, for reports.
std::string DescribeNodeCounts(const MissionLine& line);

} // namespace th
