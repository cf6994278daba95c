// Programmer-error checks. Bad content and bad input never assert: they log and degrade.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef NDEBUG
#define ENGINE_ASSERT(cond, msg) ((void)0)
#else
#define ENGINE_ASSERT(cond, msg)                                                           \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond, \
                   msg);                                                                   \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
#endif

namespace engine {
// The engine is single-threaded: every object, scene and routine lives on the thread that made the
// first object. Checked in debug builds only.
void AssertMainThread();
}  // namespace engine
