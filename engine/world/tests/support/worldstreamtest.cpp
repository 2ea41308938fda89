/*
 * Builds small worlds in memory, turns them into stream bytes and back, and finds the chunks
 * inside those bytes. The world makers swap the root sector left by RpWorldCreate for a hand-made
 * tree, between lock and unlock, using sectors whose vertices are shifted by the world's origin.
 * DeepWorld puts its bytes together without the engine's writer, so its struct sizes have to match
 * the fixed offsets that ParseWorld and parseNode count on. Debug messages collect in one
 * file-scope list, which SetUp empties and connects and TearDown disconnects.
 */
#include <cmath>
#include <cstring>

#include "worldstreamtest.h"

namespace kztest {

namespace {

// The debug handler gets no data pointer, so it reaches the list through this one. While it is
// null, messages are dropped.
std::vector<std::string> *keptMessages = nullptr;

void keepMessage(RwDebugType, const RwChar *text) {
    if (keptMessages != nullptr) keptMessages->push_back(text);
}

std::vector<std::string> messages;

// The memory comes back unset, so callers must fill every element. A count of zero gives null,
// which leaves an empty sector without arrays.
template <typename T>
T *allocate(size_t count) {
    return count == 0 ? nullptr : (T *)RwMalloc(sizeof(T) * count);
}

// A sector of points given in the caller's coordinates.
RpWorldSector *makeSector(const RpWorld *world, RwUInt32 flags, const std::vector<RwV3d> &points,
                          const std::vector<RpPolygon> &polygons, RwUInt16 windowBase,
                          const RwBBox &emptyBox) {
    RpWorldSector *sector = _rpWorldSectorCreate();
    const size_t n = points.size();
    sector->numVertices = (RwUInt16)n;
    sector->numPolygons = (RwUInt16)polygons.size();
    sector->matListWindowBase = windowBase;
    sector->vertices = allocate<RwV3d>(n);
    // The optional arrays are made just for the flags that are set. The loop below tests the
    // pointers, not the flags, so it needs the arrays skipped here to be null.
    if ((flags & rpWORLDNORMALS) != 0) sector->normals = allocate<RpVertexNormal>(n);
    if ((flags & rpWORLDTEXTURED) != 0) sector->texCoords = allocate<RwTexCoords>(n);
    if ((flags & rpWORLDPRELIT) != 0) sector->preLitLum = allocate<RwRGBA>(n);
    if ((flags & rpWORLDCOLORED) != 0) sector->color = allocate<RwRGBA>(n);
    for (size_t i = 0; i < n; ++i) {
        RwV3dAdd(&sector->vertices[i], &points[i], &world->worldOrigin);
        // Values change with the index, so vertices in the wrong order can be told apart: vertex 2
        // gets normal z -2 and texture coordinates (1.0, 0.5).
        if (sector->normals != nullptr) sector->normals[i] = RpVertexNormal{0, 127, (RwInt8)-i, 0};
        if (sector->texCoords != nullptr) {
            sector->texCoords[i] = RwTexCoords{(RwReal)i * 0.5f, 1.0f - (RwReal)i * 0.25f};
        }
        if (sector->preLitLum != nullptr) {
            sector->preLitLum[i] = RwRGBA{(RwUInt8)i, (RwUInt8)(2 * i), (RwUInt8)(3 * i), 255};
        }
        if (sector->color != nullptr) sector->color[i] = RwRGBA{(RwUInt8)(10 + i), 20, 30, 40};
    }
    if (n > 0) {
        RwBBoxCalculate(&sector->boundingBox, sector->vertices, (RwInt32)n);
    } else {
        // Without vertices there is nothing to span, so the caller's box is copied as it is. It
        // must already include the world's origin, which is added to vertices alone.
        sector->boundingBox = emptyBox;
    }
    sector->polygons = allocate<RpPolygon>(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) sector->polygons[i] = polygons[i];
    return sector;
}

void collectTreeOrder(const RpSector *sector, std::vector<const RpSector *> *order) {
    order->push_back(sector);
    // A negative type marks a world sector, which is a leaf. Casting to a plane sector is valid
    // only past this test.
    if (sector->type < 0) return;
    const RpPlaneSector *plane = (const RpPlaneSector *)sector;
    collectTreeOrder(plane->leftSubTree, order);
    collectTreeOrder(plane->rightSubTree, order);
}

// Parses one node's chunk at `at`; its end, or 0.
size_t parseNode(const std::string &bytes, size_t at, WorldLayout *layout) {
    // A chunk header takes 12 bytes, with the type in its first word and the length of what
    // follows in its second.
    if (at + 12 > bytes.size()) return 0;
    const RwUInt32 type = WordAt(bytes, at);
    const size_t end = at + 12 + WordAt(bytes, at + 4);
    if (end > bytes.size()) return 0;
    if (type == rwCHUNK_ATOMICSECT) {
        layout->sectors.push_back(at);
        layout->treeOrderPlanes.push_back(false);
        return end;
    }
    if (type != rwCHUNK_PLANESECT) return 0;
    layout->planes.push_back(at);
    // Recorded before the children are parsed, which gives the same node-first, left-then-right
    // order as collectTreeOrder. Entries stay in the layout even when a later child fails.
    layout->treeOrderPlanes.push_back(true);
    // Skips the plane's own header (12), its struct's header (12) and the six words of the struct
    // (24), so the left child starts 48 bytes in.
    const size_t left = parseNode(bytes, at + 12 + 12 + 24, layout);
    if (left == 0) return 0;
    const size_t right = parseNode(bytes, left, layout);
    // The right child must end exactly where the plane's length says; bytes left over inside the
    // plane count as a failure.
    return right == end ? end : 0;
}

std::string storedReal(RwReal value) {
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return StoredWord(bits);
}

// The struct is eleven words, 44 bytes. With its header, the empty extension and the outer header
// the chunk takes 12 + 56 + 12 = 80 bytes.
std::string emptySectorChunk() {
    std::string body = StoredWord(0) + StoredWord(0) + StoredWord(0);
    for (int i = 0; i < 3; ++i) body += storedReal(1.0f);
    for (int i = 0; i < 3; ++i) body += storedReal(2.0f);
    body += StoredWord(0) + StoredWord(0);
    return Chunk(rwCHUNK_ATOMICSECT, Chunk(rwCHUNK_STRUCT, body) + ChunkHeader(rwCHUNK_EXTENSION, 0));
}

// A patch of side x side quads at x offset `x0`, in the caller's
// coordinates.
RpWorldSector *makePatch(const RpWorld *world, RwReal x0, RwInt32 side) {
    std::vector<RwV3d> points;
    for (RwInt32 j = 0; j <= side; ++j) {
        for (RwInt32 i = 0; i <= side; ++i) points.push_back(RwV3d{x0 + (RwReal)i, 0.0f, (RwReal)j});
    }
    std::vector<RpPolygon> polygons;
    const RwInt32 row = side + 1;
    for (RwInt32 j = 0; j < side; ++j) {
        for (RwInt32 i = 0; i < side; ++i) {
            // Vertices lie row by row, so a quad's corner is j * row + i. With side 2 the quad at
            // i = 1, j = 1 has a = 4, b = 5, c = 7, d = 8 and gives triangles (4, 7, 8) and (4, 8,
            // 5), both facing up. Indices are cut to 8 bits: side 15 ends at 255, while side 16
            // would wrap.
            const RwUInt8 a = (RwUInt8)(j * row + i), b = (RwUInt8)(a + 1);
            const RwUInt8 c = (RwUInt8)(a + row), d = (RwUInt8)(c + 1);
            polygons.push_back(RpPolygon{0, {a, c, d}});
            polygons.push_back(RpPolygon{0, {a, d, b}});
        }
    }
    const RwBBox none = {{0, 0, 0}, {0, 0, 0}};
    return makeSector(world, rpWORLDNORMALS | rpWORLDTEXTURED, points, polygons, 0, none);
}

// A balanced tree over sectors [first, last) of the row.
RpSector *rowTree(const std::vector<RpWorldSector *> &sectors, size_t first, size_t last) {
    // The range must hold at least one sector, since an empty one would never reach this end of
    // the recursion.
    if (last - first == 1) return (RpSector *)sectors[first];
    // An odd range puts the extra sector on the right: five sectors split into two and three.
    const size_t middle = first + (last - first) / 2;
    RpSector *left = rowTree(sectors, first, middle);
    RpSector *right = rowTree(sectors, middle, last);
    // Neighbouring patches share an edge, so the plane's value and both overlap values come out at
    // the same x.
    return (RpSector *)_rpPlaneSectorCreate(0, sectors[middle]->boundingBox.inf.x, left, right,
                                            sectors[middle - 1]->boundingBox.sup.x,
                                            sectors[middle]->boundingBox.inf.x);
}

}  // namespace

void WorldStreamTest::SetUp() {
    messages.clear();
    keptMessages = &messages;
    // The world plugin has to attach after Init and before Open. The debug handler goes in last,
    // so messages sent while the engine starts are not kept.
    ASSERT_TRUE(engine_.Init());
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(engine_.Open());
    ASSERT_TRUE(engine_.Start());
    RwTextureSetReadCallBack(ReadAnyTextureButMissing);
    oldHandler_ = RwDebugSetHandler(keepMessage);
}

void WorldStreamTest::TearDown() {
    // The old handler returns before the list is disconnected and the engine goes down, so
    // shutdown messages do not land in the list.
    RwDebugSetHandler(oldHandler_);
    keptMessages = nullptr;
    engine_.Down();
}

// Counts messages, not occurrences: a message holding the text twice adds one.
int WorldStreamTest::CountMessages(const std::string &text) const {
    int count = 0;
    for (const std::string &m : messages) count += m.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void WorldStreamTest::ClearMessages() { messages.clear(); }

RwError WorldStreamTest::TakeError() {
    RwError error;
    RwErrorGet(&error);
    return error;
}

RpWorld *MakeTestWorld(RwUInt32 flags, bool collision) {
    // The upper corner comes first in an RwBBox, then the lower one.
    const RwBBox box = {{4.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 0.0f}};
    RpWorld *world = RpWorldCreate(&box);
    if (world == nullptr) return nullptr;
    RpWorldSetFlags(world, flags);
    RpMaterial *plain = RpMaterialCreate();
    RpMaterial *textured = RpMaterialCreate();
    const RwRGBA red = {200, 10, 20, 255};
    RpMaterialSetColor(plain, &red);
    RwTexture *grass = MakeTexture("grass");
    RpMaterialSetTexture(textured, grass);
    // The material holds its own reference to the texture, so the one from MakeTexture is given up
    // here. The two materials are released likewise once the list has them.
    RwTextureDestroy(grass);
    // The order of appending sets the material numbers: plain is 0 and textured is 1. Sector B's
    // window base of 1 therefore makes its polygon index 0 mean the textured material.
    rpMaterialListAppendMaterial(&world->matList, plain);
    rpMaterialListAppendMaterial(&world->matList, textured);
    RpMaterialDestroy(plain);
    RpMaterialDestroy(textured);

    const RwV3d &o = world->worldOrigin;
    RpWorldSector *a = makeSector(world, flags,
                                  {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {1, 1, 1}},
                                  {{0, {0, 1, 2}}, {0, {0, 2, 3}}, {1, {0, 1, 4}}}, 0, box);
    RpWorldSector *b = makeSector(world, flags, {{2, 0, 0}, {4, 0, 0}, {4, 0, 1}, {2, 0, 1}},
                                  {{0, {0, 1, 2}}, {0, {0, 2, 3}}}, 1, box);
    // The origin is added by hand because makeSector does not shift this box.
    const RwBBox emptyBox = {{4 + o.x, 2 + o.y, 2 + o.z}, {2 + o.x, o.y, 1 + o.z}};
    RpWorldSector *c = makeSector(world, flags, {}, {}, 0, emptyBox);
    if (collision) {
        // One leaf holding the sector's three polygons.
        a->colSectorRoot = (RwUInt8 *)RwMalloc(8);
        const RwUInt8 tree[8] = {0, 0, 0, 3, 0, 0, 0, 0};
        std::memcpy(a->colSectorRoot, tree, sizeof tree);
    }
    // The tree is built from the bottom up, with the low side on the left. B ends and C begins at
    // z = 1, so the two overlap values equal the plane's.
    RpPlaneSector *z = _rpPlaneSectorCreate(8, 1 + o.z, (RpSector *)b, (RpSector *)c,
                                            b->boundingBox.sup.z, c->boundingBox.inf.z);
    // C's box starts at the same x as B's, so B's lower x can stand for the whole right subtree.
    RpPlaneSector *x = _rpPlaneSectorCreate(0, 2 + o.x, (RpSector *)a, (RpSector *)z,
                                            a->boundingBox.sup.x, b->boundingBox.inf.x);
    rpWorldLock(world);
    // The root made by RpWorldCreate is destroyed before the pointer to it is overwritten, or it
    // would leak.
    _rpSectorDestroyRecurse(world->rootSector);
    world->rootSector = (RpSector *)x;
    // The highest vertex is at y = 1, so the box shrinks from the height of 2 given at creation.
    rpWorldFindBBox(world, &world->boundingBox);
    if (rpWorldUnlock(world) == nullptr) {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}

RpWorld *MakeRowWorld(RwInt32 sectors, RwInt32 side) {
    const RwBBox box = {{(RwReal)(sectors * side), 0.0f, (RwReal)side}, {0.0f, 0.0f, 0.0f}};
    RpWorld *world = RpWorldCreate(&box);
    if (world == nullptr) return nullptr;
    // These flags must match the arrays makePatch allocates for its sectors.
    RpWorldSetFlags(world, rpWORLDNORMALS | rpWORLDTEXTURED);
    RpMaterial *material = RpMaterialCreate();
    rpMaterialListAppendMaterial(&world->matList, material);
    RpMaterialDestroy(material);
    std::vector<RpWorldSector *> row;
    // Each patch starts where the one before ends: three sectors of side 4 start at x = 0, 4 and 8
    // and fill the box up to 12.
    for (RwInt32 s = 0; s < sectors; ++s) row.push_back(makePatch(world, (RwReal)(s * side), side));
    rpWorldLock(world);
    _rpSectorDestroyRecurse(world->rootSector);
    world->rootSector = rowTree(row, 0, row.size());
    rpWorldFindBBox(world, &world->boundingBox);
    if (rpWorldUnlock(world) == nullptr) {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}

std::string WriteWorld(const RpWorld *world) {
    MemoryWriter out;
    if (RpWorldStreamWrite(world, out.Stream()) == nullptr) return std::string();
    return out.Bytes();
}

RpWorld *ReadWorld(const std::string &bytes, StreamKind kind) {
    KindReader in(kind, bytes);
    // Finding the chunk also moves the stream past its header, which is where RpWorldStreamRead
    // has to start.
    if (in.Stream() == nullptr || !RwStreamFindChunk(in.Stream(), rwCHUNK_WORLD, nullptr, nullptr)) {
        return nullptr;
    }
    return RpWorldStreamRead(in.Stream());
}

// Does no bounds check; the four bytes from `at` must lie inside the string.
RwUInt32 WordAt(const std::string &bytes, size_t at) {
    return rwLittleEndianGet32((const RwUInt8 *)bytes.data() + at);
}

void PutWord(std::string *bytes, size_t at, RwUInt32 value) {
    rwLittleEndianPut32((RwUInt8 *)bytes->data() + at, value);
}

bool ParseWorld(const std::string &bytes, WorldLayout *layout) {
    *layout = WorldLayout();
    // The least size is the world header, the struct header, a struct of 13 words (52 bytes) and
    // the material list's header, 88 bytes in all.
    if (bytes.size() < 12 + 12 + 52 + 12 || WordAt(bytes, 0) != rwCHUNK_WORLD) return false;
    layout->worldStruct = 12;
    // Offset 16 is the length word of the struct's header. For a 52-byte struct the material list
    // starts at 76.
    const size_t matList = 12 + 12 + WordAt(bytes, 16);
    if (WordAt(bytes, matList) != rwCHUNK_MATLIST) return false;
    const size_t root = matList + 12 + WordAt(bytes, matList + 4);
    const size_t extension = parseNode(bytes, root, layout);
    // The root's end must be followed by the world's extension chunk. Bytes after that are not
    // looked at.
    return extension != 0 && extension + 12 <= bytes.size() &&
           WordAt(bytes, extension) == rwCHUNK_EXTENSION;
}

std::vector<const RpSector *> TreeOrder(const RpWorld *world) {
    std::vector<const RpSector *> order;
    collectTreeOrder(world->rootSector, &order);
    return order;
}

std::string DeepWorld(RwInt32 depth) {
    std::string tree = emptySectorChunk();
    for (RwInt32 i = 0; i < depth; ++i) {
        // The chain grows from the inside out, so the first plane made is the deepest one and the
        // only one whose right child is a sector. Each pass adds 128 bytes: 48 for the plane's
        // headers and struct and 80 for the left sector.
        const bool last = i == 0;
        std::string plane = StoredWord(0) + storedReal(1.5f) + StoredWord(1) +
                            StoredWord(last ? 1 : 0) + storedReal(1.5f) + storedReal(1.5f);
        tree = Chunk(rwCHUNK_PLANESECT,
                     Chunk(rwCHUNK_STRUCT, plane) + emptySectorChunk() + tree);
    }
    // The first word says whether the root is a sector, which holds only at depth 0, where no
    // plane is made.
    std::string world = StoredWord(depth == 0 ? 1 : 0);
    for (int i = 0; i < 6; ++i) world += storedReal(0.0f);
    // Each plane brings one left sector and the deepest a second one, so the counts are `depth`
    // planes and depth + 1 sectors.
    world += StoredWord(0) + StoredWord(0) + StoredWord((RwUInt32)depth) +
             StoredWord((RwUInt32)depth + 1) + StoredWord(0) + StoredWord(0x40000000u);
    const std::string matList = Chunk(rwCHUNK_MATLIST, Chunk(rwCHUNK_STRUCT, StoredWord(0)));
    return Chunk(rwCHUNK_WORLD, Chunk(rwCHUNK_STRUCT, world) + matList + tree +
                                    ChunkHeader(rwCHUNK_EXTENSION, 0));
}

}  // namespace kztest
