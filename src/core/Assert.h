// TH_ASSERT(condition, "what to fix"): for a null pointer or a broken rule that is a wiring mistake, not a state
// the program can be in. When it fails, standard error gets "file:line: assertion `condition` failed: what to
// fix" and the program aborts. On in every build without NDEBUG (Debug, which the tests use) and wherever
// TH_ASSERTS is defined (the CMake option of that name turns it on for any build type); off in Release,
// where the condition is not evaluated.
#pragma once

#if defined(TH_ASSERTS) || !defined(NDEBUG)
#define TH_ASSERTS_ON 1
#define TH_ASSERT(condition, message)                                                                                            \
    ((condition) ? static_cast<void>(0) : ::th::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define TH_ASSERTS_ON 0
#define TH_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif

namespace th {

// Prints the failed condition and the message with the place, then aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace th
