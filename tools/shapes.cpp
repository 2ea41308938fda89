// Round shapes for triangle soups (spheres, tubes, flat rings and outlines)
// and the geometry and one-atomic clump of a soup.
#include <cmath>

#include "contentrows.h"

namespace {

const RwReal pi = 3.14159265f;

RwV3d v3(RwReal x, RwReal y, RwReal z) { return RwV3d{x, y, z}; }

// A zero vector comes back unchanged instead of being divided by zero.
RwV3d unitOf(RwV3d v) {
    const RwReal length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
    return v;
}

RwV3d cross(const RwV3d &a, const RwV3d &b) {
    return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Returns the new vertex's index, from which the fans below number their hub and rim.
RwInt32 addVertex(KzMesh *mesh, const RwV3d &p, const RwV3d &n, RwReal u, RwReal v, RwRGBA prelit) {
    mesh->vertices.push_back(KzVertex{p, n, RwTexCoords{u, v}, prelit});
    return (RwInt32)mesh->vertices.size() - 1;
}

void addTriangle(KzMesh *mesh, RwInt32 a, RwInt32 b, RwInt32 c, RwInt32 material) {
    mesh->triangles.push_back(KzTriangle{{a, b, c}, material});
}

}  // namespace

// Adds an ellipsoid as a grid of (slices + 1) * (stacks + 1) vertices. The last column repeats the
// first position, so that u can reach 1 at the seam instead of running back to 0. With 8 slices
// and 4 stacks this makes 45 vertices and 48 triangles. Slices, stacks and all three radii must be
// above zero, as each is divided by.
void kzMeshAddSphere(KzMesh *mesh, const RwV3d &centre, const RwV3d &radii, RwInt32 material,
                     RwRGBA prelit, RwInt32 slices, RwInt32 stacks) {
    const RwInt32 first = (RwInt32)mesh->vertices.size();
    for (RwInt32 j = 0; j <= stacks; ++j) {
        // Runs from 0 at the top (+y) to pi at the bottom.
        const RwReal polar = pi * (RwReal)j / (RwReal)stacks;
        for (RwInt32 i = 0; i <= slices; ++i) {
            const RwReal around = 2.0f * pi * (RwReal)i / (RwReal)slices;
            const RwV3d n = v3(std::sin(polar) * std::cos(around), std::cos(polar),
                               std::sin(polar) * std::sin(around));
            const RwV3d p = v3(centre.x + radii.x * n.x, centre.y + radii.y * n.y,
                               centre.z + radii.z * n.z);
            // The normal of an ellipsoid is the direction divided by the radii, not the direction
            // itself. For radii (2, 1, 1) and direction (0.71, 0.71, 0) it is (0.35, 0.71, 0)
            // before scaling to unit length, leaning towards the short axis.
            addVertex(mesh, p, unitOf(v3(n.x / radii.x, n.y / radii.y, n.z / radii.z)),
                      (RwReal)i / (RwReal)slices, (RwReal)j / (RwReal)stacks, prelit);
        }
    }
    const RwInt32 row = slices + 1;
    for (RwInt32 j = 0; j < stacks; ++j) {
        for (RwInt32 i = 0; i < slices; ++i) {
            // The corners of one grid cell: a and b on this row, c and d below them. With 8 slices
            // a row holds 9 vertices, so for first 0, j 1 and i 2 they are 11, 12, 20 and 21.
            const RwInt32 a = first + j * row + i, b = a + 1, c = a + row, d = c + 1;
            // At the poles a whole row falls on one point, so a and b coincide in the first stack,
            // and c and d in the last. Each of these tests leaves out the triangle that would have
            // no area.
            if (j > 0) addTriangle(mesh, a, b, c, material);
            if (j < stacks - 1) addTriangle(mesh, b, d, c, material);
        }
    }
}

// Adds a tube, or a cone when one radius is zero, with a flat cap on each end that has a radius.
// The two ends must differ, since the line between them gives every direction used here. With 8
// sides and both caps it adds 18 wall vertices and 10 for each cap, 38 in all.
void kzMeshAddTube(KzMesh *mesh, const RwV3d &from, const RwV3d &to, RwReal fromRadius,
                   RwReal toRadius, RwInt32 material, RwRGBA prelit, RwInt32 sides) {
    RwV3d axis = v3(to.x - from.x, to.y - from.y, to.z - from.z);
    axis = unitOf(axis);
    // The helper must not be parallel to the axis, or the cross product below would be zero and
    // give no direction. An upright tube has axis.y of 1 or -1 and therefore takes the x axis
    // instead.
    const RwV3d helper = std::fabs(axis.y) < 0.9f ? v3(0, 1, 0) : v3(1, 0, 0);
    const RwV3d side = unitOf(cross(axis, helper));
    // Already of unit length, since side and axis are perpendicular unit vectors.
    const RwV3d other = cross(side, axis);
    const RwInt32 first = (RwInt32)mesh->vertices.size();
    // Each step adds a pair, the from end and then the to end, so pair i starts at first + 2 * i.
    // The pair at i = sides repeats the first position with u = 1. The normals stand square to the
    // axis, whatever the taper.
    for (RwInt32 i = 0; i <= sides; ++i) {
        const RwReal a = 2.0f * pi * (RwReal)i / (RwReal)sides;
        const RwReal c = std::cos(a), s = std::sin(a);
        const RwV3d n = v3(side.x * c + other.x * s, side.y * c + other.y * s, side.z * c + other.z * s);
        addVertex(mesh, v3(from.x + n.x * fromRadius, from.y + n.y * fromRadius, from.z + n.z * fromRadius),
                  n, (RwReal)i / (RwReal)sides, 0.0f, prelit);
        addVertex(mesh, v3(to.x + n.x * toRadius, to.y + n.y * toRadius, to.z + n.z * toRadius), n,
                  (RwReal)i / (RwReal)sides, 1.0f, prelit);
    }
    for (RwInt32 i = 0; i < sides; ++i) {
        const RwInt32 a = first + 2 * i;
        addTriangle(mesh, a, a + 2, a + 1, material);
        addTriangle(mesh, a + 1, a + 2, a + 3, material);
    }
    // Caps: fans about each end's centre.
    const RwV3d back = v3(-axis.x, -axis.y, -axis.z);
    for (int end = 0; end < 2; ++end) {
        const RwV3d &centre = end == 0 ? from : to;
        const RwReal radius = end == 0 ? fromRadius : toRadius;
        // An end drawn to a point has no disc to close.
        if (radius <= 0.0f) continue;
        const RwV3d &n = end == 0 ? back : axis;
        // The caps have their own vertices because their normals run along the axis, while those
        // of the wall point away from it; sharing them would smooth the edge.
        const RwInt32 hub = addVertex(mesh, centre, n, 0.5f, 0.5f, prelit);
        for (RwInt32 i = 0; i <= sides; ++i) {
            const RwReal a = 2.0f * pi * (RwReal)i / (RwReal)sides;
            const RwReal c = std::cos(a), s = std::sin(a);
            addVertex(mesh,
                      v3(centre.x + (side.x * c + other.x * s) * radius,
                         centre.y + (side.y * c + other.y * s) * radius,
                         centre.z + (side.z * c + other.z * s) * radius),
                      n, 0.5f + 0.5f * c, 0.5f + 0.5f * s, prelit);
        }
        for (RwInt32 i = 0; i < sides; ++i) {
            if (end == 0) {
                addTriangle(mesh, hub, hub + 2 + i, hub + 1 + i, material);
            } else {
                addTriangle(mesh, hub, hub + 1 + i, hub + 2 + i, material);
            }
        }
    }
}

// Adds a fan from the centre to the outline, in a plane of constant z. The points are relative to
// the centre and should run counterclockwise, each edge in plain view of the centre, or triangles
// would overlap or turn over. Texture coordinates take the outline to lie within a unit circle,
// with v growing downwards: point (0, 1) maps to (0.5, 0).
void kzMeshAddFlatOutline(KzMesh *mesh, const RwV3d &centre, const std::vector<RwV2d> &outline,
                          RwInt32 material, RwRGBA prelit, RwBool twoSided) {
    // The back needs vertices of its own, as its normal is opposite.
    for (int face = 0; face < (twoSided ? 2 : 1); ++face) {
        const RwV3d n = v3(0.0f, 0.0f, face == 0 ? 1.0f : -1.0f);
        const RwInt32 hub = addVertex(mesh, centre, n, 0.5f, 0.5f, prelit);
        for (const RwV2d &p : outline) {
            addVertex(mesh, v3(centre.x + p.x, centre.y + p.y, centre.z), n, 0.5f + 0.5f * p.x,
                      0.5f - 0.5f * p.y, prelit);
        }
        const RwInt32 count = (RwInt32)outline.size();
        for (RwInt32 i = 0; i < count; ++i) {
            // The remainder closes the fan without a repeated point: with 10 points, i = 9 joins
            // the last one to hub + 1.
            const RwInt32 a = hub + 1 + i, b = hub + 1 + (i + 1) % count;
            // The back reverses the order, so that its triangles face -z as its normal does.
            if (face == 0) {
                addTriangle(mesh, hub, a, b, material);
            } else {
                addTriangle(mesh, hub, b, a, material);
            }
        }
    }
}

// Adds a flat band between two circles, facing +z and, if twoSided, also -z. The outer radius must
// not be zero, as the inner texture coordinates are divided by it. They scale with the radius: for
// inner 0.5 and outer 1, angle 0 gives u = 0.75 and u = 1.
void kzMeshAddFlatRing(KzMesh *mesh, const RwV3d &centre, RwReal inner, RwReal outer,
                       RwInt32 material, RwRGBA prelit, RwInt32 sides, RwBool twoSided) {
    for (int face = 0; face < (twoSided ? 2 : 1); ++face) {
        const RwV3d n = v3(0.0f, 0.0f, face == 0 ? 1.0f : -1.0f);
        const RwInt32 first = (RwInt32)mesh->vertices.size();
        for (RwInt32 i = 0; i <= sides; ++i) {
            const RwReal a = 2.0f * pi * (RwReal)i / (RwReal)sides;
            const RwReal c = std::cos(a), s = std::sin(a);
            addVertex(mesh, v3(centre.x + inner * c, centre.y + inner * s, centre.z), n,
                      0.5f + 0.5f * c * inner / outer, 0.5f - 0.5f * s * inner / outer, prelit);
            addVertex(mesh, v3(centre.x + outer * c, centre.y + outer * s, centre.z), n,
                      0.5f + 0.5f * c, 0.5f - 0.5f * s, prelit);
        }
        for (RwInt32 i = 0; i < sides; ++i) {
            // Inner and outer vertices alternate, so a and a + 1 are one spoke and a + 2 and a + 3
            // the next.
            const RwInt32 a = first + 2 * i;
            if (face == 0) {
                addTriangle(mesh, a, a + 1, a + 2, material);
                addTriangle(mesh, a + 1, a + 3, a + 2, material);
            } else {
                addTriangle(mesh, a, a + 2, a + 1, material);
                addTriangle(mesh, a + 1, a + 2, a + 3, material);
            }
        }
    }
}

// Starts straight up and goes counterclockwise, taking the outer and inner radius in turn. Five
// points give 10 corners 36 degrees apart: outer at 90, inner at 126, outer at 162. The order
// suits kzMeshAddFlatOutline, and the first corner is not repeated.
std::vector<RwV2d> kzStarOutline(RwInt32 points, RwReal outer, RwReal inner) {
    std::vector<RwV2d> outline;
    for (RwInt32 i = 0; i < 2 * points; ++i) {
        const RwReal a = pi * 0.5f + pi * (RwReal)i / (RwReal)points;
        const RwReal r = i % 2 == 0 ? outer : inner;
        outline.push_back(RwV2d{r * std::cos(a), r * std::sin(a)});
    }
    return outline;
}

// Changes every vertex from firstVertex to the end, so a caller can note the vertex count, add a
// shape and then move just that shape. Normals go through the same matrix and are brought back to
// unit length, which is right for rotations and even scaling.
void kzMeshTransform(KzMesh *mesh, RwInt32 firstVertex, const RwMatrix *matrix) {
    for (size_t v = (size_t)firstVertex; v < mesh->vertices.size(); ++v) {
        KzVertex &vertex = mesh->vertices[v];
        RwV3dTransformPoints(&vertex.position, &vertex.position, 1, matrix);
        RwV3dTransformVectors(&vertex.normal, &vertex.normal, 1, matrix);
        vertex.normal = unitOf(vertex.normal);
    }
}

// Works like kzBoxesGeometry, but the flags decide which arrays exist, and a bad material index
// gives null. The caller owns the result and may release its materials afterwards.
RpGeometry *kzMeshGeometry(const KzMesh *mesh, const std::vector<RpMaterial *> &materials,
                           RwUInt32 flags) {
    RpGeometry *geometry = RpGeometryCreate((RwInt32)mesh->vertices.size(),
                                            (RwInt32)mesh->triangles.size(), flags);
    if (geometry == nullptr) return nullptr;
    RpMorphTarget *morphTarget = RpGeometryGetMorphTarget(geometry, 0);
    RwV3d *positions = RpMorphTargetGetVertices(morphTarget);
    RwV3d *normals = RpMorphTargetGetVertexNormals(morphTarget);
    RwTexCoords *uvs = RpGeometryGetVertexTexCoords(geometry);
    RwRGBA *prelight = RpGeometryGetPreLightColors(geometry);
    for (size_t v = 0; v < mesh->vertices.size(); ++v) {
        positions[v] = mesh->vertices[v].position;
        // An array that the flags did not ask for is null, and its part of the mesh is left out.
        if (normals != nullptr) normals[v] = mesh->vertices[v].normal;
        if (uvs != nullptr) uvs[v] = mesh->vertices[v].uv;
        if (prelight != nullptr) prelight[v] = mesh->vertices[v].prelit;
    }
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    for (size_t t = 0; t < mesh->triangles.size(); ++t) {
        const KzTriangle &triangle = mesh->triangles[t];
        // The range tests come first, so that the list is never indexed with a bad number. Vertex
        // indices are not checked here and must fit in 16 bits.
        if (triangle.material < 0 || (size_t)triangle.material >= materials.size() ||
            RpGeometryTriangleSetVertexIndices(geometry, &triangles[t], (RwUInt16)triangle.vertex[0],
                                               (RwUInt16)triangle.vertex[1],
                                               (RwUInt16)triangle.vertex[2]) == nullptr ||
            RpGeometryTriangleSetMaterial(geometry, &triangles[t],
                                          materials[(size_t)triangle.material]) == nullptr) {
            RpGeometryDestroy(geometry);
            return nullptr;
        }
    }
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(morphTarget, &sphere);
    RpMorphTargetSetBoundingSphere(morphTarget, &sphere);
    // Builds the meshes from the finished triangles, so nothing above may move below it.
    if (RpGeometryUnlock(geometry) == nullptr) {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

// Wraps the mesh in a clump with one atomic on one frame. The mesh is only read, so the caller
// keeps it, and owns the returned clump.
RpClump *kzMeshClumpCreate(const KzMesh *mesh, const KzMaterialDesc *materials,
                           RwInt32 numMaterials, RwUInt32 flags) {
    std::vector<RpMaterial *> materialList;
    if (!kzMaterialsCreate(materials, numMaterials, &materialList)) return nullptr;
    RpGeometry *geometry = kzMeshGeometry(mesh, materialList, flags);
    kzMaterialsDestroy(&materialList);  // the geometry holds its own references
    if (geometry == nullptr) return nullptr;
    RpClump *clump = RpClumpCreate();
    RwFrame *frame = RwFrameCreate();
    RpAtomic *atomic = RpAtomicCreate();
    // Nothing is joined yet, so each piece that was made has to be destroyed on its own.
    if (clump == nullptr || frame == nullptr || atomic == nullptr) {
        if (atomic != nullptr) RpAtomicDestroy(atomic);
        if (frame != nullptr) RwFrameDestroy(frame);
        if (clump != nullptr) RpClumpDestroy(clump);
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic keeps the geometry alive from here on.
    RpGeometryDestroy(geometry);
    // Placed explicitly, so that the stored matrix reads back as written.
    const RwV3d origin = {0.0f, 0.0f, 0.0f};
    RwFrameTranslate(frame, &origin, rwCOMBINEOPREPLACE);
    RpClumpSetFrame(clump, frame);
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return clump;
}
