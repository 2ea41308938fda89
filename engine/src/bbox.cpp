/*
 * Builds axis-aligned boxes round points and tests points against them. A box has to start from a
 * real point, through RwBBoxCalculate or RwBBoxInitialize, before RwBBoxAddPoint can grow it. Null
 * arguments, or a count below 1, raise E_RW_NULLP and leave the box untouched.
 */
#include "rwbbox.h"

#include "rwerror.h"

namespace {

void growAxis(RwReal value, RwReal *inf, RwReal *sup) {
    if (*inf > value) *inf = value;
    if (*sup < value) *sup = value;
}

void growBox(RwBBox *box, const RwV3d *point) {
    growAxis(point->x, &box->inf.x, &box->sup.x);
    growAxis(point->y, &box->inf.y, &box->sup.y);
    growAxis(point->z, &box->inf.z, &box->sup.z);
}

}  // namespace

RwBBox *RwBBoxCalculate(RwBBox *boundBox, const RwV3d *verts, RwInt32 numVerts) {
    RWAPIFUNCTION();
    if (boundBox == nullptr || verts == nullptr || numVerts <= 0) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    // Starting from the first vertex and not from zero keeps the origin out: points with x from 5
    // to 7 give 5 to 7, not 0 to 7.
    boundBox->sup = verts[0];
    boundBox->inf = verts[0];
    for (RwInt32 i = 1; i < numVerts; i++) growBox(boundBox, &verts[i]);
    return boundBox;
}

RwBBox *RwBBoxInitialize(RwBBox *boundBox, const RwV3d *vertex) {
    RWAPIFUNCTION();
    if (boundBox == nullptr || vertex == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    boundBox->sup = *vertex;
    boundBox->inf = *vertex;
    return boundBox;
}

RwBBox *RwBBoxAddPoint(RwBBox *boundBox, const RwV3d *vertex) {
    RWAPIFUNCTION();
    if (boundBox == nullptr || vertex == nullptr) {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    growBox(boundBox, vertex);
    return boundBox;
}

RwBool RwBBoxContainsPoint(const RwBBox *boundBox, const RwV3d *vertex) {
    RWAPIFUNCTION();
    if (boundBox == nullptr || vertex == nullptr) {
        RWERROR(E_RW_NULLP);
        return FALSE;
    }
    // The limits are inclusive, so a box of one point contains that point.
    return boundBox->inf.x <= vertex->x && boundBox->inf.y <= vertex->y &&
           boundBox->inf.z <= vertex->z && vertex->x <= boundBox->sup.x &&
           vertex->y <= boundBox->sup.y && vertex->z <= boundBox->sup.z;
}
