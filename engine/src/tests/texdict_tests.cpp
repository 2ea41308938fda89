// Texture dictionaries: order, moving textures between them, walks and
// destruction.
#include <gtest/gtest.h>

#include <vector>

#include "texturetest.h"

namespace {

using kztest::DictionaryNames;
using kztest::TextureTest;


// The current dictionary is noted first, to show that creating another one does not replace it.
TEST_F(TextureTest, ANewDictionaryIsEmptyAndNotCurrent) {
    RwTexDictionary *defaultDictionary = RwTexDictionaryGetCurrent();
    ASSERT_NE(defaultDictionary, nullptr);
    RwTexDictionary *dict = RwTexDictionaryCreate();
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->object.type, rwTEXDICTIONARY);
    EXPECT_TRUE(DictionaryNames(dict).empty());
    EXPECT_EQ(RwTexDictionaryGetCurrent(), defaultDictionary);
    EXPECT_TRUE(RwTexDictionaryValidatePlugins(dict));
    EXPECT_TRUE(RwTexDictionaryDestroy(dict));
}

TEST_F(TextureTest, TheNewestTextureComesFirst) {
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexture *t1 = MakeTexture("t1"), *t2 = MakeTexture("same"), *t3 = MakeTexture("SAME");
    for (RwTexture *t : {t1, t2, t3}) EXPECT_EQ(RwTexDictionaryAddTexture(dict, t), t);
    EXPECT_EQ(DictionaryNames(dict), (std::vector<std::string>{"SAME", "same", "t1"}));
    // The lookup ignores case and takes the first match from the head, so "same" yields t3, named
    // "SAME", and not the older t2.
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "same"), t3);
    // Adding again moves it to the head.
    RwTexDictionaryAddTexture(dict, t1);
    // Still three names: adding a texture again moves it and makes no second entry.
    EXPECT_EQ(DictionaryNames(dict), (std::vector<std::string>{"t1", "SAME", "same"}));
    // A texture without a name is never found.
    RwTexture *unnamed = MakeTexture(nullptr);
    RwTexDictionaryAddTexture(dict, unnamed);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, ""), nullptr);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "walls"), nullptr);
    // All four textures, the unnamed one included, go with the dictionary, which is why the live
    // count must then be 0.
    RwTexDictionaryDestroy(dict);
    EXPECT_EQ(LiveTextures(), 0);
}

TEST_F(TextureTest, MovingATextureBumpsOnlyTheNewDictionary) {
    RwTexDictionary *from = RwTexDictionaryCreate(), *to = RwTexDictionaryCreate();
    RwTexture *texture = MakeTexture("t");
    RwTexDictionaryAddTexture(from, texture);
    // The states are read after the first add, so the checks below measure the move alone.
    const RwUInt8 fromState = RwTexDictionaryGetState(from);
    const RwUInt8 toState = RwTexDictionaryGetState(to);
    const RwUInt8 textureState = RwTextureGetState(texture);
    RwTexDictionaryAddTexture(to, texture);
    EXPECT_EQ(RwTexDictionaryGetState(from), fromState);
    // The state is an 8-bit counter that wraps. The cast brings the int sum back to that width, so
    // that 255 + 1 is expected as 0, not 256.
    EXPECT_EQ(RwTexDictionaryGetState(to), (RwUInt8)(toState + 1));
    EXPECT_EQ(RwTextureGetState(texture), (RwUInt8)(textureState + 1));
    EXPECT_EQ(RwTextureGetDictionary(texture), to);
    EXPECT_TRUE(DictionaryNames(from).empty());

    // Removing bumps both; a texture in no dictionary is left alone.
    EXPECT_EQ(RwTexDictionaryRemoveTexture(texture), texture);
    // Counted from the first reading: one step for the add and one for the removal.
    EXPECT_EQ(RwTexDictionaryGetState(to), (RwUInt8)(toState + 2));
    EXPECT_EQ(RwTextureGetDictionary(texture), nullptr);
    const RwUInt8 loose = RwTextureGetState(texture);
    // This second removal finds the texture in no dictionary; it must still return the texture,
    // but leave its state as it was.
    EXPECT_EQ(RwTexDictionaryRemoveTexture(texture), texture);
    EXPECT_EQ(RwTextureGetState(texture), loose);
    // The texture is in neither dictionary by now, so destroying them would not release it.
    RwTextureDestroy(texture);
    RwTexDictionaryDestroy(from);
    RwTexDictionaryDestroy(to);
}

TEST_F(TextureTest, WalksMayDestroyWhatTheyVisit) {
    RwTexDictionary *dict = RwTexDictionaryCreate();
    for (const char *name : {"a", "b", "c"}) RwTexDictionaryAddTexture(dict, MakeTexture(name));
    int visits = 0;
    RwTexDictionaryForAllTextures(
        dict,
        [](RwTexture *, void *data) {
            ++*(int *)data;
            // A null result stops the walk, so only one of the three textures is visited.
            return (RwTexture *)nullptr;
        },
        &visits);
    EXPECT_EQ(visits, 1);
    RwTexDictionaryForAllTextures(
        dict,
        [](RwTexture *texture, void *data) {
            ++*(int *)data;
            // The visited texture is gone when the callback returns, so the walk must have its
            // next link beforehand. The pointer returned is stale and serves only as a non-null
            // sign to go on.
            RwTextureDestroy(texture);
            return texture;
        },
        &visits);
    // The counter was not reset: 1 visit from the stopped walk plus 3 from this one.
    EXPECT_EQ(visits, 4);
    EXPECT_TRUE(DictionaryNames(dict).empty());
    EXPECT_EQ(LiveTextures(), 0);
    RwTexDictionaryDestroy(dict);
}

TEST_F(TextureTest, DestroyingADictionaryDestroysItsTexturesOutright) {
    RwTexDictionary *current = RwTexDictionaryGetCurrent();
    RwTexture *held = MakeTexture("held");
    RwTexDictionaryAddTexture(current, held);
    RwTextureAddRef(held);
    RwTextureAddRef(held);
    // Two references were added on top of the one the texture had, and nothing below releases
    // them.
    EXPECT_EQ(held->refCount, 3u);
    // The dictionary destroys its textures whatever their reference count, here 3. As it was the
    // current one, the current pointer must become null instead of dangling.
    EXPECT_TRUE(RwTexDictionaryDestroy(current));
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(LiveTextures(), 0);
}

TEST_F(TextureTest, DictionaryArgumentsAreChecked) {
    RwTexture *texture = MakeTexture("t");
    EXPECT_EQ(RwTexDictionaryAddTexture(nullptr, texture), nullptr);
    // The error is taken right after each refused call, so that each check sees the error of its
    // own call.
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(RwTexDictionaryGetCurrent(), nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwTexDictionaryForAllTextures(RwTexDictionaryGetCurrent(), nullptr, nullptr),
              nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // A null dictionary has state 0, the same value a real counter can hold, so 0 alone does not
    // tell a caller that the argument was null.
    EXPECT_EQ(RwTexDictionaryGetState(nullptr), 0);
    // The refused add left the texture outside any dictionary, so the test has to destroy it
    // itself.
    RwTextureDestroy(texture);
}

}  // namespace
