// The memory driver's native texture chunk: its size, its bytes, and the
// damaged forms it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "enginetest.h"
#include "memdrv_texture.h"
#include "rwstringchunk.h"
#include "rwtexture.h"

namespace {

using kztest::EngineTest;

// Builds the four bytes low byte first whatever the host's byte order, so 0x0102 becomes 02 01 00
// 00.
std::string Word(RwUInt32 value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = (char)(RwUInt8)(value >> (8 * i));
    return bytes;
}

// The size field counts the body alone. The 12 header bytes (type, size, version) come on top, so
// an 8-byte body makes a 20-byte chunk.
std::string Chunk(RwUInt32 type, const std::string &body, RwUInt32 version = 0x301) {
    return Word(type) + Word((RwUInt32)body.size()) + Word(version) + body;
}

// Takes exactly three characters of the tag and adds the zero itself, so the tag must have at
// least three.
std::string TagStruct(const char *tag = "MEM", RwUInt32 modes = 0x0102) {
    return Chunk(rwCHUNK_STRUCT, std::string(tag, 3) + std::string(1, '\0') + Word(modes));
}

// The explicit length of 4 keeps the terminator of "tex" in the body. The mask name is empty but
// still fills four zero bytes, which makes two chunks of 16 bytes.
std::string Names() {
    return Chunk(rwCHUNK_STRING, std::string("tex\0", 4)) +
           Chunk(rwCHUNK_STRING, std::string(4, '\0'));
}

// A pixel struct for an 8888 image of width x height, every pixel `pixel`.
std::string Pixels8888(RwInt32 width, RwInt32 height, RwUInt32 pixel = 0x80402010) {
    std::string body = Word((RwUInt32)width) + Word((RwUInt32)height) + Word(32) +
                       Word(rwRASTERPIXEL8888);
    // A 2 x 2 image gives 16 bytes of fields and 16 of pixels, a 32-byte body and 44 bytes with
    // the chunk header.
    for (RwInt32 i = 0; i < width * height; ++i) body += Word(pixel);
    return Chunk(rwCHUNK_STRUCT, body);
}

// Calls the driver's native texture standards straight from the engine's table, over memory
// streams, so the tests hold the exact bytes on both sides.
class NativeTextureTest : public EngineTest {
protected:
    // Runs the native read over `bytes`: the texture, or null.
    RwTexture *Read(const std::string &bytes) {
        // The block points into the string itself, so the string has to outlive the stream, which
        // is closed before this returns.
        RwMemoryBlock block = {(RwUInt8 *)bytes.data(), (RwUInt32)bytes.size()};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
        // Starts as a pointer that is not null, so a failed read that leaves it untouched is
        // caught by the check below.
        RwTexture *texture = (RwTexture *)0x1;
        // The stream starts at the tag struct with no enclosing chunk header, yet the length
        // passed is 12 larger, the size of one such header.
        RwBool ok = RWSRCGLOBAL(standards)[rwSTANDARDNATIVETEXTUREREAD](
            stream, &texture, (RwInt32)bytes.size() + 12);
        RwStreamClose(stream, nullptr);
        EXPECT_EQ(ok != FALSE, texture != nullptr);
        return texture;
    }
    std::string Write(RwTexture *texture) {
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        EXPECT_TRUE(RWSRCGLOBAL(standards)[rwSTANDARDNATIVETEXTUREWRITE](stream, texture, 0));
        RwMemoryBlock block = {nullptr, 0};
        // Closing hands the written block to the caller, so its bytes are copied out before it is
        // freed.
        RwStreamClose(stream, &block);
        std::string bytes((const char *)block.start, block.length);
        RwFree(block.start);
        return bytes;
    }
};

TEST_F(NativeTextureTest, TheStoredFormIsAsSized) {
    RwRaster *raster = RwRasterCreate(3, 2, 0, rwRASTERTYPETEXTURE | rwRASTERPIXEL565);
    RwTexture *texture = RwTextureCreate(raster);
    RwTextureSetName(texture, "tex");
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSMIRROR);
    RwUInt32 size = 0;
    // The size is asked for before writing and must match to the byte: 20 for the tag struct, 32
    // for the names and 12 + 16 + 12 for the pixels, 92 in all.
    ASSERT_TRUE(RWSRCGLOBAL(standards)[rwSTANDARDNATIVETEXTUREGETSIZE](&size, texture, 0));
    const std::string bytes = Write(texture);
    EXPECT_EQ(bytes.size(), size);
    // 565 rows are packed: 3 pixels of 2 bytes each.
    const std::string pixels = Word(3) + Word(2) + Word(16) + Word(rwRASTERPIXEL565) +
                               std::string(12, '\0');
    EXPECT_EQ(bytes, TagStruct("MEM", 0x0202) + Names() + Chunk(rwCHUNK_STRUCT, pixels));
    RwTexture *copy = Read(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(RwTextureGetName(copy), "tex");
    EXPECT_STREQ(RwTextureGetMaskName(copy), "");
    EXPECT_EQ(RwTextureGetAddressing(copy), rwTEXTUREADDRESSMIRROR);
    EXPECT_EQ(RwRasterGetFormat(RwTextureGetRaster(copy)), rwRASTERPIXEL565);
    RwTextureDestroy(copy);
    RwTextureDestroy(texture);

    // A texture whose raster keeps no pixels has no native form.
    RwTexture *empty = RwTextureCreate(RwRasterCreate(0, 0, 0, rwRASTERTYPETEXTURE));
    EXPECT_FALSE(RWSRCGLOBAL(standards)[rwSTANDARDNATIVETEXTUREGETSIZE](&size, empty, 0));
    RwTextureDestroy(empty);
}

// Each case departs from a readable form and must yield both a null texture and its own error
// code, so a refusal for the wrong reason fails too.
TEST_F(NativeTextureTest, DamagedFormsAreRefused) {
    const std::string names = Names();
    // Takes the header fields and the pixel byte count separately, so that they can be made to
    // disagree.
    auto image = [](RwInt32 w, RwInt32 h, RwInt32 depth, RwInt32 format, size_t pixelBytes) {
        return Chunk(rwCHUNK_STRUCT, Word((RwUInt32)w) + Word((RwUInt32)h) +
                                         Word((RwUInt32)depth) + Word((RwUInt32)format) +
                                         std::string(pixelBytes, '\x11'));
    };
    struct Case {
        const char *name;
        std::string bytes;
        RwInt32 error;
    };
    // Where a field is the fault, the byte count is kept consistent with it: depth 12 gets 2 * 2 *
    // 12 / 8 = 6 bytes and depth 16 gets 8. The cases of 17 and 15 bytes miss the right 16 by one.
    // The substr cases keep a chunk header that promises more than the stream holds: 12 + 16 + 100
    // bytes end inside the first 256-byte row, and 12 + 16 + 500 end inside the 1024-byte palette.
    const Case cases[] = {
        {"another driver's tag", TagStruct("D3D") + names + Pixels8888(2, 2), E_RW_INVRASTERFORMAT},
        {"tag of version 0x302",
         Chunk(rwCHUNK_STRUCT, std::string("MEM\0", 4) + Word(1), 0x302) + names + Pixels8888(2, 2),
         E_RW_BADVERSION},
        {"width 0", TagStruct() + names + image(0, 2, 32, rwRASTERPIXEL8888, 0),
         E_RW_INVRASTERFORMAT},
        {"width beyond the largest texture",
         TagStruct() + names + image(rwMEMDRIVERMAXTEXTURESIZE + 1, 1, 32, rwRASTERPIXEL8888, 0),
         E_RW_INVRASTERFORMAT},
        {"negative height", TagStruct() + names + image(2, -1, 32, rwRASTERPIXEL8888, 0),
         E_RW_INVRASTERFORMAT},
        {"depth 12", TagStruct() + names + image(2, 2, 12, rwRASTERPIXEL8888, 6),
         E_RW_INVRASTERFORMAT},
        {"type bits in the format", TagStruct() + names + image(2, 2, 32, 0x504, 16),
         E_RW_INVRASTERFORMAT},
        {"one byte too many", TagStruct() + names + image(2, 2, 32, rwRASTERPIXEL8888, 17),
         E_RW_READ},
        {"one byte too few", TagStruct() + names + image(2, 2, 32, rwRASTERPIXEL8888, 15),
         E_RW_READ},
        {"header cut short", TagStruct() + names + Chunk(rwCHUNK_STRUCT, Word(2) + Word(2)),
         E_RW_READ},
        {"depth the format does not have", TagStruct() + names + image(2, 2, 16, rwRASTERPIXEL8888, 8),
         E_RW_INVRASTERDEPTH},
        // Pixels the data cannot hold are refused before a raster is made.
        {"rows cut short",
         TagStruct() + names +
             Pixels8888(64, 64).substr(0, 12 + 16 + 100),
         E_RW_READ},
        {"palette cut short",
         TagStruct() + names +
             image(2, 2, 8, rwRASTERPALETTE8 | rwRASTERPIXEL8888, 1024 + 4).substr(0, 12 + 16 + 500),
         E_RW_READ},
        {"names missing", TagStruct(), E_RW_ENDOFSTREAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes), nullptr);
        // Taking the error also clears it, so no case can pass on the error of the one before.
        EXPECT_EQ(TakeError().errorCode, c.error);
    }
}

}  // namespace
