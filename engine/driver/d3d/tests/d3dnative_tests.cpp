// Native textures and DDS blocks over memory levels: writing, reading
// back, the stored description, refusals and conversion of compressed
// images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "d3dnative.h"
#include "d3dnative_test.h"
#include "rwd3d.h"

namespace {

using kztest::DDSBlock;
using kztest::NativeTextureEngine;
using kztest::TextureDesc;

// Builds native texture bodies as byte strings, from single words up to whole chunks, and feeds
// them to the driver's reader through memory streams. The fixtures bring up an engine whose
// surfaces are memory levels, so a test can look at the pixels of a loaded texture and compare the
// bytes it writes back. They differ in what the fake device offers: plain formats, DXT1 and DXT5
// besides, or no mip-map filtering. The engine has to be up before a texture is read, and a test
// destroys its textures before the engine goes down.
std::string word(RwUInt32 value) {
    RwUInt8 bytes[4];
    rwLittleEndianPut32(bytes, value);
    return std::string((const char *)bytes, 4);
}

// Puts a 12-byte header of type, length and version before the body. The default length stands for
// the body's real size; any other value is stored as given, so a test can make the header disagree
// with the bytes that follow.
std::string chunk(RwUInt32 type, const std::string &body, RwUInt32 version = 0x301,
                  RwUInt32 length = 0xFFFFFFFF) {
    return word(type) + word(length == 0xFFFFFFFF ? (RwUInt32)body.size() : length) + word(version) +
           body;
}

// Adds one to four zeros, so the text is terminated even when its length is already a multiple of
// four: "tex" becomes 4 bytes and "mask" becomes 8.
std::string stringChunk(const std::string &text) {
    std::string body = text;
    body.append(4 - text.size() % 4, '\0');
    return chunk(rwCHUNK_STRING, body);
}

// The body is 8 bytes: four of tag, which for "D3D" include its terminating zero, and the modes
// word. In the default 0x0102 the low byte is the filter mode, 2, and the next byte the addressing
// mode, 1.
std::string platformStruct(const char tag[4] = "D3D", RwUInt32 modes = 0x0102) {
    return chunk(rwCHUNK_STRUCT, std::string(tag, 4) + word(modes));
}

// A native texture body around a DDS block.
std::string nativeBody(const std::string &block, const std::string &head = platformStruct()) {
    // The reader takes the chunks in this order. A test that wants a foreign tag or version
    // replaces only the head, so the rest of the body stays well formed.
    return head + stringChunk("tex") + stringChunk("mask") + chunk(rwCHUNK_STRUCT, block);
}

const RwD3DPixelFormat nativeFormat565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
const RwD3DPixelFormat formatPal8 = {0x20, 0, 8, 0, 0, 0, 0};
const RwD3DPixelFormat formatPal4 = {0x8, 0, 4, 0, 0, 0, 0};
// Missing from PlainFormats on purpose of the refusal test: no fixture here lists a 24-bit format.
const RwD3DPixelFormat format888 = {0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};

class D3DNativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With mip-map filtering in the caps, a stored chain keeps its levels.
        ASSERT_TRUE(engine_.Up(kztest::PlainFormats(), rwD3DPTFILTERCAPSMIPMAPS));
    }
    void TearDown() override { engine_.Down(); }

    // Reads a native texture body from `bytes`; the texture or null, and
    // what the stream has left.
    RwTexture *Read(const std::string &bytes, RwUInt32 *left = nullptr) {
        // The stream reads straight from the string's own bytes, so the string has to outlive the
        // stream.
        RwMemoryBlock block = {(RwUInt8 *)bytes.data(), (RwUInt32)bytes.size()};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
        if (stream == nullptr) return nullptr;
        RwTexture *texture = nullptr;
        const RwBool read = _rwD3DNativeTextureRead(stream, &texture, (RwInt32)bytes.size());
        // The return value and the pointer have to agree: a failed read may not hand back a
        // texture, nor a successful one a null.
        EXPECT_EQ(read != FALSE, texture != nullptr);
        if (left != nullptr) {
            // Asks for more than a test leaves in the stream, so the count that comes back is what
            // remained after the texture. A remainder above 4096 bytes would be cut to that.
            RwUInt8 rest[4096];
            *left = RwStreamRead(stream, rest, sizeof rest);
            // Takes the error that running into the end of the stream can raise, so that a later
            // LastError does not report it.
            RwErrorGet(&error_);
        }
        RwStreamClose(stream, nullptr);
        return texture;
    }
    // Writes the texture's body; checks it against the size function.
    std::string Write(RwTexture *texture) {
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        EXPECT_TRUE(_rwD3DNativeTextureWrite(stream, texture, 0));
        RwMemoryBlock block = {};
        // Closing a written memory stream hands its buffer over in the block, so the bytes are
        // copied out before the buffer is freed here.
        RwStreamClose(stream, &block);
        std::string bytes((const char *)block.start, block.length);
        RwFree(block.start);
        RwUInt32 size = 0;
        EXPECT_TRUE(_rwD3DNativeTextureGetSize(&size, texture, 0));
        EXPECT_EQ(size, bytes.size());
        return bytes;
    }
    // Follows the chain down from the raster's top surface and gives null once it runs out. A test
    // proves a count of n levels by finding level n - 1 and getting null for level n.
    static RwD3DMemoryLevel *Level(RwTexture *texture, int index) {
        RwD3DMemoryLevel *l = rwD3DMemoryLevel(rwD3DRasterGetExt(texture->raster)->ddSurface);
        for (int i = 0; i < index && l != nullptr; ++i) l = l->next;
        return l;
    }
    // Fetching the error also clears it, so a check sees only what was raised since the last
    // fetch.
    static RwError LastError() {
        RwError error = {};
        RwErrorGet(&error);
        return error;
    }
    NativeTextureEngine engine_;
    RwError error_ = {};
};

TEST_F(D3DNativeTest, AWrittenTextureReadsBack) {
    // 4 x 2 565 pixels, rows packed in the block.
    std::string pixels;
    // The low byte counts up from 0x10, so a pixel's place in the image can be told from its
    // value.
    for (int i = 0; i < 8; ++i) pixels += std::string({(char)(0x10 + i), (char)0xA0});
    RwTexture *texture = Read(nativeBody(DDSBlock(TextureDesc(4, 2, nativeFormat565, 1), pixels)));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->name, "tex");
    EXPECT_STREQ(texture->maskName, "mask");
    EXPECT_EQ(RwTextureGetFilterMode(texture), 2);
    EXPECT_EQ(RwTextureGetAddressing(texture), 1);
    EXPECT_EQ(texture->raster->width, 4);
    EXPECT_EQ(texture->raster->height, 2);
    // The byte holds the raster format code without its low eight bits: 0x200, which is 565,
    // becomes 0x02.
    EXPECT_EQ(texture->raster->cPixelFormat, 0x02);
    const RwD3DLockedLevel &level = Level(texture, 0)->level;
    // Second pixel of the second row, index 5, hence 0x10 + 5. The row is reached through the
    // level's pitch, which need not equal the 8 bytes of a packed row.
    EXPECT_EQ(level.pixels[level.pitch + 2], 0x15);

    // The DDS block ends the body: 16 pixel bytes, and before them the 128 bytes of magic and
    // description, which is why the header is cut from 144 bytes before the end.
    const std::string written = Write(texture);
    // Golden bytes of the stored description, the same on every pointer size.
    const std::string block = written.substr(written.size() - (128 + 16), 128);
    // Magic, size 124, flags (caps, height, width, pixel format), 2 x 4, no
    // pitch, counts, reserved and the surface pointer's 4-byte slot, four
    // colour keys, the 565 pixel format, caps with the texture and managed
    // bits cleared, texture stage.
    const char *golden =
        "44445320" "7c000000" "07100000" "02000000" "04000000" "00000000" "00000000" "00000000"
        "00000000" "00000000" "00000000" "0000000000000000" "0000000000000000" "0000000000000000"
        "0000000000000000" "20000000" "00000000" "00000000" "10000000" "00f80000" "e0070000"
        "1f000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000";
    std::string hex;
    // Unsigned, because a byte such as 0xF8 held in a signed char would shift to a negative index.
    for (unsigned char c : block) {
        const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    EXPECT_EQ(hex, golden);
    EXPECT_EQ(written.substr(written.size() - 16), pixels);

    // The second round is compared with the first written bytes, not with the input, whose caps
    // still had the texture bit that the writer clears. It also shows that the reader accepts a
    // description without that bit.
    RwTexture *again = Read(written);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Write(again), written);
    RwTextureDestroy(again);
    RwTextureDestroy(texture);
}

TEST_F(D3DNativeTest, PalettesFollowTheLevels) {
    // A palette is a caps word and four bytes an entry: 4 + 256 * 4 = 1028 and 4 + 16 * 4 = 68.
    // The 4-bit image also stores one byte a pixel, 4 bytes for 2 x 2; a reader that expected
    // packed indices would take the palette from the wrong place.
    struct Case {
        RwD3DPixelFormat format;
        RwUInt32 caps;
        size_t paletteBytes;
        size_t pixelBytes;
    } cases[] = {{formatPal8, 0x4 | 0x40, 1028, 4}, {formatPal4, 0x1 | 0x40, 68, 4}};
    for (const Case &c : cases) {
        std::string palette = word(c.caps);
        for (size_t i = 0; i < (c.paletteBytes - 4) / 4; ++i) palette += std::string({(char)i, 2, 3, 4});
        const std::string pixels(c.pixelBytes, '\x01');
        RwTexture *texture =
            Read(nativeBody(DDSBlock(TextureDesc(2, 2, c.format, 1), pixels + palette)));
        ASSERT_NE(texture, nullptr) << c.paletteBytes;
        const std::string written = Write(texture);
        EXPECT_EQ(written.substr(written.size() - c.paletteBytes), palette);
        RwTextureDestroy(texture);
    }
}

// Every allocation of a read fails in turn: the read fails with nothing
// left behind, until it succeeds.
TEST_F(D3DNativeTest, FailedAllocationsLeaveNothingBehind) {
    // Three levels of one byte a pixel: 4 x 4, 2 x 2 and 1 x 1, so a read has several surfaces and
    // a palette to undo when it fails.
    std::string levels = std::string(16, '\x01') + std::string(4, '\x02') + std::string(1, '\x03');
    std::string palette = word(0x44);
    for (int i = 0; i < 256; ++i) palette += std::string({(char)i, 2, 3, 4});
    const std::string bytes = nativeBody(DDSBlock(TextureDesc(4, 4, formatPal8, 3), levels + palette));
    // The engine's pools take their first blocks with the first read.
    RwTexture *first = Read(bytes);
    ASSERT_NE(first, nullptr);
    RwTextureDestroy(first);
    // Each round lets one more allocation through before the failure, until the read needs fewer
    // than n and succeeds. The bound only stops a read that keeps failing.
    for (long n = 1; n < 500; ++n) {
        const long before = kztest::CountingMemory::Blocks();
        RwTexture *texture = nullptr;
        {
            // The scope covers the read alone, so destroying the texture and counting the blocks
            // run with working memory.
            kztest::FailingMemoryScope fail(n);
            texture = Read(bytes);
        }
        // Drops the error of the failed read, so it is not still pending in the next round.
        LastError();
        if (texture != nullptr) {
            // 0xA600 without its low byte: the mip-map flag 0x8000 and the 8-bit palettised format
            // 0x2600.
            EXPECT_EQ(texture->raster->cPixelFormat, 0xA6);
            RwTextureDestroy(texture);
            EXPECT_EQ(kztest::CountingMemory::Blocks(), before);
            // Success in the first rounds would mean that hardly any failure had been tried.
            EXPECT_GT(n, 3);
            return;
        }
        ASSERT_EQ(kztest::CountingMemory::Blocks(), before) << "allocation " << n << " failed";
    }
    ADD_FAILURE() << "the read never succeeded";
}

TEST_F(D3DNativeTest, ChunksThatAreNotOursAreRefused) {
    const std::string block = DDSBlock(TextureDesc(2, 2, nativeFormat565, 1), std::string(8, '\0'));
    // Another platform: refused with no error.
    EXPECT_EQ(Read(nativeBody(block, platformStruct("OGL"))), nullptr);
    EXPECT_EQ(LastError().errorCode, E_RW_NOERROR);
    // Another version of either struct.
    EXPECT_EQ(Read(nativeBody(block, chunk(rwCHUNK_STRUCT, std::string("D3D\0", 4) + word(0), 0x300))),
              nullptr);
    EXPECT_EQ(LastError().errorCode, E_RW_BADVERSION);
    const std::string oldBlock = platformStruct() + stringChunk("tex") + stringChunk("mask") +
                                 chunk(rwCHUNK_STRUCT, block, 0x300);
    EXPECT_EQ(Read(oldBlock), nullptr);
    EXPECT_EQ(LastError().errorCode, E_RW_BADVERSION);
    // A struct longer than the driver's 8 bytes is not read into them.
    const std::string longer = chunk(rwCHUNK_STRUCT, std::string("D3D\0", 4) + word(0) + word(7));
    RwUInt32 left = 0;
    EXPECT_EQ(Read(nativeBody(block, longer), &left), nullptr);
    // Only the chunk's 12-byte header was taken; its 12 bytes of body and the chunks after it are
    // still in the stream.
    EXPECT_EQ(left, nativeBody(block, longer).size() - 12);
    // No magic; a short description.
    EXPECT_EQ(Read(nativeBody("XDS " + block.substr(4))), nullptr);
    // The chunk is honest about its 100 bytes, but after the magic they hold only 96 of the
    // description's 124.
    EXPECT_EQ(Read(nativeBody(block.substr(0, 100))), nullptr);
}

TEST_F(D3DNativeTest, BlocksStayInsideTheirChunk) {
    const std::string pixels(8, '\x11');
    const std::string block = DDSBlock(TextureDesc(2, 2, nativeFormat565, 1), pixels);
    // The chunk says 4 bytes fewer than the level needs: the level would be
    // read from the chunk after it.
    const std::string shortChunk = platformStruct() + stringChunk("tex") + stringChunk("mask") +
                                   chunk(rwCHUNK_STRUCT, block, 0x301, (RwUInt32)block.size() - 4) +
                                   chunk(rwCHUNK_EXTENSION, "");
    // All 8 pixel bytes are in the stream, so a plain read would succeed. Only the chunk's length,
    // 132 of the block's 136 bytes, can turn the texture down.
    EXPECT_EQ(Read(shortChunk), nullptr);
    // Bytes past the block inside its chunk are skipped.
    RwUInt32 left = 0;
    // "END" stands for whatever follows the texture: exactly 3 bytes left means the stream stopped
    // at the end of the last chunk, neither inside the padding nor past it.
    RwTexture *texture = Read(nativeBody(block + "padding!") + "END", &left);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(left, 3u);
    RwTextureDestroy(texture);
    // The file's pitch and linear size say nothing: the locked level decides.
    RwD3DSurfaceDesc lying = TextureDesc(2, 2, nativeFormat565, 1);
    lying.flags |= rwD3DDDSDLINEARSIZE;
    // Far beyond the 8 bytes of pixels present, so a reader that used it for its sizes would fail
    // or leave the stream in the wrong place.
    lying.pitchOrLinearSize = 100000;
    texture = Read(nativeBody(DDSBlock(lying, pixels)) + "END", &left);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(left, 3u);
    RwTextureDestroy(texture);
    // Too few bytes for the levels.
    EXPECT_EQ(Read(nativeBody(DDSBlock(TextureDesc(2, 2, nativeFormat565, 1), pixels.substr(0, 7)))),
              nullptr);
    // A format the device does not list, uncompressed: not converted.
    EXPECT_EQ(Read(nativeBody(DDSBlock(TextureDesc(2, 2, format888, 1), std::string(12, '\0')))),
              nullptr);
}

TEST_F(D3DNativeTest, CompressedImagesWithoutDeviceSupportAreConverted) {
    // The match goes by the alpha each compression carries: 1555 for DXT1, 4444 for DXT3 and 8888
    // for DXT5, all of them in PlainFormats.
    struct Case {
        int dxt;
        RwInt32 code;
    } cases[] = {{1, 0x100}, {3, 0x300}, {5, 0x500}};
    for (const Case &c : cases) {
        RwD3DTextureFormat *match = findBestPixelFormatMatch(rwD3DFOURCCDXT(c.dxt));
        ASSERT_NE(match, nullptr) << c.dxt;
        EXPECT_EQ(match->code, c.code) << c.dxt;
    }
    EXPECT_EQ(findBestPixelFormatMatch(0x12345678), nullptr);
    EXPECT_FALSE(RwD3DDeviceSupportsNativeTexture());
    // The memory binding cannot decompress: the conversion's copy fails and
    // the read with it, leaving nothing behind.
    const std::string dxt1(8, '\0');
    // One 8-byte block is all that a 4 x 4 DXT1 image needs, so the refusal does not come from a
    // short body.
    EXPECT_EQ(Read(nativeBody(DDSBlock(TextureDesc(4, 4, kztest::FourCCFormat(1), 1), dxt1))),
              nullptr);
}

// A blitter that takes every copy, as DirectDraw's decompressing one would.
RwBool acceptCopy(IDirectDrawSurface4 *target, const RwRect *, IDirectDrawSurface4 *source,
                  const RwRect *, RwUInt32 flags, RwUInt32) {
    // Moves no pixels, only reports success, so a test that uses it can check the formats and
    // levels of the result but not its colours.
    return target != nullptr && source != nullptr && flags == rwD3DBLTWAIT;
}

TEST_F(D3DNativeTest, ConversionTakesTheBestListedFormat) {
    // Starts from the memory binding's table and changes the copy alone, so creating and locking
    // surfaces work as before.
    RwD3DSurfaceOps copying = _rwD3DMemorySurfaceOps;
    copying.blit = acceptCopy;
    const RwD3DSurfaceOps *saved = _rwD3DSetSurfaceOps(&copying);
    struct Case {
        int dxt;
        RwUInt32 levels;
        RwUInt8 formatByte;
        RwUInt32 alphaMask;
    } cases[] = {{1, 3, 0x81, 0x8000}, {3, 1, 0x03, 0xF000}};
    for (const Case &c : cases) {
        RwD3DSurfaceDesc desc = TextureDesc(16, 16, kztest::FourCCFormat(c.dxt), c.levels);
        // DXT1 packs 4 x 4 pixels into 8 bytes, DXT3 into 16.
        const RwUInt32 block = c.dxt == 1 ? 8 : 16;
        // 16 x 16, 8 x 8 and 4 x 4 pixels take 16, 4 and 1 blocks. The single-level case passes on
        // only the first 16, so DXT1 reads 168 bytes and DXT3 256.
        const std::string bytes((size_t)(16 + 4 + 1) * block, '\x5A');
        RwUInt32 left = 0;
        RwTexture *texture = Read(nativeBody(DDSBlock(desc, bytes.substr(0, (c.levels == 1 ? 16 : 21) * block))) + "END", &left);
        ASSERT_NE(texture, nullptr) << c.dxt;
        EXPECT_EQ(left, 3u);
        EXPECT_EQ(texture->raster->cPixelFormat, c.formatByte) << c.dxt;
        const RwD3DPixelFormat &format = rwD3DRasterGetExt(texture->raster)->rasFormat->pixelFormat;
        EXPECT_EQ(format.fourCC, 0u) << "the converted surface locks";
        EXPECT_EQ(format.alphaMask, c.alphaMask);
        EXPECT_EQ(texture->raster->depth, 16);
        EXPECT_NE(Level(texture, (int)c.levels - 1), nullptr);
        EXPECT_EQ(Level(texture, (int)c.levels), nullptr);
        RwTextureDestroy(texture);
    }
    // The table in use is a local of this test, so the earlier one goes back before it disappears.
    _rwD3DSetSurfaceOps(saved);
}

class D3DNativeDXTTest : public D3DNativeTest {
protected:
    void SetUp() override {
        std::vector<RwD3DPixelFormat> formats = kztest::PlainFormats();
        formats.push_back(kztest::FourCCFormat(1));
        formats.push_back(kztest::FourCCFormat(5));
        ASSERT_TRUE(engine_.Up(formats, rwD3DPTFILTERCAPSMIPMAPS));
    }
};

TEST_F(D3DNativeDXTTest, ListedCompressedImagesLoadAsTheyAre) {
    EXPECT_TRUE(RwD3DDeviceSupportsNativeTexture());
    // 64 x 64 DXT1 with seven levels: 2048, 512, 128, 32, 8, 8, 8 bytes.
    std::string levels;
    // A level smaller than 4 x 4 still fills one whole block, which is why the sizes stop
    // shrinking at 8.
    for (size_t bytes : {2048, 512, 128, 32, 8, 8, 8}) levels += std::string(bytes, '\x5A');
    RwD3DSurfaceDesc desc = TextureDesc(64, 64, kztest::FourCCFormat(1), 7);
    desc.flags |= rwD3DDDSDLINEARSIZE;
    desc.pitchOrLinearSize = 2048;
    RwUInt32 left = 0;
    RwTexture *texture = Read(nativeBody(DDSBlock(desc, levels)) + "END", &left);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(left, 3u);
    // The converted DXT1 chain of the plain device gets the same byte, so the byte alone does not
    // tell whether the surface is compressed; the FourCC does.
    EXPECT_EQ(texture->raster->cPixelFormat, 0x81);
    // Its format record keeps the FourCC: the raster cannot be locked.
    EXPECT_NE(rwD3DRasterGetExt(texture->raster)->rasFormat->pixelFormat.fourCC, 0u);
    EXPECT_EQ(Level(texture, 6)->level.linearSize, 8u);
    EXPECT_EQ(Level(texture, 7), nullptr);
    const std::string written = Write(texture);
    EXPECT_EQ(written.substr(written.size() - levels.size()), levels);
    RwTextureDestroy(texture);
}

TEST_F(D3DNativeDXTTest, FilesFromAnImageToolLoad) {
    RwImageSetPath(KZ_SOURCE_DIR "/tests/fixtures/");
    struct Case {
        const char *name;
        RwUInt8 formatByte;
        int levels;
    } cases[] = {{"dxt1_64", 0x81, 7}, {"dxt5_64_top", 0x03, 1}};
    // The names carry no directory, which comes from the path set above, and a null mask name
    // gives an empty one. The first file brings the full chain from 64 down to 1, the second its
    // top level alone, hence no 0x80 in its byte.
    for (const Case &c : cases) {
        RwTexture *texture = RwD3DLoadNativeTexture(c.name, nullptr);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_STREQ(texture->name, c.name);
        EXPECT_STREQ(texture->maskName, "");
        EXPECT_EQ(texture->raster->width, 64);
        EXPECT_EQ(texture->raster->cPixelFormat, c.formatByte) << c.name;
        EXPECT_NE(Level(texture, c.levels - 1), nullptr) << c.name;
        EXPECT_EQ(Level(texture, c.levels), nullptr) << c.name;
        RwTextureDestroy(texture);
    }
    EXPECT_EQ(RwD3DLoadNativeTexture("missing", nullptr), nullptr);
    // Drops the missing file's error, so the next check sees the one raised for the null name.
    LastError();
    EXPECT_EQ(RwD3DLoadNativeTexture(nullptr, nullptr), nullptr);
    EXPECT_EQ(LastError().errorCode, E_RW_NULLP);
}

class D3DNativeNoMipTest : public D3DNativeTest {
protected:
    // 0x3 has none of the mip-map filter bits.
    void SetUp() override { ASSERT_TRUE(engine_.Up(kztest::PlainFormats(), 0x3)); }
};

TEST_F(D3DNativeNoMipTest, DevicesWithoutMipFilteringKeepTheTopLevel) {
    // Each level has a fill of its own, 128, 32, 8 and 2 bytes long, so the first pixel byte tells
    // which level was kept.
    std::string levels = std::string(8 * 8 * 2, '\x01') + std::string(4 * 4 * 2, '\x02') +
                         std::string(2 * 2 * 2, '\x03') + std::string(2, '\x04');
    RwUInt32 left = 0;
    RwTexture *texture =
        Read(nativeBody(DDSBlock(TextureDesc(8, 8, nativeFormat565, 4), levels)) + "END", &left);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(left, 3u) << "the other levels are skipped";
    EXPECT_EQ(texture->raster->cPixelFormat, 0x02);
    EXPECT_EQ(Level(texture, 1), nullptr);
    EXPECT_EQ(Level(texture, 0)->level.pixels[0], 0x01);
    RwTextureDestroy(texture);
}

}  // namespace
