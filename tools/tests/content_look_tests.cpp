// What the sample content carries for the pipelines to light and colour:
// the court as white-prelit tri-strips with normals and its two textured
// white materials, coloured lines, posts and net; the player as one lit
// atomic with normals and no prelight, so that only lights show it, in
// coloured materials.
#include <gtest/gtest.h>

#include <set>

#include "contenttest.h"

namespace {

using kztest::ContentTest;

// Returning the sector keeps the iteration going, so the vector behind `data` receives each one.
RpWorldSector *collectSector(RpWorldSector *sector, void *data) {
    static_cast<std::vector<RpWorldSector *> *>(data)->push_back(sector);
    return sector;
}

// Returning null ends the iteration after the first atomic. The caller's pointer stays null if the
// clump has none, which the test checks.
RpAtomic *firstAtomic(RpAtomic *atomic, void *data) {
    *static_cast<RpAtomic **>(data) = atomic;
    return nullptr;
}

// Alpha counts too, so a translucent white is not white here.
bool isWhite(const RwRGBA &c) { return c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255; }

TEST_F(ContentTest, CourtIsPrelitWhiteStripsWithNormalsAndTexturedWhiteGround) {
    // The two images must be in the folder before the world is created, because its textures are
    // loaded from there.
    ASSERT_TRUE(kzContentMake(Folder().c_str(), "court.bmp"));
    ASSERT_TRUE(kzContentMake(Folder().c_str(), "surround.bmp"));
    RpWorld *world = kzCourtWorldCreate(Folder().c_str());
    ASSERT_NE(world, nullptr);
    const RwUInt32 needed = rpWORLDTRISTRIP | rpWORLDNORMALS | rpWORLDPRELIT | rpWORLDTEXTURED;
    // Comparing with the whole mask demands all four flags at once, while other flags may be set
    // as well.
    EXPECT_EQ(RpWorldGetFlags(world) & needed, needed);

    // The set merges repeated names: it shows which textures occur, not how many materials use
    // them. Materials without a texture are counted exactly instead.
    std::set<std::string> textures;
    int plain = 0;
    for (RwInt32 i = 0; i < RpWorldGetNumMaterials(world); i++) {
        const RpMaterial *material = RpWorldGetMaterial(world, i);
        if (material->texture != nullptr) {
            EXPECT_TRUE(isWhite(material->color)) << i;
            textures.insert(RwTextureGetName(material->texture));
        } else {
            EXPECT_FALSE(isWhite(material->color)) << i;  // lines, posts, net
            plain++;
        }
    }
    EXPECT_EQ(textures, (std::set<std::string>{"court", "surround"}));
    EXPECT_EQ(plain, 3);

    std::vector<RpWorldSector *> sectors;
    RpWorldForAllWorldSectors(world, collectSector, &sectors);
    for (RpWorldSector *sector : sectors) {
        ASSERT_NE(sector->normals, nullptr);
        ASSERT_NE(sector->preLitLum, nullptr);
        for (RwUInt16 v = 0; v < sector->numVertices; v++) {
            EXPECT_TRUE(isWhite(sector->preLitLum[v]));
        }
        ASSERT_NE(sector->mesh, nullptr);
        // The flag on the world is not enough; each sector's own mesh header must also say that
        // its indices form strips.
        EXPECT_EQ(sector->mesh->flags & rpMESHHEADERTRISTRIP, rpMESHHEADERTRISTRIP);
    }
    RpWorldDestroy(world);
}

TEST_F(ContentTest, PlayerIsOneLitAtomicWithoutPrelightInColouredMaterials) {
    RpClump *player = kzPlayerClumpCreate();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(player), 1);
    RpAtomic *atomic = nullptr;
    RpClumpForAllAtomics(player, firstAtomic, &atomic);
    ASSERT_NE(atomic, nullptr);
    const RpGeometry *geometry = atomic->geometry;
    ASSERT_NE(geometry, nullptr);
    const RwUInt32 flags = geometry->object.flags;
    EXPECT_EQ(flags & (rpGEOMETRYNORMALS | rpGEOMETRYLIGHT), rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    // Prelight must be missing both as a flag and as an array, so no stored colours can stand in
    // for the lights.
    EXPECT_EQ(flags & rpGEOMETRYPRELIT, 0u);
    EXPECT_EQ(geometry->preLightColors, nullptr);
    ASSERT_NE(geometry->morphTarget[0].normals, nullptr);
    ASSERT_GE(geometry->matList.numMaterials, 2);
    for (RwInt32 i = 0; i < geometry->matList.numMaterials; i++) {
        const RpMaterial *material = geometry->matList.materials[i];
        // Neither white nor a texture is allowed, so the look must come from the material colours
        // under the lights.
        EXPECT_FALSE(isWhite(material->color)) << i;
        EXPECT_EQ(material->texture, nullptr) << i;
    }
    RpClumpDestroy(player);
}

}  // namespace
