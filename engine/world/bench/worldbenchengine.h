// The engine every world benchmark runs on: the memory driver with the
// whole world plugin attached, brought up once for the run. Modules cannot
// register while another instance is open, so the benchmarks of one
// program share it.
#pragma once

#include <cstdlib>

#include "rpworld.h"
#include "worldtest.h"

namespace kzbench {

inline void EnsureWorldEngine() {
    static kztest::WorldEngine engine;
    static const bool up = engine.Up({}, [](void *) { return RpWorldPluginAttach() != FALSE; });
    if (!up) std::abort();
}

}  // namespace kzbench
