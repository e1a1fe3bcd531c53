// Mission start: grid filling, node creation and registration, assembly icons, and the path linking with
// its probes, walks and dead ends.
#include "game/maps/MissionLine.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>

#include "game/objects/Grid.h"
#include "scene/Model.h"
#include "scene/Physics.h"

namespace th {

namespace {

// Builds a mission's production line on a 32 x 32 grid and links its nodes. Path records only mark
// cells, while the other kinds become nodes that `nodes` owns and that the grid and the start
// table point to. Linking goes out from each start in the table, follows the path cells in a
// straight line to the next node and goes on from there, depth first. Build has to succeed before
// Link, which reads the filled grid. The first broken rule stops the work and is kept in
// `failure`, which LineFailure words for a tool or for the editor's panel.
constexpr const char* kAssemblyIcons[] = {
    ".\\UIFiles\\Icon000.tga", ".\\UIFiles\\Icon100.tga", ".\\UIFiles\\Icon010.tga", ".\\UIFiles\\Icon001.tga",
    ".\\UIFiles\\Icon110.tga", ".\\UIFiles\\Icon101.tga", ".\\UIFiles\\Icon011.tga",
};

// The way from a node's position to the centre of a cell beside it, and the side that cell is on.
struct Probe {
    int dx, dz; // in units of 12.5
    int side;   // 0 -x, 1 +x, 2 -z, 3 +z
};
// A big node stands where its four cells meet, so their centres are 12.5 away and those of the
// cells around them 37.5. That makes two cells a side; the diagonal corners are left out.
constexpr Probe kBigProbes[] = {{-3, -1, 0}, {-3, 1, 0}, {3, -1, 1}, {3, 1, 1}, {-1, -3, 2}, {1, -3, 2}, {-1, 3, 3}, {1, 3, 3}};
// A turn point stands on its cell's centre, so its four neighbours are 25 away.
constexpr Probe kSmallProbes[] = {{-2, 0, 0}, {2, 0, 1}, {0, -2, 2}, {0, 2, 3}};

// A path on a side of a node leads away from it when it points outwards.
bool Outgoing(int side, int rotation) {
    return (side == 0 && rotation == 1) || (side == 1 && rotation == 3) || (side == 2 && rotation == 4) ||
           (side == 3 && rotation == 2);
}

const char* KindName(int kind) {
    static const char* names[] = {"none", "path", "turnpoint", "start", "end", "engine", "color", "body", "assembly"};
    return kind >= 0 && kind <= 8 ? names[kind] : "unknown";
}

// The caller owns the new node. Null means a kind without a node, which includes paths.
CNode* MakeNode(int kind) {
    switch (kind) {
    case KindTurn:
        return new CTurnNode;
    case KindStart:
        return new CStartNode;
    case KindEnd:
        return new CEndNode;
    case KindEngine:
        return new CEngineNode;
    case KindColor:
        return new CColorNode;
    case KindBody:
        return new CBodyNode;
    case KindAssembly:
        return new CAssemblyNode;
    default:
        return nullptr;
    }
}

} // namespace

// Row and column are printed as stored, counted from 0, while Brief counts from 1.
std::string LineFailure::Describe() const {
    char text[256];
    std::string where;
    if (nodeKind) {
        std::snprintf(text, sizeof text, " at the %s node (%g, %g)", KindName(nodeKind), nodeX, nodeZ);
        where += text;
    }
    // One index may be negative for a cell off the grid, so either one being valid is enough to
    // print both.
    if (row >= 0 || column >= 0) {
        std::snprintf(text, sizeof text, ", cell row %d column %d", row, column);
        where += text;
    }
    return rule + where;
}

std::string LineFailure::Brief() const {
    static const char* const kNodeNames[] = {
        "", "path", "turn point", "start", "end", "engine machine", "colour machine", "body machine", "assembly"};
    const std::string node = nodeKind > 0 && nodeKind <= 8 ? std::string("the ") + kNodeNames[nodeKind] : "a piece";
    struct Short {
        const char* rule;
        const char* brief; // after the node's name when it starts with a blank
    };
    // Matched against the exact rule texts given to Fail, so both places must change together. A
    // rule that is not listed is shown in full.
    static const Short kShort[] = {
        {"a neighbouring cell lies outside the grid", " touches the grid's edge"},
        {"the node does not accept its paths (it needs a way in and a way out)", " needs a way in and a way out"},
        {"a path runs into the border", "a path runs off the grid"},
        {"a path ends in an empty cell", "a path ends in an empty cell"},
        {"a path changes direction without a turn point", "a path turns without a turn point"},
        {"the node has no way on", " has no way on"},
    };
    std::string text = rule;
    // For a start node, " has no way on" becomes "the start has no way on"; a text without the
    // blank stands by itself.
    for (const Short& s : kShort)
        if (rule == s.rule) text = s.brief[0] == ' ' ? node + s.brief : s.brief;
    int r = row, c = column;
    // A cell off the grid is no place the player can find: the node's own cell is.
    if ((!IsCellIndex(r) || !IsCellIndex(c)) && nodeKind) r = CellIndex(nodeZ), c = CellIndex(nodeX);
    if (r >= 0 && c >= 0) text += " (row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) + ")";
    return text;
}

// The cell wins over the node when it lies on the grid, because it is the more exact place.
float LineFailure::Where(float& x, float& z) const {
    x = nodeX, z = nodeZ;
    if (IsCellIndex(row) && IsCellIndex(column)) {
        x = CellCentre(column), z = CellCentre(row);
        return 12.5f;
    }
    return nodeKind == KindPath || nodeKind == KindTurn ? 12.5f : 25.0f; // a machine, start or end covers four cells
}

// Returns false so that a caller can record the failure and leave in one statement. In nested
// LinkFrom calls the outer ones just pass false on, so the innermost failure is the one kept.
bool MissionLine::Fail(std::string rule, const CNode* node, int row, int column) {
    failure = LineFailure{std::move(rule), node ? node->kind : 0, node ? node->x : 0, node ? node->z : 0, row, column};
    return false;
}

// The grid and the start table hold plain pointers to the nodes deleted here, so they are emptied
// along with the list.
void MissionLine::Clear() {
    for (CNode* n : nodes)
        delete n;
    nodes.clear();
    for (auto& row : grid)
        for (GridCell& c : row)
            c = GridCell{};
    std::fill(std::begin(startNodes), std::end(startNodes), nullptr);
    startCount = 0;
    assemblyCount = 0;
    failure = LineFailure{};
}

// Puts the node in the list that Clear deletes. A start beyond the sixth is still a node on the
// grid, but no linking begins from it.
void MissionLine::Register(CNode* node) {
    nodes.push_back(node);
    if (node->kind == KindStart && startCount < kMaxStartNodes) startNodes[startCount++] = static_cast<CStartNode*>(node);
    if (node->kind == KindAssembly) {
        if (Model* m = node->model) {
            // A model that already has an icon keeps it, so the textures are added once, right
            // after the icon is made.
            if (!m->HasIcon() && m->CreateIcon(15, 5, 30))
                for (const char* icon : kAssemblyIcons)
                    m->AddIconTexture(icon);
            m->SetIconVisible(true);
        }
        // Counted without a model too, so a headless run gets the same number.
        ++assemblyCount;
    }
}

// Empties the grid alone: nodes and counts of an earlier Build stay until Clear, so a line that is
// used again needs Clear first.
void MissionLine::ClearGrid() {
    for (auto& row : grid)
        for (GridCell& c : row)
            c = GridCell{};
}

bool MissionLine::AddEntity(const MapEntity& e, std::string& error) {
    {
        if (e.kind == KindPath) {
            const int row = CellIndex(e.z), col = CellIndex(e.x);
            if (!IsCellIndex(row) || !IsCellIndex(col)) return Fail("a path lies off the grid", nullptr, row, col);
            grid[row][col] = GridCell{true, nullptr, e.rotation};
            return true;
        }
        CNode* node = MakeNode(e.kind);
        if (!node) {
            // CheckPlayableMap compares this text, without its line break, to give a clearer
            // reason.
            error = "No memory\n";
            return false;
        }
        node->x = e.x;
        node->z = e.z;
        // A pointer into the physics object and not a copy, so that object must outlive the node's
        // use of it.
        node->worldMatrix = e.sceneObject.physics ? &e.sceneObject.physics->GetWorldMatrixRef() : nullptr;
        node->model = e.sceneObject.model;
        // Registered before the grid is filled, so a node that turns out to lie off the grid is
        // still deleted by Clear.
        Register(node);
        const bool big = e.kind != KindTurn;
        const float half = big ? 12.5f : 0.0f;
        // A big node at x = 100 marks the columns at 87.5 and 112.5, and likewise two rows. For a
        // turn point half is 0, and both rows name the same cell.
        for (float dz : {-half, half})
            for (float dx : {-half, half}) {
                const int row = CellIndex(e.z + dz), col = CellIndex(e.x + dx);
                if (!IsCellIndex(row) || !IsCellIndex(col)) return Fail("a node lies off the grid", node, row, col);
                grid[row][col] = GridCell{true, node, e.rotation};
                if (!big) break;
            }
    }
    return true;
}

bool MissionLine::CheckStartNodes(std::string& error) {
    if (startCount == 0) {
        error = "There is no StartNode\n";
        return false;
    }
    return true;
}

// Meant to run once after a successful Build, as the links and visited marks it sets on the nodes
// are not taken back here.
bool MissionLine::Link() {
    for (int i = 0; i < startCount; ++i)
        if (!LinkFrom(startNodes[i])) return false;
    return true;
}

// Collects the path cells around the node, lets the node accept or refuse them, then walks each
// outgoing path to its next node and links that one in turn.
bool MissionLine::LinkFrom(CNode* node) {
    const bool big = node->kind != KindTurn;
    std::vector<BorderCell> cells;
    for (const Probe& p : big ? std::span<const Probe>(kBigProbes) : std::span<const Probe>(kSmallProbes)) {
        const int row = CellIndex(node->z + 12.5f * static_cast<float>(p.dz));
        const int col = CellIndex(node->x + 12.5f * static_cast<float>(p.dx));
        // Fails even where no path is wanted on that side, so a node cannot stand at the very edge
        // of the grid.
        if (!IsCellIndex(row) || !IsCellIndex(col)) return Fail("a neighbouring cell lies outside the grid", node, row, col);
        const GridCell& c = grid[row][col];
        // Cells of other nodes are passed over: two machines side by side are not linked without a
        // path between them.
        if (c.occupied && !c.node)
            cells.push_back({CellCentre(col), CellCentre(row), c.rotation, Outgoing(p.side, c.rotation) ? 1 : 0});
    }
    if (!node->SetBorder(cells.data(), static_cast<int>(cells.size())))
        return Fail("the node does not accept its paths (it needs a way in and a way out)", node);
    // Set before the walks, so a line that loops back here gets its link but does not start the
    // linking again.
    node->visited = true;

    int successors = 0;
    for (const BorderCell& cell : cells) {
        if (!cell.outgoing) continue;
        int row = CellIndex(cell.z), col = CellIndex(cell.x);
        const int stepRow = cell.direction == 2 ? 1 : cell.direction == 4 ? -1 : 0;
        const int stepCol = cell.direction == 3 ? 1 : cell.direction == 1 ? -1 : 0;
        CNode* found = nullptr;
        // The first step leaves the bordering path cell. An outgoing path has a rotation from 1 to
        // 4, so each round moves one cell and the walk must end at a node or at a failure.
        for (;;) {
            row += stepRow;
            col += stepCol;
            const float next = stepCol ? CellCentre(col) : CellCentre(row);
            // Comes before the grid is read, which would otherwise be indexed past its end. Only
            // the coordinate that moves needs the test.
            if (!(next > -387.5f && next < 387.5f)) return Fail("a path runs into the border", node, row, col);
            const GridCell& c = grid[row][col];
            if (!c.occupied) return Fail("a path ends in an empty cell", node, row, col);
            // Comes before the rotation test, because a node's cell holds the node's own rotation,
            // which need not match the path's.
            if (c.node) {
                found = c.node;
                break;
            }
            if (c.rotation != cell.direction) return Fail("a path changes direction without a turn point", node, row, col);
        }
        // Linked even when the node was visited before, so lines that join at one node each keep
        // their link to it.
        node->AddLink(found);
        ++successors;
        if (!found->visited && !LinkFrom(found)) return false;
    }
    // Only an end may finish a line; any other node needs at least one path that reached a node.
    if (node->kind == KindEnd || successors > 0) return true;
    return Fail("the node has no way on", node);
}

// The map sorts by name, giving text such as "1 end, 1 start, 3 turnpoint". Paths do not appear,
// as they have no nodes.
std::string DescribeNodeCounts(const MissionLine& line) {
    std::map<std::string, int> counts;
    for (const CNode* n : line.nodes)
        ++counts[KindName(n->kind)];
    std::string text;
    for (const auto& [name, count] : counts)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + name;
    return text;
}

} // namespace th
