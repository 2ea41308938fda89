// The engine every core benchmark runs on: the whole lifecycle on the
// memory driver, brought up once for the run. Modules cannot register while
// another instance is open, so the benchmarks of one program share it.
#pragma once

#include <cstdlib>

#include "enginetest.h"

namespace kzbench {

inline void EnsureEngine() {
    static kztest::MemoryEngine engine;
    static const bool up = engine.Up();
    if (!up) std::abort();
}

}  // namespace kzbench
