// The world sector module: world and plane sectors, polygon instancing,
// collision tree sizes, the walks over a sector tree and the sector plugin
// registry.
#include "objplugin.h"
#include "rpcollision.h"
#include "worldmod.h"
#include "worldobj.h"

// Builds, walks and takes apart the sector trees of a world. Inner nodes are plane sectors with a
// non-negative type and leaves are world sectors with a negative one; the tree code tells them
// apart by that sign alone. Leaves come from _rpWorldSectorCreate, are joined upward by
// _rpSectorJoinSubtrees, and are deinstanced before their memory is freed. The plugin registry
// decides how large a leaf is, so creation, deinstancing and registration share it. The open count
// feeds the checks of several public calls.
rpWorldModuleRecord sectorModule = {-1, 0};
RwPluginRegistry _rpSectorRegistry = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RpWorldSector), 0);

namespace {

// _rpCollSectorFindSize counts three bytes per node, node 0 included, so the last node of a
// 128-node tree gives 3 * 127 + 3 = 384 bytes, which is 3 * 128.
static_assert(rpCOLLSECTORBLOCKSIZE == 3 * rpCOLLTREEMAXNODES,
              "a sector's collision block holds the largest tree");

// Expands to two statements, so it cannot be the body of an unbraced if. The failure value has to
// suit the return type of the function it stands in.
#define SECTORCHECKS(failure, isNull)                                  \
    RPCHECKOPEN(sectorModule.numInstances, rpSECTORMODULEID, failure); \
    RPCHECKNULL(isNull, rpSECTORMODULEID, failure)

void destroySectorTies(RpWorldSector *sector) {
    RwLinkList *atomicLists[2] = {&sector->collAtomicsInWorldSector,
                                  &sector->noCollAtomicsInWorldSector};
    for (RwLinkList *list : atomicLists) {
        RwLLLink *cur = rwLinkListGetFirstLLLink(list);
        while (cur != rwLinkListGetTerminator(list)) {
            // Read before the destroy, because the link lives inside the tie that goes away.
            RwLLLink *next = cur->next;
            rpTieDestroy(rwLLLinkGetData(cur, RpTie, lWorldSector));
            cur = next;
        }
    }
    RwLLLink *cur = rwLinkListGetFirstLLLink(&sector->lightsInWorldSector);
    while (cur != rwLinkListGetTerminator(&sector->lightsInWorldSector)) {
        RwLLLink *next = cur->next;
        rpLightTieDestroy(rwLLLinkGetData(cur, RpLightTie, lWorldSector));
        cur = next;
    }
}

void freeIfSet(void *memory) {
    if (memory != nullptr) RwFree(memory);
}

}  // namespace

// ---- Module -----------------------------------------------------------------

void *_rpSectorOpen(void *instance, RwInt32 offset, RwInt32) {
    sectorModule.globalsOffset = offset;
    sectorModule.numInstances++;
    return instance;
}

void *_rpSectorClose(void *instance, RwInt32, RwInt32) {
    sectorModule.numInstances--;
    return instance;
}

// ---- Sectors ----------------------------------------------------------------

RwUInt8 RpWorldSectorGetState(const RpWorldSector *sector) {
    RWAPIFUNCTION();
    SECTORCHECKS(0, sector == nullptr);
    return sector->state;
}

RwUInt16 RpWorldSectorGetNumVertices(const RpWorldSector *sector) {
    RWAPIFUNCTION();
    SECTORCHECKS(0, sector == nullptr);
    return sector->numVertices;
}

RwUInt16 RpWorldSectorGetNumPolygons(const RpWorldSector *sector) {
    RWAPIFUNCTION();
    SECTORCHECKS(0, sector == nullptr);
    return sector->numPolygons;
}

const RwBBox *RpWorldSectorGetBBox(const RpWorldSector *sector) {
    RWAPIFUNCTION();
    SECTORCHECKS(nullptr, sector == nullptr);
    return &sector->boundingBox;
}

RpWorldSector *RpWorldSectorRender(RpWorldSector *sector) {
    RWAPIFUNCTION();
    SECTORCHECKS(nullptr, sector == nullptr);
    // The render callback belongs to the world, not the sector, so the curWorld global must be set
    // before this call; without it nothing is drawn and the result is null.
    RpWorld *world = (RpWorld *)RWSRCGLOBAL(curWorld);
    RWASSERT(world);
    if (world == nullptr) return nullptr;
    return world->renderCallBack(sector);
}

RpWorldSector *RpWorldSectorForAllMeshes(RpWorldSector *sector, RpMeshCallBack fpCallBack,
                                         void *data) {
    RWAPIFUNCTION();
    SECTORCHECKS(nullptr, sector == nullptr || fpCallBack == nullptr);
    // A sector without a mesh header gives null just as a mesh walk that came back null does, so
    // the result does not tell the two apart.
    if (sector->mesh == nullptr) return nullptr;
    if (rpMeshHeaderForAllMeshes(sector->mesh, fpCallBack, data) == nullptr) return nullptr;
    return sector;
}

// Copies one polygon's corners and material out of the sector's arrays. The polygon index and all
// three vertex indices are checked before the first write, so a range error leaves the caller's
// vertices and material as they were.
RpWorldSector *rpWorldSectorInstancePolygon(const RpMaterialList *matList, RwUInt32 flags,
                                            RpWorldSector *sector, RwInt32 index,
                                            RpWorldVertex *vertices, RpMaterial **material) {
    RWAPIFUNCTION();
    RPCHECKNULL(matList == nullptr || sector == nullptr || vertices == nullptr ||
                    material == nullptr,
                rpSECTORMODULEID, nullptr);
    if (index < 0 || index >= (RwInt32)sector->numPolygons) {
        RWERRORID(rpSECTORMODULEID, E_RW_RANGE);
        return nullptr;
    }
    const RpPolygon *polygon = &sector->polygons[index];
    for (RwUInt8 v : polygon->vertIndex) {
        // Stored polygons may name vertices a sector does not have.
        if (v >= sector->numVertices) {
            RWERRORID(rpSECTORMODULEID, E_RW_RANGE);
            return nullptr;
        }
    }
    *material = rpMaterialListGetMaterial(matList,
                                          (RwInt32)sector->matListWindowBase + polygon->matIndex);
    // Worlds without normals have no array to read: their normal fields
    // keep what the caller put there, as the other optional fields do.
    const bool normals = (flags & rpWORLDNORMALS) != 0 && sector->normals != nullptr;
    // An optional field needs both its flag and its array; with either absent the output field is
    // left alone.
    const bool texCoords = (flags & rpWORLDTEXTURED) != 0 && sector->texCoords != nullptr;
    const bool colours = (flags & rpWORLDCOLORED) != 0 && sector->color != nullptr;
    for (int corner = 0; corner < 3; ++corner) {
        RwUInt8 v = polygon->vertIndex[corner];
        RpWorldVertex *out = &vertices[corner];
        out->objVertex = sector->vertices[v];
        if (normals) {
            const RpVertexNormal *n = &sector->normals[v];
            // Stored normals are integers in steps of 1/128: a component of 64 becomes 64 *
            // 0.0078125 = 0.5.
            out->objNormal.x = (RwReal)n->x * 0.0078125f;
            out->objNormal.y = (RwReal)n->y * 0.0078125f;
            out->objNormal.z = (RwReal)n->z * 0.0078125f;
        }
        if (texCoords) {
            out->u = sector->texCoords[v].u;
            out->v = sector->texCoords[v].v;
        }
        if (colours) out->color = sector->color[v];
    }
    return sector;
}

// Finds the bytes a collision tree takes up by visiting its nodes. Node n has its children at 2n
// and 2n + 1 and its data at byte 3n, so the highest node reached, not the number of nodes, sets
// the size.
RwInt32 _rpCollSectorFindSize(const RwUInt8 *colSectorRoot) {
    if (colSectorRoot == nullptr) return 0;
    // Depth-first from the root; a tree of 128 nodes is 7 levels deep, so
    // the stack never holds more than 6 pending nodes.
    RwInt32 stack[16];
    RwInt32 pending = 0;
    RwInt32 node = 1;
    RwInt32 highest = 1;
    for (;;) {
        if (node > highest) highest = node;
        const bool hasChildren = (colSectorRoot[3 * node] & rpCOLLTREESPLIT) != 0;
        // A split flag is ignored when the children would fall outside the tree: with 128 slots,
        // node 63 can have children 126 and 127, but node 64 is taken as a leaf. This also bounds
        // the reads on damaged data.
        if (hasChildren && 2 * node + 1 < rpCOLLTREEMAXNODES) {
            stack[pending++] = 2 * node + 1;
            node = 2 * node;
        } else if (pending > 0) {
            node = stack[--pending];
        } else {
            break;
        }
    }
    // The added three bytes are the highest node's own. A lone root gives 3 * 1 + 3 = 6 bytes; a
    // split root with two leaves reaches node 3 and gives 12.
    return 3 * highest + 3;
}

// ---- Building sector trees ------------------------------------------------------

void _rpWorldSectorInitialise(RpWorldSector *sector) {
    sector->type = rpWORLDSECTORTYPE;
    sector->matListWindowBase = 0;
    sector->numVertices = 0;
    sector->numPolygons = 0;
    sector->state = 0;
    // Null pointers let _rpSectorDestroyRecurse take a sector whose arrays were never filled,
    // since it frees only what is set.
    sector->polygons = nullptr;
    sector->vertices = nullptr;
    sector->normals = nullptr;
    sector->texCoords = nullptr;
    sector->color = nullptr;
    sector->preLitLum = nullptr;
    sector->repEntry = nullptr;
    // The lists must be valid and empty before destroySectorTies walks them, even for a sector
    // that never receives a tie.
    rwLinkListInitialize(&sector->collAtomicsInWorldSector);
    rwLinkListInitialize(&sector->noCollAtomicsInWorldSector);
    rwLinkListInitialize(&sector->lightsInWorldSector);
    sector->boundingBox = RwBBox{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    sector->colSectorRoot = nullptr;
    sector->mesh = nullptr;
}

RpWorldSector *_rpWorldSectorCreate(void) {
    RWAPIFUNCTION();
    RpWorldSector *sector = (RpWorldSector *)RwMalloc((size_t)_rpSectorRegistry.totalSize);
    if (sector == nullptr) {
        RPNOMEM(rpSECTORMODULEID, _rpSectorRegistry.totalSize);
        return nullptr;
    }
    // The sector's own fields are set before the registry sets up the plugin data behind them, so
    // plugin constructors meet an initialised sector.
    _rpWorldSectorInitialise(sector);
    if (rwPluginRegistryInitObject(&_rpSectorRegistry, sector) == nullptr) {
        RwFree(sector);
        return nullptr;
    }
    return sector;
}

// Makes an inner node that takes the two subtrees by pointer. When it returns null nothing was
// taken, and the caller still has to free both.
RpPlaneSector *_rpPlaneSectorCreate(RwInt32 axis, RwReal value, RpSector *left, RpSector *right,
                                    RwReal leftValue, RwReal rightValue) {
    RWAPIFUNCTION();
    // Both children are required: the walks end at the first null sector, so a missing left child
    // would cut off the pending right ones.
    RPCHECKNULL(left == nullptr || right == nullptr, rpSECTORMODULEID, nullptr);
    if (axis != 0 && axis != 4 && axis != 8) {
        RWERRORID(rpSECTORMODULEID, E_RW_BADPARAM, "Invalid plane sector axis");
        return nullptr;
    }
    RpPlaneSector *plane = (RpPlaneSector *)RwMalloc(sizeof(RpPlaneSector));
    if (plane == nullptr) {
        RPNOMEM(rpSECTORMODULEID, sizeof(RpPlaneSector));
        return nullptr;
    }
    // The axis doubles as the node's type. Its accepted values are all non-negative, which is what
    // marks a plane sector.
    plane->type = axis;
    plane->value = value;
    plane->leftSubTree = left;
    plane->rightSubTree = right;
    plane->leftValue = leftValue;
    plane->rightValue = rightValue;
    return plane;
}

// Puts a plane over two finished subtrees, recording the left one's upper and the right one's
// lower bound on the axis; these may overlap or leave a gap. Both subtrees are consumed whatever
// happens: on failure they are destroyed here and `out` is not written, so the caller must not
// free them again.
RwBool _rpSectorJoinSubtrees(RwInt32 axis, RwReal value, const RpSectorSubtree *left,
                             const RpSectorSubtree *right, RpSectorSubtree *out) {
    RpPlaneSector *plane =
        _rpPlaneSectorCreate(axis, value, left->root, right->root,
                             rpSectorAxisValue(&left->extent.sup, axis),
                             rpSectorAxisValue(&right->extent.inf, axis));
    if (plane == nullptr) {
        _rpSectorDestroyRecurse(left->root);
        _rpSectorDestroyRecurse(right->root);
        return FALSE;
    }
    out->root = (RpSector *)plane;
    // `out` may be the same record as `left` but not as `right`, whose extent is still read after
    // this write.
    out->extent = left->extent;
    RwBBoxAddPoint(&out->extent, &right->extent.inf);
    RwBBoxAddPoint(&out->extent, &right->extent.sup);
    return TRUE;
}

// Releases what ties the leaves to the rest of the engine, namely their instanced block, atomic
// and light ties and plugin data, but frees neither the leaves nor the planes. The plugin
// destructors run last, with the sector's arrays still in place.
void _rpSectorDeinstanceAll(RpSector *sector) {
    if (sector == nullptr) return;
    if (sector->type >= 0) {
        RpPlaneSector *plane = (RpPlaneSector *)sector;
        _rpSectorDeinstanceAll(plane->leftSubTree);
        _rpSectorDeinstanceAll(plane->rightSubTree);
        return;
    }
    RpWorldSector *worldSector = (RpWorldSector *)sector;
    if (worldSector->repEntry != nullptr) RwResourcesFreeResEntry(worldSector->repEntry);
    destroySectorTies(worldSector);
    rwPluginRegistryDeInitObject(&_rpSectorRegistry, worldSector);
}

// Frees a whole tree, children before the plane that points to them. A null tree is accepted and
// does nothing.
void _rpSectorDestroyRecurse(RpSector *sector) {
    if (sector == nullptr) return;
    if (sector->type >= 0) {
        RpPlaneSector *plane = (RpPlaneSector *)sector;
        _rpSectorDestroyRecurse(plane->leftSubTree);
        plane->leftSubTree = nullptr;
        _rpSectorDestroyRecurse(plane->rightSubTree);
        plane->rightSubTree = nullptr;
        RwFree(plane);
        return;
    }
    RpWorldSector *worldSector = (RpWorldSector *)sector;
    // Has to come before the frees below, as it reads the sector's lists and lets plugin
    // destructors see its data.
    _rpSectorDeinstanceAll(sector);
    if (worldSector->mesh != nullptr) rpMeshDestroy(worldSector->mesh);
    freeIfSet(worldSector->vertices);
    freeIfSet(worldSector->normals);
    freeIfSet(worldSector->preLitLum);
    freeIfSet(worldSector->polygons);
    freeIfSet(worldSector->colSectorRoot);
    freeIfSet(worldSector->texCoords);
    freeIfSet(worldSector->color);
    RwFree(worldSector);
}

// ---- Walks ---------------------------------------------------------------------------

rpSectorWalkResult _rpSectorTreeWalk(RpSector *root, RpWorldSectorCallBack callback, void *data) {
    // Visits leaves depth first, left before right, keeping the pending right subtrees on a
    // fixed-size stack instead of recursing. A null root counts as a finished walk.
    rpSectorStack stack;
    stack.count = 0;
    RpSector *sector = root;
    while (sector != nullptr) {
        if (sector->type < 0) {
            // The leaf is not read again after the callback returns; the next sector comes from
            // the stack.
            if (callback((RpWorldSector *)sector, data) == nullptr) return rpSECTORWALKSTOPPED;
            sector = rpSectorStackPop(&stack);
            continue;
        }
        RpPlaneSector *plane = (RpPlaneSector *)sector;
        // A full stack ends the walk early, and leaves visited before that have already had their
        // callback.
        if (!rpSectorStackPush(&stack, plane->rightSubTree)) {
            RWMESSAGE("Sector tree is deeper than its walks support");
            return rpSECTORWALKTOODEEP;
        }
        sector = plane->leftSubTree;
    }
    return rpSECTORWALKDONE;
}

// Calls `tie` for the leaves the box from `inf` to `sup` may reach, choosing branches by the plane
// values only; a leaf's own bounding box is not tested. On FALSE, ties made for earlier leaves
// stay, and undoing them is up to the caller.
RwBool _rpSectorTreeTie(RpSector *root, const RwV3d *inf, const RwV3d *sup,
                        RwBool (*tie)(RpWorldSector *sector, void *object), void *object) {
    rpSectorStack stack;
    stack.count = 0;
    RpSector *sector = root;
    while (sector != nullptr) {
        if (sector->type < 0) {
            if (!tie((RpWorldSector *)sector, object)) return FALSE;
            sector = rpSectorStackPop(&stack);
            continue;
        }
        const RpPlaneSector *plane = (const RpPlaneSector *)sector;
        // Both tests are strict, so a box that only touches a bound does not reach that side. With
        // leftValue 10 and rightValue 8, a box from 9 to 12 goes down both sides, and one from 10
        // to 12 only the right.
        const bool reachesLeft = rpSectorAxisValue(inf, plane->type) < plane->leftValue;
        const bool reachesRight = plane->rightValue < rpSectorAxisValue(sup, plane->type);
        if (reachesLeft) {
            if (reachesRight && !rpSectorStackPush(&stack, plane->rightSubTree)) {
                RWMESSAGE("Sector tree is deeper than its walks support");
                return FALSE;
            }
            sector = plane->leftSubTree;
        } else if (reachesRight) {
            sector = plane->rightSubTree;
        } else {
            // The box lies in the gap between the subtrees: with leftValue 4 and rightValue 6, a
            // box from 4.5 to 5.5 reaches neither side, so the walk resumes with a pending
            // subtree.
            sector = rpSectorStackPop(&stack);
        }
    }
    return TRUE;
}

// ---- Plugins -------------------------------------------------------------------

RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                                    RwPluginConstructorFn constructCB,
                                    RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    // A sector's size is fixed when it is allocated, so one made before this call has no room for
    // the new plugin's data. The open count is passed along for that reason.
    return _rpObjectRegisterPlugin(&_rpSectorRegistry, sectorModule.numInstances, rpSECTORMODULEID,
                                   size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpWorldSectorRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                          RwPluginStreamWriteFn writeCB,
                                          RwPluginStreamGetSizeFn getSizeCB) {
    RWAPIFUNCTION();
    return _rpObjectRegisterPluginStream(&_rpSectorRegistry, rpSECTORMODULEID, pluginID, readCB,
                                         writeCB, getSizeCB);
}

RwInt32 RpWorldSectorGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&_rpSectorRegistry, pluginID);
}

RwBool RpWorldSectorValidatePlugins(const RpWorldSector *sector) {
    RWAPIFUNCTION();
    SECTORCHECKS(FALSE, sector == nullptr);
    // Only the plugin data is checked, through the registry; the sector's own arrays and lists are
    // not looked at.
    return rwPluginRegistryValidateObject(&_rpSectorRegistry, sector);
}
