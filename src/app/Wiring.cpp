// The program's wiring: the one object of each subsystem, constructed before the entry function runs, and
// the global pointers set to them. Subsystems this build does not have yet keep a null pointer; the
// engine's start-up names the first one missing and stops.
#include "core/CConsole.h"
#include "core/CEngine.h"
#include "core/CSystem.h"

namespace th {
namespace {

CEngine s_engine;
CSystem s_system;
CConsole s_console;

struct Wiring {
    Wiring() {
        g_engine = &s_engine;
        g_system = &s_system;
        g_console = &s_console;
    }
} s_wiring;

} // namespace
} // namespace th
