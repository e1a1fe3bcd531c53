// The editor's undo history (see EditHistory.h).
#include "game/editor/EditHistory.h"

namespace th {

// One vector holds both directions: steps below m_done are in effect and those from it on can be
// redone, so undo and redo only move that index.
void EditHistory::Remember(const EditStep& step) {
    m_steps.resize(m_done);
    m_steps.push_back(step);
    if (m_steps.size() > kSteps) m_steps.erase(m_steps.begin());
    m_done = m_steps.size();
}

void EditHistory::Clear() {
    m_steps.clear();
    m_done = 0;
}

const EditStep* EditHistory::Undo() {
    if (m_done == 0) return nullptr;
    return &m_steps[--m_done];
}

const EditStep* EditHistory::Redo() {
    if (m_done >= m_steps.size()) return nullptr;
    return &m_steps[m_done++];
}

} // namespace th
