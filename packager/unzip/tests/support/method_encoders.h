// Small test-only compressors for the zip methods that no library on the
// build machine writes (shrink, reduce, implode), and helpers that run the
// engine's decompressors over memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Least-significant-bit-first bit writer.
struct BitWriter {
    Bytes out;
    uint64_t buf = 0;
    unsigned count = 0;
    void put(uint32_t value, unsigned bits);
    // Pads the last byte with zero bits and answers the bytes.
    Bytes finish();
};

// A bit stream of (value, width) fields, least significant bit first.
Bytes BitFields(std::initializer_list<std::pair<uint32_t, unsigned>> fields);

// Shrink: LZW of 9 to 13 bits. A partial clear is sent as soon as the
// table holds clearAt codes (8192: when it is full).
Bytes TestShrink(const Bytes &data, unsigned clearAt = 8192);

// Implode with the trees built from the data. flags bit 1: 8 KB
// dictionary; bit 2: literal tree.
Bytes TestImplode(const Bytes &data, unsigned flags);

// Reduce with compression factor 1 to 4.
Bytes TestReduce(const Bytes &data, int factor);

// Raw deflate by zlib at the given level and strategy.
Bytes ZlibDeflateRaw(const Bytes &data, int level, int strategy = 0);

// zlib's raw inflate: answers true when the stream ended properly.
bool ZlibInflateRaw(const Bytes &compressed, Bytes *out);

// Test data: printable text with repeats, incompressible bytes, and runs.
Bytes TextData(size_t size, uint32_t seed);
Bytes RandomData(size_t size, uint32_t seed);
Bytes RunData(size_t size, uint32_t seed);

// Result of running one of the engine's methods over memory.
struct MethodRun {
    int rc = 0;
    Bytes out;
    int writes = 0;
};

// Runs method (0 stored, 1 shrink, 2-5 reduce, 6 implode, 8 deflate) over
// compressed, giving the input in loads of at most chunk bytes (0 = one
// load). size is the uncompressed size for the methods that need it;
// stopAfter > 0 makes the sink stop after that many writes.
MethodRun RunMethod(int method, unsigned flags, const Bytes &compressed, uint64_t size,
                    size_t chunk = 0, int stopAfter = 0);
