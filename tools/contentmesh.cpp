// Triangle soups of quads and boxes, and the materials they name.
#include <cmath>

#include "kzcontent.h"

namespace {

// The first three corners alone set the direction, so the fourth must lie in their plane. Corners
// that run counter-clockwise as seen from the front give a normal towards the viewer: (0,0,0),
// (0,0,1), (1,0,1) give (0,1,0).
RwV3d normalOf(const RwV3d corners[4]) {
    RwV3d ab, ac, n;
    RwV3dSub(&ab, &corners[1], &corners[0]);
    RwV3dSub(&ac, &corners[2], &corners[0]);
    RwV3dCrossProduct(&n, &ab, &ac);
    RwV3dNormalize(&n, &n);
    return n;
}

// Texture coordinates from the two coordinates across the quad's facing.
RwTexCoords planarUV(const RwV3d &p, const RwV3d &n, RwReal scale) {
    const RwReal ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The axis the normal leans on most is dropped, since the quad hardly varies along it; ties go
    // to y, then z. With normal (0,1,0) and scale 0.25, the point (2,5,4) gets (0.5, 1).
    if (ay >= ax && ay >= az) return RwTexCoords{p.x * scale, p.z * scale};
    if (az >= ax) return RwTexCoords{p.x * scale, p.y * scale};
    return RwTexCoords{p.z * scale, p.y * scale};
}

// The quad with its corners turned so that it faces `outward`.
void addFacingQuad(KzMesh *mesh, RwV3d a, RwV3d b, RwV3d c, RwV3d d, const RwV3d &outward,
                   RwInt32 material, RwRGBA prelit) {
    RwV3d corners[4] = {a, b, c, d};
    const RwV3d n = normalOf(corners);
    // Exchanging corners 1 and 3 reverses the winding but keeps corner 0 and the diagonal to
    // corner 2, so the quad covers the same area.
    if (RwV3dDotProduct(&n, &outward) < 0.0f) {
        corners[1] = d;
        corners[3] = b;
    }
    kzMeshAddQuad(mesh, corners, material, 1.0f, prelit);
}

}  // namespace

void kzMeshAddQuad(KzMesh *mesh, const RwV3d corners[4], RwInt32 material, RwReal uvScale,
                   RwRGBA prelit) {
    const RwV3d n = normalOf(corners);
    // Each quad brings four vertices of its own, so neighbours never share a normal and edges stay
    // hard. In a mesh that holds 8 vertices the triangles become 8-9-10 and 8-10-11.
    const RwInt32 first = (RwInt32)mesh->vertices.size();
    for (int i = 0; i < 4; ++i) {
        mesh->vertices.push_back(KzVertex{corners[i], n, planarUV(corners[i], n, uvScale), prelit});
    }
    mesh->triangles.push_back(KzTriangle{{first, first + 1, first + 2}, material});
    mesh->triangles.push_back(KzTriangle{{first, first + 2, first + 3}, material});
}

// The corner lists need no care for winding, as addFacingQuad turns them by the outward direction.
// Those directions are fixed, so `lower` must be below `upper` on every axis.
void kzMeshAddBox(KzMesh *mesh, const RwV3d *lower, const RwV3d *upper, RwInt32 material,
                  RwRGBA prelit) {
    const RwReal x0 = lower->x, y0 = lower->y, z0 = lower->z;
    const RwReal x1 = upper->x, y1 = upper->y, z1 = upper->z;
    addFacingQuad(mesh, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, material, prelit);
    addFacingQuad(mesh, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0}, material, prelit);
    addFacingQuad(mesh, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0}, material, prelit);
    addFacingQuad(mesh, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, material, prelit);
    addFacingQuad(mesh, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, material, prelit);
    addFacingQuad(mesh, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1}, material, prelit);
}

// A mesh without vertices gives a box of zero size at the origin.
RwBBox kzMeshBBox(const KzMesh *mesh) {
    RwBBox box = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        if (i == 0) {
            // Starting from the first vertex keeps the origin out of the box when the mesh lies
            // elsewhere.
            RwBBoxInitialize(&box, &mesh->vertices[i].position);
        } else {
            RwBBoxAddPoint(&box, &mesh->vertices[i].position);
        }
    }
    return box;
}

// All or nothing: on failure the list is left empty. On success material i belongs to descs[i],
// which is the number the triangles carry.
RwBool kzMaterialsCreate(const KzMaterialDesc *descs, RwInt32 count,
                         std::vector<RpMaterial *> *materials) {
    // This only forgets old entries and does not destroy them, so the list must not own any on
    // entry.
    materials->clear();
    for (RwInt32 i = 0; i < count; ++i) {
        RpMaterial *material = RpMaterialCreate();
        if (material == nullptr) {
            kzMaterialsDestroy(materials);
            return FALSE;
        }
        // Listed before its texture is read, so that the failure path below destroys this material
        // too.
        materials->push_back(material);
        RpMaterialSetColor(material, &descs[i].color);
        if (descs[i].texture == nullptr) continue;
        RwTexture *texture = RwTextureRead(descs[i].texture, nullptr);
        if (texture == nullptr) {
            kzMaterialsDestroy(materials);
            return FALSE;
        }
        RpMaterialSetTexture(material, texture);
        // The material holds its own reference to the texture; this gives up the one from the
        // read.
        RwTextureDestroy(texture);
    }
    return TRUE;
}

void kzMaterialsDestroy(std::vector<RpMaterial *> *materials) {
    for (RpMaterial *material : *materials) RpMaterialDestroy(material);
    materials->clear();
}
