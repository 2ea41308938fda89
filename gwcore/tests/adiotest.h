// What the sound tests share: WAV files made to measure, and the table of
// WAV files every backend must answer alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace adiotest {

// A WAV file to make; the defaults give 100 ms of 22050 Hz 16-bit mono PCM.
struct WavLayout {
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    // For a tag other than 1: the extra bytes after the extra-size field.
    std::string extra;
    // The extra-size field as stored; -1: the size of `extra`.
    int extraSize = -1;
    // The "fmt " chunk's size as stored; -1: what the fields take.
    int64_t fmtSize = -1;
    uint32_t dataBytes = 4410;
    // The id of the chunk holding the samples.
    std::string dataId = "data";
    // The data chunk's size as stored; -1: dataBytes.
    int64_t claimed = -1;
};

inline void putLE(std::string *out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out->push_back((char)(value >> (8 * i) & 0xFF));
}

inline std::string WavBytes(const WavLayout &layout) {
    std::string fmt;
    const uint16_t block = (uint16_t)(layout.channels * layout.bits / 8);
    putLE(&fmt, layout.tag, 2);
    putLE(&fmt, layout.channels, 2);
    putLE(&fmt, layout.rate, 4);
    putLE(&fmt, layout.rate * block, 4);
    putLE(&fmt, block, 2);
    putLE(&fmt, layout.bits, 2);
    if (layout.tag != 1) {
        putLE(&fmt, layout.extraSize >= 0 ? (uint32_t)layout.extraSize : (uint32_t)layout.extra.size(), 2);
        fmt += layout.extra;
    }
    const uint32_t fmtSize = layout.fmtSize >= 0 ? (uint32_t)layout.fmtSize : (uint32_t)fmt.size();
    if (fmtSize < fmt.size()) fmt.resize(fmtSize);

    std::string data;
    for (uint32_t i = 0; i < layout.dataBytes; i++) data.push_back((char)((i * 37) & 0xFF));
    std::string body = layout.wave + "fmt ";
    putLE(&body, fmtSize, 4);
    body += fmt;
    if (fmt.size() % 2 != 0) body.push_back('\0');
    body += layout.dataId;
    putLE(&body, layout.claimed >= 0 ? (uint32_t)layout.claimed : layout.dataBytes, 4);
    body += data;
    std::string file = layout.riff;
    putLE(&file, (uint32_t)body.size(), 4);
    return file + body;
}

// One row of the WAV table: the file, and what a load through ADIOSndLoad
// answers, the size of the wave format the reader kept (0: none) and
// whether "FillBuffer failed Creating SoundBuffer" is printed.
struct WavCase {
    const char *name;
    WavLayout layout;
    int loadResult;
    uint32_t formatSize;
    bool fillBufferFails;
};

inline std::vector<WavCase> WavTable() {
    std::vector<WavCase> table;
    table.push_back({"pcm", WavLayout(), 1, 18, false});
    WavLayout extensible;
    // WAVE_FORMAT_EXTENSIBLE: valid bits, the channel mask and the PCM
    // sub-format GUID, 22 bytes.
    extensible.tag = 0xFFFE;
    extensible.extra = std::string("\x10\x00\x04\x00\x00\x00", 6) +
                       std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    table.push_back({"extensible", extensible, 1, 40, false});
    WavLayout notRiff;
    notRiff.riff = "RIFX";
    table.push_back({"not RIFF", notRiff, -1, 0, true});
    WavLayout notWave;
    notWave.wave = "AVI ";
    table.push_back({"not WAVE", notWave, -1, 0, true});
    WavLayout shortFmt;
    shortFmt.fmtSize = 14;
    table.push_back({"fmt of 14 bytes", shortFmt, -1, 0, true});
    WavLayout truncated;
    truncated.claimed = 8820;
    table.push_back({"truncated data", truncated, -1, 18, false});
    WavLayout empty;
    empty.dataBytes = 0;
    table.push_back({"no sample data", empty, -1, 18, true});
    WavLayout noDataChunk;
    noDataChunk.dataId = "junk";
    table.push_back({"no data chunk", noDataChunk, -1, 18, true});
    WavLayout shortExtra;
    shortExtra.tag = 3;
    shortExtra.extraSize = 22;
    shortExtra.fmtSize = 40;
    shortExtra.dataBytes = 0;
    table.push_back({"extra bytes past the end", shortExtra, -1, 0, false});
    return table;
}

}  // namespace adiotest
