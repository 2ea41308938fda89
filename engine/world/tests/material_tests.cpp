// Materials: state counters, references, plugin data and the material chunk.
#include <gtest/gtest.h>

#include "worldtest.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::StoredWord;
using kztest::MemoryReader;
using kztest::MemoryWriter;
using kztest::WorldTest;

class MaterialTest : public WorldTest {};

// The words are in stored order, four bytes each, so cutting the result at 12 drops the textured
// word and nothing else.
std::string structBody(RwUInt32 flags, RwUInt32 rgba, RwUInt32 reserved, RwUInt32 textured) {
    return StoredWord(flags) + StoredWord(rgba) + StoredWord(reserved) + StoredWord(textured);
}

// A material chunk has to end with an extension even when no plugin has data to store.
const std::string emptyExtension = ChunkHeader(rwCHUNK_EXTENSION, 0);

TEST_F(MaterialTest, StateCountsColourAndTextureChanges) {
    RpMaterial *material = RpMaterialCreate();
    ASSERT_NE(material, nullptr);
    const RwRGBA *colour = RpMaterialGetColor(material);
    // No channel can exceed 255, so the sum reaches 4 * 255 only if all four are at their maximum.
    EXPECT_EQ(colour->red + colour->green + colour->blue + colour->alpha, 4 * 255);
    EXPECT_EQ(RpMaterialGetTexture(material), nullptr);
    EXPECT_EQ(material->refCount, 1);
    EXPECT_EQ(RpMaterialGetState(material), 0);
    const RwRGBA red = {255, 0, 0, 128};
    EXPECT_EQ(RpMaterialSetColor(material, &red), material);
    EXPECT_EQ(RpMaterialGetState(material), 1);
    EXPECT_EQ(RpMaterialGetColor(material)->alpha, 128);
    EXPECT_EQ(RpMaterialSetTexture(material, nullptr), material);
    // A texture change counts 2 and a colour change counts 1, so the state goes from 1 to 3, even
    // though the texture was null before and after.
    EXPECT_EQ(RpMaterialGetState(material), 3);
    for (int i = 0; i < 300; ++i) RpMaterialSetColor(material, &red);
    // The counter is 8 bits wide: 3 + 300 = 303 wraps to 47.
    EXPECT_EQ(RpMaterialGetState(material), (303 & 0xFF));
    EXPECT_TRUE(RpMaterialDestroy(material));
}

TEST_F(MaterialTest, DestroyDropsOneReference) {
    RpMaterial *material = RpMaterialCreate();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(RpMaterialAddRef(material), material);
    // This destroy gives back the added reference. The material has to stay usable until the
    // second destroy, as the colour change below shows.
    EXPECT_TRUE(RpMaterialDestroy(material));
    EXPECT_EQ(material->refCount, 1);
    const RwRGBA blue = {0, 0, 255, 255};
    EXPECT_EQ(RpMaterialSetColor(material, &blue), material);
    EXPECT_TRUE(RpMaterialDestroy(material));
}

TEST_F(MaterialTest, NullArgumentsAreRefused) {
    const RwRGBA colour = {1, 2, 3, 4};
    RpMaterial *material = RpMaterialCreate();
    EXPECT_FALSE(RpMaterialDestroy(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RpMaterialSetColor(nullptr, &colour), nullptr);
    EXPECT_EQ(RpMaterialSetColor(material, nullptr), nullptr);
    EXPECT_EQ(RpMaterialGetState(nullptr), 0);
    EXPECT_EQ(RpMaterialAddRef(nullptr), nullptr);
    EXPECT_EQ(RpMaterialStreamRead(nullptr), nullptr);
    EXPECT_EQ(RpMaterialStreamWrite(material, nullptr), nullptr);
    // One error is taken for the whole run of calls above, so this check speaks for the code they
    // leave behind and not for each call.
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // The refused colour change must not have counted as a change.
    EXPECT_EQ(RpMaterialGetState(material), 0);
    RpMaterialDestroy(material);
}

TEST_F(MaterialTest, UntexturedChunkIsStoredFieldByField) {
    RpMaterial *material = RpMaterialCreate();
    const RwRGBA colour = {0x0A, 0x14, 0x1E, 0x28};
    RpMaterialSetColor(material, &colour);
    // The struct takes 12 + 16 bytes and the empty extension 12. The total, 40, is the 0x28 in the
    // material header below, which does not count that header itself.
    EXPECT_EQ(RpMaterialStreamGetSize(material), 28u + 12u);
    MemoryWriter out;
    ASSERT_EQ(RpMaterialStreamWrite(material, out.Stream()), material);
    // The bytes are spelled out by hand and not built with Chunk(), so an error shared by the
    // helpers and the writer could not hide.
    const unsigned char golden[] = {
        0x07, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00,  // material
        0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00,  // struct
        0x00, 0x00, 0x00, 0x00,                                                  // flags
        0x0A, 0x14, 0x1E, 0x28,                                                  // colour
        0x00, 0x00, 0x00, 0x00,                                                  // reserved
        0x00, 0x00, 0x00, 0x00,                                                  // untextured
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00,  // extension
    };
    // The length is given explicitly, since the zero bytes would otherwise end the string early.
    EXPECT_EQ(out.Bytes(), std::string((const char *)golden, sizeof golden));
    RpMaterialDestroy(material);
}

TEST_F(MaterialTest, StructChunksOfAnyLengthRead) {
    // Words the struct is too short to hold read as 0, so a struct without a colour gives black
    // with alpha 0, not the opaque white of a new material. Nonzero flags and reserved words have
    // no effect on what is checked.
    const struct {
        const char *name;
        std::string body;
        RwRGBA colour;
    } cases[] = {
        {"whole", structBody(7, 0x04030201, 0xDEADBEEF, 0), {1, 2, 3, 4}},
        {"no textured word", structBody(0, 0x04030201, 0, 0).substr(0, 12), {1, 2, 3, 4}},
        {"flags only", StoredWord(0), {0, 0, 0, 0}},
        {"empty", "", {0, 0, 0, 0}},
        // Longer than the struct: the rest is passed over, not read into it.
        {"longer", structBody(0, 0x08070605, 0, 0) + std::string(4096, '\x11'), {5, 6, 7, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = Chunk(rwCHUNK_STRUCT, c.body) + emptyExtension;
        MemoryReader in(bytes);
        RpMaterial *material = RpMaterialStreamRead(in.Stream());
        ASSERT_NE(material, nullptr);
        // The stream must end up exactly behind the extension. This fails if the reader leaves
        // part of the long struct unread or takes bytes beyond a short one.
        EXPECT_EQ(in.Position(), bytes.size());
        const RwRGBA *colour = RpMaterialGetColor(material);
        EXPECT_EQ(colour->red, c.colour.red);
        EXPECT_EQ(colour->alpha, c.colour.alpha);
        // An absent textured word counts as 0, so no texture chunk is looked for.
        EXPECT_EQ(RpMaterialGetTexture(material), nullptr);
        // The colour was set once; nothing else counts.
        EXPECT_EQ(RpMaterialGetState(material), 1);
        EXPECT_EQ(material->refCount, 1);
        RpMaterialDestroy(material);
    }
}

TEST_F(MaterialTest, UnreadableChunksAreRefused) {
    // The struct is valid by itself, so the cases that use it fail because of its version, its
    // length or what is missing after it.
    const std::string body = structBody(0, 0xFFFFFFFF, 0, 0);
    // In this table E_RW_NOERROR means that the code is not compared; the read still has to return
    // null.
    const struct {
        const char *name;
        std::string bytes;
        RwInt32 error;
    } cases[] = {
        {"no struct", emptyExtension, E_RW_NOERROR},
        {"struct of another version", Chunk(rwCHUNK_STRUCT, body, 0x300) + emptyExtension,
         E_RW_BADVERSION},
        {"short struct", ChunkHeader(rwCHUNK_STRUCT, 16) + body.substr(0, 8), E_RW_ENDOFSTREAM},
        {"no extension", Chunk(rwCHUNK_STRUCT, body), E_RW_ENDOFSTREAM},
        {"texture missing", Chunk(rwCHUNK_STRUCT, structBody(0, 0, 0, 1)) + emptyExtension,
         E_RW_ENDOFSTREAM},
        {"texture of another version",
         Chunk(rwCHUNK_STRUCT, structBody(0, 0, 0, 1)) + Chunk(rwCHUNK_TEXTURE, "", 0x302),
         E_RW_BADVERSION},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The error left by the previous case is taken first, so it cannot be mistaken for this
        // one's.
        TakeError();
        MemoryReader in(c.bytes);
        EXPECT_EQ(RpMaterialStreamRead(in.Stream()), nullptr);
        RwError error = TakeError();
        if (c.error != E_RW_NOERROR) {
            EXPECT_EQ(error.errorCode, c.error);
        }
    }
}

TEST_F(MaterialTest, TextureReferencesFollowTheMaterial) {
    RwTexture *texture = kztest::MakeTexture("grass");
    ASSERT_NE(texture, nullptr);
    RpMaterial *material = RpMaterialCreate();
    EXPECT_EQ(RpMaterialSetTexture(material, texture), material);
    EXPECT_EQ(RpMaterialGetTexture(material), texture);
    // One reference is the test's own and the other the material's.
    EXPECT_EQ(texture->refCount, 2u);
    EXPECT_EQ(RpMaterialGetState(material), 2);
    // The texture already held: its count does not move.
    RpMaterialSetTexture(material, texture);
    EXPECT_EQ(texture->refCount, 2u);
    // Setting the same texture again still adds 2 to the state, although the reference count stays
    // where it was.
    EXPECT_EQ(RpMaterialGetState(material), 4);
    RpMaterialAddRef(material);
    RpMaterialDestroy(material);
    // The material survived this destroy through its added reference, so it has to keep its hold
    // on the texture.
    EXPECT_EQ(texture->refCount, 2u);
    RpMaterialDestroy(material);
    // The last destroy frees the material, which gives up its texture reference and leaves the
    // test's.
    EXPECT_EQ(texture->refCount, 1u);
    RwTextureDestroy(texture);
}

TEST_F(MaterialTest, TexturedChunksCarryTheTexture) {
    // Reading a texture goes through this callback, which supplies "grass" but not "missing". The
    // loop thus covers a texture that loads and one that does not.
    RwTextureSetReadCallBack(kztest::ReadAnyTextureButMissing);
    for (const char *name : {"grass", "missing"}) {
        SCOPED_TRACE(name);
        RwTexture *texture = kztest::MakeTexture(name);
        RpMaterial *material = RpMaterialCreate();
        RpMaterialSetTexture(material, texture);
        // The material's reference keeps the texture alive, so the size call below can still use
        // the pointer.
        RwTextureDestroy(texture);
        // The terms are the struct with its header, the texture chunk's header, the texture's data
        // and the empty extension.
        EXPECT_EQ(RpMaterialStreamGetSize(material), 28 + 12 + RwTextureStreamGetSize(texture) + 12);
        MemoryWriter out;
        ASSERT_NE(RpMaterialStreamWrite(material, out.Stream()), nullptr);
        std::string bytes = out.Bytes();
        EXPECT_EQ(bytes.size(), 12 + RpMaterialStreamGetSize(material));
        // The textured word is the last of the struct's four, at 12 + 12 + 12 = 36. The texture
        // chunk follows it directly at 40, ahead of the extension.
        EXPECT_EQ(bytes.substr(36, 4), StoredWord(1));
        EXPECT_EQ(bytes.substr(40, 4), StoredWord(rwCHUNK_TEXTURE));
        RpMaterialDestroy(material);

        MemoryReader in(bytes.substr(12));
        RpMaterial *read = RpMaterialStreamRead(in.Stream());
        // A texture that cannot be loaded leaves the material untextured.
        ASSERT_NE(read, nullptr);
        // The whole body has to be consumed even when the texture fails to load, or whatever is
        // read next from the stream would start in the wrong place.
        EXPECT_EQ(in.Position(), bytes.size() - 12);
        RwTexture *readTexture = RpMaterialGetTexture(read);
        if (std::string(name) == "missing") {
            EXPECT_EQ(readTexture, nullptr);
        } else {
            ASSERT_NE(readTexture, nullptr);
            EXPECT_STREQ(RwTextureGetName(readTexture), "grass");
            // The material is the only holder: the reader must not keep the reference it got when
            // loading the texture.
            EXPECT_EQ(readTexture->refCount, 1u);
        }
        // The state counts the colour alone. The 2 that RpMaterialSetTexture() would add does not
        // appear for a texture read from the stream.
        EXPECT_EQ(RpMaterialGetState(read), 1);
        RpMaterialDestroy(read);
    }
}

TEST_F(MaterialTest, ModuleMustBeOpen) {
    // The fixture has already started the engine, so it is taken down here to see the calls
    // refused.
    engine_.Down();
    EXPECT_EQ(RpMaterialCreate(), nullptr);
    EXPECT_EQ(RpMaterialGetPluginOffset(0x77), -1);
}

// A material plugin that keeps one word and streams it.
class MaterialPluginTest : public WorldTest {
protected:
    // Registration has to happen before the engine is up; RegistrationRules shows it refused
    // afterwards. The stream callbacks attach to the same plugin ID, so both calls must give the
    // same offset.
    bool RegisterPlugins() override {
        offset_ = RpMaterialRegisterPlugin(sizeof(RwInt32), pluginID, Construct, nullptr, nullptr);
        return offset_ >= 0 &&
               RpMaterialRegisterPluginStream(pluginID, Read, Write, GetSize) == offset_;
    }
    // The plugin's word lies inside the material's own memory, offset bytes from its start. The
    // const is cast away so that Write() can share this accessor.
    static RwInt32 &Word(const void *material, RwInt32 offset) {
        return *(RwInt32 *)((RwUInt8 *)material + offset);
    }
    static void *Construct(void *material, RwInt32 offset, RwInt32) {
        // A recognisable nonzero value shows that the constructor ran, which zeroed memory would
        // not.
        Word(material, offset) = 0x5150;
        return material;
    }
    static RwStream *Read(RwStream *stream, RwInt32, void *material, RwInt32 offset, RwInt32) {
        return RwStreamReadInt(stream, &Word(material, offset), sizeof(RwInt32));
    }
    static RwStream *Write(RwStream *stream, RwInt32, const void *material, RwInt32 offset,
                           RwInt32) {
        return RwStreamWriteInt(stream, &Word(material, offset), sizeof(RwInt32));
    }
    // The size has to match what Write() puts out, since the chunk lengths are worked out from it
    // before the data is written.
    static RwInt32 GetSize(const void *, RwInt32, RwInt32) { return sizeof(RwInt32); }

    static const RwInt32 pluginID = 0x7F1;
    // The offset stays -1 until registration succeeds, and a valid one is never negative.
    RwInt32 offset_ = -1;
};

TEST_F(MaterialPluginTest, PluginDataIsConstructedAndStreamed) {
    EXPECT_EQ(RpMaterialGetPluginOffset(pluginID), offset_);
    RpMaterial *material = RpMaterialCreate();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Word(material, offset_), 0x5150);
    EXPECT_TRUE(RpMaterialValidatePlugins(material));
    // This differs from the constructed value, so finding it in the copy proves that it came from
    // the stream.
    Word(material, offset_) = 0x1234567;
    // The plugin adds a 12-byte header and its 4-byte word inside the extension, for 28 + 12 + 12
    // + 4 = 56.
    EXPECT_EQ(RpMaterialStreamGetSize(material), 28u + 12u + 12u + 4u);
    MemoryWriter out;
    ASSERT_NE(RpMaterialStreamWrite(material, out.Stream()), nullptr);
    std::string bytes = out.Bytes();
    ASSERT_EQ(bytes.size(), 12u + RpMaterialStreamGetSize(material));
    MemoryReader in(bytes.substr(12));
    RpMaterial *read = RpMaterialStreamRead(in.Stream());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Word(read, offset_), 0x1234567);
    RpMaterialDestroy(read);
    RpMaterialDestroy(material);
}

TEST_F(MaterialPluginTest, RegistrationRules) {
    // The engine is already running, so it is too late to add data to materials, whatever the
    // other arguments are.
    EXPECT_EQ(RpMaterialRegisterPlugin(4, 0x7F2, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    // The plugin itself is registered, so the refusal is down to the null read callback.
    EXPECT_EQ(RpMaterialRegisterPluginStream(pluginID, nullptr, Write, GetSize), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    engine_.Down();
    // A second engine is started after the first has been taken down, and goes no further than
    // Init(). In that state registration is open, so the size rules can be tested by themselves.
    kztest::MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(RpMaterialRegisterPlugin(-1, 0x7F2, nullptr, nullptr, nullptr), -1);
    // A plugin may ask for no data at all and still gets a valid offset, while a negative size is
    // refused.
    EXPECT_GE(RpMaterialRegisterPlugin(0, 0x7F2, nullptr, nullptr, nullptr), 0);
}

}  // namespace
