// Textures: records, names and modes, sharing by name through the
// dictionaries, and the default read callback that makes textures from
// image files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texture.h"
#include "texturetest.h"

namespace {

using kztest::FakePicture;
using kztest::TextureTest;

const RwRGBA kTextureRed = {200, 10, 20, 255};

// Keeps the flags of every raster format request and passes it on.
class FormatRequestSpy {
public:
    // Spy is a plain function in the driver's table and finds its object through `active`, which
    // is therefore set before Spy is installed. Only one spy may live at a time: a second would
    // save Spy itself as the function to pass on to, and the call would recurse without end.
    FormatRequestSpy() {
        active = this;
        saved_ = RWSRCGLOBAL(standards)[rwSTANDARDIMAGEFINDRASTERFORMAT];
        RWSRCGLOBAL(standards)[rwSTANDARDIMAGEFINDRASTERFORMAT] = Spy;
    }
    // Puts the entry back while the engine still runs. A spy that is local to a test body is gone
    // before the fixture's TearDown takes the engine down.
    ~FormatRequestSpy() {
        RWSRCGLOBAL(standards)[rwSTANDARDIMAGEFINDRASTERFORMAT] = saved_;
        active = nullptr;
    }
    // A copy would restore the table and clear `active` a second time, while the first object may
    // still be in use.
    FormatRequestSpy(const FormatRequestSpy &) = delete;
    FormatRequestSpy &operator=(const FormatRequestSpy &) = delete;

    // One entry per request, in call order.
    std::vector<RwInt32> flags;

private:
    static RwBool Spy(void *first, void *second, RwInt32 third) {
        // The flags arrive in the third argument. They are noted before the call is passed on, so
        // a request that the driver refuses is recorded too.
        active->flags.push_back(third);
        return active->saved_(first, second, third);
    }
    static inline FormatRequestSpy *active = nullptr;
    RwStandardFunc saved_;
};

// Fails without raising an error of its own, so a message seen after it comes from the caller.
RwTexture *failingCallBack(const RwChar *, const RwChar *) { return nullptr; }

TEST_F(TextureTest, ANewTextureHasOneReferenceAndDefaultModes) {
    // A null name skips the naming, so the getters below show the state straight after creation.
    RwTexture *texture = MakeTexture(nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->refCount, 1u);
    EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERNEAREST);
    EXPECT_EQ(RwTextureGetAddressing(texture), rwTEXTUREADDRESSWRAP);
    EXPECT_EQ(RwTextureGetName(texture), nullptr);
    EXPECT_EQ(RwTextureGetMaskName(texture), nullptr);
    EXPECT_EQ(RwTextureGetDictionary(texture), nullptr);
    EXPECT_NE(RwTextureGetRaster(texture), nullptr);
    EXPECT_TRUE(RwTextureValidatePlugins(texture));
    EXPECT_EQ(LiveTextures(), 1);
    RwTextureDestroy(texture);
    EXPECT_EQ(LiveTextures(), 0);

    // A texture cannot be created without a raster, though the raster of an existing one may later
    // be cleared.
    EXPECT_EQ(RwTextureCreate(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(TextureTest, SettersBumpTheState) {
    RwTexture *texture = MakeTexture("a");
    // The state is a counter in one byte. The difference is cast back to a byte below, so the
    // check holds across a wrap: from 254, three steps lead to 1, and 1 - 254 is 3 again.
    const RwUInt8 start = RwTextureGetState(texture);
    RwTextureSetFilterMode(texture, 99);  // stored unchanged, no range check
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSCLAMP);
    RwTextureSetMaskName(texture, "m");
    EXPECT_EQ(RwTextureGetFilterMode(texture), 99);
    EXPECT_EQ(RwTextureGetAddressing(texture), rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ((RwUInt8)(RwTextureGetState(texture) - start), 3);
    // The texture's own name may be passed back in.
    ASSERT_EQ(RwTextureSetName(texture, RwTextureGetName(texture)), texture);
    EXPECT_STREQ(RwTextureGetName(texture), "a");
    EXPECT_EQ(RwTextureSetName(texture, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    {
        kztest::FailingMemoryScope failing(1);
        EXPECT_EQ(RwTextureSetName(texture, "b"), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    }
    // A failed allocation leaves the texture with no name rather than the old one, so a caller
    // must be ready for null after a failed rename.
    EXPECT_EQ(RwTextureGetName(texture), nullptr);
    RwTextureDestroy(texture);
}

TEST_F(TextureTest, SettingTheRaster) {
    RwTexture *texture = MakeTexture("a");
    RwRaster *own = RwTextureGetRaster(texture);
    const RwUInt8 state = RwTextureGetState(texture);
    // A camera raster is refused without an error.
    RwRaster *camera = RwRasterCreate(4, 4, 0, rwRASTERTYPECAMERA);
    // After a refusal the camera raster still belongs to the caller, which is why the test
    // destroys it itself.
    EXPECT_EQ(RwTextureSetRaster(texture, camera), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    EXPECT_EQ(RwTextureGetRaster(texture), own);
    // Null clears without destroying and without a state change.
    EXPECT_EQ(RwTextureSetRaster(texture, nullptr), texture);
    EXPECT_EQ(RwTextureGetRaster(texture), nullptr);
    EXPECT_EQ(RwTextureGetState(texture), state);
    EXPECT_EQ(RwTextureSetRaster(texture, own), texture);
    EXPECT_EQ(RwTextureGetRaster(texture), own);
    // The refused raster and the null one did not count, so the state is just one step on.
    EXPECT_EQ(RwTextureGetState(texture), (RwUInt8)(state + 1));
    RwRasterDestroy(camera);
    RwTextureDestroy(texture);
}

TEST_F(TextureTest, ReadingTheSameNameTwiceSharesOneTexture) {
    // The picture is the only source of "wood", so the number of times it is read tells a shared
    // texture from a second load.
    Picture("wood", {8, 8, 32, kTextureRed});
    RwTexture *first = RwTextureRead("wood", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refCount, 1u);
    EXPECT_STREQ(RwTextureGetName(first), "wood");
    EXPECT_STREQ(RwTextureGetMaskName(first), "");  // not null
    // A texture read by name is listed in the current dictionary, and that is what lets the next
    // read find it.
    EXPECT_EQ(RwTextureGetDictionary(first), RwTexDictionaryGetCurrent());
    // The second call's mask plays no part.
    RwTexture *second = RwTextureRead("WOOD", "nomask");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 2u);
    EXPECT_EQ(Reads("wood"), 1);
    // Dropping one of two references must neither unlist the texture nor free it.
    RwTextureDestroy(second);
    EXPECT_EQ(RwTextureGetDictionary(first), RwTexDictionaryGetCurrent());
    EXPECT_EQ(LiveTextures(), 1);
    RwTextureDestroy(first);
    EXPECT_EQ(LiveTextures(), 0);
    // The last release also takes the texture off the dictionary's list, so no dangling entry is
    // left for a later search.
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(RwTexDictionaryGetCurrent(), "wood"), nullptr);
}

TEST_F(TextureTest, NamesMatchIgnoringTheCaseOfLettersOnly) {
    struct Case {
        const char *a;
        const char *b;
        bool match;
    };
    // '[' and '{' differ only in bit 0x20, just as 'A' and 'a' do, and so do the bytes 0xC9 and
    // 0xE9. A comparison that simply ignored that bit would match these pairs; only the letters A
    // to Z may fold.
    const Case cases[] = {
        {"grass", "GRASS", true},  {"wall", "WALL", true},   {"wall", "walls", false},
        {"", "", true},            {"a", "", false},         {"[x]", "{x}", false},
        {"\xe9t\xe9", "\xc9T\xc9", false}, {"\xe9", "\xe9", true}, {"a_1", "A_1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(_rwTextureNamesMatch(c.a, c.b) != FALSE, c.match);
        // The match must not depend on which name is given first.
        EXPECT_EQ(_rwTextureNamesMatch(c.b, c.a) != FALSE, c.match);
    }
    RwTexture *grass = MakeTexture("GRASS");
    RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), grass);
    // No file is registered for this name, so only the dictionary can supply the texture.
    EXPECT_EQ(RwTextureRead("grass", nullptr), grass);
    EXPECT_EQ(grass->refCount, 2u);
    EXPECT_EQ(Reads("grass"), 0);
}

TEST_F(TextureTest, WithoutACurrentDictionaryEveryDictionaryIsSearched) {
    Picture("wood", {8, 8, 32, kTextureRed});
    // The dictionary that is current at the start of the test serves as the older of the two.
    RwTexDictionary *older = RwTexDictionaryGetCurrent();
    RwTexDictionary *newer = RwTexDictionaryCreate();
    // Both dictionaries hold the same name, so the texture returned shows which one was searched
    // first.
    RwTexture *inOlder = MakeTexture("stone"), *inNewer = MakeTexture("stone");
    RwTexDictionaryAddTexture(older, inOlder);
    RwTexDictionaryAddTexture(newer, inNewer);
    RwTexDictionarySetCurrent(nullptr);
    // The most recently created dictionary is searched first.
    EXPECT_EQ(RwTextureRead("stone", nullptr), inNewer);

    // A name found nowhere is read from its file each time, and listed
    // nowhere.
    RwTexture *first = RwTextureRead("wood", nullptr);
    RwTexture *second = RwTextureRead("wood", nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Reads("wood"), 2);
    EXPECT_EQ(RwTextureGetDictionary(first), nullptr);
    EXPECT_EQ(first->refCount, 1u);
    // These two are in no dictionary, so the test has to release them itself.
    RwTextureDestroy(first);
    RwTextureDestroy(second);
}

TEST_F(TextureTest, FailedReadsReportTheNames) {
    EXPECT_EQ(RwTextureRead("missing", nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_READTEXMASK);
    // A missing mask name is printed as (null), so the message can be built without a mask.
    EXPECT_TRUE(debug_->Contains(rwDEBUGERROR, "Unable to read Texture missing / Mask (null)"));

    RwTextureReadCallBack previous = RwTextureGetReadCallBack();
    EXPECT_EQ(previous, _rwTextureDefaultRead);
    // Null is refused and the callback in place stays, so there is always a function to call.
    EXPECT_FALSE(RwTextureSetReadCallBack(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwTextureGetReadCallBack(), previous);
    EXPECT_TRUE(RwTextureSetReadCallBack(failingCallBack));
    // The file exists, so the failure below and the read count of 0 show that the replaced
    // callback alone was asked.
    Picture("wood", {8, 8, 32, kTextureRed});
    EXPECT_EQ(RwTextureRead("wood", "mask"), nullptr);
    EXPECT_TRUE(debug_->Contains(rwDEBUGERROR, "Unable to read Texture wood / Mask mask"));
    EXPECT_EQ(Reads("wood"), 0);
}

// The two reads differ only in the auto mipmap state. The expected flags, 0x4 and then 0x8004,
// differ by the single bit 0x8000, so the state must reach the driver's choice of format and
// change nothing else in the request.
TEST_F(TextureTest, TheFormatRequestCarriesTheMipmapBit) {
    Picture("wood", {8, 8, 32, kTextureRed});
    // A second name is needed: reading "wood" again would return the listed texture without a
    // format request.
    Picture("tile", {8, 8, 32, kTextureRed});
    FormatRequestSpy spy;
    RwTexture *plain = RwTextureRead("wood", nullptr);
    EXPECT_TRUE(RwTextureSetAutoMipMapState(TRUE));
    EXPECT_TRUE(RwTextureGetAutoMipMapState());
    RwTexture *mipmapped = RwTextureRead("tile", nullptr);
    EXPECT_EQ(spy.flags, (std::vector<RwInt32>{0x4, 0x8004}));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(mipmapped, nullptr);
    // The mask takes off the flag bits, so only the pixel format is compared.
    EXPECT_EQ(RwRasterGetFormat(RwTextureGetRaster(mipmapped)) & rwRASTERPIXELFORMATMASK,
              rwRASTERPIXEL8888);
}

TEST_F(TextureTest, ImagesAreResampledOnlyWhenTheDriverClampsThem) {
    struct Case {
        const char *name;
        FakePicture picture;
        RwInt32 width, height, depth;
    };
    // The last three numbers are the raster expected. In the wide cases only the width is brought
    // down and the height of 2 stays. The depth of "wide8" goes from 8 to 32, because resampled
    // colours no longer come from the palette.
    const Case cases[] = {
        // Fits: an 8-bit picture stays a palette raster, not converted.
        {"fits8", {64, 32, 8, kTextureRed}, 64, 32, 8},
        {"fits32", {64, 32, 32, kTextureRed}, 64, 32, 32},
        // Too wide: resampled to the driver's largest texture.
        {"wide", {4096, 2, 32, kTextureRed}, rwMEMDRIVERMAXTEXTURESIZE, 2, 32},
        {"wide8", {4096, 2, 8, kTextureRed}, rwMEMDRIVERMAXTEXTURESIZE, 2, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Picture(c.name, c.picture);
        RwTexture *texture = RwTextureRead(c.name, nullptr);
        ASSERT_NE(texture, nullptr);
        RwRaster *raster = RwTextureGetRaster(texture);
        EXPECT_EQ(RwRasterGetWidth(raster), c.width);
        EXPECT_EQ(RwRasterGetHeight(raster), c.height);
        EXPECT_EQ(RwRasterGetDepth(raster), c.depth);
        RwRGBA pixel = {0, 0, 0, 0};
        ASSERT_NE(RwRGBAGetRasterPixel(&pixel, raster, 1, 1), nullptr);
        if (c.picture.depth == 32) {
            // The picture has one colour throughout, so resampling leaves it as it was and the
            // check holds for the wide case too.
            EXPECT_EQ(kztest::PixelColour(pixel), kztest::PixelColour(kTextureRed));
        } else if (c.width == c.picture.width) {
            // Palette entry (1 + 1), as the picture's palette has it.
            EXPECT_EQ(kztest::PixelColour(pixel), kztest::PixelColour(2, 253, 1, 255));
        }
        EXPECT_EQ(raster->cPrivateFlags & rwRASTERGAMMAAPPLIED, rwRASTERGAMMAAPPLIED);
    }
}

TEST_F(TextureTest, MaskFilesGiveTheAlpha) {
    Picture("wood", {4, 4, 32, kTextureRed});
    // Equal channels make the expected alpha 64 whichever way the mask's colour is turned into one
    // value.
    Picture("woodm", {4, 4, 32, {64, 64, 64, 255}});
    RwTexture *masked = RwTextureRead("wood", "woodm");
    ASSERT_NE(masked, nullptr);
    EXPECT_STREQ(RwTextureGetMaskName(masked), "woodm");
    RwRGBA pixel;
    // The mask's own alpha is 255, so a result of 64 can only come from its colour.
    RwRGBAGetRasterPixel(&pixel, RwTextureGetRaster(masked), 0, 0);
    EXPECT_EQ(pixel.alpha, 64);
    EXPECT_EQ(Reads("woodm"), 1);
    // An empty mask name reads no mask.
    RwTexDictionarySetCurrent(nullptr);
    RwTexture *plain = RwTextureRead("wood", "");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Reads("woodm"), 1);
    RwTextureDestroy(plain);
}

// Names longer than the scratch buffer's 16-bit size can record are read
// like any other: found when their file exists, missing when it does not.
TEST_F(TextureTest, LongNamesAreReadAsTheyStand) {
    const std::string longName(40000, 'w');
    const std::string longMask(40000, 'm');
    Picture(longName, {4, 4, 32, kTextureRed});
    Picture(longMask, {4, 4, 32, kTextureRed});
    // Calls the default callback directly, so the error seen below is its own and not the general
    // one that RwTextureRead reports.
    RwTexture *texture = _rwTextureDefaultRead(longName.c_str(), longMask.c_str());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RwTextureGetName(texture), longName);
    RwTextureDestroy(texture);

    EXPECT_EQ(_rwTextureDefaultRead("missing", nullptr), nullptr);
    // The error of a short missing name is the yardstick: a long one must fail for the same
    // reason, not for lack of memory.
    const RwInt32 missingError = TakeError().errorCode;
    EXPECT_NE(missingError, E_RW_NOMEM);
    const std::string longMissing(40000, 'x');
    EXPECT_EQ(_rwTextureDefaultRead(longMissing.c_str(), nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, missingError);

    Picture("wood", {4, 4, 32, kTextureRed});
    // A short name is read once more to show that the long ones have left the reader in working
    // order.
    texture = _rwTextureDefaultRead("wood", nullptr);
    ASSERT_NE(texture, nullptr);
    RwTextureDestroy(texture);
}

// Names come from model files: one that is absolute or climbs out of the
// image path is read as missing, even where such a file exists.
TEST_F(TextureTest, NamesThatLeaveTheImagePathAreReadAsMissing) {
    // The first names start at a root or a drive, or climb. "sub\..\..\wood" goes one level down
    // and two up, so it ends one above the start; a "." step in between must not count as a level.
    // In the last two pairs the texture name is fine and the mask is the one that leaves.
    const char *refused[][2] = {
        {"\\wood", nullptr},        {"/wood", nullptr},        {"C:\\wood", nullptr},
        {"C:wood", nullptr},         {"..\\wood", nullptr},    {"../wood", nullptr},
        {"sub\\..\\..\\wood", nullptr}, {"sub/./../../wood", nullptr}, {"wood", "..\\woodm"},
        {"wood", "\\woodm"},
    };
    Picture("wood", {4, 4, 32, kTextureRed});
    Picture("woodm", {4, 4, 32, kTextureRed});
    for (const auto &names : refused) {
        SCOPED_TRACE(std::string(names[0]) + " / " + (names[1] != nullptr ? names[1] : "(none)"));
        // Registers a file under the refused name itself, so a failure cannot be put down to the
        // file's absence.
        Picture(names[0], {4, 4, 32, kTextureRed});
        if (names[1] != nullptr) Picture(names[1], {4, 4, 32, kTextureRed});
        EXPECT_EQ(_rwTextureDefaultRead(names[0], names[1]), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADOPEN);
        // In the pairs whose texture name is plain "wood", this shows that a refused mask stops
        // the read before the colour image is loaded.
        EXPECT_EQ(Reads(names[0]), 0);
    }
    // These stay inside the path: the first goes down one level and back up, and "..wood" is an
    // ordinary name that merely begins with two dots.
    for (const char *name : {"sub\\..\\wood", "sub/wood", "..wood", "./wood"}) {
        SCOPED_TRACE(name);
        // The fixture's reader looks pictures up by the last part of the path, so "sub/wood" is
        // served by the "wood" registered above; this call supplies the file to be opened.
        Picture(name, {4, 4, 32, kTextureRed});
        RwTexture *texture = _rwTextureDefaultRead(name, nullptr);
        ASSERT_NE(texture, nullptr);
        RwTextureDestroy(texture);
    }
}

TEST_F(TextureTest, FailuresOfTheDefaultReadLeaveNothingBehind) {
    Picture("wood", {8, 8, 32, kTextureRed});
    // The wide picture takes the resampling path, whose extra image brings further allocations to
    // fail.
    Picture("wide8", {4096, 2, 8, kTextureRed});
    for (const char *name : {"wood", "wide8"}) {
        // Each round lets one more allocation through before the failure. The loop ends at the
        // first read that succeeds; 200 is only a bound against running on.
        for (long failAt = 1; failAt < 200; ++failAt) {
            SCOPED_TRACE(failAt);
            RwTexture *texture;
            {
                // The scope closes before the checks, so that reading the error and destroying the
                // texture work with normal memory.
                kztest::FailingMemoryScope failing(failAt);
                texture = _rwTextureDefaultRead(name, nullptr);
            }
            TakeError();
            EXPECT_EQ(LiveTextures(), texture != nullptr ? 1 : 0);
            if (texture != nullptr) {
                RwTextureDestroy(texture);
                break;
            }
        }
    }
}

TEST_F(TextureTest, ADriverThatFindsNoFormatFailsTheRead) {
    Picture("wood", {8, 8, 32, kTextureRed});
    kztest::DriverLog log;
    // The argument is a set with one bit for each driver function. A later call replaces the set,
    // so below the format is found again and the failure moves on to filling the raster.
    _rwMemDriverFailStandards(1u << rwSTANDARDIMAGEFINDRASTERFORMAT);
    EXPECT_EQ(_rwTextureDefaultRead("wood", nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEFORMAT);
    _rwMemDriverFailStandards(1u << rwSTANDARDRASTERSETIMAGE);
    EXPECT_EQ(_rwTextureDefaultRead("wood", nullptr), nullptr);
    // Covers both failures, the second of which comes when there is already a raster to give back.
    EXPECT_EQ(LiveTextures(), 0);
}

TEST_F(TextureTest, TheLastReferenceDestroysTheTexture) {
    RwTexture *texture = MakeTexture("a");
    RwTexDictionary *dict = RwTexDictionaryGetCurrent();
    RwTexDictionaryAddTexture(dict, texture);
    // The texture now has two references, so it takes two calls to destroy it.
    RwTextureAddRef(texture);
    kztest::DriverLog log;
    EXPECT_TRUE(RwTextureDestroy(texture));
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "a"), texture);
    // The first call only lowers the count, and the driver hears nothing of it.
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_TRUE(RwTextureDestroy(texture));
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "a"), nullptr);
    // The log was started after the raster was created, so its destruction is the single call to
    // be seen.
    ASSERT_EQ(log.Calls().size(), 1u);
    EXPECT_EQ(log.Calls()[0].code, rwSTANDARDRASTERDESTROY);
}

TEST_F(TextureTest, PluginsCannotBeRegisteredWhileOpen) {
    // The fixture has already opened the engine, and by then the size of a texture is settled, so
    // no more data can be attached.
    EXPECT_EQ(RwTextureRegisterPlugin(4, 0x1F9, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    EXPECT_EQ(RwTexDictionaryRegisterPlugin(4, 0x1F9, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_PLUGININIT);
    // Plugin data lies behind the texture's own fields, so a valid offset is not below the size of
    // the struct. The refused plugin has no offset and gets -1.
    EXPECT_GE(RwTextureGetPluginOffset(kCounterPlugin), (RwInt32)sizeof(RwTexture));
    EXPECT_EQ(RwTextureGetPluginOffset(0x1F9), -1);
}

// Uses no fixture, since the fixture would start the engine. This test needs the two earlier
// stages: initialised, when plugins may still register, and open but not started.
TEST(TextureModule, ClosedModuleRefusesWork) {
    kztest::MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    // Registration is allowed at this stage, so it is the negative size that is refused.
    EXPECT_EQ(RwTextureRegisterPlugin(-1, 0x1F9, nullptr, nullptr, nullptr), -1);
    ASSERT_TRUE(engine.Open());
    // Open but not started: the module is not open yet (nor is the error
    // module, so only the messages tell).
    kztest::DebugCapture debug;
    EXPECT_EQ(RwTextureRead("wood", nullptr), nullptr);
    EXPECT_EQ(RwTexDictionaryCreate(), nullptr);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    EXPECT_FALSE(RwTextureSetAutoMipMapState(TRUE));
    // Two texture calls and two dictionary calls, with one message from each.
    EXPECT_EQ(debug.Count(rwDEBUGERROR), 4u);
    EXPECT_TRUE(debug.Contains(rwDEBUGERROR, "Plugin not initialised"));
}

}  // namespace
