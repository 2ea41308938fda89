// The geometry module: its free list, creation and reference counting of
// geometry, morph targets and their bounding spheres, locking and the mesh
// header built at unlock, triangles and their materials, and the geometry
// plugin registry.
#include <cstring>

#include "geometrymod.h"
#include "objplugin.h"
#include "rwbbox.h"
#include "rwmatrix.h"
#include "rwpluginstream.h"
#include "worldmod.h"

// Builds and owns geometry in reference-counted objects drawn from a free list. RpGeometryCreate
// sizes the arrays and adds the first morph target; callers fill in positions, triangles and
// materials; RpGeometryUnlock turns the triangles into a mesh header, which a polygon lock throws
// away again. A material is referenced once by the geometry's list and once more by each triangle
// naming it, and RpGeometryDestroy gives back both kinds when the last geometry reference goes.
// Changes to flags, surface properties, morph targets and locks bump a state counter. The module
// must be opened first, since _rpGeometryModule holds the globals offset and the open count.
rpGeometryModuleRecord _rpGeometryModule = {-1, 0};
// The base object size is the bare struct; plugins extend it. _rpGeometryOpen reads the resulting
// totalSize as the free list's entry size, so that size must be settled before the module opens.
RwPluginRegistry _rpGeometryRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RpGeometry), 0);

namespace {

// Meaningful only after _rpGeometryOpen has stored the offset, because before that globalsOffset
// is still -1.
rpGeometryGlobals *geometryGlobals() {
    return RWENGINEGLOBALS(rpGeometryGlobals, _rpGeometryModule.globalsOffset);
}

// Geometries above this many triangles with a single morph target hand
// their positions to the mesh optimiser.
const RwInt32 optimiseWithPositionsAbove = 200;

// A block of count x size bytes through the memory interface; null with
// E_RW_NOMEM (the count asked reported) when it cannot be had.
void *allocArray(RwUInt64 count, RwUInt64 size) {
    // The product is taken in 64 bits so that it can be compared with SIZE_MAX before narrowing.
    // For example, 2,000,000,000 elements of 8 bytes make 16,000,000,000 bytes; where size_t has
    // 32 bits that exceeds 4,294,967,295, so RwMalloc is not called and the result is null.
    RwUInt64 bytes = count * size;
    void *block = nullptr;
    if (bytes <= (RwUInt64)SIZE_MAX) block = RwMalloc((size_t)bytes);
    if (block == nullptr) RPNOMEM(rpGEOMETRYMODULEID, bytes);
    return block;
}

void freeArray(void *array) {
    if (array != nullptr) RwFree(array);
}

// Frees the per-vertex arrays, every morph target and the morph target
// array (however far a failed add had grown it), the triangles, and the
// material list with its references.
void releaseStorage(RpGeometry *geometry) {
    // The pointers are cleared once freed, and null ones are skipped, so a geometry whose creation
    // stopped halfway can come through here as well as a complete one.
    freeArray(geometry->preLightColors);
    freeArray(geometry->texCoords);
    freeArray(geometry->vertexColors);
    geometry->preLightColors = nullptr;
    geometry->texCoords = nullptr;
    geometry->vertexColors = nullptr;
    // Removing from the end means no later targets have to be shifted down. Each removal lowers
    // numMorphTargets, which ends the loop.
    while (geometry->numMorphTargets > 0) {
        RpGeometryRemoveMorphTarget(geometry, geometry->numMorphTargets - 1);
    }
    freeArray(geometry->morphTarget);
    geometry->morphTarget = nullptr;
    // Only the array is freed. References that triangles hold on materials are not dropped here,
    // so RpGeometryDestroy must release them before calling this.
    freeArray(geometry->triangles);
    geometry->triangles = nullptr;
    rpMaterialListDeinitialize(&geometry->matList);
}

}  // namespace

void *_rpGeometryOpen(void *instance, RwInt32 offset, RwInt32 size) {
    if (size < rpGEOMETRYGLOBALSSIZE) return nullptr;
    // The offset has to be stored before the next line, since geometryGlobals() computes its
    // address from it.
    _rpGeometryModule.globalsOffset = offset;
    geometryGlobals()->geomFreeList = RwFreeListCreate(_rpGeometryRegistry.totalSize, 20);
    if (geometryGlobals()->geomFreeList == nullptr) return nullptr;
    // Counted only once the free list exists, so a failed open leaves the module marked as closed.
    _rpGeometryModule.numInstances++;
    return instance;
}

// Adapts RpGeometryDestroy to the free list's callback signature; the second argument is unused.
void rpGeometryTidyDestroyGeometry(void *geometry, void *) {
    RpGeometryDestroy((RpGeometry *)geometry);
}

void *_rpGeometryClose(void *instance, RwInt32, RwInt32) {
    rpGeometryGlobals *globals = geometryGlobals();
    if (globals->geomFreeList != nullptr) {
        // Geometries still in use are released while numInstances is still raised, because
        // RpGeometryDestroy checks that count. The count therefore drops only after the list is
        // gone.
        RwFreeListForAllUsed(globals->geomFreeList, rpGeometryTidyDestroyGeometry, nullptr);
        RwFreeListDestroy(globals->geomFreeList);
        globals->geomFreeList = nullptr;
    }
    _rpGeometryModule.numInstances--;
    return instance;
}

// ---- Creation, references, locking ------------------------------------------------

RpGeometry *RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format) {
    RWAPIFUNCTION();
    RWASSERT(numVerts >= 0);
    RWASSERT(numVerts < 65536);
    RWASSERT(numTriangles >= 0);
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    if (numVerts < 0 || numTriangles < 0) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_BADPARAM, "negative parameter passed");
        return nullptr;
    }
    // Triangles store vertex indices as RwUInt16. The largest count accepted is 65535, whose
    // highest index is 65534, so each vertex can be named by a triangle.
    if (numVerts >= 65536) {
        RPWORLDERROR(rpGEOMETRYMODULEID, E_RP_WORLD_TOOMANYVERTICES);
        return nullptr;
    }
    RpGeometry *geometry = (RpGeometry *)RwFreeListAlloc(geometryGlobals()->geomFreeList);
    if (geometry == nullptr) return nullptr;
    // The fields that releaseStorage reads are set by hand before the first array allocation. A
    // failure at any later step can then use the single cleanup path at the end without meeting
    // leftover values.
    rpMaterialListInitialize(&geometry->matList);
    geometry->object.type = rwGEOMETRY;
    geometry->object.subType = 0;
    geometry->object.flags = 0;
    geometry->object.privateFlags = 0;
    geometry->object.parent = nullptr;
    geometry->state = 0;
    geometry->lockFlags = 0;
    // The caller receives this first reference and gives it back with RpGeometryDestroy.
    geometry->refCount = 1;
    geometry->numTriangles = 0;
    geometry->numMorphTargets = 0;
    geometry->triangles = nullptr;
    geometry->preLightColors = nullptr;
    geometry->vertexColors = nullptr;
    geometry->texCoords = nullptr;
    geometry->mesh = nullptr;
    geometry->morphTarget = nullptr;
    // Flags and vertex count must both be in place before RpGeometryAddMorphTarget runs: it reads
    // the flags to decide on normals and the count to size its block.
    RpGeometrySetFlags(geometry, format);
    geometry->numVertices = numVerts;

    // Stays true while each step succeeds; once false, the remaining steps are skipped and control
    // falls through to the cleanup. Optional arrays are made only when the format asks for them
    // and there are vertices, so their pointers may be null in a valid geometry.
    bool made = true;
    if (numVerts > 0) {
        if (made && (format & rpGEOMETRYPRELIT) != 0) {
            geometry->preLightColors = (RwRGBA *)allocArray((RwUInt64)numVerts, sizeof(RwRGBA));
            made = geometry->preLightColors != nullptr;
        }
        if (made && (format & rpGEOMETRYTEXTURED) != 0) {
            geometry->texCoords =
                (RwTexCoords *)allocArray((RwUInt64)numVerts, sizeof(RwTexCoords));
            made = geometry->texCoords != nullptr;
        }
        if (made && (format & rpGEOMETRYVERTEXCOLORS) != 0) {
            geometry->vertexColors = (RwRGBA *)allocArray((RwUInt64)numVerts, sizeof(RwRGBA));
            made = geometry->vertexColors != nullptr;
        }
    }
    geometry->numTriangles = numTriangles;
    if (made && numTriangles > 0) {
        geometry->triangles = (RpTriangle *)allocArray((RwUInt64)numTriangles, sizeof(RpTriangle));
        made = geometry->triangles != nullptr;
        // Zeroed indices: a triangle the caller never sets still names
        // vertices inside the arrays whenever there are any.
        for (RwInt32 i = 0; made && i < numTriangles; ++i) {
            RpTriangle *triangle = &geometry->triangles[i];
            triangle->vertIndex[0] = triangle->vertIndex[1] = triangle->vertIndex[2] = 0;
            triangle->matIndex = rpTRIANGLENOMATERIAL;
        }
    }
    // Added even when there are no vertices, so a created geometry has morphTarget[0].
    // RpGeometryCreateSpace relies on this to store its sphere.
    if (made) made = RpGeometryAddMorphTarget(geometry) >= 0;
    if (made) {
        geometry->surfaceProps.ambient = 1.0f;
        geometry->surfaceProps.specular = 1.0f;
        geometry->surfaceProps.diffuse = 1.0f;
        // Plugin data is set up last, so constructors see a geometry whose arrays and first morph
        // target already exist.
        made = rwPluginRegistryInitObject(&_rpGeometryRegistry, geometry) != nullptr;
    }
    if (!made) {
        releaseStorage(geometry);
        RwFreeListFree(geometryGlobals()->geomFreeList, geometry);
        return nullptr;
    }
    return geometry;
}

RpGeometry *rpGeometryAddRef(RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Pairs with one RpGeometryDestroy call, which only lowers the count while other references
    // remain.
    geometry->refCount++;
    return geometry;
}

RwBool RpGeometryDestroy(RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, FALSE);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, FALSE);
    // TRUE here means the reference was dropped, not that the geometry is gone. With refCount 2
    // the first call leaves 1 and returns; the second reaches 0 and tears the object down.
    if (--geometry->refCount > 0) return TRUE;
    // Called for its side effect: the polygon bit makes it destroy the mesh header, if one was
    // built, before the materials and arrays go.
    RpGeometryLock(geometry, rpGEOMETRYLOCKALL);
    // Plugin destructors run before the storage is released, so the triangles, materials and morph
    // targets are still there for them to read.
    rwPluginRegistryDeInitObject(&_rpGeometryRegistry, geometry);
    // The triangles' own references go first; the list's go with the list.
    for (RwInt32 i = 0; i < geometry->numTriangles; ++i) {
        RpTriangle *triangle = &geometry->triangles[i];
        // The range test also passes over triangles without a material. It must run while the list
        // still exists, because the list supplies the material pointer whose reference is dropped.
        if (triangle->matIndex < geometry->matList.numMaterials) {
            RpMaterialDestroy(geometry->matList.materials[triangle->matIndex]);
        }
        triangle->matIndex = rpTRIANGLENOMATERIAL;
    }
    releaseStorage(geometry);
    RwFreeListFree(geometryGlobals()->geomFreeList, geometry);
    return TRUE;
}

RpGeometry *RpGeometryLock(RpGeometry *geometry, RwInt32 lockMode) {
    RWAPIFUNCTION();
    RWASSERT(!(lockMode & ~(rpGEOMETRYLOCKALL)));
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    // The state is a change counter, not a lock depth: RpGeometryUnlock does not lower it.
    geometry->state++;
    // Modes accumulate, so a vertex lock followed by a normals lock leaves both bits set.
    geometry->lockFlags = (RwUInt16)(geometry->lockFlags | (RwUInt16)lockMode);
    // Changing triangles makes the mesh stale, so it is dropped now and a later unlock rebuilds
    // it. Locks without the polygon bit keep the mesh.
    if ((lockMode & rpGEOMETRYLOCKPOLYGONS) != 0 && geometry->mesh != nullptr) {
        rpMeshDestroy(geometry->mesh);
        geometry->mesh = nullptr;
    }
    return geometry;
}

RpGeometry *RpGeometryUnlock(RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    // A mesh that is still present means no polygon lock was taken since it was built, so there is
    // nothing to rebuild. A geometry with no mesh yet goes on to build its first one.
    if (geometry->mesh != nullptr) return geometry;
    RpBuildMesh *buildMesh = rpBuildMeshCreate((RwUInt32)geometry->numTriangles);
    if (buildMesh == nullptr) return nullptr;
    for (RwInt32 i = 0; i < geometry->numTriangles; ++i) {
        const RpTriangle *triangle = &geometry->triangles[i];
        // A triangle without a material still enters the mesh, with a null material. The marker
        // has to be tested first because it is not an index into the list.
        RpMaterial *material =
            triangle->matIndex == rpTRIANGLENOMATERIAL
                ? nullptr
                : rpMaterialListGetMaterial(&geometry->matList, triangle->matIndex);
        rpBuildMeshAddTriangle(buildMesh, material, triangle->vertIndex[0], triangle->vertIndex[1],
                               triangle->vertIndex[2]);
    }
    const RwV3d *positions = nullptr;
    // The threshold is exclusive: 201 triangles with one morph target pass that target's
    // positions, while 200 triangles, or 201 with two targets, pass null.
    if (geometry->numTriangles > optimiseWithPositionsAbove && geometry->numMorphTargets == 1) {
        positions = geometry->morphTarget[0].verts;
    }
    RwInt32 strip = (geometry->object.flags & rpGEOMETRYTRISTRIP) != 0 ? 1 : 0;
    RpMeshHeader *header = rpMeshOptimise(buildMesh, strip, positions, 1);
    // On failure the build mesh is still this function's to destroy, and geometry->mesh stays
    // null, so a later unlock tries again. On success buildMesh is not touched again here.
    if (header == nullptr) {
        rpBuildMeshDestroy(buildMesh);
        return nullptr;
    }
    geometry->mesh = header;
    return geometry;
}

RpGeometry *RpGeometryTransform(RpGeometry *geometry, const RwMatrix *matrix) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || matrix == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Neither bit is the polygon one, so an existing mesh survives and the unlock at the end
    // returns at once. Only a geometry that had no mesh gets one built there.
    if (RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKNORMALS) == nullptr) {
        return nullptr;
    }
    RwInt32 numVerts = geometry->numVertices;
    for (RwInt32 i = 0; i < geometry->numMorphTargets; ++i) {
        RpMorphTarget *morphTarget = &geometry->morphTarget[i];
        if (morphTarget->verts != nullptr) {
            // Source and destination are the same array, so positions are transformed in place,
            // for each morph target in turn.
            RwV3dTransformPoints(morphTarget->verts, morphTarget->verts, numVerts, matrix);
        }
        if (morphTarget->normals != nullptr) {
            RwV3dTransformVectors(morphTarget->normals, morphTarget->normals, numVerts, matrix);
            // A matrix that scales also changes the length of the normals, so each is brought back
            // to unit length.
            for (RwInt32 v = 0; v < numVerts; ++v) {
                _rwV3dNormalize(&morphTarget->normals[v], &morphTarget->normals[v]);
            }
        }
        // Recomputed from the moved positions, which overwrites a sphere set earlier with
        // RpMorphTargetSetBoundingSphere.
        _rpMorphTargetCalcBoundingSphere(morphTarget, numVerts, &morphTarget->boundingSphere);
    }
    if (RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

RpGeometry *RpGeometryCreateSpace(RwReal radius) {
    RWAPIFUNCTION();
    RWASSERT(radius >= (RwReal)(0.0));
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    // Written as a negated comparison so that a NaN radius is refused along with negative ones;
    // zero is accepted.
    if (!(radius >= 0.0f)) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_BADPARAM, "negative radius");
        return nullptr;
    }
    // No vertices, triangles or flags: the geometry consists of its one morph target, and the
    // sphere written there gives it its extent.
    RpGeometry *geometry = RpGeometryCreate(0, 0, 0);
    if (geometry == nullptr) return nullptr;
    RwSphere *sphere = &geometry->morphTarget[0].boundingSphere;
    sphere->center.x = sphere->center.y = sphere->center.z = 0.0f;
    sphere->radius = radius;
    // Even with no triangles this goes through the mesh builder, so the geometry returned has a
    // mesh header.
    if (RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

RpGeometry *rpGeometryCreateLowPriority(RpMaterial *material, RwReal radius) {
    RWAPIFUNCTION();
    RWASSERT(material);
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(material == nullptr, rpGEOMETRYMODULEID, nullptr);
    // The smallest geometry that can carry a material: one vertex and one triangle with all three
    // corners on it. Its extent comes from the radius given, not from the positions.
    RpGeometry *geometry = RpGeometryCreate(1, 1, 0);
    if (geometry == nullptr) return nullptr;
    RwInt32 index = rpMaterialListAppendMaterial(&geometry->matList, material);
    if (index < 0) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpTriangle *triangle = &geometry->triangles[0];
    triangle->vertIndex[0] = triangle->vertIndex[1] = triangle->vertIndex[2] = 0;
    triangle->matIndex = (RwUInt16)index;
    // The append above is the list's reference; this one belongs to the triangle.
    // RpGeometryDestroy releases one for each, so leaving this out would drop the material once
    // too often.
    RpMaterialAddRef(material);
    RpMorphTarget *morphTarget = &geometry->morphTarget[0];
    // RpGeometryAddMorphTarget allocates positions without filling them in, so the single vertex
    // is placed at the origin here.
    morphTarget->verts[0].x = morphTarget->verts[0].y = morphTarget->verts[0].z = 0.0f;
    const RwSphere sphere = {{0.0f, 0.0f, 0.0f}, radius};
    RpMorphTargetSetBoundingSphere(morphTarget, &sphere);
    if (RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

// ---- Morph targets --------------------------------------------------------------

RwInt32 RpGeometryAddMorphTarget(RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, -1);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, -1);
    // Room for exactly one more target than are counted now. Growing may move the array, so
    // RpMorphTarget pointers obtained earlier must be fetched again after an add.
    RwUInt64 bytes = ((RwUInt64)geometry->numMorphTargets + 1) * sizeof(RpMorphTarget);
    RpMorphTarget *grown = nullptr;
    if (bytes <= (RwUInt64)SIZE_MAX) {
        grown = geometry->morphTarget == nullptr
                    ? (RpMorphTarget *)RwMalloc((size_t)bytes)
                    : (RpMorphTarget *)RwRealloc(geometry->morphTarget, (size_t)bytes);
    }
    if (grown == nullptr) {
        RPNOMEM(rpGEOMETRYMODULEID, bytes);
        return -1;
    }
    // Stored before anything else can fail, since the reallocation may have released the old
    // block. If the vertex allocation below fails, the spare slot stays uncounted and the next add
    // reuses it.
    geometry->morphTarget = grown;
    RpMorphTarget *morphTarget = &grown[geometry->numMorphTargets];
    morphTarget->parentGeom = geometry;
    morphTarget->boundingSphere.center.x = 0.0f;
    morphTarget->boundingSphere.center.y = 0.0f;
    morphTarget->boundingSphere.center.z = 0.0f;
    morphTarget->boundingSphere.radius = 0.0f;
    morphTarget->verts = nullptr;
    morphTarget->normals = nullptr;
    RwInt32 numVerts = geometry->numVertices;
    if (numVerts > 0) {
        bool withNormals = (geometry->object.flags & rpGEOMETRYNORMALS) != 0;
        // Positions and normals share one block. With 100 vertices and normals it holds 200
        // vectors, and the normals start at element 100; without normals it holds 100 and the
        // normals pointer stays null.
        size_t vectors = (size_t)numVerts * (withNormals ? 2 : 1);
        RwV3d *block = (RwV3d *)RwMalloc(vectors * sizeof(RwV3d));
        if (block == nullptr) {
            RPNOMEM(rpGEOMETRYMODULEID, (RwUInt64)numVerts * sizeof(RwV3d));
            return -1;
        }
        morphTarget->verts = block;
        if (withNormals) morphTarget->normals = block + numVerts;
    }
    // Raised only once the new target is complete, so a failed add leaves the visible targets as
    // they were. The index returned is the old count.
    geometry->numMorphTargets++;
    geometry->state++;
    return geometry->numMorphTargets - 1;
}

RpGeometry *RpGeometryRemoveMorphTarget(RpGeometry *geometry, RwInt32 morphTarget) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    // The getter does the range check; an index outside the targets yields null and nothing
    // changes.
    RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, morphTarget);
    if (target == nullptr) return nullptr;
    // This frees the normals too, because they lie in the same block; they must not be freed
    // separately.
    freeArray(target->verts);
    target->verts = nullptr;
    target->normals = nullptr;
    // The later targets slide down one place. Removing index 1 of 4 leaves 4 - 1 - 1 = 2 to move,
    // so the old indices 2 and 3 become 1 and 2. Held pointers to those targets then refer to
    // different ones. The array itself is not shrunk.
    RwInt32 later = geometry->numMorphTargets - morphTarget - 1;
    if (later > 0) std::memmove(target, target + 1, (size_t)later * sizeof(RpMorphTarget));
    geometry->numMorphTargets--;
    geometry->state++;
    return geometry;
}

RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, -1);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, -1);
    return geometry->numMorphTargets;
}

RpMorphTarget *RpGeometryGetMorphTarget(const RpGeometry *geometry, RwInt32 morphTarget) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    RWASSERT(geometry->morphTarget);
    RWASSERT((morphTarget >= 0) && (morphTarget < geometry->numMorphTargets));
    if (morphTarget < 0 || morphTarget >= geometry->numMorphTargets) return nullptr;
    return &geometry->morphTarget[morphTarget];
}

RwV3d *RpMorphTargetGetVertices(const RpMorphTarget *morphTarget) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(morphTarget == nullptr, rpGEOMETRYMODULEID, nullptr);
    return morphTarget->verts;
}

RwV3d *RpMorphTargetGetVertexNormals(const RpMorphTarget *morphTarget) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(morphTarget == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Null unless the normals flag was set when this target was added. Setting the flag later with
    // RpGeometrySetFlags does not create them.
    return morphTarget->normals;
}

RwSphere *RpMorphTargetGetBoundingSphere(RpMorphTarget *morphTarget) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(morphTarget == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Points into the geometry's morph target array, so adding or removing a target can invalidate
    // it.
    return &morphTarget->boundingSphere;
}

RpMorphTarget *RpMorphTargetSetBoundingSphere(RpMorphTarget *morphTarget,
                                              const RwSphere *boundingSphere) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(morphTarget == nullptr || boundingSphere == nullptr, rpGEOMETRYMODULEID, nullptr);
    RWASSERT(boundingSphere->radius >= (RwReal)(0.0));
    // The sphere is copied and taken as given, without comparing it to the positions. The
    // geometry's state counter is not raised.
    morphTarget->boundingSphere = *boundingSphere;
    return morphTarget;
}

const RpMorphTarget *RpMorphTargetCalcBoundingSphere(const RpMorphTarget *morphTarget,
                                                     RwSphere *boundingSphere) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(morphTarget == nullptr || boundingSphere == nullptr, rpGEOMETRYMODULEID, nullptr);
    // The result goes only to the caller's sphere; the one stored in the morph target stays as it
    // is. The vertex count comes from the parent geometry.
    _rpMorphTargetCalcBoundingSphere(morphTarget, morphTarget->parentGeom->numVertices,
                                     boundingSphere);
    return morphTarget;
}

RwBool _rpMorphTargetCalcBoundingSphere(const RpMorphTarget *morphTarget, RwInt32 numVerts,
                                        RwSphere *boundingSphere) {
    RWAPIFUNCTION();
    RwV3d center = {0.0f, 0.0f, 0.0f};
    RwReal maximum = 0.0f;
    // No positions: the sphere is the point at the origin.
    if (numVerts > 0 && morphTarget->verts != nullptr) {
        RwBBox box;
        RwBBoxCalculate(&box, morphTarget->verts, numVerts);
        // The centre is the middle of the bounding box, not the average of the points. For
        // positions (0,0,0) and (2,0,0) it is (1,0,0), the largest squared distance is 1, and the
        // final radius is 1.001.
        RwV3dAdd(&center, &box.sup, &box.inf);
        RwV3dScale(&center, &center, 0.5f);
        for (RwInt32 i = 0; i < numVerts; ++i) {
            RwV3d offset;
            RwV3dSub(&offset, &morphTarget->verts[i], &center);
            // Distances are compared squared, so one _rwRSqrt call after the loop is enough. That
            // call is skipped when the points coincide and the maximum is still zero.
            RwReal distance = RwV3dDotProduct(&offset, &offset);
            if (distance > maximum) maximum = distance;
        }
        if (maximum > 0.0f) maximum = _rwRSqrt(&maximum);
    }
    boundingSphere->center = center;
    // The slight enlargement keeps the outermost points inside despite rounding.
    boundingSphere->radius = maximum * 1.001f;
    return TRUE;
}

// ---- Arrays, counts and properties --------------------------------------------------

#define GEOMETRYGETTER(type, name, failure, expression)                           \
    type name(const RpGeometry *geometry) {                                       \
        RWAPIFUNCTION();                                                          \
        RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, failure); \
        RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, failure);            \
        return expression;                                                        \
    }

// In the getters below, a failed check gives -1 for counts and null for arrays. For flags and
// state it gives 0, which is also a legitimate value, so the result alone does not reveal a
// failure. Array getters return the live arrays, not copies, and null where the geometry was
// created without them.
GEOMETRYGETTER(RwInt32, RpGeometryGetNumVertices, -1, geometry->numVertices)
GEOMETRYGETTER(RwInt32, RpGeometryGetNumTriangles, -1, geometry->numTriangles)
GEOMETRYGETTER(RpTriangle *, RpGeometryGetTriangles, nullptr, geometry->triangles)
GEOMETRYGETTER(RwRGBA *, RpGeometryGetPreLightColors, nullptr, geometry->preLightColors)
GEOMETRYGETTER(RwRGBA *, RpGeometryGetVertexColors, nullptr, geometry->vertexColors)
GEOMETRYGETTER(RwTexCoords *, RpGeometryGetVertexTexCoords, nullptr, geometry->texCoords)
GEOMETRYGETTER(RwUInt32, RpGeometryGetFlags, 0, geometry->object.flags)
GEOMETRYGETTER(RwUInt8, RpGeometryGetState, 0, geometry->state)
GEOMETRYGETTER(RwInt32, RpGeometryGetNumMaterials, -1, geometry->matList.numMaterials)

RwSurfaceProperties *RpGeometryGetSurfaceProperties(RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    // The live properties are returned; writing through the pointer does not raise the state
    // counter, as RpGeometrySetSurfaceProperties does.
    return &geometry->surfaceProps;
}

RpGeometry *RpGeometrySetFlags(RpGeometry *geometry, RwUInt32 flags) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Only the low eight bits are kept: 0x1F3 is stored as 0xF3. No arrays are created or freed to
    // match, so a flag set here can name data the geometry does not have.
    geometry->object.flags = (RwUInt8)flags;
    geometry->state++;
    return geometry;
}

RpGeometry *RpGeometrySetSurfaceProperties(RpGeometry *geometry,
                                           const RwSurfaceProperties *surfaceProperties) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || surfaceProperties == nullptr, rpGEOMETRYMODULEID, nullptr);
    geometry->surfaceProps = *surfaceProperties;
    geometry->state++;
    return geometry;
}

// ---- Triangles and materials ----------------------------------------------------------

RpGeometry *RpGeometryTriangleSetVertexIndices(const RpGeometry *geometry, RpTriangle *triangle,
                                               RwUInt16 vert1, RwUInt16 vert2, RwUInt16 vert3) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || triangle == nullptr, rpGEOMETRYMODULEID, nullptr);
    RWASSERT(vert1 < geometry->numVertices);
    RWASSERT(vert2 < geometry->numVertices);
    RWASSERT(vert3 < geometry->numVertices);
    // The three indices are checked together before any is written, so a bad one leaves the
    // triangle unchanged. With 4 vertices, 3 is the highest index accepted.
    if (vert1 >= geometry->numVertices || vert2 >= geometry->numVertices ||
        vert3 >= geometry->numVertices) {
        RWERRORID(rpGEOMETRYMODULEID, E_RW_BADPARAM, "Invalid vertex index");
        return nullptr;
    }
    // A mesh already built keeps the old indices; it follows this change only after a lock with
    // the polygon bit and an unlock.
    triangle->vertIndex[0] = vert1;
    triangle->vertIndex[1] = vert2;
    triangle->vertIndex[2] = vert3;
    return const_cast<RpGeometry *>(geometry);
}

const RpGeometry *RpGeometryTriangleGetVertexIndices(const RpGeometry *geometry,
                                                     const RpTriangle *triangle, RwUInt16 *vert1,
                                                     RwUInt16 *vert2, RwUInt16 *vert3) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || triangle == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Each output is optional, so a caller can pass null for the corners it does not need.
    if (vert1 != nullptr) *vert1 = triangle->vertIndex[0];
    if (vert2 != nullptr) *vert2 = triangle->vertIndex[1];
    if (vert3 != nullptr) *vert3 = triangle->vertIndex[2];
    return geometry;
}

RpMaterial *RpGeometryGetMaterial(const RpGeometry *geometry, RwInt32 matNum) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, nullptr);
    RWASSERT((matNum >= 0) && (matNum < geometry->matList.numMaterials));
    if (matNum < 0 || matNum >= geometry->matList.numMaterials) {
        RPWORLDERROR(rpGEOMETRYMODULEID, E_RP_WORLD_MATRANGE);
        return nullptr;
    }
    // The pointer is borrowed: no reference is added, so a caller who keeps it must take its own.
    return geometry->matList.materials[matNum];
}

RpMaterial *RpGeometryTriangleGetMaterial(const RpGeometry *geometry, const RpTriangle *triangle) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || triangle == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Having no material is a normal case, so it returns null here before RpGeometryGetMaterial
    // would report a range error.
    if (triangle->matIndex == rpTRIANGLENOMATERIAL) return nullptr;
    return RpGeometryGetMaterial(geometry, triangle->matIndex);
}

RpGeometry *RpGeometryTriangleSetMaterial(RpGeometry *geometry, RpTriangle *triangle,
                                          RpMaterial *material) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || triangle == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Looked up now because the index it depends on is overwritten below.
    RpMaterial *old = RpGeometryTriangleGetMaterial(geometry, triangle);
    if (material != nullptr) {
        // A material already listed is reused, so it appears once however many triangles name it.
        // With the list {A, B}, moving a triangle from A to B finds index 1, adds a reference to B
        // and drops one from A; A stays listed.
        RwInt32 index = findGeomMatIndex(&geometry->matList, material);
        if (index < 0) index = rpMaterialListAppendMaterial(&geometry->matList, material);
        // A failed append returns before the triangle or any reference has changed.
        if (index < 0) return nullptr;
        triangle->matIndex = (RwUInt16)index;
        RpMaterialAddRef(material);
    } else {
        triangle->matIndex = rpTRIANGLENOMATERIAL;
    }
    // Released after the new reference is taken, so setting the same material again raises its
    // count and lowers it back without dipping in between.
    if (old != nullptr) RpMaterialDestroy(old);
    return geometry;
}

RpGeometry *RpGeometryForAllMaterials(RpGeometry *geometry, RpMaterialCallBack fpCallBack,
                                      void *data) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || fpCallBack == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Walks the list rather than the triangles, so a material that no triangle uses any more is
    // still visited. A null from the callback ends the walk early, but the geometry is returned
    // all the same.
    for (RwInt32 i = 0; i < geometry->matList.numMaterials; ++i) {
        if (fpCallBack(geometry->matList.materials[i], data) == nullptr) break;
    }
    return geometry;
}

RpGeometry *RpGeometryForAllMeshes(RpGeometry *geometry, RpMeshCallBack fpCallBack, void *data) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, nullptr);
    RPCHECKNULL(geometry == nullptr || fpCallBack == nullptr, rpGEOMETRYMODULEID, nullptr);
    // Before the first unlock, or after a polygon lock, there is no mesh, and null is returned
    // without calling the callback.
    if (geometry->mesh == nullptr) return nullptr;
    if (rpMeshHeaderForAllMeshes(geometry->mesh, fpCallBack, data) == nullptr) return nullptr;
    return geometry;
}

// ---- Plugins -------------------------------------------------------------------

RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                                 RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // The open count is passed along because geometry entries get their size when the module
    // opens; a block added after that would not fit in them.
    return _rpObjectRegisterPlugin(&_rpGeometryRegistry, _rpGeometryModule.numInstances,
                                   rpGEOMETRYMODULEID, size, pluginID, constructCB, destructCB,
                                   copyCB);
}

RwInt32 RpGeometryRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                       RwPluginStreamWriteFn writeCB,
                                       RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rpObjectRegisterPluginStream(&_rpGeometryRegistry, rpGEOMETRYMODULEID, pluginID, readCB,
                                         writeCB, getSizeCB);
}

RwInt32 RpGeometryGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    // The offset is measured within a geometry object, and is how a plugin finds its own data
    // there.
    return rwPluginRegistryGetPluginOffset(&_rpGeometryRegistry, pluginID);
}

RwBool RpGeometryValidatePlugins(const RpGeometry *geometry) {
    RWAPIFUNCTION();
    RPCHECKOPEN(_rpGeometryModule.numInstances, rpGEOMETRYMODULEID, FALSE);
    RPCHECKNULL(geometry == nullptr, rpGEOMETRYMODULEID, FALSE);
    return rwPluginRegistryValidateObject(&_rpGeometryRegistry, geometry);
}
