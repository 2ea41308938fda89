// Fuzz target of the clip path: the input is a clip case (a projection, a
// shade mode, a primitive type and camera-space points). Every vertex that
// reaches the device must be a number on the screen and in the depth
// range, and the clip ring must never overrun.
#include <cstdio>
#include <cstdlib>

#include "clipcase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static kztest::ClipRunner *runner = new kztest::ClipRunner();
    if (!runner->Ready()) {
        std::abort();
    }
    const std::string fault = runner->Run(kztest::ClipCaseFromBytes(data, size));
    if (!fault.empty()) {
        std::fprintf(stderr, "clip path: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
