/*
 * Decodes a byte string front to back into one ClipCase. All parts draw on a single ByteReader, so
 * the number of bytes one coordinate takes shifts the meaning of those after it. Reading past the
 * end yields zeros, so input of any length gives a complete case: an empty one gives two points at
 * the origin.
 */
#include "clipcase.h"

#include <cmath>
#include <cstring>

namespace kztest {

namespace {

// The camera of ClipRunner clips at 1 and 100.
const RwReal awkward[] = {0.0f,  -0.0f, 1.0f,   -1.0f,  0.5f,    2.0f,     100.0f, 1e-30f,
                          -1e-30f, 1e9f, -1e9f, 1e15f, -1e15f, 99.999f, 1.0001f, 50.0f};

struct ByteReader {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

RwReal coordinate(ByteReader &in, RwReal depth) {
    const uint8_t kind = in.Next();
    // The 96 low values fall evenly on the 16 table entries, six each; 17 picks entry 1, which is
    // -0.0f.
    if (kind < 96) {
        return awkward[kind % (sizeof awkward / sizeof awkward[0])];
    }
    if (kind < 128) {
        return depth;  // on the right or bottom plane of a perspective camera
    }
    uint32_t bits = 0;
    for (int i = 0; i < 4; i++) bits |= (uint32_t)in.Next() << (8 * i);
    RwReal value;
    std::memcpy(&value, &bits, sizeof value);
    // Anything a matrix could make from a real scene: finite, below 1e15.
    if (!std::isfinite(value) || std::fabs(value) > 1e15f) {
        // The rejected bits are read again as 16.16 fixed point, which stays within 32768 of zero:
        // the NaN 0x7FC00000 becomes 32704.
        value = (RwReal)(int32_t)bits / 65536.0f;
    }
    return value;
}

}  // namespace

ClipCase ClipCaseFromBytes(const uint8_t *data, size_t size) {
    ByteReader in = {data, size};
    ClipCase clip;
    const uint8_t head = in.Next();
    clip.projection = (head & 1) != 0 ? rwPARALLEL : rwPERSPECTIVE;
    clip.shadeMode = (head & 2) != 0 ? rwSHADEMODEFLAT : rwSHADEMODEGOURAUD;
    clip.primType = 1 + (head >> 2) % 5;
    const int count = 2 + in.Next() % 11;
    for (int i = 0; i < count; i++) {
        PipePoint p;
        // Depth is read first because x and y may copy it.
        p.z = coordinate(in, 1.0f);
        p.x = coordinate(in, p.z);
        p.y = coordinate(in, p.z);
        p.colour = (uint32_t)in.Next() << 24 | (uint32_t)in.Next() << 16 | (uint32_t)in.Next() << 8 |
                   in.Next();
        p.u = (RwReal)in.Next() / 255.0f;
        p.v = (RwReal)in.Next() / 255.0f;
        clip.points.push_back(p);
    }
    return clip;
}

}  // namespace kztest
