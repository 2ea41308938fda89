// Skinning a character each frame: RpBoneClumpSkinUpdate on a skin of
// 1,000 vertices in 20 runs, one bone each, beside the same runs moved by
// one RwV3dTransformPoints each without the bone walk, the floor any skin
// update pays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bonetest.h"

namespace {

// Measures the full skin update and the bare point transforms on identical skins, so that the
// difference is the cost of the bone work. Both benchmarks share one engine and build a chain of
// their own outside the timed loop. The bare version reads the run list and bind copies that
// initialising and linking the chain left in the geometry.
constexpr RwInt32 boneCount = 20;
constexpr RwInt32 vertsPerBone = 50;

void quietHandler(RwDebugType, const RwChar *) {}

// The statics are set up on the first call and reused by later ones, so the plugins attach once
// per process.
void ensureEngine() {
    static kztest::WorldEngine engine;
    static const bool up = engine.Up({}, [](void *) {
        return RpWorldPluginAttach() != FALSE && RpBonePluginAttach() != FALSE &&
               RpAnimPluginAttach() != FALSE;
    });
    if (!up) std::abort();
    RwDebugSetHandler(quietHandler);
}

// A chain of 20 bone frames a unit apart along x under the root, whose
// skin (no normals) has 50 vertices around each bone, linked by tag.
struct Chain {
    RpClump *clump;
    RwFrame *bones[boneCount];
    RpGeometry *skin;
};

Chain makeChain() {
    Chain chain{};
    chain.clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpClumpSetFrame(chain.clump, root);
    RwFrame *parent = root;
    for (RwInt32 b = 0; b < boneCount; ++b) {
        RwFrame *frame = RwFrameCreate();
        // Bone 0 sits on the root and each later one a unit from its parent, so bone b lies at x =
        // b.
        const RwV3d step = {b == 0 ? 0.0f : 1.0f, 0, 0};
        RwFrameTranslate(frame, &step, rwCOMBINEOPREPLACE);
        // Tags start at 1; -1 would mean untagged, and the frame would get no bone.
        RpAnimFrameSetTag(frame, b + 1);
        RwFrameAddChild(parent, frame);
        chain.bones[b] = parent = frame;
    }
    const RwInt32 n = boneCount * vertsPerBone;
    chain.skin = RpGeometryCreate(n, 0, 0);
    std::vector<RwInt32> tags;
    for (RwInt32 v = 0; v < n; ++v) {
        // Neighbouring vertices go to different bones, so linking has to sort them into runs.
        // Vertex 23 belongs to bone 3 at x = 3.02 and ends up in the run starting at 150.
        const RwInt32 bone = v % boneCount;
        chain.skin->morphTarget[0].verts[v] = RwV3d{(RwReal)bone + 0.01f * (RwReal)(v % 7), 0.2f, 0.1f};
        tags.push_back(bone + 1);
    }
    RpGeometryUnlock(chain.skin);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, chain.skin, 0);
    // Drops the creator's reference. The atomic holds its own, so chain.skin stays valid while the
    // clump lives.
    RpGeometryDestroy(chain.skin);
    // Initialising and linking look for the skin on the root frame.
    RpAtomicSetFrame(atomic, root);
    RpClumpAddAtomic(chain.clump, atomic);
    // The order matters: linking needs the bones and the geometry data that initialising creates,
    // and reorders the bind copies together with the vertices.
    if (RpBoneClumpInitialize(chain.clump) == nullptr ||
        _rpBodyLinkBonesByMap(chain.clump, tags.data()) == nullptr) {
        std::abort();
    }
    return chain;
}

void BM_BoneClumpSkinUpdate(benchmark::State &state) {
    ensureEngine();
    Chain chain = makeChain();
    const RwV3d axis = {0, 0, 1};
    for (auto _ : state) {
        // Turns bone 1 about bone 0's origin and carries bones 2 to 19 along, so the pose changes
        // on each pass.
        RwFrameRotate(chain.bones[1], &axis, 1.0f, rwCOMBINEOPAFTER);
        RpBoneClumpSkinUpdate(chain.clump);
        benchmark::DoNotOptimize(chain.skin->morphTarget[0].verts[0]);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * boneCount * vertsPerBone);
    RpClumpDestroy(chain.clump);
}
BENCHMARK(BM_BoneClumpSkinUpdate);

void BM_TransformRunsAlone(benchmark::State &state) {
    ensureEngine();
    Chain chain = makeChain();
    const RpBoneGeometryData *data = RpBoneGeometryGetData(chain.skin);
    RwMatrix turn;
    RwMatrixSetIdentity(&turn);
    const RwV3d axis = {0, 0, 1};
    for (auto _ : state) {
        RwMatrixRotate(&turn, &axis, 1.0f, rwCOMBINEOPAFTER);
        // An entry with no vertices ends the list.
        for (const RpBoneListEntry *run = data->boneList; run->numVertices != 0; ++run) {
            // Reading from the bind copies keeps passes from piling up in the vertices; only the
            // matrix accumulates.
            RwV3dTransformPoints(chain.skin->morphTarget[0].verts + run->firstVertex,
                                 data->bindVertices + run->firstVertex, run->numVertices, &turn);
        }
        benchmark::DoNotOptimize(chain.skin->morphTarget[0].verts[0]);
    }
    // Counts 1,000 vertices a pass, as the other benchmark does, so the two rates compare
    // directly.
    state.SetItemsProcessed((int64_t)state.iterations() * boneCount * vertsPerBone);
    RpClumpDestroy(chain.clump);
}
BENCHMARK(BM_TransformRunsAlone);

}  // namespace
