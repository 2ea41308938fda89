// The toolkit's graphics state: open and close, the view, the current
// transform stack and the device (camera, layer depth, flatness, metric,
// clip path and visibility).
#include <cmath>

#include "rt2dpriv.h"

// Holds the toolkit's one shared state and turns user coordinates into positions on a plane in
// front of the camera. Callers change the top of a matrix stack, the view or the device, and these
// setters mostly just store values and raise dirty flags. The work happens on demand: _rt2dCTMGet
// rebuilds the device transform and its inverse when flagged, then applies the camera's frame.
// Measuring functions such as Rt2dDeviceGetStep go back from the plane to user space through that
// inverse. The stack needs its base matrix from _rt2dGstateOpen before a transform call can be
// made.
rt2dGlobalState rt2dGlobals;

namespace {

// Degrees to radians.
const RwReal degreesToRadians = 0.017453292f;

// Valid between _rt2dGstateOpen and _rt2dGstateClose; outside them the base entry is null.
RwMatrix *currentCTM(void) { return rt2dGlobals.ctm[rt2dGlobals.ctmTop]; }

// Both the device transform and the curve tolerance in user units derive from the stack's top, so
// a change to it outdates both.
void markCTMChanged(void) {
    rt2dGlobals.ctmDirty = TRUE;
    rt2dGlobals.toleranceDirty = TRUE;
}

// Applies the translation as well, so it suits positions; transformVector leaves it out and suits
// steps and lengths.
RwV3d transformPoint(RwReal x, RwReal y, const RwMatrix *matrix) {
    const RwV3d in = {x, y, 0.0f};
    RwV3d out;
    RwV3dTransformPoints(&out, &in, 1, matrix);
    return out;
}

RwV3d transformVector(RwReal x, RwReal y, const RwMatrix *matrix) {
    const RwV3d in = {x, y, 0.0f};
    RwV3d out;
    RwV3dTransformVectors(&out, &in, 1, matrix);
    return out;
}

// Half the view's width and height on the drawing plane.
RwReal halfViewWidth(void) { return rt2dGlobals.viewWidth * rt2dGlobals.layerDepth * 0.5f; }
// View sizes are kept for distance 1 and grow in proportion to the depth: height 1 at depth 2
// gives a half height of 1.
RwReal halfViewHeight(void) { return rt2dGlobals.viewHeight * rt2dGlobals.layerDepth * 0.5f; }

}  // namespace

// ---- Open and close ---------------------------------------------------------

void Rt2dOpen(RwCamera *camera) {
    RWAPIFUNCTION();
    // The view and camera setters touch plain fields only, so they can run before _rt2dGstateOpen
    // supplies the base matrix.
    Rt2dViewSetScale(1.0f, 1.0f);
    Rt2dViewSetOffset(0.0f, 0.0f);
    Rt2dDeviceSetCamera(camera);
    _rt2dPathOpen();
    _rt2dBrushOpen();
    _rt2dFontOpen();
    _rt2dGstateOpen();
}

void Rt2dClose(void) {
    RWAPIFUNCTION();
    _rt2dGstateClose();
    _rt2dFontClose();
    _rt2dBrushClose();
    _rt2dPathClose();
    rt2dGlobals.camera = nullptr;
}

void _rt2dGstateOpen(void) {
    // The transform calls below write to the entry at `ctmTop`, so the index and the base must be
    // in place first.
    rt2dGlobals.ctmTop = 0;
    RwMatrix *base = RwMatrixCreate();
    // Without a matrix of its own the stack still needs a base: the
    // state's spare record serves, so that every operation stays usable.
    rt2dGlobals.baseIsStatic = base == nullptr;
    if (base == nullptr) {
        base = &rt2dGlobals.baseMatrix;
    }
    rt2dGlobals.ctm[0] = base;
    Rt2dCTMSetIdentity();
    Rt2dDeviceSetFlat(0.5f);
    Rt2dDeviceSetLayerDepth(1.0f);
    // Written directly without a flag: Rt2dCTMSetIdentity above has already marked the device
    // transform for rebuilding.
    rt2dGlobals.viewScale = {1.0f, 1.0f};
    rt2dGlobals.viewOffset = {0.0f, 0.0f};
}

void _rt2dGstateClose(void) {
    while (rt2dGlobals.ctmTop > 0) {
        Rt2dCTMPop();
    }
    // Rt2dCTMPop refuses the base, so it is released here. The spare record is part of the global
    // state and must not be passed to RwMatrixDestroy.
    if (rt2dGlobals.ctm[0] != nullptr && !rt2dGlobals.baseIsStatic) {
        RwMatrixDestroy(rt2dGlobals.ctm[0]);
    }
    // With the entry null and the index at 0, closing a second time finds nothing to destroy.
    rt2dGlobals.ctm[0] = nullptr;
    rt2dGlobals.baseIsStatic = FALSE;
}

// ---- View -------------------------------------------------------------------

RwBool Rt2dViewSetScale(RwReal x, RwReal y) {
    RWAPIFUNCTION();
    rt2dGlobals.viewScale = {x, y};
    rt2dGlobals.ctmDirty = TRUE;
    return TRUE;
}

RwBool Rt2dViewGetScale(RwReal *x, RwReal *y) {
    RWAPIFUNCTION();
    *x = rt2dGlobals.viewScale.x;
    *y = rt2dGlobals.viewScale.y;
    return TRUE;
}

RwBool Rt2dViewSetOffset(RwReal x, RwReal y) {
    RWAPIFUNCTION();
    rt2dGlobals.viewOffset = {x, y};
    rt2dGlobals.ctmDirty = TRUE;
    return TRUE;
}

RwBool Rt2dViewGetOffset(RwReal *x, RwReal *y) {
    RWAPIFUNCTION();
    *x = rt2dGlobals.viewOffset.x;
    *y = rt2dGlobals.viewOffset.y;
    return TRUE;
}

// ---- Transform stack ------------------------------------------------------------

RwBool Rt2dCTMPush(void) {
    RWAPIFUNCTION();
    // The base takes one entry, so a depth of 32 allows 31 pushes.
    if (rt2dGlobals.ctmTop >= rt2dCTMSTACKDEPTH - 1) {
        return FALSE;
    }
    RwMatrix *matrix = RwMatrixCreate();
    if (matrix == nullptr) {
        return FALSE;
    }
    // The copy must come before the index moves, since currentCTM follows `ctmTop`. The new top
    // equals the old one, so nothing needs to be marked as changed.
    RwMatrixCopy(matrix, currentCTM());
    rt2dGlobals.ctmTop++;
    rt2dGlobals.ctm[rt2dGlobals.ctmTop] = matrix;
    return TRUE;
}

RwBool Rt2dCTMPop(void) {
    RWAPIFUNCTION();
    if (rt2dGlobals.ctmTop <= 0) {
        return FALSE;
    }
    RwMatrixDestroy(currentCTM());
    rt2dGlobals.ctm[rt2dGlobals.ctmTop] = nullptr;
    rt2dGlobals.ctmTop--;
    // The matrix uncovered may differ from the one removed, so cached results no longer hold.
    markCTMChanged();
    return TRUE;
}

RwBool Rt2dCTMSetIdentity(void) {
    RWAPIFUNCTION();
    RwMatrixSetIdentity(currentCTM());
    markCTMChanged();
    return TRUE;
}

RwBool Rt2dCTMScale(RwReal x, RwReal y) {
    RWAPIFUNCTION();
    const RwV3d scale = {x, y, 1.0f};
    // BEFORE makes the newest operation act first on a point. After Rt2dCTMTranslate(5, 0) and
    // Rt2dCTMScale(2, 2), x = 1 becomes 2 and then 7.
    RwMatrixScale(currentCTM(), &scale, rwCOMBINEOPBEFORE);
    markCTMChanged();
    return TRUE;
}

RwBool Rt2dCTMTranslate(RwReal x, RwReal y) {
    RWAPIFUNCTION();
    const RwV3d offset = {x, y, 0.0f};
    RwMatrixTranslate(currentCTM(), &offset, rwCOMBINEOPBEFORE);
    markCTMChanged();
    return TRUE;
}

RwBool Rt2dCTMRotate(RwReal degrees) {
    RWAPIFUNCTION();
    static const RwV3d zAxis = {0.0f, 0.0f, 1.0f};
    const RwReal radians = degrees * degreesToRadians;
    // The call takes 1 - cos and sin instead of an angle: 90 degrees passes about 1 and 1.
    RwMatrixRotateOneMinusCosineSine(currentCTM(), &zAxis, 1.0f - std::cos(radians),
                                     std::sin(radians), rwCOMBINEOPBEFORE);
    markCTMChanged();
    return TRUE;
}

RwMatrix *Rt2dCTMRead(RwMatrix *matrix) {
    RWAPIFUNCTION();
    RwMatrixCopy(matrix, _rt2dCTMGet());
    return matrix;
}

// Returns the user-to-world transform. The pointer leads to shared storage that the next call
// writes again, so a caller that needs to keep the value must copy it, as Rt2dCTMRead does.
RwMatrix *_rt2dCTMGet(void) {
    rt2dGlobalState &g = rt2dGlobals;
    if (g.ctmDirty) {
        RwMatrix &m = g.deviceCTM;
        RwMatrixCopy(&m, currentCTM());
        // Scaling x and y by the depth keeps the apparent size the same under perspective,
        // wherever the drawing plane lies.
        const RwV3d depth = {g.layerDepth, g.layerDepth, 1.0f};
        RwMatrixScale(&m, &depth, rwCOMBINEOPAFTER);
        const RwReal unit = g.viewWidth < g.viewHeight ? g.viewWidth : g.viewHeight;
        // x is negated because the view's left edge lies at positive x in camera space. In a view
        // 1.333 by 1 at depth 1 with default scale and offset, user (0, 0) lands on (0.667, -0.5)
        // and user (1.333, 1) on (-0.667, 0.5).
        const RwV3d view = {-g.viewScale.x * unit, g.viewScale.y * unit, 1.0f};
        RwMatrixScale(&m, &view, rwCOMBINEOPAFTER);
        const RwV3d offset = {g.viewWidth * g.layerDepth * 0.5f + g.viewOffset.x,
                              -(g.viewHeight * g.layerDepth * 0.5f + g.viewOffset.y), 0.0f};
        RwMatrixTranslate(&m, &offset, rwCOMBINEOPAFTER);
        // Inverts the device transform alone, before the camera's frame comes in, so the inverse
        // takes points on the drawing plane in camera space.
        RwMatrixInvert(&g.inverseDeviceCTM, &m);
    }
    RwMatrix *frameMatrix = nullptr;
    if (g.camera != nullptr && RwCameraGetFrame(g.camera) != nullptr) {
        frameMatrix = RwFrameGetMatrix(RwCameraGetFrame(g.camera));
    }
    if (frameMatrix != nullptr) {
        // Done on every call, outside the dirty test, because the camera's frame can move without
        // any flag here being raised.
        RwMatrixMultiply(&g.worldCTM, &g.deviceCTM, frameMatrix);
    } else {
        RwMatrixCopy(&g.worldCTM, &g.deviceCTM);
    }
    g.ctmDirty = FALSE;
    return &g.worldCTM;
}

RwMatrix *_rt2dCTMGetInverse(void) {
    // Called for its side effect: it brings the inverse up to date before the pointer is handed
    // out.
    _rt2dCTMGet();
    return &rt2dGlobals.inverseDeviceCTM;
}

RwBool _rt2dCTMGetWinding(void) {
    RwMatrix *world = _rt2dCTMGet();
    RwV3d cross;
    // The z of right x up tells whether the transform mirrors. With the defaults and an identity
    // camera frame, right is (-1, 0, 0) and up (0, 1, 0), so z is -1 and the result TRUE; a
    // negative x scale turns it to FALSE.
    RwV3dCrossProduct(&cross, &world->right, &world->up);
    return cross.z < 0.0f ? TRUE : FALSE;
}

RwReal _rt2dGetTolerance(void) {
    rt2dGlobalState &g = rt2dGlobals;
    if (g.toleranceDirty) {
        // The flatness in pixels as a length on the drawing plane: view width 1, 500 pixels,
        // flatness 0.5 and depth 1 give 0.001.
        const RwReal pixels = g.viewWidth / g.rasterWidth * g.flatness * g.layerDepth;
        const RwV3d v = transformVector(pixels, 0.0f, _rt2dCTMGetInverse());
        // The tolerance is a squared user-space length, so it must be compared with squared
        // distances. The 0.001 above becomes 0.000001 when user and plane units are equal.
        g.tolerance = v.x * v.x + v.y * v.y + v.z * v.z;
        g.toleranceDirty = FALSE;
    }
    return g.tolerance;
}

// ---- Device ---------------------------------------------------------------------

RwBool Rt2dDeviceSetCamera(RwCamera *camera) {
    RWAPIFUNCTION();
    if (camera == nullptr || RwCameraGetRaster(camera) == nullptr) {
        return FALSE;
    }
    RwRaster *raster = RwCameraGetRaster(camera);
    const RwV2d *window = RwCameraGetViewWindow(camera);
    rt2dGlobals.rasterWidth = (RwReal)RwRasterGetWidth(raster);
    rt2dGlobals.rasterHeight = (RwReal)RwRasterGetHeight(raster);
    // The view window holds half extents, hence the doubling: (0.667, 0.5) gives a view of 1.333
    // by 1.
    rt2dGlobals.viewWidth = 2.0f * window->x;
    rt2dGlobals.viewHeight = 2.0f * window->y;
    rt2dGlobals.camera = camera;
    rt2dGlobals.ctmDirty = TRUE;
    return TRUE;
}

RwBool Rt2dDeviceSetLayerDepth(RwReal depth) {
    RWAPIFUNCTION();
    // Written as a negated comparison so that a NaN is refused as well as 0 and negative values.
    if (!(depth > 0.0f)) {
        return FALSE;
    }
    rt2dGlobals.layerDepth = depth;
    rt2dGlobals.ctmDirty = TRUE;
    return TRUE;
}

RwBool Rt2dDeviceSetFlat(RwReal flatness) {
    RWAPIFUNCTION();
    if (!(flatness > 0.0f)) {
        return FALSE;
    }
    rt2dGlobals.flatness = flatness;
    // Flatness has no part in the device transform, so only the tolerance is marked.
    rt2dGlobals.toleranceDirty = TRUE;
    return TRUE;
}

RwBool Rt2dDeviceGetStep(RwV2d *xstep, RwV2d *ystep, RwV2d *origin) {
    RWAPIFUNCTION();
    const rt2dGlobalState &g = rt2dGlobals;
    const RwReal d = g.layerDepth;
    RwMatrix *inverse = _rt2dCTMGetInverse();
    // Raster x runs against camera x, hence the minus sign. The steps are differences and go
    // through as vectors; the corner below is a position and needs the translation.
    const RwV3d x = transformVector(-(g.viewWidth / g.rasterWidth) * d, 0.0f, inverse);
    const RwV3d y = transformVector(0.0f, (g.viewHeight / g.rasterHeight) * d, inverse);
    const RwV3d o = transformPoint(g.viewWidth * d * 0.5f, g.viewHeight * d * (-0.5f), inverse);
    *xstep = {x.x, x.y};
    *ystep = {y.x, y.y};
    *origin = {o.x, o.y};
    return TRUE;
}

RwBool Rt2dDeviceSetMetric(RwReal x, RwReal y, RwReal w, RwReal h) {
    RWAPIFUNCTION();
    if (!(w > 0.0f) || !(h > 0.0f)) {
        return FALSE;
    }
    RwV2d xstep, ystep, origin;
    // The steps are measured under the current transform before it is changed, and the new scale
    // is built from them.
    Rt2dDeviceGetStep(&xstep, &ystep, &origin);
    Rt2dCTMTranslate(origin.x, origin.y);
    // Pixel step times raster size is the whole view in user units; divided by `w` it is the size
    // of one metric unit. A view 1.333 wide with `w` 640 gives about 0.00208.
    RwV2dScale(&xstep, &xstep, rt2dGlobals.rasterWidth / w);
    RwV2dScale(&ystep, &ystep, rt2dGlobals.rasterHeight / h);
    Rt2dCTMScale(std::sqrt(RwV2dDotProduct(&xstep, &xstep)),
                 std::sqrt(RwV2dDotProduct(&ystep, &ystep)));
    // Issued last, so it acts first: the metric's corner (x, y) goes to 0 and from there to the
    // view's left-hand bottom corner.
    Rt2dCTMTranslate(-x, -y);
    rt2dGlobals.metric[0] = x;
    rt2dGlobals.metric[1] = y;
    rt2dGlobals.metric[2] = w;
    rt2dGlobals.metric[3] = h;
    return TRUE;
}

RwBool Rt2dDeviceGetMetric(RwReal *x, RwReal *y, RwReal *w, RwReal *h) {
    RWAPIFUNCTION();
    *x = rt2dGlobals.metric[0];
    *y = rt2dGlobals.metric[1];
    *w = rt2dGlobals.metric[2];
    *h = rt2dGlobals.metric[3];
    return TRUE;
}

RwBool Rt2dDeviceGetClippath(Rt2dPath *path) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return FALSE;
    }
    const RwReal hw = halfViewWidth();
    const RwReal hh = halfViewHeight();
    // Negative x is the right-hand side, so the corners run right bottom, right top, left top,
    // left bottom. In user space with default transforms this is counter-clockwise, the direction
    // for which Rt2dPathInset moves inward.
    const RwReal corners[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
    RwMatrix *inverse = _rt2dCTMGetInverse();
    Rt2dPathEmpty(path);
    for (int i = 0; i < 4; i++) {
        const RwV3d p = transformPoint(corners[i][0], corners[i][1], inverse);
        if (i == 0) {
            Rt2dPathMoveto(path, p.x, p.y);
        } else {
            Rt2dPathLineto(path, p.x, p.y);
        }
    }
    // Adds the fourth side, since only three lines have been drawn so far.
    Rt2dPathClose(path);
    return TRUE;
}

RwBool Rt2dVisible(RwReal x, RwReal y, RwReal w, RwReal h) {
    RWAPIFUNCTION();
    const RwReal hw = halfViewWidth();
    const RwReal hh = halfViewHeight();
    const RwReal corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    RwMatrix *world = _rt2dCTMGet();
    // Starts with all four edge bits set, so the first corner's code passes through the AND
    // unchanged.
    RwInt32 outcodes = 15;
    for (int i = 0; i < 4; i++) {
        const RwV3d p = transformPoint(corners[i][0], corners[i][1], world);
        RwInt32 code = 0;
        if (p.x > hw) {
            code |= 2;
        } else if (p.x < -hw) {
            code |= 1;
        }
        if (p.y > hh) {
            code |= 8;
        } else if (p.y < -hh) {
            code |= 4;
        }
        // A bit survives only if all corners lie beyond the same edge. Codes 2, 2, 10, 10 leave 2,
        // which means not visible; codes 1, 0, 0, 1 leave 0. A rectangle that passes diagonally
        // outside a corner of the view can also leave 0 and count as visible.
        outcodes &= code;
    }
    return outcodes != 0 ? FALSE : TRUE;
}
