// Camera view and frustum: the view matrix, the eight frustum corners, the
// six frustum planes and their bounding box, rebuilt from the frame's LTM
// by the camera's sync callback, and the sphere test against the planes.
#include <cmath>

#include "camera.h"
#include "rwerror.h"

namespace {

// The vector steps of the builds, written out so that they run without the
// vector module's checks; each keeps the operation order of its public
// counterpart, so the results are the same bits.
void v3dScale(RwV3d *out, const RwV3d *in, RwReal s) {
    out->x = in->x * s;
    out->y = in->y * s;
    out->z = in->z * s;
}

void v3dIncrementScaled(RwV3d *out, const RwV3d *in, RwReal s) {
    out->x = out->x + in->x * s;
    out->y = out->y + in->y * s;
    out->z = out->z + in->z * s;
}

void v3dAdd(RwV3d *out, const RwV3d *a, const RwV3d *b) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
}

void v3dSub(RwV3d *out, const RwV3d *a, const RwV3d *b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
}

void v3dNegate(RwV3d *out, const RwV3d *in) {
    out->x = -in->x;
    out->y = -in->y;
    out->z = -in->z;
}

RwReal v3dDot(const RwV3d *a, const RwV3d *b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void v3dCross(RwV3d *out, const RwV3d *a, const RwV3d *b) {
    const RwV3d r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                     a->x * b->y - a->y * b->x};
    *out = r;
}

// Unit normal from a cross product. A correctly rounded root rather than
// the engine's table root: the table's 2^-12 error would tilt the side
// planes visibly at far distances, and the frustum is rebuilt only when the
// camera moves.
void v3dNormalizeExact(RwV3d *out, const RwV3d *in) {
    const RwReal lengthSq = v3dDot(in, in);
    const RwReal recip = lengthSq > 0.0f ? 1.0f / std::sqrt(lengthSq) : 0.0f;
    v3dScale(out, in, recip);
}

// The sign bytes of a plane's normal: 1 where the sign bit is clear.
void setPlaneSigns(RwFrustumPlane *plane) {
    plane->nonNegX = std::signbit(plane->plane.normal.x) ? 0 : 1;
    plane->nonNegY = std::signbit(plane->plane.normal.y) ? 0 : 1;
    plane->nonNegZ = std::signbit(plane->plane.normal.z) ? 0 : 1;
    plane->pad = 0;
}

void setPlane(RwFrustumPlane *plane, const RwV3d *normal, const RwV3d *point) {
    plane->plane.normal = *normal;
    plane->plane.distance = v3dDot(normal, point);
    setPlaneSigns(plane);
}

// A side plane's unit normal: (corners[first] - corners[origin]) x
// (corners[second] - corners[origin]), with `origin` a far corner.
void sidePlaneNormal(RwFrustumPlane *plane, const RwV3d *corners, int first, int origin,
                     int second) {
    RwV3d edge1;
    RwV3d edge2;
    RwV3d normal;
    v3dSub(&edge1, &corners[first], &corners[origin]);
    v3dSub(&edge2, &corners[second], &corners[origin]);
    v3dCross(&normal, &edge1, &edge2);
    v3dNormalizeExact(&plane->plane.normal, &normal);
}

const RwMatrix *cameraLTM(RwCamera *camera) {
    return &static_cast<RwFrame *>(camera->object.object.parent)->ltm;
}

// The matrix rows shared by both projections: X = sx r + cx a and
// Y = sy u + cy a, stored column-wise with the at vector.
void buildViewMatrix(RwCamera *camera, RwReal cx, RwReal cy, RwReal sx, RwReal sy) {
    const RwMatrix *ltm = cameraLTM(camera);
    RwV3d X;
    RwV3d Y;
    v3dScale(&X, &ltm->right, sx);
    v3dIncrementScaled(&X, &ltm->at, cx);
    v3dScale(&Y, &ltm->up, sy);
    v3dIncrementScaled(&Y, &ltm->at, cy);
    RwMatrix *view = &camera->viewMatrix;
    view->right.x = X.x;
    view->right.y = Y.x;
    view->right.z = ltm->at.x;
    view->up.x = X.y;
    view->up.y = Y.y;
    view->up.z = ltm->at.y;
    view->at.x = X.z;
    view->at.y = Y.z;
    view->at.z = ltm->at.z;
    view->pos.x = 0.5f - (v3dDot(&ltm->pos, &X) + cx);
    view->pos.y = 0.5f - (v3dDot(&ltm->pos, &Y) + cy);
    view->pos.z = -v3dDot(&ltm->pos, &ltm->at);
    RwMatrixUpdate(view);
}

// Planes 0 and 1 (far and near) of both projections: the at vector and its
// negation through corners 4 and 0.
void buildNearFarPlanes(RwCamera *camera) {
    const RwMatrix *ltm = cameraLTM(camera);
    RwV3d minusAt;
    v3dNegate(&minusAt, &ltm->at);
    setPlane(&camera->frustumPlanes[rwFRUSTUMPLANEFAR], &ltm->at, &camera->frustumCorners[4]);
    setPlane(&camera->frustumPlanes[rwFRUSTUMPLANENEAR], &minusAt, &camera->frustumCorners[0]);
}

}  // namespace

void rwCameraBuildPerspViewMatrix(RwCamera *camera) {
    const RwReal sx = -0.5f * camera->recipViewWindow.x;
    const RwReal sy = -0.5f * camera->recipViewWindow.y;
    const RwReal cx = 0.5f - camera->viewOffset.x * sx;
    const RwReal cy = 0.5f + camera->viewOffset.y * sy;
    buildViewMatrix(camera, cx, cy, sx, sy);
}

RwCamera *rwCameraBuildParallelViewMatrix(RwCamera *camera) {
    const RwReal sx = -0.5f * camera->recipViewWindow.x;
    const RwReal sy = -0.5f * camera->recipViewWindow.y;
    const RwReal cx = -(camera->viewOffset.x * sx);
    const RwReal cy = camera->viewOffset.y * sy;
    buildViewMatrix(camera, cx, cy, sx, sy);
    return camera;
}

void rwCameraBuildPerspClipPlanes(RwCamera *camera) {
    const RwMatrix *ltm = cameraLTM(camera);
    const RwReal wx = camera->viewWindow.x;
    const RwReal wy = camera->viewWindow.y;

    // The eye's displacement in world axes.
    RwV3d eye;
    v3dScale(&eye, &ltm->right, -camera->viewOffset.x);
    v3dIncrementScaled(&eye, &ltm->up, camera->viewOffset.y);

    // Directions through the window corners at unit distance, stepped
    // round the window.
    RwV3d directions[4];
    directions[0] = ltm->at;
    v3dIncrementScaled(&directions[0], &ltm->right, wx);
    v3dIncrementScaled(&directions[0], &ltm->up, wy);
    directions[1] = directions[0];
    v3dIncrementScaled(&directions[1], &ltm->right, -2.0f * wx);
    directions[2] = directions[1];
    v3dIncrementScaled(&directions[2], &ltm->up, -2.0f * wy);
    directions[3] = directions[2];
    v3dIncrementScaled(&directions[3], &ltm->right, 2.0f * wx);

    RwV3d origin;
    v3dAdd(&origin, &ltm->pos, &eye);
    RwV3d *corners = camera->frustumCorners;
    for (int k = 0; k < 4; k++) {
        RwV3d ray;
        v3dSub(&ray, &directions[k], &eye);
        corners[k] = origin;
        v3dIncrementScaled(&corners[k], &ray, camera->nearPlane);
        corners[k + 4] = origin;
        v3dIncrementScaled(&corners[k + 4], &ray, camera->farPlane);
    }

    buildNearFarPlanes(camera);
    RwFrustumPlane *planes = camera->frustumPlanes;
    sidePlaneNormal(&planes[rwFRUSTUMPLANELEFT], corners, 1, 5, 6);
    sidePlaneNormal(&planes[rwFRUSTUMPLANETOP], corners, 4, 5, 1);
    sidePlaneNormal(&planes[rwFRUSTUMPLANERIGHT], corners, 3, 7, 4);
    sidePlaneNormal(&planes[rwFRUSTUMPLANEBOTTOM], corners, 6, 7, 3);
    // Left and top pass through corner 1, right and bottom through corner 3.
    static const int throughCorner[rwFRUSTUMPLANECOUNT] = {0, 0, 1, 1, 3, 3};
    for (int p = rwFRUSTUMPLANELEFT; p <= rwFRUSTUMPLANEBOTTOM; p++) {
        planes[p].plane.distance = v3dDot(&planes[p].plane.normal, &corners[throughCorner[p]]);
        setPlaneSigns(&planes[p]);
    }
}

void rwCameraBuildParallelClipPlanes(RwCamera *camera) {
    const RwMatrix *ltm = cameraLTM(camera);
    const RwReal wx = camera->viewWindow.x;
    const RwReal wy = camera->viewWindow.y;
    const RwReal n = camera->nearPlane;
    const RwReal f = camera->farPlane;
    RwV3d *corners = camera->frustumCorners;
    const RwV3d cameraSpace[8] = {{wx, wy, n},  {-wx, wy, n},  {-wx, -wy, n}, {wx, -wy, n},
                                  {wx, wy, f},  {-wx, wy, f},  {-wx, -wy, f}, {wx, -wy, f}};
    for (int k = 0; k < 8; k++) {
        const RwV3d &c = cameraSpace[k];
        // Row vector times the LTM, as the point transform does it.
        corners[k].x = c.x * ltm->right.x + c.y * ltm->up.x + c.z * ltm->at.x + ltm->pos.x;
        corners[k].y = c.x * ltm->right.y + c.y * ltm->up.y + c.z * ltm->at.y + ltm->pos.y;
        corners[k].z = c.x * ltm->right.z + c.y * ltm->up.z + c.z * ltm->at.z + ltm->pos.z;
    }

    buildNearFarPlanes(camera);
    RwV3d minusRight;
    RwV3d minusUp;
    v3dNegate(&minusRight, &ltm->right);
    v3dNegate(&minusUp, &ltm->up);
    RwFrustumPlane *planes = camera->frustumPlanes;
    setPlane(&planes[rwFRUSTUMPLANELEFT], &minusRight, &corners[1]);
    setPlane(&planes[rwFRUSTUMPLANETOP], &ltm->up, &corners[1]);
    setPlane(&planes[rwFRUSTUMPLANERIGHT], &ltm->right, &corners[3]);
    setPlane(&planes[rwFRUSTUMPLANEBOTTOM], &minusUp, &corners[3]);
}

RwObjectHasFrame *rwCameraSync(RwObjectHasFrame *object) {
    RwCamera *camera = reinterpret_cast<RwCamera *>(object);
    camera->state++;
    if (camera->projection == rwPERSPECTIVE) {
        rwCameraBuildPerspViewMatrix(camera);
        rwCameraBuildPerspClipPlanes(camera);
    } else if (camera->projection == rwPARALLEL) {
        rwCameraBuildParallelViewMatrix(camera);
        rwCameraBuildParallelClipPlanes(camera);
    }
    RwBBoxCalculate(&camera->frustumBBox, camera->frustumCorners, 8);
    return object;
}

RwInt32 RwCameraFrustumTestSphere(const RwCamera *camera, const RwSphere *sphere) {
    RWAPIFUNCTION();
    RWCAMERACHECKOPEN(rwSPHEREOUTSIDE);
    RWCAMERACHECKPTR(camera, rwSPHEREOUTSIDE);
    RWCAMERACHECKPTR(sphere, rwSPHEREOUTSIDE);
    RwInt32 result = rwSPHEREINSIDE;
    for (const RwFrustumPlane &plane : camera->frustumPlanes) {
        const RwReal d = v3dDot(&plane.plane.normal, &sphere->center) - plane.plane.distance;
        if (d > sphere->radius) {
            return rwSPHEREOUTSIDE;
        }
        if (d > -sphere->radius) {
            result = rwSPHEREBOUNDARY;
        }
    }
    return result;
}
