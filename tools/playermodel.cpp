// The player model: a figure of boxes with a racket in its right hand, one
// atomic on one frame.
#include "contentrows.h"

namespace {

enum PlayerMaterial { playerSkin, playerShirt, playerShorts, playerRacket, playerMaterialCount };

const KzMaterialDesc playerMaterials[playerMaterialCount] = {
    {nullptr, {230, 188, 150, 255}},
    {nullptr, {40, 96, 200, 255}},
    {nullptr, {240, 240, 236, 255}},
    {nullptr, {150, 24, 32, 255}},
};

// Standing with its feet at the origin, facing +z.
const KzBox bodyParts[] = {
    {{-0.20f, 0.00f, -0.08f}, {-0.05f, 0.80f, 0.08f}, playerSkin},   // left leg
    {{0.05f, 0.00f, -0.08f}, {0.20f, 0.80f, 0.08f}, playerSkin},     // right leg
    {{-0.22f, 0.75f, -0.12f}, {0.22f, 1.00f, 0.12f}, playerShorts},  // shorts
    {{-0.25f, 1.00f, -0.13f}, {0.25f, 1.50f, 0.13f}, playerShirt},   // shirt
    {{-0.37f, 0.90f, -0.06f}, {-0.27f, 1.45f, 0.06f}, playerSkin},   // left arm
    {{0.27f, 0.90f, -0.06f}, {0.37f, 1.45f, 0.06f}, playerSkin},     // right arm
    {{-0.11f, 1.52f, -0.11f}, {0.11f, 1.78f, 0.11f}, playerSkin},    // head
    {{0.305f, 0.90f, 0.035f}, {0.335f, 1.20f, 0.065f}, playerRacket}, // racket handle, in the right hand
    {{0.20f, 1.20f, 0.04f}, {0.44f, 1.50f, 0.06f}, playerRacket},     // racket head
};

}  // namespace

RpClump *kzPlayerClumpCreate(void) {
    std::vector<RpMaterial *> materials;
    if (!kzMaterialsCreate(playerMaterials, playerMaterialCount, &materials)) return nullptr;
    RpGeometry *geometry =
        kzBoxesGeometry(bodyParts, (RwInt32)(sizeof bodyParts / sizeof bodyParts[0]), materials);
    kzMaterialsDestroy(&materials);  // the geometry holds its own references
    if (geometry == nullptr) return nullptr;
    RpClump *clump = RpClumpCreate();
    RwFrame *frame = RwFrameCreate();
    RpAtomic *atomic = RpAtomicCreate();
    if (clump == nullptr || frame == nullptr || atomic == nullptr) {
        if (atomic != nullptr) RpAtomicDestroy(atomic);
        if (frame != nullptr) RwFrameDestroy(frame);
        if (clump != nullptr) RpClumpDestroy(clump);
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);  // the atomic holds its own reference
    // Placed explicitly: a frame read from a file never carries the
    // identity hint, so the stored matrix must not either for the file to
    // read back as written.
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    RwFrameTranslate(frame, &origin, rwCOMBINEOPREPLACE);
    RpClumpSetFrame(clump, frame);
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return clump;
}

RwBool kzMakePlayerClump(const RwChar *, const RwChar *path) {
    return kzWriteNewClumpFile(kzPlayerClumpCreate(), path);
}
