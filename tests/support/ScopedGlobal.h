// Swaps a subsystem's global pointer for a fake and restores the old value when the scope ends.
#pragma once

namespace th {

template <class T>
class ScopedGlobal {
public:
    ScopedGlobal(T*& slot, T* replacement) : m_slot(slot), m_saved(slot) { m_slot = replacement; }
    ~ScopedGlobal() { m_slot = m_saved; }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    T*& m_slot;
    T* m_saved;
};

} // namespace th
