// Lights: defaults, setters and their refusals, the apply function the
// world pipelines install, the light chunk and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scenetest.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::SceneTest;
using kztest::StoredWord;
using kztest::MemoryReader;
using kztest::MemoryWriter;
using kztest::WorldPipeRecorder;

// Write() returns the whole chunk with its 12-byte header, while Read() wants the body alone, so a
// round trip drops the first 12 bytes. The caller destroys the light it gets from Read().
class LightTest : public SceneTest {
   protected:
    std::string Write(const RpLight *light) {
        MemoryWriter out;
        EXPECT_NE(RpLightStreamWrite(light, out.Stream()), nullptr);
        return out.Bytes();
    }
    RpLight *Read(const std::string &body) {
        MemoryReader in(body);
        return RpLightStreamRead(in.Stream());
    }
};

std::string lightStoredFloat(float value) {
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return StoredWord(bits);
}

// A light chunk body with the given struct body and version.
std::string lightBody(const std::string &structBody, RwUInt32 version = rwLIBRARYCURRENTVERSION) {
    // The version goes into the struct's header. The extension is needed even when empty: without
    // it the reader runs into the end of the stream.
    return Chunk(rwCHUNK_STRUCT, structBody, version) + ChunkHeader(rwCHUNK_EXTENSION, 0);
}

// Six words, 24 bytes: the radius, red, green, blue, one more float, and a word with the type in
// its upper half and the flags in its lower. 0x800003 is type 0x80, a point light, with flags 3.
std::string lightStruct(float radius, RwUInt32 typeAndFlags) {
    return lightStoredFloat(radius) + lightStoredFloat(0.5f) + lightStoredFloat(0.5f) + lightStoredFloat(0.25f) +
           lightStoredFloat(0.0f) + StoredWord(typeAndFlags);
}

TEST_F(LightTest, NewLightDefaultsAndApplyFunction) {
    RwInt32 types[] = {rpLIGHTDIRECTIONAL, rpLIGHTAMBIENT, rpLIGHTPOINT, rpLIGHTSPOT,
                       rpLIGHTSPOTSOFT};
    for (RwInt32 type : types) {
        SCOPED_TRACE(type);
        RpLight *light = RpLightCreate(type);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(RpLightGetType(light), type);
        EXPECT_EQ(RpLightGetFlags(light), 3u);
        EXPECT_EQ(RpLightGetState(light), 1);
        EXPECT_EQ(RpLightGetRadius(light), 0.0f);
        EXPECT_EQ(RpLightGetConeAngle(light), 0.0f);
        EXPECT_EQ(RpLightGetColor(light)->alpha, 1.0f);
        // The flag is 1 while red, green and blue are equal, as they are in a new light; the
        // setter test below shows it change.
        EXPECT_EQ(light->object.object.privateFlags, 1);
        EXPECT_EQ(RpLightGetFrame(light), nullptr);
        // The cast matters when the counter is 0: the subtraction then gives -1 as an int, while
        // the light's 16-bit field holds 65535.
        EXPECT_EQ(light->lightFrame, (RwUInt16)(RWSRCGLOBAL(lightFrame) - 1));
        EXPECT_NE(light->applyLight, nullptr);
        // One light of each type is created, so the pipeline must have been asked for that type's
        // function exactly once.
        EXPECT_EQ(WorldPipeRecorder::counts.lightSetups[type], 1);
        RpLightDestroy(light);
    }
}

// A light the pipelines have no function for would fail when first lit.
TEST_F(LightTest, UnknownTypesAreRefused) {
    // 0x100 does not fit in a byte, so a check made after cutting the type down to 8 bits would
    // see 0 instead.
    RwInt32 types[] = {0, 3, 0x7F, 0x83, 0x100};
    for (RwInt32 type : types) {
        EXPECT_EQ(RpLightCreate(type), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    }
}

TEST_F(LightTest, SettersAndTheirRefusals) {
    RpLight *light = RpLightCreate(rpLIGHTPOINT);
    const RwRGBAReal grey = {0.25f, 0.25f, 0.25f, 1.0f};
    const RwRGBAReal blue = {0.25f, 0.25f, 0.5f, 1.0f};
    RpLightSetColor(light, &blue);
    // Blue differs from red and green here, so the flag for a grey colour is cleared; the next
    // colour sets it again.
    EXPECT_EQ(light->object.object.privateFlags, 0);
    RpLightSetColor(light, &grey);
    EXPECT_EQ(light->object.object.privateFlags, 1);

    RwUInt8 state = RpLightGetState(light);
    RpLightSetRadius(light, 2.0f);
    // NaN needs a check of its own kind, because the comparison NaN < 0 is false and would let it
    // through.
    RwReal refused[] = {-1.0f, NAN};
    for (RwReal radius : refused) {
        EXPECT_EQ(RpLightSetRadius(light, radius), nullptr);
        EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    }
    EXPECT_EQ(RpLightGetRadius(light), 2.0f);
    // Three calls were made but one succeeded, so the state moves by one. The cast lets the 8-bit
    // counter wrap from 255 to 0.
    EXPECT_EQ(RpLightGetState(light), (RwUInt8)(state + 1));
    // Zero is the lowest radius accepted.
    EXPECT_EQ(RpLightSetRadius(light, 0.0f), light);

    RpLightSetConeAngle(light, 0.5f);
    // The light stores the tangent of the angle, so the getter has to convert it back.
    EXPECT_FLOAT_EQ(light->cone, std::tan(0.5f));
    EXPECT_FLOAT_EQ(RpLightGetConeAngle(light), 0.5f);

    RwFrame *frame = RwFrameCreate();
    RpLightSetFrame(light, frame);
    EXPECT_EQ(RpLightGetFrame(light), frame);
    RpLightDestroy(light);
    // Destroying the light leaves its frame alive, so the test destroys the frame itself.
    RwFrameDestroy(frame);
}

TEST_F(LightTest, ChunkBytesAndRoundTrip) {
    RpLight *light = RpLightCreate(rpLIGHTPOINT);
    RpLightSetRadius(light, 5.0f);
    const RwRGBAReal colour = {0.5f, 0.25f, 1.0f, 0.75f};
    RpLightSetColor(light, &colour);
    std::string chunk = Write(light);
    ASSERT_EQ(chunk.size(), 12 + RpLightStreamGetSize(light));
    // The size is 12 + 24 for the struct and 12 for the empty extension, without the light chunk's
    // own header.
    EXPECT_EQ(RpLightStreamGetSize(light), 48u);
    EXPECT_EQ(chunk.substr(0, 12), ChunkHeader(rwCHUNK_LIGHT, 48));
    EXPECT_EQ(chunk.substr(12, 12), ChunkHeader(rwCHUNK_STRUCT, 24));
    // The last word of the struct is at 12 + 12 + 20 = 44: flags 3 in the low half, then type
    // 0x80.
    EXPECT_EQ(chunk.substr(44, 4), std::string("\x03\x00\x80\x00", 4));
    RpLightDestroy(light);

    RpLight *read = Read(chunk.substr(12));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RpLightGetType(read), rpLIGHTPOINT);
    EXPECT_EQ(RpLightGetFlags(read), 3u);
    EXPECT_EQ(RpLightGetRadius(read), 5.0f);
    EXPECT_EQ(RpLightGetColor(read)->green, 0.25f);
    // The chunk has room for red, green and blue only, so the alpha of 0.75 is lost and reads as
    // 1.
    EXPECT_EQ(RpLightGetColor(read)->alpha, 1.0f);
    EXPECT_EQ(read->object.object.privateFlags, 0);
    RpLightDestroy(read);
}

TEST_F(LightTest, ReaderRefusals) {
    struct Case {
        const char *what;
        std::string body;
        RwInt32 code;
    } cases[] = {
        {"version 0x300", lightBody(lightStruct(1.0f, 0x800003), 0x300), E_RW_BADVERSION},
        {"version 0x302", lightBody(lightStruct(1.0f, 0x800003), 0x302), E_RW_BADVERSION},
        {"unknown type", lightBody(lightStruct(1.0f, 0x050003)), E_RW_BADPARAM},
        {"no type", lightBody(lightStruct(1.0f, 0x000003)), E_RW_BADPARAM},
        {"negative radius", lightBody(lightStruct(-2.0f, 0x800003)), E_RW_BADPARAM},
        {"NaN radius", lightBody(lightStruct(NAN, 0x800003)), E_RW_BADPARAM},
        {"no extension", Chunk(rwCHUNK_STRUCT, lightStruct(1.0f, 0x800003)), E_RW_ENDOFSTREAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Any earlier error is taken first, so the code compared below belongs to this read.
        TakeError();
        EXPECT_EQ(Read(c.body), nullptr);
        EXPECT_EQ(TakeError().errorCode, c.code);
    }
}

// The struct is read up to its 24 bytes: the excess of a longer one is
// passed over, a shorter one leaves the rest 0.
TEST_F(LightTest, StructOfOtherLengths) {
    // 0x010002 is type 1 with flags 2. The 16 extra bytes lie before the extension, so the read
    // succeeds only if they are skipped.
    RpLight *longer = Read(lightBody(lightStruct(1.0f, 0x010002) + std::string(16, '\x41')));
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(RpLightGetType(longer), rpLIGHTDIRECTIONAL);
    EXPECT_EQ(RpLightGetFlags(longer), 2u);
    RpLightDestroy(longer);
    // Twenty bytes cut off the type word, which then stays 0, and 0 is not a type a light can
    // have.
    EXPECT_EQ(Read(lightBody(lightStruct(1.0f, 0x010002).substr(0, 20))), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);  // type 0
}

// This is a plain TEST without the fixture, so nothing here opens the module. The getter still has
// to return 0 when given null.
TEST(LightClosed, OperationsRefuseWhileTheModuleIsClosed) {
    EXPECT_EQ(RpLightCreate(rpLIGHTPOINT), nullptr);
    EXPECT_EQ(RpLightGetRadius(nullptr), 0.0f);
}

}  // namespace
