// The portable WAV reader on arbitrary bytes: whatever it accepts must be
// a RIFF WAVE file whose format and data lie where it says, and reading
// the data through the chunk functions must give all of it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adiowav.h"
#include "gwcore.h"

namespace {

uint32_t le32(const uint8_t *bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    ADIOWavImage image;
    const ADIOWavResult result = ADIOWavParse(data, (RwUInt32)size, &image);
    const bool riffWave = size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
    if (!riffWave) check(result == ADIOWAV_NOBUFFER && image.format == nullptr);

    if (image.format != nullptr) {
        // 18 bytes for PCM, else 18 and the extra size the format states.
        const uint16_t tag = (uint16_t)(image.format[0] | image.format[1] << 8);
        const uint16_t extra = (uint16_t)(image.format[16] | image.format[17] << 8);
        check(image.formatSize == 18u + (tag == 1 ? 0u : extra));
        if (tag == 1) check(extra == 0);
    }
    if (result == ADIOWAV_OK) {
        check(riffWave && image.format != nullptr);
        check(image.dataOffset >= 20 && (uint64_t)image.dataOffset + image.dataSize <= size);
        check(std::memcmp(data + image.dataOffset - 8, "data", 4) == 0);
        check(le32(data + image.dataOffset - 4) == image.dataSize);
        check(image.dataSize >= ADIOWAV_MINBUFFER && image.dataSize <= ADIOWAV_MAXBUFFER);

        // The chunk functions read the same data, and no more than it.
        ADIOWavFile file = {data, (RwUInt32)size, 0};
        ADIOWavChunk riff, chunk;
        RwUInt8 *format = nullptr;
        RwUInt32 formatSize = 0;
        check(ADIOWavReadFormat(&file, &riff, &format, &formatSize) == 1);
        check(formatSize == image.formatSize && std::memcmp(format, image.format, formatSize) == 0);
        GWMemFree(format);
        check(ADIOWavFindData(&file, &chunk, &riff) == 0);
        std::vector<RwUInt8> block(image.dataSize + 1u);
        RwUInt32 read = 0;
        check(ADIOWavReadData(&file, image.dataSize + 1u, block.data(), &chunk, &read) == 0);
        check(read == image.dataSize && chunk.size == 0);
        check(std::memcmp(block.data(), data + image.dataOffset, read) == 0);
    }
    GWMemFree(image.format);
    return 0;
}
