// Texture and dictionary chunks: written bytes, textures read back by name,
// dictionaries in the driver's native form, and damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sweeptest.h"
#include "texturetest.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::MemoryReader;
using kztest::MemoryWriter;
using kztest::StoredWord;
using kztest::DictionaryNames;
using kztest::TextureTest;

const RwRGBA kRed = {200, 10, 20, 255};

// Values come in as ints so that letters, hex bytes and zeros can share one list. push_back keeps
// the zeros, which a C string literal would end at.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back((char)(unsigned char)v);
    return bytes;
}

// A texture chunk body: the modes word, then the two names.
std::string TextureBody(RwUInt32 modes, const std::string &name, const std::string &mask,
                        const std::string &extension = "") {
    // Adds one to four zero bytes, so a name has its terminator even when its length already
    // divides by four: "wood" grows from 4 to 8 bytes, "missing" from 7 to 8, and an empty name
    // becomes 4 zeros.
    auto padded = [](const std::string &s) {
        return s + std::string(4 - s.size() % 4, '\0');
    };
    // For "wood" with no mask the parts take 16, 20, 16 and 12 bytes, headers of 12 included, so
    // they start at offsets 0, 16, 36 and 52 of a 64-byte body. Tests below cut the body at these
    // offsets, so a change of layout here must be carried over to them.
    return Chunk(rwCHUNK_STRUCT, StoredWord(modes)) + Chunk(rwCHUNK_STRING, padded(name)) +
           Chunk(rwCHUNK_STRING, padded(mask)) + Chunk(rwCHUNK_EXTENSION, extension);
}

// Reads a texture chunk from `bytes` (its header skipped).
RwTexture *ReadTexture(MemoryReader &in) {
    // Leaves the stream at the chunk's body, where the texture read expects it. Calling this again
    // on the same reader takes the next texture chunk.
    if (!RwStreamFindChunk(in.Stream(), rwCHUNK_TEXTURE, nullptr, nullptr)) return nullptr;
    return RwTextureStreamRead(in.Stream());
}


// Fills the texture's raster with a pattern that every format keeps.
void Paint(RwTexture *texture) {
    RwRaster *raster = RwTextureGetRaster(texture);
    // Palette rasters, the 4-bit ones included, are filled from an 8-bit image of indices; other
    // rasters from a 32-bit one.
    RwImage *image = RwImageCreate(raster->width, raster->height, raster->depth <= 8 ? 8 : 32);
    RwImageAllocatePixels(image);
    for (RwInt32 y = 0; y < image->height; ++y) {
        for (RwInt32 x = 0; x < image->width; ++x) {
            RwUInt8 *row = image->cpPixels + y * image->stride;
            if (image->depth == 8) {
                // The mask holds indices to 0..15, so they also fit a 4-bit palette. Pixel (2, 1)
                // gets 2 + 3 = 5.
                row[x] = (RwUInt8)((x + 3 * y) & 15);
            } else {
                // Multiples of 16 have their low four bits clear, so cutting a channel to the 5 or
                // 6 bits of a 565 raster loses nothing.
                RwRGBA c = {(RwUInt8)(x * 16), (RwUInt8)(y * 16), 0xF0, 0xFF};
                std::memcpy(row + 4 * x, &c, 4);
            }
        }
    }
    if (image->depth == 8) {
        for (int i = 0; i < 256; ++i) image->palette[i] = {(RwUInt8)i, 7, (RwUInt8)(3 * i), 255};
    }
    EXPECT_NE(RwRasterSetFromImage(raster, image), nullptr);
    RwImageDestroy(image);
}

// Reads the colours row by row through the driver, so rasters with and without a palette compare
// in the same way.
std::vector<kztest::PixelColour> Pixels(RwTexture *texture) {
    RwRaster *raster = RwTextureGetRaster(texture);
    std::vector<kztest::PixelColour> pixels;
    for (RwInt32 y = 0; y < raster->height; ++y) {
        for (RwInt32 x = 0; x < raster->width; ++x) {
            // Starts from a known value, so a pixel that could not be read does not compare as
            // leftover stack data.
            RwRGBA c = {0, 0, 0, 0};
            RwRGBAGetRasterPixel(&c, raster, x, y);
            pixels.push_back(c);
        }
    }
    return pixels;
}

TEST_F(TextureTest, TheTextureChunkOfWood) {
    RwTexture *wood = MakeTexture("wood");
    RwTextureSetFilterMode(wood, rwFILTERLINEAR);
    RwTextureSetAddressing(wood, rwTEXTUREADDRESSWRAP);
    // The size leaves out the texture chunk's own header: 16 for the modes, 20 for the name, 16
    // for the mask and 12 for the plugin chunk make 64. The written bytes below are therefore 12 +
    // 64 = 76.
    EXPECT_EQ(RwTextureStreamGetSize(wood), 64u);
    MemoryWriter out;
    ASSERT_EQ(RwTextureStreamWrite(wood, out.Stream()), wood);
    // Headers are three little-endian words: type, body length and version. In the modes word the
    // low byte is the filter (2, linear) and the next byte the addressing (1, wrap). The mask was
    // not set, and is written as an empty string padded to four zeros.
    const std::string golden = Bytes({
        0x06, 0, 0, 0, 0x40, 0, 0, 0, 0x01, 0x03, 0, 0,                    // texture
        0x01, 0, 0, 0, 0x04, 0, 0, 0, 0x01, 0x03, 0, 0, 0x02, 0x01, 0, 0,  // modes
        0x02, 0, 0, 0, 0x08, 0, 0, 0, 0x01, 0x03, 0, 0,                    // name
        'w', 'o', 'o', 'd', 0, 0, 0, 0,                                    //
        0x02, 0, 0, 0, 0x04, 0, 0, 0, 0x01, 0x03, 0, 0, 0, 0, 0, 0,        // mask
        0x03, 0, 0, 0, 0x00, 0, 0, 0, 0x01, 0x03, 0, 0,                    // plugins
    });
    EXPECT_EQ(out.Bytes(), golden);
    RwTextureDestroy(wood);
}

// The auto mipmap state is global, and a texture read sets it from the stored filter. The
// mipmapping filter 4 comes first and the plain filter 1 second, so the test sees the state go on
// and then off again. The two names differ so that the second read cannot be answered with the
// first texture.
TEST_F(TextureTest, TheStoredFilterSwitchesAutoMipmapping) {
    Picture("wood", {4, 4, 32, kRed});
    Picture("tile", {4, 4, 32, kRed});
    const std::string mipmapped = Chunk(rwCHUNK_TEXTURE, TextureBody(0x0204, "wood", ""));
    const std::string plain = Chunk(rwCHUNK_TEXTURE, TextureBody(0x0301, "tile", ""));
    MemoryReader in(mipmapped + plain);
    RwTexture *first = ReadTexture(in);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(RwTextureGetAutoMipMapState());
    EXPECT_EQ(RwTextureGetFilterMode(first), rwFILTERMIPLINEAR);
    EXPECT_EQ(RwTextureGetAddressing(first), rwTEXTUREADDRESSMIRROR);
    RwTexture *second = ReadTexture(in);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(RwTextureGetAutoMipMapState());
    EXPECT_EQ(RwTextureGetAddressing(second), rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ(in.Position(), mipmapped.size() + plain.size());
}

// No picture is registered, so the read can only succeed by finding the listed texture, whose name
// matches in spite of the case. The chunk asks for filter 6 and addressing 3, and neither may
// overwrite modes that other holders of the texture already use.
TEST_F(TextureTest, AListedTextureKeepsItsModes) {
    RwTexture *listed = MakeTexture("wood");
    RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), listed);
    RwTextureSetFilterMode(listed, rwFILTERLINEAR);
    MemoryReader in(Chunk(rwCHUNK_TEXTURE, TextureBody(0x0306, "WOOD", "")));
    EXPECT_EQ(ReadTexture(in), listed);
    // One reference from the creation and one from the read.
    EXPECT_EQ(listed->refCount, 2u);
    EXPECT_EQ(RwTextureGetFilterMode(listed), rwFILTERLINEAR);
    EXPECT_EQ(RwTextureGetAddressing(listed), rwTEXTUREADDRESSWRAP);
}

TEST_F(TextureTest, AnUnreadableTextureLeavesTheStreamAfterItsChunk) {
    // No file stands behind this name, so the read fails only once the strings have been parsed.
    // The rest of the chunk must still be consumed, or a caller that carries on would start in the
    // middle of it. The chunk put behind it makes that end a boundary inside the stream.
    const std::string chunk = Chunk(rwCHUNK_TEXTURE, TextureBody(0x0101, "missing", ""));
    MemoryReader in(chunk + Chunk(rwCHUNK_STRUCT, "NEXT"));
    EXPECT_EQ(ReadTexture(in), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_READTEXMASK);
    EXPECT_EQ(in.Position(), chunk.size());
}

TEST_F(TextureTest, TextureStructBodiesOfOtherLengths) {
    Picture("wood", {4, 4, 32, kRed});
    struct Case {
        const char *name;
        std::string modes;
        RwInt32 filter, addressing;
    };
    // Only the first two bytes of the struct count. Absent bytes read as zero, so an empty struct
    // gives modes 0 and 0, and bytes past the fourth are skipped, so the 0xFF bytes leave no trace
    // in filter 5 and addressing 4.
    const Case cases[] = {
        {"two bytes", std::string("\x02\x03", 2), 2, 3},
        {"eight bytes", std::string("\x05\x04\0\0\xFF\xFF\xFF\xFF", 8), 5, 4},
        {"empty", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With no current dictionary the texture read is listed nowhere, so one case cannot hand
        // its texture to the next.
        RwTexDictionarySetCurrent(nullptr);
        // Puts the case's struct in place of the normal one, which is the first 16 bytes of the
        // body.
        const std::string body = Chunk(rwCHUNK_STRUCT, c.modes) +
                                 TextureBody(0, "wood", "").substr(16);
        MemoryReader in(Chunk(rwCHUNK_TEXTURE, body));
        RwTexture *texture = ReadTexture(in);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(RwTextureGetFilterMode(texture), c.filter);
        EXPECT_EQ(RwTextureGetAddressing(texture), c.addressing);
        RwTextureDestroy(texture);
    }
}

TEST_F(TextureTest, DamagedTextureChunksAreRefused) {
    Picture("wood", {4, 4, 32, kRed});
    const std::string good = TextureBody(0x0101, "wood", "");
    struct Case {
        const char *name;
        std::string body;
        RwInt32 error;
    };
    // Each body is intact up to the damaged part, so the error comes from that part: the struct at
    // 0, the name at 16, the mask at 36 and the plugin chunk in the last 12 bytes.
    const Case cases[] = {
        {"struct of version 0x302",
         Chunk(rwCHUNK_STRUCT, StoredWord(0x0101), 0x302) + good.substr(16), E_RW_BADVERSION},
        {"name claims 4 GB", good.substr(0, 16) + ChunkHeader(rwCHUNK_STRING, 0xFFFFFFFF),
         E_RW_READ},
        {"mask missing", good.substr(0, 36), E_RW_ENDOFSTREAM},
        {"plugin chunk of version 0x300",
         good.substr(0, good.size() - 12) + ChunkHeader(rwCHUNK_EXTENSION, 0, 0x300),
         E_RW_BADVERSION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outer header is built around the damaged body, so its length is right and only the
        // inner chunks are at fault.
        MemoryReader in(Chunk(rwCHUNK_TEXTURE, c.body));
        EXPECT_EQ(ReadTexture(in), nullptr);
        EXPECT_EQ(TakeError().errorCode, c.error);
    }
    // The texture the last case read had only the reference of that read,
    // which its failure dropped.
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(RwTexDictionaryGetCurrent(), "wood"), nullptr);
    EXPECT_EQ(LiveTextures(), 0);
}

TEST_F(TextureTest, ADictionaryReadsBackInReverseOrder) {
    RwTexDictionary *dict = RwTexDictionaryCreate();
    struct Made {
        const char *name;
        RwInt32 format;
        RwInt32 width;
    };
    // The formats cover 32-bit, 16-bit, 8-bit palette and 4-bit palette rasters, and the odd
    // widths 5 and 3 make rows that do not fill a round number of bytes or words.
    const Made made[] = {
        {"t1", rwRASTERPIXEL8888, 5},
        {"t2", rwRASTERPALETTE8 | rwRASTERPIXEL8888, 3},
        {"t3", rwRASTERPIXEL565, 4},
        {"t4", rwRASTERPALETTE4 | rwRASTERPIXEL8888, 3},
    };
    std::vector<std::vector<kztest::PixelColour>> pixels;
    for (const Made &m : made) {
        RwTexture *texture = MakeTexture(m.name, m.width, 2, m.format);
        ASSERT_NE(texture, nullptr);
        Paint(texture);
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
        RwTextureSetMaskName(texture, "mask");
        pixels.push_back(Pixels(texture));
        RwTexDictionaryAddTexture(dict, texture);
    }
    // Adding puts a texture at the front of the list. The write goes from front to back, and the
    // read adds in stream order, so t4 is added first and ends up last: one round trip reverses
    // the list.
    EXPECT_EQ(DictionaryNames(dict), (std::vector<std::string>{"t4", "t3", "t2", "t1"}));
    MemoryWriter out;
    ASSERT_EQ(RwTexDictionaryStreamWrite(dict, out.Stream()), dict);
    const std::string bytes = out.Bytes();
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.size(), 12 + RwTexDictionaryStreamGetSize(dict));
    // Compares the type and length words only; the third header word is left out.
    EXPECT_EQ(bytes.substr(0, 8), ChunkHeader(rwCHUNK_TEXDICTIONARY, (RwUInt32)bytes.size() - 12)
                                      .substr(0, 8));
    // The originals go before the read, so what is found afterwards was built from the bytes
    // alone.
    RwTexDictionaryDestroy(dict);
    EXPECT_EQ(LiveTextures(), 0);

    MemoryReader in(bytes);
    ASSERT_TRUE(RwStreamFindChunk(in.Stream(), rwCHUNK_TEXDICTIONARY, nullptr, nullptr));
    RwTexDictionary *read = RwTexDictionaryStreamRead(in.Stream());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(in.Position(), bytes.size());
    // Reading a dictionary does not make it the current one; that is left to the caller.
    EXPECT_NE(RwTexDictionaryGetCurrent(), read);
    EXPECT_EQ(DictionaryNames(read), (std::vector<std::string>{"t1", "t2", "t3", "t4"}));
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(made[i].name);
        RwTexture *texture = RwTexDictionaryFindNamedTexture(read, made[i].name);
        ASSERT_NE(texture, nullptr);
        // The dictionary holds the single reference, so destroying it below frees the textures
        // too.
        EXPECT_EQ(texture->refCount, 1u);
        EXPECT_STREQ(RwTextureGetMaskName(texture), "mask");
        EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERLINEAR);
        EXPECT_EQ(RwRasterGetFormat(RwTextureGetRaster(texture)), made[i].format);
        EXPECT_EQ(Pixels(texture), pixels[i]);
    }
    RwTexDictionaryDestroy(read);
}

TEST_F(TextureTest, EveryFailedAllocationOfADictionaryReadIsUndone) {
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexDictionaryAddTexture(dict, MakeTexture("plain", 5, 2));
    // The palette texture takes the read through the palette as well as the pixels.
    RwTexDictionaryAddTexture(dict,
                              MakeTexture("indexed", 3, 2, rwRASTERPALETTE8 | rwRASTERPIXEL8888));
    MemoryWriter out;
    ASSERT_NE(RwTexDictionaryStreamWrite(dict, out.Stream()), nullptr);
    const std::string bytes = out.Bytes();
    RwTexDictionaryDestroy(dict);
    for (kztest::StreamKind kind : kztest::kStreamKinds) {
        // The sweep gets the complete read, from finding the chunk on, and the function that frees
        // a dictionary which was read after all.
        const long swept = kztest::SweepAllocationFailures(
            bytes, kind,
            [](RwStream *s) -> RwTexDictionary * {
                if (!RwStreamFindChunk(s, rwCHUNK_TEXDICTIONARY, nullptr, nullptr)) return nullptr;
                return RwTexDictionaryStreamRead(s);
            },
            RwTexDictionaryDestroy);
        EXPECT_GE(swept, 2);
    }
    EXPECT_EQ(LiveTextures(), 0);
}

// The newest texture is at the front, so "second" is added first in order to be written last.
TEST_F(TextureTest, AFailingSecondTextureLeavesNothing) {
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexDictionaryAddTexture(dict, MakeTexture("second", 2, 2));
    RwTexDictionaryAddTexture(dict, MakeTexture("first", 2, 2));
    MemoryWriter out;
    ASSERT_NE(RwTexDictionaryStreamWrite(dict, out.Stream()), nullptr);
    std::string bytes = out.Bytes();
    RwTexDictionaryDestroy(dict);
    // Spoil the tag of the second native texture.
    size_t second = bytes.find("MEM", bytes.find("MEM") + 1);
    ASSERT_NE(second, std::string::npos);
    // Changing one byte leaves the chunk lengths as they were. The first texture therefore loads
    // in full, and the failure comes when a dictionary with one texture already exists.
    bytes[second] = 'X';

    MemoryReader in(bytes);
    ASSERT_TRUE(RwStreamFindChunk(in.Stream(), rwCHUNK_TEXDICTIONARY, nullptr, nullptr));
    // Starts after the rasters of the written dictionary are gone, so the log holds only what the
    // read does.
    kztest::DriverLog log;
    EXPECT_EQ(RwTexDictionaryStreamRead(in.Stream()), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVRASTERFORMAT);
    EXPECT_EQ(LiveTextures(), 0);
    int created = 0, destroyed = 0;
    for (const auto &call : log.Calls()) {
        if (call.code == rwSTANDARDRASTERCREATE && call.result) ++created;
        if (call.code == rwSTANDARDRASTERDESTROY) ++destroyed;
    }
    // The raster of the first texture is the only one made: the bad tag is refused before a second
    // raster exists. That one must be destroyed with the abandoned dictionary.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(destroyed, created);
}

TEST_F(TextureTest, FailingNativeTexturesFailTheWrite) {
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexDictionaryAddTexture(dict, MakeTexture("a"));
    kztest::DriverLog log;
    // Without a size nothing is written.
    _rwMemDriverFailStandards(1u << rwSTANDARDNATIVETEXTUREGETSIZE);
    // Zero marks the failure, since a valid dictionary has at least its inner chunks. The write
    // needs this size for its header, so it stops before the first byte.
    EXPECT_EQ(RwTexDictionaryStreamGetSize(dict), 0u);
    {
        MemoryWriter out;
        EXPECT_EQ(RwTexDictionaryStreamWrite(dict, out.Stream()), nullptr);
        EXPECT_TRUE(out.Bytes().empty());
    }
    // A texture that cannot be written still leaves the dictionary's own
    // plugin data closing the chunk.
    _rwMemDriverFailStandards(1u << rwSTANDARDNATIVETEXTUREWRITE);
    MemoryWriter out;
    EXPECT_EQ(RwTexDictionaryStreamWrite(dict, out.Stream()), nullptr);
    const std::string bytes = out.Bytes();
    ASSERT_GE(bytes.size(), 12u);
    // An empty plugin chunk is just its 12-byte header, so it must be the very end of the output.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), ChunkHeader(rwCHUNK_EXTENSION, 0));
    // Clears the simulated failures before the dictionary is destroyed.
    _rwMemDriverFailStandards(0);
    RwTexDictionaryDestroy(dict);
}

}  // namespace
