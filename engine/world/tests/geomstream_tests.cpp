// The geometry chunk: its byte layout, round trips, and the refusal of
// chunks whose counts, indices or arrays do not hold together.
#include <gtest/gtest.h>

#include <cstring>

#include "scenetest.h"

namespace {

using kztest::Chunk;
using kztest::ChunkHeader;
using kztest::MakeStrip;
using kztest::SceneTest;
using kztest::StoredWord;
using kztest::MemoryWriter;

// The bits are copied with memcpy because a cast to RwUInt32 would convert the value: 1.5f has to
// be stored as 0x3FC00000, not as 1.
std::string storedFloat(float value) {
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return StoredWord(bits);
}

// The low half comes first in the stored bytes, since words are stored least significant byte
// first. The high half is widened before the shift, because a 16-bit value of 0x8000 or more would
// otherwise be shifted as a signed int.
std::string storedHalves(RwUInt16 low, RwUInt16 high) {
    return StoredWord((RwUInt32)high << 16 | low);
}

// A stored untextured material chunk.
std::string materialChunk() {
    // The four words are flags, colour, a reserved word and the textured word. As the last is 0,
    // no texture chunk may follow, and the empty extension comes directly after the struct.
    return Chunk(rwCHUNK_MATERIAL, Chunk(rwCHUNK_STRUCT, StoredWord(0) + StoredWord(0xFF0000FFu) +
                                                             StoredWord(0) + StoredWord(0)) +
                                       ChunkHeader(rwCHUNK_EXTENSION, 0));
}

// A material list chunk of `count` distinct materials.
std::string listChunk(RwInt32 count, RwUInt32 version = rwLIBRARYCURRENTVERSION) {
    // The struct holds the count and then one word for each entry, so a list of 5 has a struct of
    // 6 words, or 24 bytes.
    std::string entries = StoredWord((RwUInt32)count);
    std::string materials;
    for (RwInt32 i = 0; i < count; ++i) {
        // Each all-ones entry is paired with a material chunk of its own after the struct. The two
        // have to stay equal in number, or the reader would look for materials that are not there.
        entries += StoredWord(0xFFFFFFFFu);
        materials += materialChunk();
    }
    // The version goes into the list's outer header alone; the struct and the materials inside
    // keep Chunk's default, so a case can test the check on the list by itself.
    return Chunk(rwCHUNK_MATLIST, Chunk(rwCHUNK_STRUCT, entries) + materials, version);
}

// The parts of a stored geometry, to be bent by each case.
struct StoredGeometry {
    // The fields are independent and Body() joins them as they stand. A case that changes a count
    // has to change the matching bytes too, unless the mismatch is what it tests.
    RwUInt32 flags = 0;
    RwInt32 numTriangles = 1;
    RwInt32 numVerts = 3;
    RwInt32 numMorphTargets = 1;
    std::string vertexData;                                           // arrays before the triangles
    // The halves are stored as second vertex, first vertex, material, third vertex. A bad third
    // index therefore goes into the last half, and a bad material index into the one before it.
    std::string triangles = storedHalves(1, 0) + storedHalves(0, 2);  // (0, 1, 2), material 0
    // Positions for the 3 vertices and no normals, which agrees with numVerts and with a flags
    // word that has no normals bit.
    std::string morphTargets = MorphTarget(3, true, false);
    std::string padding;
    RwUInt32 structVersion = rwLIBRARYCURRENTVERSION;
    // The type is 64 bits and signed so that a length such as 0xFFFFFFFF stays positive and cannot
    // be taken for the -1 that means unset.
    RwInt64 structLength = -1;  // the stored struct length, when not the body's
    std::string matList = listChunk(1);

    // Builds one record: four floats and two presence words, 24 bytes in all, then 12 bytes a
    // vertex for each array that is present. Three vertices with positions alone make 24 + 36 = 60
    // bytes.
    static std::string MorphTarget(RwInt32 numVerts, bool positions, bool normals) {
        std::string bytes = storedFloat(1.0f) + storedFloat(0.0f) + storedFloat(0.0f) +
                            storedFloat(1.5f) + StoredWord(positions) + StoredWord(normals);
        // The presence flag is part of the loop condition, so an absent array adds no bytes
        // whatever the vertex count is.
        for (RwInt32 i = 0; positions && i < numVerts; ++i) {
            bytes += storedFloat((float)i) + storedFloat(0.0f) + storedFloat(0.0f);
        }
        for (RwInt32 i = 0; normals && i < numVerts; ++i) {
            bytes += storedFloat(0.0f) + storedFloat(0.0f) + storedFloat(1.0f);
        }
        return bytes;
    }

    // Returns what follows the geometry chunk's own header, because that is where Read() starts.
    // Seven fixed words, 28 bytes, come before the arrays, and the order of the parts is the
    // stored order.
    std::string Body() const {
        std::string body = StoredWord(flags) + StoredWord((RwUInt32)numTriangles) +
                           StoredWord((RwUInt32)numVerts) + StoredWord((RwUInt32)numMorphTargets) +
                           storedFloat(1.0f) + storedFloat(0.5f) + storedFloat(0.25f) + vertexData +
                           triangles + morphTargets + padding;
        // An override changes just the length the header claims, not the bytes behind it. With the
        // defaults the length is 28 + 8 + 60 = 96.
        std::string header = ChunkHeader(
            rwCHUNK_STRUCT, structLength >= 0 ? (RwUInt32)structLength : (RwUInt32)body.size(),
            structVersion);
        return header + body + matList + ChunkHeader(rwCHUNK_EXTENSION, 0);
    }
};

// Read() expects a chunk body while Write() returns a whole chunk, so a test that feeds one into
// the other has to drop the first 12 bytes.
class GeomStreamTest : public SceneTest {
   protected:
    // The caller owns the geometry that comes back and destroys it; a refused chunk gives null.
    // The reader lives just for this call.
    RpGeometry *Read(const std::string &body,
                     kztest::StreamKind kind = kztest::StreamKind::memory) {
        kztest::KindReader in(kind, body);
        return RpGeometryStreamRead(in.Stream());
    }
    std::string Write(const RpGeometry *geometry) {
        MemoryWriter out;
        // This is EXPECT and not ASSERT because a fatal gtest assertion returns without a value,
        // which does not compile in a function that returns a string.
        EXPECT_NE(RpGeometryStreamWrite(geometry, out.Stream()), nullptr);
        return out.Bytes();
    }
    // The struct body of a written geometry chunk.
    std::string StructBody(const std::string &chunk) {
        // The struct's data begins after two 12-byte headers, the geometry's and the struct's own.
        // The struct's length is the second word of its header, at 12 + 4 = 16.
        return chunk.substr(24, rwLittleEndianGet32((const RwUInt8 *)chunk.data() + 16));
    }
};

TEST_F(GeomStreamTest, TriangleBytes) {
    RpGeometry *geometry = MakeStrip(5, 1, 0);
    RpMaterial *materials[5];
    for (RpMaterial *&m : materials) {
        m = RpMaterialCreate();
        rpMaterialListAppendMaterial(&geometry->matList, m);
        // This drops the reference from creation. The material list still holds its own, so the
        // pointers in the array stay valid for the calls below.
        RpMaterialDestroy(m);
    }
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 1, 2, 3);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], materials[4]);
    std::string body = StructBody(Write(geometry));
    // The triangle follows the 28 fixed bytes. Vertices (1, 2, 3) with material 4 come out as the
    // halves 2, 1, 4, 3. The explicit length is needed because the literal contains zero bytes.
    EXPECT_EQ(body.substr(28, 8), std::string("\x02\x00\x01\x00\x04\x00\x03\x00", 8));
    RpGeometryDestroy(geometry);
    StoredGeometry stored;
    // The written bytes now go into a hand-built chunk, which needs at least 4 vertices for index
    // 3 and 5 materials for index 4.
    stored.numVerts = 5;
    stored.triangles = body.substr(28, 8);
    stored.morphTargets = StoredGeometry::MorphTarget(5, true, false);
    stored.matList = listChunk(5);
    RpGeometry *read = Read(stored.Body());
    ASSERT_NE(read, nullptr);
    const RpTriangle &triangle = read->triangles[0];
    EXPECT_EQ(triangle.vertIndex[0], 1);
    EXPECT_EQ(triangle.vertIndex[1], 2);
    EXPECT_EQ(triangle.vertIndex[2], 3);
    EXPECT_EQ(triangle.matIndex, 4);
    EXPECT_EQ(read->matList.materials[4]->refCount, 2);  // the list's and the triangle's
    RpGeometryDestroy(read);
}

TEST_F(GeomStreamTest, ArraysFollowTheFlagsInOrder) {
    RpGeometry *geometry =
        MakeStrip(2, 0, rpGEOMETRYVERTEXCOLORS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT);
    geometry->preLightColors[0] = RwRGBA{1, 2, 3, 4};
    geometry->vertexColors[1] = RwRGBA{5, 6, 7, 8};
    std::string body = StructBody(Write(geometry));
    // The terms are the fixed words, two prelight colours, two texture coordinate pairs, two
    // vertex colours, the morph target's 24 bytes and its two positions. The strip has no
    // triangles, so none are counted.
    ASSERT_EQ(body.size(), 28u + 8 + 16 + 8 + 24 + 24);
    EXPECT_EQ(body.substr(0, 4), StoredWord(0x0E));
    EXPECT_EQ(body.substr(28, 4), std::string("\x01\x02\x03\x04"));        // prelight first
    EXPECT_EQ(body.substr(36, 8), storedFloat(0.0f) + storedFloat(1.0f));  // then u, v
    // The vertex colours start at 28 + 8 + 16 = 52, so the second one, which was set above, is at
    // 56.
    EXPECT_EQ(body.substr(56, 4), std::string("\x05\x06\x07\x08"));        // vertex colours last
    RpGeometryDestroy(geometry);
}

TEST_F(GeomStreamTest, NoVerticesWritesNoTriangles) {
    // Three triangles are asked for with no vertices they could refer to.
    RpGeometry *geometry = RpGeometryCreate(0, 3, rpGEOMETRYPRELIT);
    std::string chunk = Write(geometry);
    std::string body = StructBody(chunk);
    // What remains is the 28 fixed bytes and one morph target record without arrays; neither
    // triangles nor prelight colours are written.
    ASSERT_EQ(body.size(), 28u + 24);
    // The presence words come after the record's four floats, at 28 + 16 = 44.
    EXPECT_EQ(body.substr(44, 8), StoredWord(0) + StoredWord(0));  // no positions, no normals
    // The reported size leaves out the geometry chunk's own 12-byte header, hence the 12 added
    // here.
    EXPECT_EQ(chunk.size(), 12 + RpGeometryStreamGetSize(geometry));
    RpGeometryDestroy(geometry);
}

TEST_F(GeomStreamTest, RoundTripKeepsEveryArray) {
    RpGeometry *geometry = MakeStrip(6, 4,
                                     rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT |
                                         rpGEOMETRYVERTEXCOLORS | rpGEOMETRYTRISTRIP);
    // The second morph target gets values of its own, so a reader that mixed up the two targets
    // would fail the checks on index 1.
    RpGeometryAddMorphTarget(geometry);
    for (RwInt32 i = 0; i < 6; ++i) {
        geometry->morphTarget[1].verts[i] = RwV3d{0.0f, (RwReal)i, 0.0f};
        geometry->morphTarget[1].normals[i] = RwV3d{1.0f, 0.0f, 0.0f};
    }
    RpMaterial *material = RpMaterialCreate();
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[2], material);
    RpMaterialDestroy(material);
    const RwSurfaceProperties surface = {0.5f, 0.25f, 0.75f};
    RpGeometrySetSurfaceProperties(geometry, &surface);
    std::string chunk = Write(geometry);
    EXPECT_EQ(chunk.size(), 12 + RpGeometryStreamGetSize(geometry));

    RpGeometry *read = Read(chunk.substr(12));
    ASSERT_NE(read, nullptr);
    // Writing the copy again and comparing all the bytes covers the arrays that have no check of
    // their own below.
    EXPECT_EQ(Write(read), chunk);
    EXPECT_EQ(RpGeometryGetFlags(read), RpGeometryGetFlags(geometry));
    EXPECT_EQ(read->refCount, 1);
    EXPECT_NE(read->mesh, nullptr);
    EXPECT_EQ(read->morphTarget[1].verts[5].y, 5.0f);
    // A morph target's normals lie directly behind its positions, here 6 vertices further on.
    EXPECT_EQ(read->morphTarget[1].normals, read->morphTarget[1].verts + 6);
    // One reference belongs to the material list and one to the triangle, as the test's own was
    // dropped before writing.
    EXPECT_EQ(RpGeometryTriangleGetMaterial(read, &read->triangles[2])->refCount, 2);
    EXPECT_EQ(read->surfaceProps.diffuse, 0.75f);
    RpGeometryDestroy(read);
    RpGeometryDestroy(geometry);
}

TEST_F(GeomStreamTest, FlagsWordIsTruncatedToItsLowByte) {
    StoredGeometry stored;
    // 0x1220 & 0xFF is 0x20, so the bits above the low byte must not show up in the geometry's
    // flags.
    stored.flags = 0x1220;
    RpGeometry *read = Read(stored.Body());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RpGeometryGetFlags(read), 0x20u);
    RpGeometryDestroy(read);
}

// Positions and normals a morph target does not store read as zeros, in a
// struct chunk that ends with the record, and what a longer struct chunk
// holds beyond them is passed over.
TEST_F(GeomStreamTest, MissingPositionsReadAsZero) {
    // 72 bytes is what the absent arrays would take: 3 vertices with 12 bytes of position and 12
    // of normal each. A reader that ignored the presence words would find just enough data here.
    for (size_t padding : {0, 72}) {
        for (kztest::StreamKind kind : kztest::kStreamKinds) {
            SCOPED_TRACE(std::to_string(padding) + " bytes after the record through a " +
                         kztest::StreamKindName(kind));
            StoredGeometry stored;
            // The flag gives the geometry a normals array, without which there would be no zeros
            // to check in it.
            stored.flags = rpGEOMETRYNORMALS;
            stored.morphTargets = StoredGeometry::MorphTarget(3, false, false);
            // Four 0x7F bytes form a very large float, so padding read as positions or normals
            // could not pass for zero.
            stored.padding = std::string(padding, '\x7F');
            RpGeometry *read = Read(stored.Body(), kind);
            ASSERT_NE(read, nullptr);
            for (RwInt32 i = 0; i < 3; ++i) {
                EXPECT_EQ(read->morphTarget[0].verts[i].x, 0.0f);
                EXPECT_EQ(read->morphTarget[0].normals[i].z, 0.0f);
            }
            RpGeometryDestroy(read);
        }
    }
}

TEST_F(GeomStreamTest, RefusesChunksThatDoNotHoldTogether) {
    struct Case {
        const char *what;
        // Each case is a function that bends a fresh, valid StoredGeometry, so the error it
        // expects comes from that change alone.
        void (*bend)(StoredGeometry &);
        RwInt32 code;
    } cases[] = {
        {"struct version 0x300", [](StoredGeometry &g) { g.structVersion = 0x300; },
         E_RW_BADVERSION},
        {"struct version 0x302", [](StoredGeometry &g) { g.structVersion = 0x302; },
         E_RW_BADVERSION},
        {"list version 0x302", [](StoredGeometry &g) { g.matList = listChunk(1, 0x302); },
         E_RW_BADVERSION},
        {"vertex index at the count",
         [](StoredGeometry &g) { g.triangles = storedHalves(1, 0) + storedHalves(0, 3); },
         E_RW_READ},
        {"material index beyond the list",
         [](StoredGeometry &g) { g.triangles = storedHalves(1, 0) + storedHalves(1, 2); },
         E_RP_WORLD_MATRANGE},
        {"normals without the normals flag",
         [](StoredGeometry &g) { g.morphTargets = StoredGeometry::MorphTarget(3, true, true); },
         E_RW_READ},
        {"triangle count beyond the chunk", [](StoredGeometry &g) { g.numTriangles = 0x7FFFFFFF; },
         E_RW_READ},
        {"counts beyond the data in a chunk that claims them",
         [](StoredGeometry &g) {
             // The triangles would need 0x1FFFFFF0 * 8 = 0xFFFFFF80 bytes. With the fixed words
             // and the morph target that is 0xFFFFFFD8, which still fits the claimed length, so a
             // check of counts against the length alone would accept it.
             g.numTriangles = 0x1FFFFFF0;
             g.structLength = 0xFFFFFFFFu;
         },
         E_RW_READ},
        {"arrays of unstored positions beyond any bound",
         [](StoredGeometry &g) {
             g.numVerts = 60000;
             g.numTriangles = 0;
             g.triangles.clear();
             // Six records take 144 bytes in the chunk but ask for 6 * 60000 positions, over 4 MB
             // in memory, so the stored size does not limit what the reader would have to
             // allocate.
             g.numMorphTargets = 6;
             g.morphTargets.clear();
             for (int i = 0; i < 6; ++i) g.morphTargets += StoredGeometry::MorphTarget(0, false, false);
         },
         E_RW_READ},
        {"morph target count beyond the chunk",
         [](StoredGeometry &g) { g.numMorphTargets = 0x10000000; }, E_RW_READ},
        {"negative triangle count", [](StoredGeometry &g) { g.numTriangles = -1; }, E_RW_READ},
        {"triangles without vertices",
         [](StoredGeometry &g) {
             g.numVerts = 0;
             // These triangles would take 400,000,000 bytes, while the struct holds 28 + 24 = 52.
             g.numTriangles = 50000000;
             g.triangles.clear();
             g.morphTargets = StoredGeometry::MorphTarget(0, false, false);
         },
         E_RW_READ},
        {"morph target data beyond the chunk",
         [](StoredGeometry &g) {
             g.flags = rpGEOMETRYNORMALS;
             // The full record is 24 + 36 + 36 = 96 bytes. The cut at 60 falls exactly after the
             // positions, so the normals are announced but absent.
             g.morphTargets = StoredGeometry::MorphTarget(3, true, true).substr(0, 60);
         },
         E_RW_READ},
        {"too many vertices",
         [](StoredGeometry &g) {
             // This is one more than 65535, the largest value a 16-bit vertex index can hold.
             g.numVerts = 65536;
             g.numTriangles = 0;
             g.triangles.clear();
             // The bytes for 65536 positions are supplied, so the count itself has to be the
             // reason for the refusal. The different error code confirms it.
             g.morphTargets = std::string(24 + 12 * 65536, '\0');
         },
         E_RP_WORLD_TOOMANYVERTICES},
    };
    for (kztest::StreamKind kind : kztest::kStreamKinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " through a " + kztest::StreamKindName(kind));
            StoredGeometry stored;
            c.bend(stored);
            EXPECT_EQ(Read(stored.Body(), kind), nullptr);
            EXPECT_EQ(TakeError().errorCode, c.code);
        }
    }
    StoredGeometry fine;
    // The no-material marker is not an index beyond the list. The triangle then takes no
    // reference, which leaves the list's single one.
    fine.triangles = storedHalves(1, 0) + storedHalves(rpTRIANGLENOMATERIAL, 2);
    RpGeometry *read = Read(fine.Body());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->matList.materials[0]->refCount, 1);
    RpGeometryDestroy(read);
}

// A chunk cut short anywhere is refused with nothing kept.
TEST_F(GeomStreamTest, RefusesEveryTruncation) {
    RpGeometry *geometry = MakeStrip(4, 2, rpGEOMETRYNORMALS | rpGEOMETRYPRELIT);
    RpMaterial *material = RpMaterialCreate();
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[1], material);
    RpMaterialDestroy(material);
    // The header is dropped because Read() starts behind it; the geometry can go once its bytes
    // are held.
    std::string body = Write(geometry).substr(12);
    RpGeometryDestroy(geometry);
    // The loop stops one byte short of the full body, which is the one length that would be read
    // successfully. The error is taken but not compared, since the refusal is what counts here.
    for (size_t length = 0; length < body.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Read(body.substr(0, length)), nullptr);
        TakeError();
    }
}

}  // namespace
