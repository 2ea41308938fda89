// The game folder's sound effects as the library's WAV reader takes them:
// each one a sound buffer of 22050 Hz 16-bit PCM lasting 0.05 to 3 s.
#include <gtest/gtest.h>

#include <string>

#include "adiowav.h"
#include "gwtest.h"
#include "kzcontent.h"

namespace {

// Reads little-endian values: the loop starts at the last byte, and each step shifts the earlier
// ones up by 8 bits. The bytes 0x22, 0x56 give 0x5622 = 22050.
RwUInt32 le(const RwUInt8 *bytes, int count) {
    RwUInt32 value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

TEST(GameContentSounds, EveryEffectReadsAsASoundBufferOfItsLength) {
    gwtest::TempFolder folder;
    int sounds = 0;
    for (const KzGameItem &item : kzGameContentTable()) {
        if (item.fileName.compare(0, 4, "sfx/") != 0) continue;
        SCOPED_TRACE(item.fileName);
        ++sounds;
        // "." is the folder TempFolder has made current, so the made file lands where folder.Read
        // looks for it.
        ASSERT_TRUE(kzGameContentMake(".", item.fileName.c_str()));
        const std::string file = folder.Read(item.fileName);
        ADIOWavImage image = {};
        const ADIOWavResult result =
            ADIOWavParse((const RwUInt8 *)file.data(), (RwUInt32)file.size(), &image);
        EXPECT_EQ(result, ADIOWAV_OK);
        ASSERT_NE(image.format, nullptr);
        ASSERT_GE(image.formatSize, 16u);
        EXPECT_EQ(le(image.format, 2), 1u);  // PCM
        EXPECT_EQ(le(image.format + 2, 2), 1u);
        EXPECT_EQ(le(image.format + 4, 4), 22050u);
        EXPECT_EQ(le(image.format + 14, 2), 16u);
        // Length is data bytes over the bytes per second at offset 8. At 44100 bytes per second,
        // 0.05 s is 2205 bytes and 3 s is 132300.
        const double seconds = (double)image.dataSize / (double)le(image.format + 8, 4);
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 3.0);
        GWMemFree(image.format);
    }
    // Without this count, a table with no "sfx/" names would pass with nothing checked.
    EXPECT_EQ(sounds, 5 + 48 + 8);
}

}  // namespace
