// CRC-32 of the zip format (reflected, polynomial 0xEDB88320) and the
// traditional zip encryption that is built on the same table. Long runs are
// folded 64 bytes a step with carry-less multiplication where the processor
// has it; otherwise, and for the rest, eight bytes a step with eight
// derived tables.
#include <array>
#include <cstring>

#include "unzip_archive.h"
#include "unzip_methods.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define UNZIP_CRC_FOLD 1
#endif

namespace {

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables makeTables() {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    // t[k][n]: the CRC of byte n followed by k zero bytes.
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr CrcTables kCrc = makeTables();

inline uint32_t crcByte(uint32_t crc, uint8_t b) {
    return (crc >> 8) ^ kCrc[0][(crc ^ b) & 0xFF];
}

uint32_t crcTables(uint32_t crc, const uint8_t *data, size_t count) {
    while (count >= 8) {
        uint32_t lo = crc ^ UnzipGet32(data);
        uint32_t hi = UnzipGet32(data + 4);
        crc = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
              kCrc[4][lo >> 24] ^ kCrc[3][hi & 0xFF] ^ kCrc[2][(hi >> 8) & 0xFF] ^
              kCrc[1][(hi >> 16) & 0xFF] ^ kCrc[0][hi >> 24];
        data += 8;
        count -= 8;
    }
    while (count-- > 0) crc = crcByte(crc, *data++);
    return crc;
}

#ifdef UNZIP_CRC_FOLD

// x^n mod P, bit-reflected into the 33-bit form that the folding multiplies
// by: folding 128 bits forward by d bits multiplies their first (earlier)
// 64 bits by x^(d+32) and the later 64 by x^(d-32).
constexpr uint64_t foldConstant(unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if ((r & 0x100000000ull) != 0) r ^= 0x104C11DB7ull;
    }
    uint64_t reflected = 0;
    for (unsigned i = 0; i < 32; ++i)
        if ((r >> i) & 1) reflected |= uint64_t{1} << (32 - i);
    return reflected;
}

constexpr uint64_t kFold512Early = foldConstant(512 + 32);
constexpr uint64_t kFold512Late = foldConstant(512 - 32);
constexpr uint64_t kFold128Early = foldConstant(128 + 32);
constexpr uint64_t kFold128Late = foldConstant(128 - 32);
static_assert(kFold512Early == 0x154442bd4ull && kFold128Late == 0xccaa009eull, "fold constants");

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse2"))) inline __m128i load128(const uint8_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// count >= 64. Folds the data into 128 bits that leave the same remainder,
// then finishes with the tables.
__attribute__((target("pclmul,sse2"))) uint32_t crcFold(uint32_t crc, const uint8_t *p, size_t count) {
    __m128i x0 = _mm_xor_si128(load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load128(p + 16);
    __m128i x2 = load128(p + 32);
    __m128i x3 = load128(p + 48);
    p += 64;
    count -= 64;
    const __m128i k4 = _mm_set_epi64x(static_cast<long long>(kFold512Late), static_cast<long long>(kFold512Early));
    while (count >= 64) {
        x0 = _mm_xor_si128(fold(x0, k4), load128(p));
        x1 = _mm_xor_si128(fold(x1, k4), load128(p + 16));
        x2 = _mm_xor_si128(fold(x2, k4), load128(p + 32));
        x3 = _mm_xor_si128(fold(x3, k4), load128(p + 48));
        p += 64;
        count -= 64;
    }
    const __m128i k1 = _mm_set_epi64x(static_cast<long long>(kFold128Late), static_cast<long long>(kFold128Early));
    __m128i x = _mm_xor_si128(fold(x0, k1), x1);
    x = _mm_xor_si128(fold(x, k1), x2);
    x = _mm_xor_si128(fold(x, k1), x3);
    while (count >= 16) {
        x = _mm_xor_si128(fold(x, k1), load128(p));
        p += 16;
        count -= 16;
    }
    uint8_t rest[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rest), x);
    return crcTables(crcTables(0, rest, sizeof rest), p, count);
}

bool haveCarrylessMultiply() {
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    return (c & bit_PCLMUL) != 0 && (d & bit_SSE2) != 0;
}

#endif

}  // namespace

uint32_t UnzipCrcUpdate(uint32_t crc, const uint8_t *data, size_t count) {
#ifdef UNZIP_CRC_FOLD
    static const bool fast = haveCarrylessMultiply();
    if (fast && count >= 256) return crcFold(crc, data, count);
#endif
    return crcTables(crc, data, count);
}

void UnzipInitKeys(UnzipKeys *keys, const char *password) {
    keys->key[0] = 0x12345678u;
    keys->key[1] = 0x23456789u;
    keys->key[2] = 0x34567890u;
    for (const char *p = password; *p != '\0'; ++p) UnzipUpdateKeys(keys, static_cast<uint8_t>(*p));
}

void UnzipUpdateKeys(UnzipKeys *keys, uint8_t plain) {
    keys->key[0] = crcByte(keys->key[0], plain);
    keys->key[1] = (keys->key[1] + (keys->key[0] & 0xFF)) * 134775813u + 1;
    keys->key[2] = crcByte(keys->key[2], static_cast<uint8_t>(keys->key[1] >> 24));
}

uint8_t UnzipDecryptByte(const UnzipKeys *keys) {
    unsigned temp = (keys->key[2] | 2) & 0xFFFF;
    return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
}

void UnzipDecryptBuffer(UnzipKeys *keys, uint8_t *data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t plain = static_cast<uint8_t>(data[i] ^ UnzipDecryptByte(keys));
        data[i] = plain;
        UnzipUpdateKeys(keys, plain);
    }
}
