// Test helpers of worlds: the engine up with the whole world plugin
// attached, counting stages in the atomic and world-sector pipelines,
// worlds of a grid of sectors, and cameras, clumps and lights placed in
// them.
#pragma once

#include <vector>

#include "rpworldbuild.h"
#include "scenetest.h"
#include "worldobj.h"

namespace kztest {

// One call of a pipeline's apply-light stage.
struct LightApplication {
    const void *owner;     // the atomic or sector lit
    const RpLight *light;
    bool withMatrix;       // atomics get their inverse matrix, sectors none
};

// What the counting stages saw since the fixture's SetUp or Forget().
struct WorldPipeLog {
    std::vector<RpAtomic *> atomics;        // atomic pipeline runs, in order
    std::vector<RpWorldSector *> sectors;   // world-sector pipeline runs, in order
    std::vector<LightApplication> lights;   // apply-light calls, in order
};

// A world box from `lower` to `upper` (caller's coordinates) of
// cells[0] x cells[1] x cells[2] sectors, each holding one small triangle
// at its centre (normals up, texture coordinates and colours as `flags`
// asks) of one of two materials.
RpWorld *MakeGridWorld(const RwV3d &lower, const RwV3d &upper, const RwInt32 cells[3],
                       RwUInt32 flags = 0);

// The world sectors of `world` in the order of RpWorldForAllWorldSectors.
std::vector<RpWorldSector *> WorldSectors(RpWorld *world);

// The sectors an atomic is tied to, most recent tie first.
std::vector<RpWorldSector *> TiedSectors(RpAtomic *atomic);
std::vector<RpWorldSector *> TiedSectors(RpLight *light);

// The frustum sectors of a camera's last sync.
std::vector<RpWorldSector *> FrustumSectors(RwCamera *camera);

// Fixture: the engine up on the memory driver with RpWorldPluginAttach;
// the atomic and world-sector pipelines count their runs into Log(). The
// atomic instance stage hands on an RpAtomicPipeRecord, the sector one the
// sector's resources entry.
class WorldObjTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<WorldModule> Modules() const override { return {}; }
    bool RegisterPlugins() override;

    static WorldPipeLog &Log();

    // Point `world`'s stored coordinates for caller coordinates (x, y, z).
    static RwV3d Stored(const RpWorld *world, RwReal x, RwReal y, RwReal z);

    // MakeGridWorld, destroyed by TearDown unless the test calls Forget.
    RpWorld *Grid(const RwV3d &lower, const RwV3d &upper, const RwInt32 cells[3],
                  RwUInt32 flags = 0);

    // A clump of one atomic (a sphere of `radius` at stored `position`, lit
    // geometry), added to `world` when given. Destroyed by TearDown unless
    // the test destroys it first (then it calls Forget).
    RpClump *MakeSphere(RpWorld *world, const RwV3d &position, RwReal radius);
    // The clump's one atomic.
    static RpAtomic *AtomicOf(RpClump *clump);

    // A camera with a 64 x 64 frame buffer at stored `position` looking
    // along `at` (a unit vector) with `up` (a unit vector at right angles to
    // it), far clip `farClip`. Added to `world` when given.
    RwCamera *MakeCamera(RpWorld *world, const RwV3d &position, const RwV3d &at, const RwV3d &up,
                         RwReal farClip);

    // A light of `type` on a frame at stored `position` with `radius`.
    RpLight *MakeLight(RwInt32 type, const RwV3d &position, RwReal radius);

    // Moves an object's frame to stored `position`.
    static void MoveTo(RwFrame *frame, const RwV3d &position);

    // Runs the frame synchronisation pass (as a camera's begin-update does).
    static void Sync() { rwFrameSyncDirty(); }

    void Forget(void *object);

private:
    std::vector<RpWorld *> worlds_;
    std::vector<RpClump *> clumps_;
    std::vector<RwCamera *> cameras_;
    std::vector<RpLight *> lights_;
};

// Fixture: a world of 2 x 2 x 2 sectors (three levels of planes) over the
// box from (0, 0, 0) to (8, 8, 8).
class ThreeLevelWorldTest : public WorldObjTest {
protected:
    void SetUp() override;
    // The sector of cell (x, y, z).
    RpWorldSector *Cell(int x, int y, int z) const { return sectors_[(size_t)(x * 4 + y * 2 + z)]; }

    RpWorld *world_ = nullptr;
    std::vector<RpWorldSector *> sectors_;  // in the world's walk order
};

}  // namespace kztest
