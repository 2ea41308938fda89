// Clip cases from bytes, shared by the property test and the fuzz target:
// a projection, a shade mode, a primitive type and up to twelve camera-space
// points whose coordinates come from a table of awkward values (signed
// zeros, points on the planes, huge and tiny values) or from the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipetest.h"

namespace kztest {

ClipCase ClipCaseFromBytes(const uint8_t *data, size_t size);

}  // namespace kztest
