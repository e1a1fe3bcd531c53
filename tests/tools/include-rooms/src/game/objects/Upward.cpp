// A simulation file that reaches up into the session: scripts/check-includes must refuse the second include.
#include "game/objects/CItem.h"
#include "game/session/IGame.h"
