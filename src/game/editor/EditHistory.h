// The editor's undo history: the steps taken, newest last, the oldest dropped past kSteps. Steps undone stay
// to be redone until a new step is taken.
#pragma once

#include <cstddef>
#include <vector>

#include "game/maps/MapFile.h"

namespace th {

// One undoable step: an entity placed or deleted (its record as it was), or the rotation turned.
struct EditStep {
    enum Kind { Place, Delete, Rotate } kind = Place;
    MapEntity record; // kind, size, rotation, position, descriptor and model path
    int rotation = 1; // Rotate: the rotation before the turn
};

class EditHistory {
public:
    static constexpr size_t kSteps = 1024;

    // A new step drops what could have been redone.
    void Remember(const EditStep& step);
    void Clear();
    // The newest step in effect, now counted undone; null when there is none.
    const EditStep* Undo();
    // The oldest step undone, now counted in effect again; null when there is none.
    const EditStep* Redo();
    // The steps in effect.
    size_t Done() const { return m_done; }

private:
    std::vector<EditStep> m_steps;
    size_t m_done = 0; // steps in effect; the rest can be redone
};

} // namespace th
