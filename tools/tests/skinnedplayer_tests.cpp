// The skinned player: written by the content table under the name the game
// reads for character 1, read back as the game reads it, its sequences met
// in the order of the match's roles, its skin following its bones.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "contenttest.h"
#include "rpbone.h"

namespace {

using kztest::ContentTest;

// Makes the player's model file, reads it back and checks three things: the order of its
// sequences, which skin vertices an animation moves, and that rewriting settles back to the same
// bytes. The order comes from a recursive walk over the frames that gathers names into one shared
// vector. The skin test needs its calls in sequence: bones initialised, sequences added, one
// started, time advanced, and only then the skin updated and compared with its bind pose.
const char *const playerFile = "P001IG.dff";

// Appends a name only on its first appearance, since several frames can carry a sequence of the
// same name. A vector with a linear search keeps the order of meeting, which a set would lose.
// Returning the sequence keeps the walk going.
RpAnimSequence *collectName(RpAnimSequence *sequence, void *names) {
    std::vector<std::string> *seen = (std::vector<std::string> *)names;
    const std::string name = RpAnimSequenceGetName(sequence);
    bool met = false;
    for (const std::string &s : *seen) met = met || s == name;
    if (!met) seen->push_back(name);
    return sequence;
}

// Takes the frame's own sequences before going down to its children, so a parent's names come
// ahead of its descendants'. Returning the frame lets the walk go on to its siblings.
RwFrame *collectNames(RwFrame *frame, void *names) {
    RpAnimFrameForAllSequences(frame, collectName, names);
    RwFrameForAllChildren(frame, collectNames, names);
    return frame;
}

// The sequence names in the order the game numbers them: the frames below
// the root depth first, each frame's sequences as the frame walks them.
std::vector<std::string> firstMetOrder(RpClump *clump) {
    std::vector<std::string> names;
    RwFrameForAllChildren(RpClumpGetFrame(clump), collectNames, &names);
    return names;
}

TEST_F(ContentTest, SkinnedPlayerSequencesAreMetInTheOrderOfTheRoles) {
    ASSERT_TRUE(kzContentMake(Folder().c_str(), playerFile));
    RpClump *player = kztest::ReadModelFile(folder_ / playerFile);
    ASSERT_NE(player, nullptr);
    // The position in this list is the role number: "run" is 0, "forehand" 1 and "lying" 14. The
    // spare names carry their own position, so "spare10" has to stay at index 10.
    const std::vector<std::string> roles = {"run",    "forehand", "backhand", "overhead", "swing",
                                            "idle",   "spare6",   "spare7",   "lost",     "struck",
                                            "spare10", "won",     "spare12",  "special",  "lying"};
    const std::vector<std::string> met = firstMetOrder(player);
    EXPECT_EQ(met, roles);
    // Holds each name cut to eight characters. If two names agreed that far, the set would end up
    // smaller than the list; "forehand" and "backhand" use all eight.
    std::set<std::string> firstEight;
    for (const std::string &name : met) {
        EXPECT_LE(name.size(), 8u) << name;
        EXPECT_NE(name, "blend");
        firstEight.insert(name.substr(0, 8));
    }
    EXPECT_EQ(firstEight.size(), met.size());
    // The content table's own numbering must agree with the order met in the file, role by role.
    for (RwInt32 role = 0; role < kzSkinnedPlayerSequenceCount(); ++role) {
        EXPECT_EQ(kzSkinnedPlayerSequenceName(role), roles[(size_t)role]);
    }
    RpClumpDestroy(player);
}

// The runs of the skin's bone list by the tag of their bone.
std::vector<const RpBoneListEntry *> runsTagged(const RpBoneList *list, RwInt32 tag) {
    std::vector<const RpBoneListEntry *> runs;
    // The list has no stored length here; a run with no vertices ends it. The pointers gathered
    // refer into the list itself, so they last only as long as it does.
    for (const RpBoneListEntry *run = list; run->numVertices != 0; ++run) {
        if (run->tag == tag) runs.push_back(run);
    }
    return runs;
}

TEST_F(ContentTest, SkinnedPlayerSwingsItsRacketArmAndNotItsLegs) {
    ASSERT_TRUE(kzContentMake(Folder().c_str(), playerFile));
    RpClump *player = kztest::ReadModelFile(folder_ / playerFile);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(RpBoneClumpInitialize(player), player);
    RpAtomic *skin = nullptr;
    // The callback stores the first object on the root frame and returns null to stop the walk
    // there, so later objects cannot replace it. With no object at all, `skin` stays null and the
    // assertion below catches it.
    RwFrameForAllObjects(
        RpClumpGetFrame(player),
        [](RwObject *object, void *data) -> RwObject * {
            *(RpAtomic **)data = (RpAtomic *)(void *)object;
            return nullptr;
        },
        &skin);
    ASSERT_NE(skin, nullptr);
    RpGeometry *geometry = RpAtomicGetGeometry(skin);
    const RpBoneGeometryData *data = RpBoneGeometryGetData(geometry);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->boneList, nullptr);
    // The runs' vertex counts must add up to the geometry's total, and each run must have found
    // its bone.
    RwInt32 covered = 0;
    for (const RpBoneListEntry *run = data->boneList; run->numVertices != 0; ++run) {
        EXPECT_NE(run->bone, nullptr) << "tag " << run->tag;
        covered += run->numVertices;
    }
    EXPECT_EQ(covered, geometry->numVertices);

    for (const std::string &name : firstMetOrder(player)) {
        ASSERT_EQ(RpAnimClumpAddSequence(player, name.c_str(), nullptr, nullptr), player) << name;
    }
    ASSERT_EQ(RpAnimClumpStartSequence(player, "forehand", 1, 0, 0.0f), player);
    ASSERT_EQ(RpAnimClumpAddTime(player, 0.3f), player);
    // Advancing the time does not stand in for this step: the vertices compared below are the
    // skin's, so the update has to come after the clump has reached 0.3.
    ASSERT_TRUE(RpBoneClumpSkinUpdate(player));
    const RwV3d *now = geometry->morphTarget[0].verts;
    const auto moved = [&](const char *bone) {
        bool any = false;
        for (const RpBoneListEntry *run : runsTagged(data->boneList, kzSkinnedPlayerBoneTag(bone))) {
            for (RwInt32 v = run->firstVertex; v < run->firstVertex + run->numVertices; ++v) {
                // Compares bits, with no tolerance. One changed vertex is enough to call a bone
                // moved, and the legs and hips pass only if their vertices equal the bind pose
                // exactly.
                any = any || std::memcmp(&now[v], &data->bindVertices[v], sizeof(RwV3d)) != 0;
            }
        }
        return any;
    };
    for (const char *bone : {"upperArmR", "lowerArmR", "racket"}) EXPECT_TRUE(moved(bone)) << bone;
    for (const char *bone : {"upperLegL", "lowerLegL", "upperLegR", "lowerLegR", "hips"}) {
        EXPECT_FALSE(moved(bone)) << bone;
    }
    RpClumpDestroy(player);
}

TEST_F(ContentTest, SkinnedPlayerFileSurvivesTwoRoundTrips) {
    ASSERT_TRUE(kzContentMake(Folder().c_str(), playerFile));
    RpClump *once = kztest::ReadModelFile(folder_ / playerFile);
    ASSERT_NE(once, nullptr);
    ASSERT_TRUE(kzWriteClumpFile(once, (folder_ / "once.dff").string().c_str()));
    RpClump *twice = kztest::ReadModelFile(folder_ / "once.dff");
    ASSERT_NE(twice, nullptr);
    ASSERT_TRUE(kzWriteClumpFile(twice, (folder_ / "twice.dff").string().c_str()));
    const std::string first = kztest::FileBytes(folder_ / playerFile);
    // After one pass only the length has to match, so bytes may change place; after the second
    // pass the file must equal the first byte for byte.
    EXPECT_EQ(kztest::FileBytes(folder_ / "once.dff").size(), first.size());
    EXPECT_EQ(kztest::FileBytes(folder_ / "twice.dff"), first);
    RpClumpDestroy(twice);
    RpClumpDestroy(once);
}

}  // namespace
