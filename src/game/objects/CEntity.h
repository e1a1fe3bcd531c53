// Entities: game objects that exist in the world. The entity base has no state of its own.
#pragma once

#include "game/objects/ObjectModel.h"

namespace th {

class CEntity : public CClass {
public:
    ClassInfo* GetClass() override;
};

} // namespace th
