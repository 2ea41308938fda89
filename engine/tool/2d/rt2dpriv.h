// The toolkit's internal operations, shared between its modules and read
// by its tests.
#pragma once

#include "rt2d.h"

#define rt2dCTMSTACKDEPTH 32

// ---- Graphics state ------------------------------------------------------

// The one module-wide state of the toolkit.
typedef struct rt2dGlobalState {
    RwMatrix *ctm[rt2dCTMSTACKDEPTH];  // owned; entry 0 is the base
    RwInt32 ctmTop;
    RwReal viewWidth;     // twice the camera's view window x
    RwReal viewHeight;    // twice the camera's view window y
    RwReal rasterWidth;   // pixels of the camera's raster
    RwReal rasterHeight;
    RwMatrix deviceCTM;   // current CTM followed by the device transform
    RwMatrix worldCTM;    // device CTM followed by the camera frame's matrix
    RwMatrix inverseDeviceCTM;
    RwBool ctmDirty;
    RwReal layerDepth;
    RwReal flatness;      // device pixels
    RwReal tolerance;     // squared flatness in user units
    RwBool toleranceDirty;
    RwV2d viewScale;
    RwV2d viewOffset;
    RwReal metric[4];     // x, y, w, h of the last device metric
    RwCamera *camera;     // not owned
    RwBool baseIsStatic;  // entry 0 is baseMatrix (no matrix could be had)
    RwMatrix baseMatrix;
} rt2dGlobalState;

extern rt2dGlobalState rt2dGlobals;

void _rt2dGstateOpen(void);
void _rt2dGstateClose(void);
// The world CTM (user space to world space), the device CTM recomputed
// first when a change made it stale.
RwMatrix *_rt2dCTMGet(void);
// The inverse of the device CTM (camera space to user space).
RwMatrix *_rt2dCTMGetInverse(void);
// TRUE when the world CTM turns user space over (mirror image).
RwBool _rt2dCTMGetWinding(void);
// The squared flatness in user units.
RwReal _rt2dGetTolerance(void);

// ---- Paths ---------------------------------------------------------------

RwBool _rt2dPathOpen(void);
void _rt2dPathClose(void);
// The module's scratch path, emptied.
Rt2dPath *_rt2dScratchPath(void);
// Appends the flattened form of the sub-path `src` to `dst`.
Rt2dPath *_rt2dSubPathFlatten(Rt2dPath *dst, const Rt2dPath *src);
// Widens box (min x, min y, max x, max y) over the sub-path's points.
Rt2dPath *_rt2dFlatSubPathExtendBBox(const Rt2dPath *path, RwReal *box);
// Widens the box over `path` and every sub-path after it, flattened.
RwReal *_rt2dSubPathExtendBBox(const Rt2dPath *path, RwReal *box);
// Copies one sub-path's points and closed flag onto the end of `dst`.
Rt2dPath *_rt2dSubPathCopy(Rt2dPath *dst, const Rt2dPath *src);
// Removes every sub-path of a single point along the chain; returns the
// first that remains (its `curr` the last one), or null.
Rt2dPath *_rt2dPathOptimize(Rt2dPath *path);

// Points of one sub-path.
inline RwInt32 _rt2dSubPathCount(const Rt2dPath *sub) {
    return sub->segments->numElementsFilled;
}
inline rt2dPathNode *_rt2dSubPathNodes(const Rt2dPath *sub) {
    return (rt2dPathNode *)sub->segments->entries;
}

// Unit normal of the edge a -> b, (b.y - a.y, a.x - b.x) normalised; (0, 0)
// for coincident points (no error is raised).
RwV2d _rt2dEdgeNormal(RwReal ax, RwReal ay, RwReal bx, RwReal by);
// `v` scaled to unit length; (0, 0) for a zero vector.
RwV2d _rt2dNormalize(RwV2d v);

// ---- Brushes ------------------------------------------------------------

RwBool _rt2dBrushOpen(void);
void _rt2dBrushClose(void);
// A colour channel on the 0..255 scale as a byte, truncated; out of range
// and NaN values are held to the scale first, so the conversion is always
// defined.
RwUInt8 _rt2dChannelByte(RwReal c);
// Called after each drawn batch of a fill or stroke; does nothing.
void _rt2dWireRender(RwIm3DVertex *vertices, RwInt32 numVertices, RwUInt16 *indices,
                     RwInt32 numIndices);

// ---- Fonts --------------------------------------------------------------

RwBool _rt2dFontOpen(void);
void _rt2dFontClose(void);
