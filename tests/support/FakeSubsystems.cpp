// The one place the subsystem mocks are constructed and destroyed (see FakeSubsystems.h).
#include "support/FakeSubsystems.h"

namespace th {

FakeSubsystems::FakeSubsystems() = default;
FakeSubsystems::~FakeSubsystems() = default;

} // namespace th
