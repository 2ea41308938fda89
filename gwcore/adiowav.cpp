// The portable WAV reader over a file image in memory.
#include "adiowav.h"

#include <cstring>

#include "gwcore.h"

namespace {

const RwUInt32 noChunk = 0;

RwUInt32 readU32(const RwUInt8 *bytes) {
    return (RwUInt32)bytes[0] | (RwUInt32)bytes[1] << 8 | (RwUInt32)bytes[2] << 16 |
           (RwUInt32)bytes[3] << 24;
}

// Copies `count` bytes from the read position and advances it; FALSE (and
// nothing advanced) when the file ends first.
bool readBytes(ADIOWavFile *file, void *out, RwUInt32 count) {
    if (file->position > file->size || file->size - file->position < count) return false;
    std::memcpy(out, file->bytes + file->position, count);
    file->position += count;
    return true;
}

// Searches from the read position for the chunk `id` (noChunk: the chunk
// there, whatever it is), skipping others by their even-padded sizes and
// staying inside `parent` when one is given. The position ends on the
// chunk's data, after the form type of a "RIFF" or "LIST" chunk.
bool descend(ADIOWavFile *file, ADIOWavChunk *chunk, const ADIOWavChunk *parent, RwUInt32 id) {
    RwUInt64 at = file->position;
    const RwUInt64 end = parent != nullptr ? (RwUInt64)parent->dataOffset + parent->size : ~(RwUInt64)0;
    if (parent != nullptr && (at < parent->dataOffset || at >= end)) return false;
    for (;;) {
        if (at >= end || at > file->size || file->size - at < 8) return false;
        const RwUInt8 *header = file->bytes + at;
        chunk->id = readU32(header);
        chunk->size = readU32(header + 4);
        chunk->dataOffset = (RwUInt32)(at + 8);
        chunk->formType = 0;
        const bool list = chunk->id == ADIOWavFourCC("RIFF") || chunk->id == ADIOWavFourCC("LIST");
        if (list && file->size - at >= 12) chunk->formType = readU32(header + 8);
        if (id == noChunk || chunk->id == id) {
            file->position = (RwUInt64)chunk->dataOffset + (list ? 4 : 0);
            return true;
        }
        at = (RwUInt64)chunk->dataOffset + (((RwUInt64)chunk->size + 1) & ~(RwUInt64)1);
    }
}

// Leaves the chunk: the position goes to its even-padded end.
void ascend(ADIOWavFile *file, const ADIOWavChunk *chunk) {
    file->position = (RwUInt64)chunk->dataOffset + (((RwUInt64)chunk->size + 1) & ~(RwUInt64)1);
}

}  // namespace

RwUInt32 ADIOWavFourCC(const char *text) { return readU32((const RwUInt8 *)text); }

RwInt32 ADIOWavReadFormat(ADIOWavFile *file, ADIOWavChunk *riff, RwUInt8 **format,
                          RwUInt32 *formatSize) {
    *format = nullptr;
    *formatSize = 0;
    if (!descend(file, riff, nullptr, noChunk)) return 0;
    if (riff->id != ADIOWavFourCC("RIFF") || riff->formType != ADIOWavFourCC("WAVE")) return 0;
    ADIOWavChunk fmt;
    if (!descend(file, &fmt, riff, ADIOWavFourCC("fmt ")) || fmt.size < 16) return 0;
    RwUInt8 common[16];
    if (!readBytes(file, common, sizeof common)) return 0;

    const RwUInt16 tag = (RwUInt16)(common[0] | common[1] << 8);
    RwUInt16 extra = 0;
    if (tag != 1) {
        RwUInt8 size[2];
        if (!readBytes(file, size, sizeof size)) return 0;
        extra = (RwUInt16)(size[0] | size[1] << 8);
    }
    RwUInt8 *block = (RwUInt8 *)GWMemAlloc(18u + extra);
    if (block == nullptr) return 0;
    std::memcpy(block, common, sizeof common);
    block[16] = (RwUInt8)(extra & 0xFF);
    block[17] = (RwUInt8)(extra >> 8);
    if (extra != 0 && !readBytes(file, block + 18, extra)) {
        GWMemFree(block);
        return ADIOWAV_EFAIL;
    }
    ascend(file, &fmt);
    *format = block;
    *formatSize = 18u + extra;
    return 1;
}

RwInt32 ADIOWavFindData(ADIOWavFile *file, ADIOWavChunk *data, const ADIOWavChunk *riff) {
    file->position = (RwUInt64)riff->dataOffset + 4;
    return descend(file, data, riff, ADIOWavFourCC("data")) ? 0 : ADIOWAV_EFAIL;
}

RwInt32 ADIOWavReadData(ADIOWavFile *file, RwUInt32 count, RwUInt8 *block, ADIOWavChunk *data,
                        RwUInt32 *read) {
    *read = 0;
    if (count > data->size) count = data->size;
    data->size -= count;
    if (!readBytes(file, block, count)) return ADIOWAV_EFAIL;
    *read = count;
    return 0;
}

ADIOWavResult ADIOWavParse(const RwUInt8 *bytes, RwUInt32 size, ADIOWavImage *image) {
    std::memset(image, 0, sizeof *image);
    ADIOWavFile file = {bytes, size, 0};
    ADIOWavChunk riff;
    const RwInt32 read = ADIOWavReadFormat(&file, &riff, &image->format, &image->formatSize);
    if (read == ADIOWAV_EFAIL) return ADIOWAV_BADEXTRA;
    if (read != 1) return ADIOWAV_NOBUFFER;

    ADIOWavChunk data;
    if (ADIOWavFindData(&file, &data, &riff) != 0 || data.size < ADIOWAV_MINBUFFER ||
        data.size > ADIOWAV_MAXBUFFER) {
        return ADIOWAV_NOBUFFER;
    }
    // All of the data must be there; the read position is its start.
    if (file.size - (RwUInt32)file.position < data.size) return ADIOWAV_TRUNCATED;
    image->dataOffset = data.dataOffset;
    image->dataSize = data.size;
    return ADIOWAV_OK;
}
