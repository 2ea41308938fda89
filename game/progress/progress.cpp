// The saved-progress codec: field by field, little-endian.
#include "progress.h"

#include <cstring>

namespace {

// Turns a ProgressRecord into its byte image and back through small put and get helpers, so
// neither the host's byte order nor its struct layout reaches the file. Encoding and decoding
// repeat the same offsets by hand, so a change to one side needs the same change on the other. The
// checksum is taken over the encoded bytes, never over the struct in memory.
const uint32_t kChecksumXor = 0xC0C0C0C4u;

void putU32(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

void putI32(uint8_t *p, int32_t v) { putU32(p, (uint32_t)v); }

// Copies the bit pattern instead of converting the value, so a float survives the round trip bit
// for bit.
void putF32(uint8_t *p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(p, bits);
}

uint32_t getU32(const uint8_t *p) {
    // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int32_t getI32(const uint8_t *p) { return (int32_t)getU32(p); }

float getF32(const uint8_t *p) {
    const uint32_t bits = getU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void encodeEntry(const ResultEntry *e, uint8_t *p) {
    putI32(p + 0, e->characterId);
    putF32(p + 4, e->bestTime);
    putF32(p + 8, e->lastTime);
    putU32(p + 12, e->bestScore);
    putU32(p + 16, e->lastScore);
    putI32(p + 20, e->beatenBy);
    putI32(p + 24, e->lastBeatenBy);
    putU32(p + 28, e->hasLastTime);
    std::memcpy(p + 32, e->characterName, kProgressNameSize);
}

void decodeEntry(const uint8_t *p, ResultEntry *e) {
    e->characterId = getI32(p + 0);
    e->bestTime = getF32(p + 4);
    e->lastTime = getF32(p + 8);
    e->bestScore = getU32(p + 12);
    e->lastScore = getU32(p + 16);
    e->beatenBy = getI32(p + 20);
    e->lastBeatenBy = getI32(p + 24);
    e->hasLastTime = getU32(p + 28);
    std::memcpy(e->characterName, p + 32, kProgressNameSize);
}

// Entry k starts at 16 + 48 * k, so entry 24 starts at 1168 and ends at 1216, where the checksum
// begins.
void encodeImage(const ProgressRecord *r, uint8_t *out) {
    putF32(out + 0, r->totalPlayTime);
    putF32(out + 4, r->runPlayTime);
    putF32(out + 8, r->longestRun);
    putU32(out + 12, r->entryCount);
    for (size_t k = 0; k < kProgressEntryCount; ++k) encodeEntry(&r->entries[k], out + 16 + kProgressEntrySize * k);
}

}  // namespace

static_assert(16 + kProgressEntryCount * kProgressEntrySize == kProgressRecordSize, "record image size");
static_assert(kProgressRecordSize + 4 == kProgressFileSize, "file size");

uint32_t ProgressChecksumBytes(const uint8_t *image) {
    uint32_t sum = 0;
    // The largest possible sum is 1216 * 255 = 310080, far below the 32-bit limit.
    for (size_t i = 0; i < kProgressRecordSize; ++i) sum += image[i];
    return sum ^ kChecksumXor;
}

uint32_t SaveChecksum(const ProgressRecord *record) {
    uint8_t image[kProgressRecordSize];
    encodeImage(record, image);
    return ProgressChecksumBytes(image);
}

void ProgressEncode(const ProgressRecord *record, uint8_t *out) {
    encodeImage(record, out);
    // The image must already be in `out`, since the checksum is summed from there.
    putU32(out + kProgressRecordSize, ProgressChecksumBytes(out));
}

bool ProgressDecode(const uint8_t *bytes, size_t size, ProgressRecord *record) {
    // Clearing first is what leaves a zeroed record on both refusals below.
    std::memset(record, 0, sizeof *record);
    if (bytes == nullptr || size != kProgressFileSize) return false;
    // Runs only after the size test, which guarantees that the four checksum bytes exist.
    if (getU32(bytes + kProgressRecordSize) != ProgressChecksumBytes(bytes)) return false;
    record->totalPlayTime = getF32(bytes + 0);
    record->runPlayTime = getF32(bytes + 4);
    record->longestRun = getF32(bytes + 8);
    record->entryCount = getU32(bytes + 12);
    for (size_t k = 0; k < kProgressEntryCount; ++k)
        decodeEntry(bytes + 16 + kProgressEntrySize * k, &record->entries[k]);
    return true;
}

// The scan stops at 16, so a full-length name is copied whole and its terminator lands in out[16].
void ProgressEntryName(const ResultEntry *entry, char *out) {
    size_t n = 0;
    while (n < kProgressNameSize && entry->characterName[n] != '\0') ++n;
    std::memcpy(out, entry->characterName, n);
    out[n] = '\0';
}
