// CRC-32 of the zip format (reflected, polynomial 0xEDB88320), eight bytes
// a step with eight derived tables, and the traditional zip encryption that
// is built on the same table.
#include <array>
#include <cstring>

#include "unzip_methods.h"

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

inline uint32_t load32le(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t UnzipCrcUpdate(uint32_t crc, const uint8_t *data, size_t count) {
    while (count >= 8) {
        uint32_t lo = crc ^ load32le(data);
        uint32_t hi = load32le(data + 4);
        crc = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
              kCrc[4][lo >> 24] ^ kCrc[3][hi & 0xFF] ^ kCrc[2][(hi >> 8) & 0xFF] ^
              kCrc[1][(hi >> 16) & 0xFF] ^ kCrc[0][hi >> 24];
        data += 8;
        count -= 8;
    }
    while (count-- > 0) crc = crcByte(crc, *data++);
    return crc;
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
