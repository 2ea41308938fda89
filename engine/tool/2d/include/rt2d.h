// The 2D toolkit: vector graphics drawn into the 3D scene through a camera.
// Every 2D coordinate is carried onto a plane in front of the camera (the
// drawing plane, at the layer depth) and painted as immediate-mode 3D
// triangles. The toolkit keeps one module-wide state, opened on a camera by
// Rt2dOpen and closed by Rt2dClose; nothing of it may be used in between
// from more than one thread.
//
// User space: with the identity transform, view scale 1 and offset 0, the
// origin is the view's left-hand bottom corner, x grows to the right, y
// upward, and one unit is the shorter side of the view (a 4:3 view shows x
// from 0 to 1.333 and y from 0 to 1).
//
// No operation of the toolkit sets an engine error.
#pragma once

#include "rwcamera.h"
#include "rwcolour.h"
#include "rwcore.h"
#include "rwlist.h"
#include "rwmatrix.h"
#include "rwraster.h"
#include "rwtexture.h"
#include "rwvector.h"

// ---- Paths --------------------------------------------------------------

// Kinds of path point.
enum Rt2dPathNodeType : RwInt32 {
    rt2dMOVE = 0,
    rt2dLINE = 1,
    rt2dCURVE = 2  // three in a row: control 1, control 2, end
};

// One point of a sub-path. `dist` is scratch: the stroke stores the arc
// length up to the point there.
typedef struct rt2dPathNode {
    RwReal x;
    RwReal y;
    RwInt32 type;  // Rt2dPathNodeType
    RwReal dist;
} rt2dPathNode;

// A path is a chain of sub-paths; the path is its first sub-path.
typedef struct Rt2dPath {
    RwSList *segments;      // rt2dPathNode entries in order
    RwBool closed;          // the sub-path has been closed
    RwBool flat;            // no curve point
    struct Rt2dPath *next;  // next sub-path, or null
    struct Rt2dPath *curr;  // first sub-path only: the last one, where points go
} Rt2dPath;

typedef struct Rt2dBBox {
    RwReal x;
    RwReal y;
    RwReal w;
    RwReal h;
} Rt2dBBox;

// ---- Brushes ------------------------------------------------------------

// Corner values over the box of what is painted, as two rows: the upper row
// at max y (fourth corner, plus the step to the third), the lower row at
// min y (first corner, plus the step to the second). Colours are reals on
// the scale 0..255.
typedef struct Rt2dBrush {
    RwRGBAReal colorUp;
    RwV2d uvUp;
    RwRGBAReal dColorUp;
    RwV2d dUvUp;
    RwRGBAReal colorDown;
    RwV2d uvDown;
    RwRGBAReal dColorDown;
    RwV2d dUvDown;
    RwRaster *texture;  // not owned; null paints untextured
    RwReal halfWidth;
} Rt2dBrush;

// ---- Fonts --------------------------------------------------------------

#define rt2dFONTRASTERS 4
#define rt2dFONTGLYPHS 256
#define rt2dFONTPATHSIZE 128

typedef struct Rt2dFontGlyph {
    RwReal width;      // advance, in font units (one unit: the glyph height)
    RwRaster *raster;  // one of the font's rasters; null for an outline glyph
    RwReal uvLeft;     // texture rectangle of the glyph
    RwReal uvTop;
    RwReal uvRight;
    RwReal uvBottom;
    Rt2dPath *path;    // outline, owned; or null
} Rt2dFontGlyph;

// Glyphs are indexed by the character's byte taken unsigned.
typedef struct Rt2dFont {
    RwBool isOutline;
    RwReal height;        // glyph height in pixels of the source image
    RwReal baseline;      // as a fraction of the height
    RwReal intergapSpacing;
    RwRaster *rasters[rt2dFONTRASTERS];  // owned
    Rt2dFontGlyph glyphs[rt2dFONTGLYPHS];
} Rt2dFont;

// ---- Toolkit state, view and device ------------------------------------

// Opens the toolkit on `camera`: view scale (1, 1), offset (0, 0), the
// device set from the camera (a camera without raster is ignored), then
// the path, brush and font modules and the graphics state (identity
// transform, flatness 0.5, layer depth 1).
void Rt2dOpen(RwCamera *camera);
// Closes them again; transforms still pushed are destroyed, paths, brushes
// and fonts still allocated are lost with their free lists.
void Rt2dClose(void);

// View: a scale of user space and an offset on the drawing plane (camera
// units). TRUE.
RwBool Rt2dViewSetScale(RwReal x, RwReal y);
RwBool Rt2dViewGetScale(RwReal *x, RwReal *y);
RwBool Rt2dViewSetOffset(RwReal x, RwReal y);
RwBool Rt2dViewGetOffset(RwReal *x, RwReal *y);

// The current transform (CTM) stack, 32 entries deep. Push copies the
// current transform: FALSE when the stack is full or no matrix can be had,
// the stack unchanged. Pop: FALSE at the base.
RwBool Rt2dCTMPush(void);
RwBool Rt2dCTMPop(void);
// Current transform = identity; or the given scale, translation or
// rotation (degrees, about z) applied before it. TRUE.
RwBool Rt2dCTMSetIdentity(void);
RwBool Rt2dCTMScale(RwReal x, RwReal y);
RwBool Rt2dCTMTranslate(RwReal x, RwReal y);
RwBool Rt2dCTMRotate(RwReal degrees);
// Copies the transform from user space to world space into `matrix`;
// returns it.
RwMatrix *Rt2dCTMRead(RwMatrix *matrix);

// The target camera: FALSE for null or a camera without raster, the
// device kept as it was. Its raster size and view window are sampled here.
RwBool Rt2dDeviceSetCamera(RwCamera *camera);
// Distance of the drawing plane from the camera; FALSE for 0 or below.
RwBool Rt2dDeviceSetLayerDepth(RwReal depth);
// Curve flatness in device pixels; FALSE for 0 or below.
RwBool Rt2dDeviceSetFlat(RwReal flatness);
// The user-space size of one pixel along the raster's x and y, and the
// user-space position of the view's left-hand bottom corner. TRUE.
RwBool Rt2dDeviceGetStep(RwV2d *xstep, RwV2d *ystep, RwV2d *origin);
// Makes the rectangle (x, y, w, h) of user units fill the device; FALSE,
// nothing changed, when w or h is 0 or below.
RwBool Rt2dDeviceSetMetric(RwReal x, RwReal y, RwReal w, RwReal h);
RwBool Rt2dDeviceGetMetric(RwReal *x, RwReal *y, RwReal *w, RwReal *h);
// Empties `path` and makes it the device rectangle in user space (closed).
// TRUE; FALSE for a null path.
RwBool Rt2dDeviceGetClippath(Rt2dPath *path);
// FALSE when the user rectangle lies wholly beyond one edge of the view.
RwBool Rt2dVisible(RwReal x, RwReal y, RwReal w, RwReal h);

// ---- Paths --------------------------------------------------------------
// Each returns the path, or null for a null path, unless said otherwise.

// New empty path; null when no record or point list can be had.
Rt2dPath *Rt2dPathCreate(void);
// Destroys the path and its whole chain; TRUE, FALSE for null.
RwBool Rt2dPathDestroy(Rt2dPath *path);
// Back to a single empty, open, flat sub-path.
Rt2dPath *Rt2dPathEmpty(Rt2dPath *path);
// Empties `dst` and copies every sub-path of `src` into it; null when
// either is null or a sub-path or point cannot be had.
Rt2dPath *Rt2dPathCopy(Rt2dPath *dst, const Rt2dPath *src);
// Starts a new sub-path at (x, y) (the current one is reused while it has
// no point); null when no sub-path or point can be had.
Rt2dPath *Rt2dPathMoveto(Rt2dPath *path, RwReal x, RwReal y);
Rt2dPath *Rt2dPathLineto(Rt2dPath *path, RwReal x, RwReal y);
// Relative to the current sub-path's last point: null when it has none.
Rt2dPath *Rt2dPathRLineto(Rt2dPath *path, RwReal dx, RwReal dy);
Rt2dPath *Rt2dPathCurveto(Rt2dPath *path, RwReal x1, RwReal y1, RwReal x2, RwReal y2, RwReal x3,
                          RwReal y3);
Rt2dPath *Rt2dPathRCurveto(Rt2dPath *path, RwReal dx1, RwReal dy1, RwReal dx2, RwReal dy2,
                           RwReal dx3, RwReal dy3);
// Closes the current sub-path, adding a line back to its first point when
// the last differs; null, unchanged, when it is already closed or has no
// point.
Rt2dPath *Rt2dPathClose(Rt2dPath *path);
Rt2dPath *Rt2dPathRect(Rt2dPath *path, RwReal x, RwReal y, RwReal w, RwReal h);
Rt2dPath *Rt2dPathRoundRect(Rt2dPath *path, RwReal x, RwReal y, RwReal w, RwReal h,
                            RwReal radius);
Rt2dPath *Rt2dPathOval(Rt2dPath *path, RwReal x, RwReal y, RwReal w, RwReal h);
// Replaces every curved sub-path by lines to the device's flatness.
Rt2dPath *Rt2dPathFlatten(Rt2dPath *path);
// Box of every point after flattening; null when either argument is null.
Rt2dPath *Rt2dPathGetBBox(Rt2dPath *path, Rt2dBBox *bbox);
// Moves every point by `inset` to the left of the direction of travel
// (inward for a counter-clockwise outline). Sub-paths of fewer than two
// points are left as they are.
Rt2dPath *Rt2dPathInset(Rt2dPath *path, RwReal inset);

// ---- Brushes, fill and stroke ------------------------------------------

// New brush: opaque white corners, texture coordinates (0, 0), no texture,
// width 1; null when the free list cannot supply one.
Rt2dBrush *Rt2dBrushCreate(void);
// TRUE, FALSE for null.
RwBool Rt2dBrushDestroy(Rt2dBrush *brush);
// Corner colours and texture coordinates: first (min x, min y), second
// (max x, min y), third (max x, max y), fourth (min x, max y). Return the
// brush, null for a null brush.
Rt2dBrush *Rt2dBrushSetRGBA(Rt2dBrush *brush, RwRGBA *col0, RwRGBA *col1, RwRGBA *col2,
                            RwRGBA *col3);
Rt2dBrush *Rt2dBrushSetUV(Rt2dBrush *brush, RwV2d *uv0, RwV2d *uv1, RwV2d *uv2, RwV2d *uv3);
// Keeps the texture's raster (not a reference: the texture must outlive the
// fills). Returns the brush; null when `texture` is null (the raster is
// cleared then) or the brush is null.
Rt2dBrush *Rt2dBrushSetTexture(Rt2dBrush *brush, RwTexture *texture);
Rt2dBrush *Rt2dBrushSetWidth(Rt2dBrush *brush, RwReal width);
// The line width; 0 for a null brush.
RwReal Rt2dBrushGetWidth(Rt2dBrush *brush);

// Paints the inside of every closed sub-path (a convex outline is covered
// exactly); the path itself is not changed.
Rt2dPath *Rt2dPathFill(Rt2dPath *path, Rt2dBrush *brush);
// Paints a band of the brush's width along every sub-path.
Rt2dPath *Rt2dPathStroke(Rt2dPath *path, Rt2dBrush *brush);

// ---- Fonts --------------------------------------------------------------

// The folder of metrics files and glyph images (default "fonts\"). Returns
// `path`; null for null or a path of more than 127 characters (the old path
// kept).
const RwChar *Rt2dFontSetPath(const RwChar *path);
// Reads the metrics file "<font path><name>.metrics"; null when it cannot
// be opened or read, its name does not fit, or a glyph image is missing
// (nothing is left allocated). The image path is the caller's again after.
Rt2dFont *Rt2dFontRead(const RwChar *name);
// Destroys the font with its glyph paths and rasters; TRUE, FALSE for null.
RwBool Rt2dFontDestroy(Rt2dFont *font);
Rt2dFont *Rt2dFontSetIntergapSpacing(Rt2dFont *font, RwReal spacing);
// The height in user units at which the glyphs appear pixel for pixel;
// 0 for null.
RwReal Rt2dFontGetHeight(Rt2dFont *font);
// Advance of the string at `height`; 0 for a null font.
RwReal Rt2dFontGetStringWidth(Rt2dFont *font, const RwChar *string, RwReal height);
// Draws `string` with its baseline at `anchor` and moves the anchor past
// it. The transform stack is left as it was. Null for a null font.
Rt2dFont *Rt2dFontShow(Rt2dFont *font, const RwChar *string, RwReal height, RwV2d *anchor,
                       Rt2dBrush *brush);
// Lays the string out in lines inside `bbox` (justification 0 left,
// 1 centred, 2 right); null when the box filled up first, the height is 0 or
// below, or the font is null.
Rt2dFont *Rt2dFontFlow(Rt2dFont *font, const RwChar *string, RwReal height, Rt2dBBox *bbox,
                       RwInt32 justification, Rt2dBrush *brush);
