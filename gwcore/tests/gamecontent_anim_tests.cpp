// The game folder's animated models as the library plays them: every
// character numbers its sequences in the order of the match's roles and
// starts each one, lies down at the end of "lying" and moves its feet while
// running; the flags, the ghost, the bonus characters and the front end's
// animated models start their sequences 0 (and 1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kzcontent.h"
#include "rpanim.h"
#include "rpbone.h"
#include "tablestest.h"

namespace {

using gwtest::TablesTest;

RpAtomic *firstContentAtomic(RpAtomic *atomic, void *data) {
    *(RpAtomic **)data = atomic;
    return nullptr;
}

// The skin's vertices as the bones place them.
std::vector<RwV3d> skin(RpClump *clump) {
    RpBoneClumpSkinUpdate(clump);
    RpAtomic *atomic = nullptr;
    RpClumpForAllAtomics(clump, firstContentAtomic, &atomic);
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    const RwV3d *points = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    return std::vector<RwV3d>(points, points + RpGeometryGetNumVertices(geometry));
}

RwReal highest(const std::vector<RwV3d> &points) {
    RwReal top = -1e9f;
    for (const RwV3d &p : points) top = std::max(top, p.y);
    return top;
}

// The vertices below knee height: the lower legs and feet.
std::vector<RwV3d> feet(const std::vector<RwV3d> &points, const std::vector<RwV3d> &rest) {
    std::vector<RwV3d> low;
    for (size_t i = 0; i < points.size(); ++i) {
        if (rest[i].y < 1.0f) low.push_back(points[i]);
    }
    return low;
}

class GameContentAnimTest : public TablesTest {
protected:
    // Makes the game folder's model and loads it as the game does.
    RpClump *Load(const std::string &file) {
        Write("models/.keep", "");
        EXPECT_TRUE(kzGameContentMake(".", ("models/" + file).c_str())) << file;
        const GWModelId model = GWModelLoad(("models\\" + file).c_str());
        EXPECT_GE(model, 0) << file;
        return model >= 0 ? GWModelGetClump(model) : nullptr;
    }
};

TEST_F(GameContentAnimTest, CharactersPlayTheirRolesInOrder) {
    const char *const roles[] = {"run", "forehand", "backhand", "overhead", "swing", "idle", "spare6", "spare7",
                                 "lost", "struck", "spare10", "won", "spare12", "special", "lying"};
    for (int character = 1; character <= 8; ++character) {
        char file[32];
        std::snprintf(file, sizeof file, "P%03dIG.dff", character);
        SCOPED_TRACE(file);
        RpClump *player = Load(file);
        ASSERT_NE(nullptr, player);
        const std::vector<RwV3d> rest = skin(player);
        EXPECT_GT(highest(rest), 6.0f);
        EXPECT_LT(highest(rest), 9.0f);
        ASSERT_EQ(GWAnimClumpInit(player, file, 1), player);
        const GWAnimClump *record = GWAnimClumpGet(GWAnimClumpCount() - 1);
        ASSERT_EQ(15, record->nameCount);
        for (int i = 0; i < 15; ++i) {
            EXPECT_STREQ(roles[i], record->names[i]) << i;
            EXPECT_EQ(1, GWAnimPlay(player, (RwUInt8)i, GWANIMPLAY_CUT)) << roles[i];
        }
        // Running: the feet move from one step to the next.
        GWAnimSetStep(player, 0.1f);
        ASSERT_EQ(1, GWAnimPlay(player, 0, GWANIMPLAY_CUT));
        GWAnimUpdate();
        const std::vector<RwV3d> stride = feet(skin(player), rest);
        GWAnimUpdate();
        GWAnimUpdate();
        const std::vector<RwV3d> next = feet(skin(player), rest);
        RwReal moved = 0.0f;
        for (size_t i = 0; i < stride.size(); ++i) moved = std::max(moved, std::fabs(stride[i].z - next[i].z));
        EXPECT_GT(moved, 0.3f);
        // Lying: at its end the whole body, head and all, is below 2.
        ASSERT_EQ(1, GWAnimPlay(player, 14, GWANIMPLAY_CUT));
        GWAnimSetStep(player, 0.5f);
        for (int i = 0; i < 10; ++i) GWAnimUpdate();
        EXPECT_LT(highest(skin(player)), 2.0f);
        GWAnimClumpRemove(player);
    }
}

TEST_F(GameContentAnimTest, SetPiecesAndFrontEndModelsStartTheirSequences) {
    struct Case {
        const char *file;
        int sequences;  // those the game plays: 0, or 0 and 1
    };
    const Case cases[] = {
        {"FE_FLG01.dff", 1}, {"FE_FLG02.dff", 1}, {"FE_FLG03.dff", 1}, {"FE_FLG04.dff", 1}, {"FE_FLG05.dff", 1},
        {"FE_FLG06.dff", 1}, {"IG_GHOST.dff", 1}, {"C01BNS01.dff", 2}, {"C02BNS01.dff", 2}, {"C03BNS01.dff", 2},
        {"FE_BK001.dff", 1}, {"FE_COM01.dff", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        RpClump *clump = Load(c.file);
        ASSERT_NE(nullptr, clump);
        ASSERT_EQ(GWAnimClumpInit(clump, nullptr, 1), clump);
        for (int s = 0; s < c.sequences; ++s) EXPECT_EQ(1, GWAnimPlay(clump, (RwUInt8)s, GWANIMPLAY_CUT)) << s;
        GWAnimUpdate();
        GWAnimClumpRemove(clump);
    }
}

}  // namespace
