// The failure path of TH_ASSERT.
#include "core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace th {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion `%s` failed: %s\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}

} // namespace th
