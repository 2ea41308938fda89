// The player as the match animates it: one skin of boxes on the root
// frame, tagged bone frames at the joints, the skin's vertices linked to
// the bones by the bone each box belongs to, and the named sequences the
// match plays by number.
#include <cmath>
#include <cstring>

#include "contentrows.h"
#include "rpbone.h"

namespace {

enum PlayerMaterial { playerSkin, playerShirt, playerShorts, playerRacket, playerHair, playerMaterialCount };

// The sample player of the engine's own tests: in metres, no hair.
const KzPlayerStyle sampleStyle = {1.0f,  {230, 188, 150, 255}, {40, 96, 200, 255}, {240, 240, 236, 255},
                                   {150, 24, 32, 255}, {0, 0, 0, 255}, FALSE};

// Bone frames, parents before children; each frame's tag is its index + 1.
enum PlayerBone {
    hips, torso, head, upperArmL, lowerArmL, upperArmR, lowerArmR, racket,
    upperLegL, lowerLegL, upperLegR, lowerLegR, boneCount
};

struct BoneDesc {
    RwInt32 parent;  // -1: the root frame
    RwV3d joint;     // where the bone turns, in the model's space
};

// Standing with its feet at the origin, facing +z.
const BoneDesc bones[boneCount] = {
    {-1, {0.0f, 0.95f, 0.0f}},         // hips
    {hips, {0.0f, 1.00f, 0.0f}},       // torso
    {torso, {0.0f, 1.52f, 0.0f}},      // head
    {torso, {-0.32f, 1.45f, 0.0f}},    // left shoulder
    {upperArmL, {-0.32f, 1.18f, 0.0f}},  // left elbow
    {torso, {0.32f, 1.45f, 0.0f}},     // right shoulder
    {upperArmR, {0.32f, 1.18f, 0.0f}},   // right elbow
    {lowerArmR, {0.32f, 0.93f, 0.05f}},  // right hand
    {hips, {-0.125f, 0.80f, 0.0f}},    // left hip
    {upperLegL, {-0.125f, 0.40f, 0.0f}}, // left knee
    {hips, {0.125f, 0.80f, 0.0f}},     // right hip
    {upperLegR, {0.125f, 0.40f, 0.0f}},  // right knee
};

struct PlayerBox {
    KzBox box;
    PlayerBone bone;
};

const PlayerBox bodyParts[] = {
    {{{-0.20f, 0.40f, -0.08f}, {-0.05f, 0.80f, 0.08f}, playerSkin}, upperLegL},
    {{{-0.20f, 0.00f, -0.08f}, {-0.05f, 0.40f, 0.08f}, playerSkin}, lowerLegL},
    {{{0.05f, 0.40f, -0.08f}, {0.20f, 0.80f, 0.08f}, playerSkin}, upperLegR},
    {{{0.05f, 0.00f, -0.08f}, {0.20f, 0.40f, 0.08f}, playerSkin}, lowerLegR},
    {{{-0.22f, 0.75f, -0.12f}, {0.22f, 1.00f, 0.12f}, playerShorts}, hips},
    {{{-0.25f, 1.00f, -0.13f}, {0.25f, 1.50f, 0.13f}, playerShirt}, torso},
    {{{-0.37f, 1.18f, -0.06f}, {-0.27f, 1.45f, 0.06f}, playerSkin}, upperArmL},
    {{{-0.37f, 0.90f, -0.06f}, {-0.27f, 1.18f, 0.06f}, playerSkin}, lowerArmL},
    {{{0.27f, 1.18f, -0.06f}, {0.37f, 1.45f, 0.06f}, playerSkin}, upperArmR},
    {{{0.27f, 0.90f, -0.06f}, {0.37f, 1.18f, 0.06f}, playerSkin}, lowerArmR},
    {{{-0.11f, 1.52f, -0.11f}, {0.11f, 1.78f, 0.11f}, playerSkin}, head},
    {{{0.305f, 0.90f, 0.035f}, {0.335f, 1.20f, 0.065f}, playerRacket}, racket},  // handle
    {{{0.20f, 1.20f, 0.04f}, {0.44f, 1.50f, 0.06f}, playerRacket}, racket},      // head
};
constexpr RwInt32 boxCount = (RwInt32)(sizeof bodyParts / sizeof bodyParts[0]);


// ---- Sequences ----------------------------------------------------------------

// Half-angle sines and cosines of the angles the sequences turn by, as
// constants, so that every build of the tool writes the same keys.
struct HalfAngle {
    RwInt32 degrees;
    RwReal sine;
    RwReal cosine;
};

const HalfAngle halfAngles[] = {
    {0, 0.0f, 1.0f},
    {5, 0.04361938685178757f, 0.9990482330322266f},
    {10, 0.08715574443340302f, 0.9961947202682495f},
    {20, 0.1736481785774231f, 0.9848077297210693f},
    {30, 0.258819043636322f, 0.9659258127212524f},
    {45, 0.3826834261417389f, 0.9238795042037964f},
    {60, 0.5f, 0.8660253882408142f},
    {90, 0.7071067690849304f, 0.7071067690849304f},
    {120, 0.8660253882408142f, 0.5f},
    {150, 0.9659258127212524f, 0.258819043636322f},
};

// One bone's turn during a sequence: its angle about one axis of its own
// at each key.
constexpr RwInt32 maxKeys = 5;
struct Turn {
    PlayerBone bone;
    RwInt32 axis;  // 0 x, 1 y, 2 z
    RwInt32 degrees[maxKeys];
};

// A sequence: its name, its keys evenly `span` seconds apart and the bones
// it turns. The hips carry every sequence, turning or not, so that the
// sequences are first met in the order of this table.
struct SequencePlan {
    const RwChar *name;
    RwInt32 numKeys;
    RwReal span;
    RwInt32 numTurns;
    Turn turns[4];
};

enum { x, y, z };

// In the order of the match's roles: run, forehand, backhand, overhead,
// swing, idle, two unused, lost, struck, one unused, won, one unused,
// special, lying.
const SequencePlan sequencePlans[] = {
    {"run", 5, 0.15f, 4,
     {{upperLegL, x, {0, 30, 0, -30, 0}}, {upperLegR, x, {0, -30, 0, 30, 0}},
      {upperArmL, x, {0, -20, 0, 20, 0}}, {upperArmR, x, {0, 20, 0, -20, 0}}}},
    {"forehand", 4, 0.2f, 2, {{torso, y, {0, -30, 30, 0}}, {upperArmR, z, {0, 60, 90, 0}}}},
    {"backhand", 4, 0.2f, 3,
     {{torso, y, {0, 30, -30, 0}}, {upperArmR, z, {0, 60, 90, 0}}, {lowerArmR, x, {0, -45, 0, 0}}}},
    {"overhead", 4, 0.2f, 2, {{upperArmR, x, {0, -150, -90, 0}}, {lowerArmR, x, {0, -45, 0, 0}}}},
    {"swing", 4, 0.2f, 1, {{upperArmR, x, {0, -60, 30, 0}}}},
    {"idle", 3, 0.5f, 1, {{torso, x, {0, 5, 0}}}},
    {"spare6", 2, 0.5f, 0, {}},
    {"spare7", 2, 0.5f, 0, {}},
    {"lost", 3, 0.5f, 2, {{torso, x, {0, 45, 60}}, {head, x, {0, 30, 30}}}},
    {"struck", 3, 0.2f, 2, {{torso, x, {0, -20, 0}}, {head, x, {0, -30, 0}}}},
    {"spare10", 2, 0.5f, 0, {}},
    {"won", 3, 0.5f, 2, {{upperArmL, z, {0, -150, -150}}, {upperArmR, z, {0, 150, 150}}}},
    {"spare12", 2, 0.5f, 0, {}},
    {"special", 4, 0.3f, 1, {{hips, y, {0, 120, -120, 0}}}},
    {"lying", 2, 1.0f, 1, {{hips, x, {90, 90}}}},
};
constexpr RwInt32 sequenceCount = (RwInt32)(sizeof sequencePlans / sizeof sequencePlans[0]);

RwObject *takeAtomic(RwObject *object, void *atomic) {
    *(RpAtomic **)atomic = (RpAtomic *)(void *)object;
    return nullptr;
}

// The one atomic on the frame.
RpAtomic *atomicOn(RwFrame *frame) {
    RpAtomic *atomic = nullptr;
    RwFrameForAllObjects(frame, takeAtomic, &atomic);
    return atomic;
}

// The quaternion of `degrees` about axis `axis`; false for an angle
// outside the table.
bool turnKey(RwInt32 axis, RwInt32 degrees, RwReal key[4]) {
    const RwInt32 magnitude = degrees < 0 ? -degrees : degrees;
    for (const HalfAngle &half : halfAngles) {
        if (half.degrees != magnitude) continue;
        key[0] = key[1] = key[2] = 0.0f;
        key[axis] = degrees < 0 ? -half.sine : half.sine;
        key[3] = half.cosine;
        return true;
    }
    return false;
}

// Gives `frame` the rotation sequence of the plan for `bone` (none when
// the plan does not turn it, except the hips, and every bone when
// `everyBone`, which hold still), its spans `slow` times the plan's; false when the plan names an angle outside the
// table or the engine refuses.
bool addBoneSequence(RwFrame *frame, PlayerBone bone, const SequencePlan &plan, RwReal slow, bool everyBone) {
    const Turn still = {hips, x, {0, 0, 0, 0, 0}};
    const Turn *turn = bone == hips || everyBone ? &still : nullptr;
    for (RwInt32 t = 0; t < plan.numTurns; ++t) {
        if (plan.turns[t].bone == bone) turn = &plan.turns[t];
    }
    if (turn == nullptr) return true;
    RwReal keys[maxKeys * 4];
    RpAnimInterpolator spans[maxKeys - 1];
    for (RwInt32 k = 0; k < plan.numKeys; ++k) {
        if (!turnKey(turn->axis, turn->degrees[k], &keys[4 * k])) return false;
        if (k > 0) spans[k - 1] = RpAnimInterpolator{k - 1, k, plan.span * slow};
    }
    const KzSequenceDesc desc = {plan.name, rpANIMSEQUENCEROTATE, keys, plan.numKeys, spans,
                                 plan.numKeys - 1};
    return kzFrameAddSequence(frame, &desc) != FALSE;
}

// A game character's hips also move: they stay at their joint, bob while
// running and sink to the ground while lying (so that the body lies on
// it). A game character's sequences turn every bone and place the hips,
// so none leaves a limb where another put it.
bool addHipsTranslation(RwFrame *frame, const SequencePlan &plan, const RwV3d &joint, RwReal scale, RwReal slow) {
    RwReal keys[maxKeys * 3];
    RpAnimInterpolator spans[maxKeys - 1];
    for (RwInt32 k = 0; k < plan.numKeys; ++k) {
        RwReal y = joint.y;
        if (std::strcmp(plan.name, "run") == 0 && k % 2 == 1) y += 0.06f * scale;
        if (std::strcmp(plan.name, "lying") == 0) y = 0.14f * scale;
        keys[3 * k] = joint.x;
        keys[3 * k + 1] = y;
        keys[3 * k + 2] = joint.z;
        if (k > 0) spans[k - 1] = RpAnimInterpolator{k - 1, k, plan.span * slow};
    }
    const KzSequenceDesc desc = {plan.name, rpANIMSEQUENCETRANSLATE, keys, plan.numKeys, spans, plan.numKeys - 1};
    return kzFrameAddSequence(frame, &desc) != FALSE;
}

RwV3d scaled(const RwV3d &v, RwReal scale) { return RwV3d{v.x * scale, v.y * scale, v.z * scale}; }

// The bone frames under `root`, placed at their joints, tagged and given
// their sequences; false when one cannot be made (the root owns what was).
bool addBoneFrames(RwFrame *root, RwFrame *frames[boneCount], const KzPlayerStyle &style) {
    for (RwInt32 b = 0; b < boneCount; ++b) {
        RwFrame *frame = RwFrameCreate();
        if (frame == nullptr) return false;
        const BoneDesc &bone = bones[b];
        RwV3d position = bone.joint;
        if (bone.parent >= 0) RwV3dSub(&position, &bone.joint, &bones[bone.parent].joint);
        position = scaled(position, style.scale);
        RwFrameTranslate(frame, &position, rwCOMBINEOPREPLACE);
        RwFrameAddChild(bone.parent >= 0 ? frames[bone.parent] : root, frame);
        RpAnimFrameSetTag(frame, b + 1);
        frames[b] = frame;
    }
    // The match plays a game character's sequences at twice their speed.
    const RwReal slow = style.game ? 2.0f : 1.0f;
    for (const SequencePlan &plan : sequencePlans) {
        for (RwInt32 b = 0; b < boneCount; ++b) {
            if (!addBoneSequence(frames[b], (PlayerBone)b, plan, slow, style.game != FALSE)) return false;
        }
        if (style.game && !addHipsTranslation(frames[hips], plan, scaled(bones[hips].joint, style.scale), style.scale, slow)) {
            return false;
        }
    }
    return true;
}

KzBox scaledBox(const KzBox &box, RwReal scale) {
    return KzBox{scaled(box.lower, scale), scaled(box.upper, scale), box.material};
}

}  // namespace

namespace {

// A game character's body, rounded: tapered limbs, a chest and hips, a head
// with hair, shoes, and a racket whose oval frame holds its strings; built
// in metres bone by bone (each bone's vertices together) and scaled. The
// tags give each vertex its bone.
void gameBody(const KzPlayerStyle &style, KzMesh *mesh, std::vector<RwInt32> *tags) {
    enum { skin, shirt, shorts, racketLook, hair, white };
    const RwRGBA full = {255, 255, 255, 255};
    auto done = [&](PlayerBone bone) { tags->resize(mesh->vertices.size(), bone + 1); };
    for (int side = 0; side < 2; ++side) {
        const RwReal x = side == 0 ? -0.12f : 0.12f;
        kzMeshAddTube(mesh, {x, 0.82f, 0.0f}, {x, 0.42f, 0.0f}, 0.085f, 0.065f, skin, full, 8);
        done(side == 0 ? upperLegL : upperLegR);
        kzMeshAddTube(mesh, {x, 0.42f, 0.0f}, {x, 0.07f, 0.0f}, 0.065f, 0.045f, skin, full, 8);
        kzMeshAddSphere(mesh, {x, 0.05f, 0.04f}, {0.065f, 0.05f, 0.12f}, white, full, 8, 4);
        done(side == 0 ? lowerLegL : lowerLegR);
    }
    kzMeshAddTube(mesh, {0.0f, 0.74f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.2f, 0.21f, shorts, full, 10);
    done(hips);
    kzMeshAddTube(mesh, {0.0f, 0.98f, 0.0f}, {0.0f, 1.42f, 0.0f}, 0.19f, 0.23f, shirt, full, 10);
    kzMeshAddSphere(mesh, {0.0f, 1.42f, 0.0f}, {0.25f, 0.09f, 0.14f}, shirt, full, 10, 4);
    kzMeshAddTube(mesh, {0.0f, 1.46f, 0.0f}, {0.0f, 1.55f, 0.0f}, 0.05f, 0.05f, skin, full, 6);
    done(torso);
    kzMeshAddSphere(mesh, {0.0f, 1.66f, 0.0f}, {0.11f, 0.13f, 0.115f}, skin, full, 10, 6);
    kzMeshAddSphere(mesh, {0.0f, 1.7f, -0.02f}, {0.12f, 0.11f, 0.12f}, hair, full, 10, 5);
    done(head);
    for (int side = 0; side < 2; ++side) {
        const RwReal x = side == 0 ? -0.32f : 0.32f;
        kzMeshAddTube(mesh, {x, 1.45f, 0.0f}, {x, 1.18f, 0.0f}, 0.06f, 0.05f, shirt, full, 8);
        done(side == 0 ? upperArmL : upperArmR);
        kzMeshAddTube(mesh, {x, 1.18f, 0.0f}, {x, 0.97f, 0.0f}, 0.045f, 0.038f, skin, full, 8);
        kzMeshAddSphere(mesh, {x, 0.94f, 0.02f}, {0.045f, 0.05f, 0.045f}, skin, full, 6, 4);
        done(side == 0 ? lowerArmL : lowerArmR);
    }
    // The racket in the right hand: a handle up from the grip and an oval
    // frame round a face of strings, in the x-y plane.
    const RwV3d centre = {0.32f, 1.36f, 0.05f};
    kzMeshAddTube(mesh, {0.32f, 0.9f, 0.05f}, {0.32f, 1.21f, 0.05f}, 0.018f, 0.014f, racketLook, full, 6);
    const RwInt32 bars = 14;
    for (RwInt32 i = 0; i < bars; ++i) {
        const RwReal a0 = 6.2831853f * (RwReal)i / bars, a1 = 6.2831853f * (RwReal)(i + 1) / bars;
        kzMeshAddTube(mesh, {centre.x + 0.11f * std::cos(a0), centre.y + 0.15f * std::sin(a0), centre.z},
                      {centre.x + 0.11f * std::cos(a1), centre.y + 0.15f * std::sin(a1), centre.z}, 0.012f, 0.012f,
                      racketLook, full, 4);
    }
    std::vector<RwV2d> face;
    for (RwInt32 i = 0; i < 16; ++i) {
        const RwReal a = 6.2831853f * (RwReal)i / 16.0f;
        face.push_back(RwV2d{0.105f * std::cos(a), 0.145f * std::sin(a)});
    }
    kzMeshAddFlatOutline(mesh, centre, face, white, full, TRUE);
    done(racket);
    for (KzVertex &v : mesh->vertices) {
        v.position = RwV3d{v.position.x * style.scale, v.position.y * style.scale, v.position.z * style.scale};
    }
}

RpClump *gamePlayerClump(const KzPlayerStyle *style) {
    KzMesh mesh;
    std::vector<RwInt32> tags;
    gameBody(*style, &mesh, &tags);
    const KzMaterialDesc looks[6] = {{nullptr, style->skin},   {nullptr, style->shirt}, {nullptr, style->shorts},
                                     {nullptr, style->racket}, {nullptr, style->hair},  {nullptr, {245, 245, 245, 255}}};
    std::vector<RpMaterial *> materials;
    if (!kzMaterialsCreate(looks, 6, &materials)) return nullptr;
    RpGeometry *geometry = kzMeshGeometry(&mesh, materials, rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTRISTRIP);
    kzMaterialsDestroy(&materials);
    if (geometry == nullptr) return nullptr;
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpAtomic *atomic = RpAtomicCreate();
    if (clump == nullptr || root == nullptr || atomic == nullptr) {
        if (atomic != nullptr) RpAtomicDestroy(atomic);
        if (root != nullptr) RwFrameDestroy(root);
        if (clump != nullptr) RpClumpDestroy(clump);
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    RwFrameTranslate(root, &origin, rwCOMBINEOPREPLACE);
    RpClumpSetFrame(clump, root);
    RpAtomicSetFrame(atomic, root);
    RpClumpAddAtomic(clump, atomic);
    RwFrame *frames[boneCount] = {};
    const bool made = addBoneFrames(root, frames, *style) && RpBoneClumpInitialize(clump) == clump &&
                      _rpBodyLinkBonesByMap(clump, tags.data()) == clump &&
                      RpBoneGeometryGetData(RpAtomicGetGeometry(atomic))->boneList != nullptr;
    if (!made) {
        RpClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}

}  // namespace

RpClump *kzSkinnedPlayerClumpCreate(void) { return kzStyledPlayerClumpCreate(&sampleStyle); }

RpClump *kzStyledPlayerClumpCreate(const KzPlayerStyle *style) {
    if (style->game) return gamePlayerClump(style);
    // The skin: every box in one atomic on the root frame.
    std::vector<PlayerBox> parts(bodyParts, bodyParts + boxCount);
    std::vector<KzBox> boxes;
    for (const PlayerBox &part : parts) boxes.push_back(scaledBox(part.box, style->scale));
    const KzPartDesc skin = {-1, {0.0f, 0.0f, 0.0f}, boxes.data(), (RwInt32)boxes.size(), nullptr, 0};
    const KzMaterialDesc materials[playerMaterialCount] = {
        {nullptr, style->skin}, {nullptr, style->shirt}, {nullptr, style->shorts}, {nullptr, style->racket}, {nullptr, style->hair}};
    RpClump *clump = kzRigidModelCreate(&skin, 1, materials, playerHair);
    if (clump == nullptr) return nullptr;
    RwFrame *root = RpClumpGetFrame(clump);
    RpGeometry *geometry = RpAtomicGetGeometry(atomicOn(root));
    // The boxes' vertices follow each other, the same number a box.
    std::vector<RwInt32> tagMap;
    const RwInt32 perBox = geometry->numVertices / (RwInt32)parts.size();
    for (RwInt32 v = 0; v < geometry->numVertices; ++v) {
        tagMap.push_back(parts[(size_t)(v / perBox)].bone + 1);
    }
    RwFrame *frames[boneCount] = {};
    // The bones take the pose of the frames just made as their bind pose;
    // the runs of the map are what the file keeps.
    const bool made = addBoneFrames(root, frames, *style) && RpBoneClumpInitialize(clump) == clump &&
                      _rpBodyLinkBonesByMap(clump, tagMap.data()) == clump &&
                      RpBoneGeometryGetData(geometry)->boneList != nullptr;
    if (!made) {
        RpClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}

RwInt32 kzSkinnedPlayerSequenceCount(void) { return sequenceCount; }

const RwChar *kzSkinnedPlayerSequenceName(RwInt32 role) {
    return role >= 0 && role < sequenceCount ? sequencePlans[role].name : nullptr;
}

RwInt32 kzSkinnedPlayerBoneTag(const RwChar *bone) {
    static const RwChar *const names[boneCount] = {
        "hips", "torso", "head", "upperArmL", "lowerArmL", "upperArmR", "lowerArmR", "racket",
        "upperLegL", "lowerLegL", "upperLegR", "lowerLegR"};
    for (RwInt32 b = 0; b < boneCount; ++b) {
        if (std::strcmp(names[b], bone) == 0) return b + 1;
    }
    return -1;
}

RwBool kzMakeSkinnedPlayerClump(const RwChar *, const RwChar *path) {
    return kzWriteNewClumpFile(kzSkinnedPlayerClumpCreate(), path);
}
