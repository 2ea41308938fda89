// Animation sequences: creation and its refusals, keys, interpolators,
// durations, reference counts; and the plugin's module and error texts.
#include <cstring>

#include "animtest.h"
#include "coretest.h"

namespace kztest {
namespace {

// Checks sequences as objects of their own: what creating them accepts, how keys and interpolators
// are set and read, and when the last reference frees them. Most refusals show as a null result,
// and TakeError tells whether an error was recorded as well. These tests share the AnimTest
// fixture, while those under AnimPluginTest leave it out and, where they need an engine, bring up
// a bare one to see how the plugin behaves without its module open.
class AnimSequenceTest : public AnimTest {};

TEST_F(AnimSequenceTest, CreateKeepsACopyOfTheNameAndTheCounts) {
    RwChar name[] = "walk";
    RpAnimSequence *sequence = RpAnimSequenceCreate(name, rpANIMSEQUENCETRANSLATE, 3, 2);
    ASSERT_NE(sequence, nullptr);
    // Changing the caller's buffer would show in the name below if the sequence had kept only the
    // pointer.
    name[0] = 'X';
    EXPECT_STREQ(RpAnimSequenceGetName(sequence), "walk");
    EXPECT_EQ(sequence->refCount, 1);
    EXPECT_EQ(RpAnimSequenceGetType(sequence), rpANIMSEQUENCETRANSLATE);
    EXPECT_EQ(RpAnimSequenceGetNumKeys(sequence), 3);
    EXPECT_EQ(RpAnimSequenceGetNumInterpolators(sequence), 2);
    EXPECT_TRUE(RpAnimSequenceDestroy(sequence));
}

TEST_F(AnimSequenceTest, CreateRefusesUnknownTypesAndNegativeCounts) {
    const struct {
        // Each row spoils one value: first the type, with 1 and 2 being the known ones, then one
        // of the two counts.
        RwInt32 type, numKeys, numInterpolators;
    } cases[] = {{0, 1, 1}, {3, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {2, 1, -1}, {2, INT32_MIN, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.numKeys << " " << c.numInterpolators);
        EXPECT_EQ(RpAnimSequenceCreate("x", c.type, c.numKeys, c.numInterpolators), nullptr);
    }
    // An empty name and counts of 0 are allowed. The duration is a sum over the interpolators, so
    // with none it is 0.
    RpAnimSequence *empty = RpAnimSequenceCreate("", rpANIMSEQUENCEROTATE, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(_rpAnimSequenceGetDuration(empty), 0.0f);
    RpAnimSequenceDestroy(empty);
}

TEST_F(AnimSequenceTest, CreateReleasesWhatItMadeWhenMemoryRunsOut) {
    long n = 1;
    for (;; ++n) {
        // Made anew in each round, so the counting of allocations starts over with the next n.
        FailingMemoryScope failing(n);
        RpAnimSequence *sequence = RpAnimSequenceCreate("run", rpANIMSEQUENCEROTATE, 4, 3);
        if (sequence != nullptr) {
            RpAnimSequenceDestroy(sequence);
            break;
        }
    }
    // Rounds 1 to 4 each lose one allocation and round 5 loses none. The number must change along
    // with the allocations RpAnimSequenceCreate makes.
    EXPECT_EQ(n, 5);  // record, name, keys and interpolators failed in turn
}

TEST_F(AnimSequenceTest, KeysOutsideTheArrayOrOfTheOtherTypeAreRefused) {
    RpAnimSequence *trans = RpAnimSequenceCreate("t", rpANIMSEQUENCETRANSLATE, 2, 1);
    RpAnimSequence *rot = RpAnimSequenceCreate("r", rpANIMSEQUENCEROTATE, 2, 1);
    ASSERT_NE(trans, nullptr);
    ASSERT_NE(rot, nullptr);
    const RwV3d v = {1, 2, 3}, zero = {0, 0, 0};
    const RpQuat q = {0, 0, 0, 1}, none = {0, 0, 0, 0};
    // Fills the keys with known zeros, so that a refused write that got through anyway would show
    // in the comparison below.
    for (RwInt32 i = 0; i < 2; ++i) {
        RpAnimSequenceSetTranslateKey(trans, i, &zero);
        RpAnimSequenceSetRotateKey(rot, i, &none);
    }
    // With two keys, -1 and 2 are the nearest indices outside the array on either side.
    for (RwInt32 index : {-1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(RpAnimSequenceSetTranslateKey(trans, index, &v), nullptr);
        EXPECT_EQ(RpAnimSequenceSetRotateKey(rot, index, &q), nullptr);
        EXPECT_EQ(RpAnimSequenceGetTranslateKey(trans, index), nullptr);
        EXPECT_EQ(RpAnimSequenceGetRotateKey(rot, index), nullptr);
    }
    // Index 0 is valid, so these four calls can be refused only for the wrong type.
    EXPECT_EQ(RpAnimSequenceSetRotateKey(trans, 0, &q), nullptr);
    EXPECT_EQ(RpAnimSequenceSetTranslateKey(rot, 0, &v), nullptr);
    EXPECT_EQ(RpAnimSequenceGetRotateKey(trans, 0), nullptr);
    EXPECT_EQ(RpAnimSequenceGetTranslateKey(rot, 0), nullptr);
    // These refusals are told by the null result alone, with no error recorded.
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    for (RwInt32 i = 0; i < 2; ++i) {
        EXPECT_EQ(std::memcmp(RpAnimSequenceGetTranslateKey(trans, i), &zero, sizeof zero), 0);
        EXPECT_EQ(std::memcmp(RpAnimSequenceGetRotateKey(rot, i), &none, sizeof none), 0);
    }
    // The last valid index of the matching type is accepted, so the refusals above were not too
    // wide.
    ASSERT_EQ(RpAnimSequenceSetRotateKey(rot, 1, &q), rot);
    EXPECT_EQ(RpAnimSequenceGetRotateKey(rot, 1)->w, 1.0f);
    ASSERT_EQ(RpAnimSequenceSetTranslateKey(trans, 1, &v), trans);
    EXPECT_EQ(RpAnimSequenceGetTranslateKey(trans, 1)->z, 3.0f);
    RpAnimSequenceDestroy(trans);
    RpAnimSequenceDestroy(rot);
}

TEST_F(AnimSequenceTest, InterpolatorsNameOnlyKeysOfTheirSequence) {
    RpAnimSequence *sequence = RpAnimSequenceCreate("s", rpANIMSEQUENCETRANSLATE, 3, 2);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(RpAnimSequenceSetInterpolator(sequence, 0, 0, 1, 0.25f), sequence);
    ASSERT_EQ(RpAnimSequenceSetInterpolator(sequence, 1, 1, 2, 0.5f), sequence);
    const struct {
        // The valid ranges are 0 to 1 for the index and 0 to 2 for the keys. Each row leaves one
        // of them and keeps the other two values good.
        RwInt32 index, startKey, endKey;
    } refused[] = {{-1, 0, 1}, {2, 0, 1}, {0, -1, 1}, {0, 0, 3}, {1, 3, 0}, {1, 0, -1}};
    for (const auto &c : refused) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.startKey << " " << c.endKey);
        // The duration of 9 would turn up in the sum below if a refused call had stored anything.
        EXPECT_EQ(RpAnimSequenceSetInterpolator(sequence, c.index, c.startKey, c.endKey, 9.0f),
                  nullptr);
    }
    EXPECT_EQ(sequence->interpolators[0].startKey, 0);
    EXPECT_EQ(sequence->interpolators[0].endKey, 1);
    EXPECT_EQ(sequence->interpolators[1].startKey, 1);
    EXPECT_EQ(sequence->interpolators[1].endKey, 2);
    // 0.25 + 0.5, the durations set before the refused calls.
    EXPECT_EQ(_rpAnimSequenceGetDuration(sequence), 0.75f);
    RpAnimSequenceDestroy(sequence);
}

TEST_F(AnimSequenceTest, DestroyDropsOneReference) {
    RpAnimSequence *sequence = RpAnimSequenceCreate("s", rpANIMSEQUENCEROTATE, 1, 0);
    ASSERT_NE(sequence, nullptr);
    sequence->refCount++;  // as a frame holding it would
    // Returns true although the sequence lives on: the count goes from 2 to 1, and only the second
    // call frees it.
    EXPECT_TRUE(RpAnimSequenceDestroy(sequence));
    EXPECT_EQ(sequence->refCount, 1);
    EXPECT_STREQ(RpAnimSequenceGetName(sequence), "s");
    EXPECT_TRUE(RpAnimSequenceDestroy(sequence));
}

TEST_F(AnimSequenceTest, NullArgumentsAreRefused) {
    EXPECT_EQ(RpAnimSequenceCreate(nullptr, 1, 1, 1), nullptr);
    // The error is taken straight after each call, so that it can be matched to that call.
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // A function that returns a count has no null to give, so it answers 0 and the recorded error
    // tells this apart from an empty sequence.
    EXPECT_EQ(RpAnimSequenceGetNumKeys(nullptr), 0);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(RpAnimSequenceDestroy(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST(AnimPluginTest, SequencesNeedTheModuleOpen) {
    // The engine is brought up without the fixture, so the animation module is not open in it.
    MemoryEngine engine;
    ASSERT_TRUE(engine.Up());
    // The arguments are good ones, so the missing module is the only ground for refusing.
    EXPECT_EQ(RpAnimSequenceCreate("s", 1, 1, 1), nullptr);
    RwError error;
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_PLUGINNOTINIT);
}

TEST(AnimPluginTest, AttachIsRefusedOnceTheEngineIsOpen) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Up());
    // Attaching registers the plugin, which has to happen before the engine opens.
    EXPECT_FALSE(RpAnimPluginAttach());
}

TEST(AnimPluginTest, OwnErrorTextsFormat) {
    EXPECT_STREQ(_rpAnimErrorText(E_RP_ANIMSEQ), "E_RP_ANIMSEQ : AnimSeq error");
    // A code that is not the plugin's own still gets a readable text and not a null pointer.
    EXPECT_NE(std::strstr(_rpAnimErrorText(1), "Unknown"), nullptr);
}

}  // namespace
}  // namespace kztest
