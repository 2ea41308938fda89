/*
 * Builds a zip archive in memory in one pass over the items. Each item is packed, checksummed over
 * its plain bytes and encrypted if it has a password; its local header and data then go to one
 * buffer and its directory record to another. The directory buffer can be appended only after the
 * last item, because its offset is the size of everything before it. Stated sizes replace the real
 * ones in the headers but leave the data as it is, which lets a test make headers that disagree
 * with their data.
 */
#include "item_archive.h"
#include "zip_builder.h"

#include <zlib.h>

namespace {

uint32_t crcOf(const Bytes &b) {
    return static_cast<uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
}

// Traditional encryption of data behind a 12-byte header whose last byte is
// check.
Bytes encrypt(const std::string &password, const Bytes &data, uint8_t check) {
    // The keys restart here for each member, so that each one decrypts on its own.
    uint32_t k0 = 0x12345678u, k1 = 0x23456789u, k2 = 0x34567890u;
    auto crcByte = [](uint32_t c, uint8_t b) {
        uint32_t r = (c ^ b) & 0xFF;
        for (int k = 0; k < 8; ++k) r = (r & 1) ? 0xEDB88320u ^ (r >> 1) : r >> 1;
        return (c >> 8) ^ r;
    };
    auto update = [&](uint8_t p) {
        k0 = crcByte(k0, p);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
        k2 = crcByte(k2, static_cast<uint8_t>(k1 >> 24));
    };
    for (char c : password) update(static_cast<uint8_t>(c));
    Bytes plain(12);
    // Fixed filler instead of random bytes keeps the archive identical from run to run; the
    // largest, 0x35 + 170 = 223, still fits a byte.
    for (int i = 0; i < 11; ++i) plain[i] = static_cast<uint8_t>(0x35 + 17 * i);
    plain[11] = check;
    plain.insert(plain.end(), data.begin(), data.end());
    Bytes out;
    for (uint8_t p : plain) {
        // The mask byte comes from k2 before update() mixes in the plain byte. A decoder knows
        // that byte only after unmasking it, so the order can't be swapped.
        unsigned t = (k2 | 2) & 0xFFFF;
        out.push_back(static_cast<uint8_t>(p ^ ((t * (t ^ 1)) >> 8)));
        update(p);
    }
    return out;
}

}  // namespace

Bytes ItemPack(const ItemSpec &s) {
    // Ready-made data wins over the method, so a test can put a broken stream behind any method
    // number.
    if (!s.packed.empty()) return s.packed;
    switch (s.method) {
    case 1: return TestShrink(s.plain);
    // Methods 2 to 5 are reduce with factors 1 to 4.
    case 2: case 3: case 4: case 5: return TestReduce(s.plain, s.method - 1);
    case 6: return TestImplode(s.plain, s.flags);
    case 8: return ZlibDeflateRaw(s.plain, s.level);
    default: return s.plain;
    }
}

Bytes ItemArchive(const std::vector<ItemSpec> &items) {
    Bytes out, dir;
    for (const ItemSpec &s : items) {
        Bytes data = ItemPack(s);
        uint32_t crc = crcOf(s.plain);
        uint16_t flags = s.flags;
        if (s.descriptor) flags |= 8;
        if (!s.password.empty()) {
            flags |= 1;
            // With a descriptor the local header holds no CRC, so the check byte is the high byte
            // of the time: 0x6C for 0x6C21.
            uint8_t check = s.descriptor ? static_cast<uint8_t>(s.time >> 8) : static_cast<uint8_t>(crc >> 24);
            data = encrypt(s.password, data, check);
        }
        // Measured after encryption, so it includes the 12-byte header: 5 packed bytes give 17.
        // Only a negative stated size means unset; 0 is a real override.
        uint32_t csize = s.statedCompressed >= 0 ? static_cast<uint32_t>(s.statedCompressed) : static_cast<uint32_t>(data.size());
        uint32_t usize = s.statedSize >= 0 ? static_cast<uint32_t>(s.statedSize) : static_cast<uint32_t>(s.plain.size());
        // Taken before the local header is written, since the directory must point at the header's
        // first byte.
        uint32_t offset = static_cast<uint32_t>(out.size());
        ZipPut32(out, 0x04034B50u);
        ZipPut16(out, 20);
        ZipPut16(out, flags);
        ZipPut16(out, static_cast<unsigned>(s.method));
        ZipPut16(out, s.time);
        ZipPut16(out, s.date);
        ZipPut32(out, s.descriptor ? 0 : crc);
        ZipPut32(out, s.descriptor ? 0 : csize);
        ZipPut32(out, s.descriptor ? 0 : usize);
        ZipPut16(out, static_cast<unsigned>(s.name.size()));
        ZipPut16(out, 0);
        out.insert(out.end(), s.name.begin(), s.name.end());
        out.insert(out.end(), data.begin(), data.end());
        if (s.descriptor) {
            ZipPut32(out, 0x08074B50u);
            ZipPut32(out, crc);
            ZipPut32(out, csize);
            ZipPut32(out, usize);
        }
        ZipPut32(dir, 0x02014B50u);
        ZipPut16(dir, 20);
        ZipPut16(dir, 20);
        ZipPut16(dir, flags);
        ZipPut16(dir, static_cast<unsigned>(s.method));
        ZipPut16(dir, s.time);
        ZipPut16(dir, s.date);
        ZipPut32(dir, crc);
        ZipPut32(dir, csize);
        ZipPut32(dir, usize);
        ZipPut16(dir, static_cast<unsigned>(s.name.size()));
        ZipPut16(dir, 0);
        ZipPut16(dir, 0);
        ZipPut16(dir, 0);
        ZipPut16(dir, 0);
        ZipPut32(dir, s.externalAttr);
        ZipPut32(dir, offset);
        dir.insert(dir.end(), s.name.begin(), s.name.end());
    }
    uint32_t dirOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), dir.begin(), dir.end());
    ZipPut32(out, 0x06054B50u);
    ZipPut16(out, 0);
    ZipPut16(out, 0);
    ZipPut16(out, static_cast<unsigned>(items.size()));
    ZipPut16(out, static_cast<unsigned>(items.size()));
    ZipPut32(out, static_cast<uint32_t>(dir.size()));
    ZipPut32(out, dirOffset);
    ZipPut16(out, 0);
    return out;
}
