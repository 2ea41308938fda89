// Paths: chains of sub-paths of lines and cubic Bezier curves, built with
// PostScript-like operations, flattened to the device's tolerance,
// measured, inset and optimised. Chains are always walked in a loop, never
// by recursion, so a path of any number of sub-paths fits the stack.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "rt2dpriv.h"

namespace {

// Path records per free-list block.
const RwInt32 pathsPerBlock = 20;

// Levels of halving of a curve: at most 2^5 = 32 lines.
const RwInt32 flattenDepth = 5;

// Holds what the path operations share: the free list that sub-path records come from, and one
// scratch path. Construction calls append points to the head's curr, the last record of the chain;
// flattening builds each result in the scratch path and copies it back, and measuring reads it
// from there. _rt2dPathOpen must run first, because without the free list Rt2dPathCreate returns
// null. _rt2dPathClose releases both and sets them back to null.
struct {
    RwFreeList *freeList;
    Rt2dPath *scratch;
} pathModule;

// A new empty sub-path record: its own list, open, flat, current itself.
Rt2dPath *newSubPath(void) {
    Rt2dPath *path = (Rt2dPath *)RwFreeListAlloc(pathModule.freeList);
    if (path == nullptr) {
        return nullptr;
    }
    path->segments = rwSListCreate((RwInt32)sizeof(rt2dPathNode));
    if (path->segments == nullptr) {
        // Nothing else refers to the record yet, so it goes back to the free list here or it would
        // be lost.
        RwFreeListFree(pathModule.freeList, path);
        return nullptr;
    }
    path->closed = FALSE;
    path->flat = TRUE;
    path->next = nullptr;
    // A lone record is the head of its own chain. Once it is linked behind another, only the
    // head's curr says where new points go.
    path->curr = path;
    return path;
}

// The record holds the pointer to its point list, so the list is destroyed before the record is
// given back.
void destroySubPath(Rt2dPath *sub) {
    rwSListDestroy(sub->segments);
    RwFreeListFree(pathModule.freeList, sub);
}

// Destroys `sub` and every sub-path after it.
void destroyChain(Rt2dPath *sub) {
    while (sub != nullptr) {
        // The link is read before the record is freed, since its contents cannot be relied on
        // afterwards.
        Rt2dPath *next = sub->next;
        destroySubPath(sub);
        sub = next;
    }
}

// Appends a point to the sub-path itself; false when the list cannot grow.
bool appendNode(Rt2dPath *sub, RwReal x, RwReal y, RwInt32 type) {
    rt2dPathNode *node = (rt2dPathNode *)rwSListGetNewEntry(sub->segments);
    if (node == nullptr) {
        return false;
    }
    *node = {x, y, type, 0.0f};
    // One curve point is enough to mark the sub-path as not flat. Adding lines later does not set
    // the flag again; only emptySubPath does, so Rt2dPathFlatten can trust it to skip work.
    if (type == rt2dCURVE) {
        sub->flat = FALSE;
    }
    return true;
}

// A curve takes three nodes in a row, all typed rt2dCURVE: two control points, then the end point.
// Its start is the node before them, so readers take three nodes at a time and step over the other
// two.
bool appendCurve(Rt2dPath *sub, RwReal x1, RwReal y1, RwReal x2, RwReal y2, RwReal x3,
                 RwReal y3) {
    return appendNode(sub, x1, y1, rt2dCURVE) && appendNode(sub, x2, y2, rt2dCURVE) &&
           appendNode(sub, x3, y3, rt2dCURVE);
}

// Null for an empty sub-path, which is how the relative operations detect that they have no point
// to start from.
const rt2dPathNode *lastNode(const Rt2dPath *sub) {
    const RwInt32 n = _rt2dSubPathCount(sub);
    return n > 0 ? &_rt2dSubPathNodes(sub)[n - 1] : nullptr;
}

// Closes the sub-path itself, adding the line back to its first point when
// the last differs. False when it has no point, is closed already or the
// list cannot grow.
bool closeSubPath(Rt2dPath *sub) {
    const RwInt32 n = _rt2dSubPathCount(sub);
    if (sub->closed || n == 0) {
        return false;
    }
    // Taken as a copy, so that the append below does not read its point from the list it is
    // growing.
    const rt2dPathNode first = _rt2dSubPathNodes(sub)[0];
    const rt2dPathNode *last = lastNode(sub);
    // The test is exact. A rectangle of four corners gains a fifth point equal to the first, while
    // an outline that already ends on its first point gains none. Either way a closed sub-path
    // ends with a repeat of its first point, which insetSubPath relies on.
    if ((last->x != first.x || last->y != first.y) && !appendNode(sub, first.x, first.y, rt2dLINE)) {
        return false;
    }
    sub->closed = TRUE;
    return true;
}

// Empties one sub-path's own list (not the chain after it).
void emptySubPath(Rt2dPath *sub) {
    // The links next and curr are left alone, so a sub-path in the middle of a chain can be
    // emptied and refilled in place.
    rwSListEmpty(sub->segments);
    sub->closed = FALSE;
    sub->flat = TRUE;
}

// Cubic Bezier flattening by halving until both control points lie within
// the tolerance of the chord.
struct FlatPoint {
    RwReal x;
    RwReal y;
};

FlatPoint mid(FlatPoint a, FlatPoint b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// The squared distance of k from the line through the chord is |v|^2 - vd^2 / dd. The test asks
// whether that is below the tolerance, itself a squared length, multiplied through by dd to avoid
// a division. For a chord from (0, 0) to (10, 0) and k = (5, 1), vd is 50: a tolerance of 2 passes
// (2500 > 2400) and one of 0.5 fails (2500 > 2550).
bool nearChord(FlatPoint p0, FlatPoint k, RwReal dx, RwReal dy, RwReal dd, RwReal tolerance) {
    const RwReal vx = k.x - p0.x;
    const RwReal vy = k.y - p0.y;
    const RwReal vd = vx * dx + vy * dy;
    return vd * vd > (vx * vx + vy * vy - tolerance) * dd;
}

// Appends only end points, as the start is expected to be in dst already. The first half is done
// before the second, which keeps the points in order along the curve. Each level lowers depth by
// one, and at 0 the piece becomes a line however bent it is, so the recursion is bounded.
bool flattenCurve(Rt2dPath *dst, FlatPoint p0, FlatPoint p1, FlatPoint p2, FlatPoint p3,
                  RwInt32 depth, RwReal tolerance) {
    if (depth >= 1) {
        const RwReal dx = p3.x - p0.x;
        const RwReal dy = p3.y - p0.y;
        const RwReal dd = dx * dx + dy * dy;
        // A curve back to its start has no chord to be near.
        const bool flat = dd != 0.0f && nearChord(p0, p1, dx, dy, dd, tolerance) &&
                          nearChord(p0, p2, dx, dy, dd, tolerance);
        if (!flat) {
            // Repeated midpoints split the curve at its middle, s, into two curves that together
            // trace the same shape. With x values 0, 0, 8, 8: q1 = 0, m = 4, r2 = 8, then q2 = 2,
            // r1 = 6 and s = 4, giving halves 0, 0, 2, 4 and 4, 6, 8, 8.
            const FlatPoint q1 = mid(p0, p1);
            const FlatPoint m = mid(p1, p2);
            const FlatPoint r2 = mid(p2, p3);
            const FlatPoint q2 = mid(q1, m);
            const FlatPoint r1 = mid(m, r2);
            const FlatPoint s = mid(q2, r1);
            return flattenCurve(dst, p0, q1, q2, s, depth - 1, tolerance) &&
                   flattenCurve(dst, s, r1, r2, p3, depth - 1, tolerance);
        }
    }
    return appendNode(dst, p3.x, p3.y, rt2dLINE);
}

// The sub-path where new points of `path` go.
Rt2dPath *currentSubPath(Rt2dPath *path) { return path->curr != nullptr ? path->curr : path; }

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format string.
void debugPoint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void debugPoint(const char *format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut off at 159 characters and still ends in a null.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    RWMESSAGE(text);
}

// The sub-path's points as the debug output shows them before an inset.
void debugListSubPath(const Rt2dPath *sub) {
    const rt2dPathNode *p = _rt2dSubPathNodes(sub);
    const RwInt32 n = _rt2dSubPathCount(sub);
    for (RwInt32 i = 0; i < n; i++) {
        // The bound keeps the read of the next two nodes inside the list; curve nodes without two
        // more after them are shown as lines.
        if (p[i].type == rt2dCURVE && i + 2 < n) {
            debugPoint("[%g %g] [%g %g] [%g %g] rt2dCURVE", p[i].x, p[i].y, p[i + 1].x, p[i + 1].y,
                       p[i + 2].x, p[i + 2].y);
            i += 2;
        } else {
            debugPoint(p[i].type == rt2dMOVE ? "[%g %g] rt2dMOVE" : "[%g %g] rt2dLINE", p[i].x,
                       p[i].y);
        }
    }
    RWMESSAGE(sub->closed ? "Closed" : "Open");
}

// Needs at least two points, which Rt2dPathInset checks. Each point moves along the bisector of
// its two edge normals by inset / cosine, so that both edges shift by exactly inset. For a unit
// square in Rt2dPathRect's order, the normals at (0, 0) are (-1, 0) and (0, -1), and an inset of
// 0.1 moves that corner to (0.1, 0.1). Running the other way round moves it outwards. Curve
// control points are moved like any others.
void insetSubPath(Rt2dPath *sub, RwReal inset) {
    rt2dPathNode *p = _rt2dSubPathNodes(sub);
    const RwInt32 n = _rt2dSubPathCount(sub);
    // The first point of a closed outline meets the last edge, from p[n - 2] to p[n - 1]. An open
    // one has no edge before it, so the first edge stands in and the point moves straight along
    // that normal.
    RwV2d previous = sub->closed ? _rt2dEdgeNormal(p[n - 2].x, p[n - 2].y, p[n - 1].x, p[n - 1].y)
                                 : _rt2dEdgeNormal(p[0].x, p[0].y, p[1].x, p[1].y);
    RwV2d normal = previous;
    for (RwInt32 i = 0; i < n - 1; i++) {
        // Both ends of this edge are still unmoved here. The edge before has already had its start
        // moved, which is why its normal is carried along in previous instead of being computed
        // again.
        normal = _rt2dEdgeNormal(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
        const RwV2d s = _rt2dNormalize({previous.x + normal.x, previous.y + normal.y});
        const RwReal cosine = normal.x * s.x + normal.y * s.y;
        if (cosine != 0.0f) {
            p[i].x -= s.x * inset / cosine;
            p[i].y -= s.y * inset / cosine;
        } else {
            // A turn right back (or an edge of no length): no mitre exists,
            // so the point moves along the normal of an edge that has one.
            const RwV2d along = normal.x != 0.0f || normal.y != 0.0f ? normal : previous;
            p[i].x -= along.x * inset;
            p[i].y -= along.y * inset;
        }
        previous = normal;
    }
    // The closing point must stay equal to the first, so it is copied; moving it as well would
    // open the outline. An open end has one edge only and moves along that edge's normal.
    if (sub->closed) {
        p[n - 1].x = p[0].x;
        p[n - 1].y = p[0].y;
    } else {
        p[n - 1].x -= inset * normal.x;
        p[n - 1].y -= inset * normal.y;
    }
}

}  // namespace

// ---- Helpers shared with fill and stroke ------------------------------------------

RwV2d _rt2dNormalize(RwV2d v) {
    const RwReal length = std::sqrt(v.x * v.x + v.y * v.y);
    // Without this test a zero vector would be divided by zero, and the resulting NaN would reach
    // the points moved by it.
    if (length == 0.0f) {
        return {0.0f, 0.0f};
    }
    return {v.x / length, v.y / length};
}

// An edge along +x gives (0, -1), the right-hand side of travel with y upwards. insetSubPath
// subtracts the normal, so a positive inset moves edges to the left.
RwV2d _rt2dEdgeNormal(RwReal ax, RwReal ay, RwReal bx, RwReal by) {
    return _rt2dNormalize({by - ay, ax - bx});
}

// ---- Module ---------------------------------------------------------------------

RwBool _rt2dPathOpen(void) {
    pathModule.freeList = RwFreeListCreate((RwInt32)sizeof(Rt2dPath), pathsPerBlock);
    if (pathModule.freeList == nullptr) {
        return FALSE;
    }
    // Comes after the free list, which Rt2dPathCreate draws its record from. If this step fails
    // the list stays set, and _rt2dPathClose releases it.
    pathModule.scratch = Rt2dPathCreate();
    return pathModule.scratch != nullptr ? TRUE : FALSE;
}

void _rt2dPathClose(void) {
    // The scratch record belongs to the free list, so it has to go back before the list is
    // destroyed.
    if (pathModule.scratch != nullptr) {
        Rt2dPathDestroy(pathModule.scratch);
        pathModule.scratch = nullptr;
    }
    if (pathModule.freeList != nullptr) {
        RwFreeListDestroy(pathModule.freeList);
        pathModule.freeList = nullptr;
    }
}

// There is one scratch path, and each call empties it, so a caller must be done with the earlier
// contents before anything else asks for it. It is made again if it is absent.
Rt2dPath *_rt2dScratchPath(void) {
    if (pathModule.scratch == nullptr) {
        pathModule.scratch = Rt2dPathCreate();
    }
    return pathModule.scratch != nullptr ? Rt2dPathEmpty(pathModule.scratch) : nullptr;
}

// ---- Construction -------------------------------------------------------------------

Rt2dPath *Rt2dPathCreate(void) {
    RWAPIFUNCTION();
    if (pathModule.freeList == nullptr) {
        return nullptr;
    }
    return newSubPath();
}

// Frees from the given record onwards, so it must be given the head; a record further along would
// leave the one before it linked to freed memory.
RwBool Rt2dPathDestroy(Rt2dPath *path) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return FALSE;
    }
    destroyChain(path);
    return TRUE;
}

Rt2dPath *Rt2dPathEmpty(Rt2dPath *path) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    // The head record itself is kept, so the caller's pointer stays good. Both next and curr are
    // reset because they may refer to records freed here.
    destroyChain(path->next);
    path->next = nullptr;
    emptySubPath(path);
    path->curr = path;
    return path;
}

Rt2dPath *_rt2dSubPathCopy(Rt2dPath *dst, const Rt2dPath *src) {
    const rt2dPathNode *p = _rt2dSubPathNodes(src);
    const RwInt32 n = _rt2dSubPathCount(src);
    for (RwInt32 i = 0; i < n; i++) {
        // The flat flag needs no copying: appendNode clears it when a curve point arrives.
        if (!appendNode(dst, p[i].x, p[i].y, p[i].type)) {
            return nullptr;
        }
    }
    if (src->closed) {
        dst->closed = TRUE;
    }
    return dst;
}

Rt2dPath *Rt2dPathCopy(Rt2dPath *dst, const Rt2dPath *src) {
    RWAPIFUNCTION();
    if (dst == nullptr || src == nullptr) {
        return nullptr;
    }
    // dst is emptied before src is read, so the two must be different paths.
    Rt2dPathEmpty(dst);
    if (_rt2dSubPathCopy(dst, src) == nullptr) {
        return nullptr;
    }
    Rt2dPath *last = dst;
    for (const Rt2dPath *s = src->next; s != nullptr; s = s->next) {
        Rt2dPath *sub = newSubPath();
        if (sub == nullptr) {
            return nullptr;
        }
        // Linked before its points are copied, so that after a failure the partly filled record
        // can still be reached from dst and destroyed with it.
        last->next = sub;
        last = sub;
        dst->curr = last;
        if (_rt2dSubPathCopy(sub, s) == nullptr) {
            return nullptr;
        }
    }
    dst->curr = last;
    return dst;
}

Rt2dPath *Rt2dPathMoveto(Rt2dPath *path, RwReal x, RwReal y) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    Rt2dPath *sub = currentSubPath(path);
    // An empty current sub-path is reused, so the first Moveto fills the head instead of leaving
    // an empty record in front.
    if (_rt2dSubPathCount(sub) > 0) {
        Rt2dPath *fresh = newSubPath();
        if (fresh == nullptr) {
            return nullptr;
        }
        // The current sub-path is the last of the chain, so setting its next drops nothing.
        sub->next = fresh;
        path->curr = fresh;
        sub = fresh;
    }
    return appendNode(sub, x, y, rt2dMOVE) ? path : nullptr;
}

Rt2dPath *Rt2dPathLineto(Rt2dPath *path, RwReal x, RwReal y) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    return appendNode(currentSubPath(path), x, y, rt2dLINE) ? path : nullptr;
}

Rt2dPath *Rt2dPathRLineto(Rt2dPath *path, RwReal dx, RwReal dy) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    Rt2dPath *sub = currentSubPath(path);
    const rt2dPathNode *last = lastNode(sub);
    if (last == nullptr) {
        return nullptr;
    }
    // The sums are made before the append, since last points into the list that is about to grow.
    const RwReal x = last->x + dx;
    const RwReal y = last->y + dy;
    return appendNode(sub, x, y, rt2dLINE) ? path : nullptr;
}

Rt2dPath *Rt2dPathCurveto(Rt2dPath *path, RwReal x1, RwReal y1, RwReal x2, RwReal y2, RwReal x3,
                          RwReal y3) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    return appendCurve(currentSubPath(path), x1, y1, x2, y2, x3, y3) ? path : nullptr;
}

// All three offsets count from the same last point, not from one another. After (1, 1), the
// offsets (1, 0), (2, 0), (3, 0) give the points (2, 1), (3, 1) and (4, 1).
Rt2dPath *Rt2dPathRCurveto(Rt2dPath *path, RwReal dx1, RwReal dy1, RwReal dx2, RwReal dy2,
                           RwReal dx3, RwReal dy3) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    Rt2dPath *sub = currentSubPath(path);
    const rt2dPathNode *last = lastNode(sub);
    if (last == nullptr) {
        return nullptr;
    }
    const RwReal x = last->x;
    const RwReal y = last->y;
    return appendCurve(sub, x + dx1, y + dy1, x + dx2, y + dy2, x + dx3, y + dy3) ? path
                                                                                    : nullptr;
}

Rt2dPath *Rt2dPathClose(Rt2dPath *path) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    // Null also answers a sub-path that is empty or closed already.
    return closeSubPath(currentSubPath(path)) ? path : nullptr;
}

Rt2dPath *Rt2dPathRect(Rt2dPath *path, RwReal x, RwReal y, RwReal w, RwReal h) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    // Starts a new sub-path if the current one has points, so shapes can be added one after
    // another to the same path. A rectangle 2 by 1 at the origin stores (0, 0), (2, 0), (2, 1),
    // (0, 1) and the closing (0, 0).
    Rt2dPathMoveto(path, x, y);
    Rt2dPathLineto(path, x + w, y);
    Rt2dPathLineto(path, x + w, y + h);
    Rt2dPathLineto(path, x, y + h);
    Rt2dPathClose(path);
    return path;
}

Rt2dPath *Rt2dPathRoundRect(Rt2dPath *path, RwReal x, RwReal y, RwReal w, RwReal h,
                            RwReal radius) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    // Written as a negation so that a NaN radius also gives a plain rectangle.
    if (!(radius > 0.0f)) {
        return Rt2dPathRect(path, x, y, w, h);
    }
    const RwReal r = radius;
    // How far the control points sit from the corner. For a radius of 10 it is about 4.48, which
    // puts each control point about 5.52 from its end of the curve.
    const RwReal k = r * 0.44771522f;
    const RwReal x2 = x + w;
    const RwReal y2 = y + h;
    // A straight edge is drawn only if something is left between the corners. With w = 10 and r =
    // 5 the two curves meet at x + 5, and a line there would have no length.
    const bool edgeX = 2.0f * r < w;
    const bool edgeY = 2.0f * r < h;
    Rt2dPathMoveto(path, x + r, y);
    if (edgeX) Rt2dPathLineto(path, x2 - r, y);
    Rt2dPathCurveto(path, x2 - k, y, x2, y + k, x2, y + r);
    if (edgeY) Rt2dPathLineto(path, x2, y2 - r);
    Rt2dPathCurveto(path, x2, y2 - k, x2 - k, y2, x2 - r, y2);
    if (edgeX) Rt2dPathLineto(path, x + r, y2);
    Rt2dPathCurveto(path, x + k, y2, x, y2 - k, x, y2 - r);
    if (edgeY) Rt2dPathLineto(path, x, y + r);
    Rt2dPathCurveto(path, x, y + k, x + k, y, x + r, y);
    Rt2dPathClose(path);
    return path;
}

Rt2dPath *Rt2dPathOval(Rt2dPath *path, RwReal x, RwReal y, RwReal w, RwReal h) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    const RwReal cx = x + 0.5f * w;
    const RwReal cy = y + 0.5f * h;
    // Control points as fractions of the size: a is measured from the centre and b from the x or y
    // edge, with b = 0.5 + a. On an oval of width 1 at x = 0 the right-hand control point lies at
    // 0.776 both ways.
    const RwReal a = 0.2761424f;
    const RwReal b = 0.77614236f;
    Rt2dPathMoveto(path, cx, y);
    Rt2dPathCurveto(path, x + b * w, y, x + w, cy - a * h, x + w, cy);
    Rt2dPathCurveto(path, x + w, y + b * h, x + b * w, y + h, cx, y + h);
    Rt2dPathCurveto(path, cx - a * w, y + h, x, y + b * h, x, cy);
    Rt2dPathCurveto(path, x, cy - a * h, cx - a * w, y, cx, y);
    // The fourth curve ends on the starting point, so closing only sets the flag and the oval
    // keeps 13 points.
    Rt2dPathClose(path);
    return path;
}

// ---- Processing ------------------------------------------------------------------------

Rt2dPath *_rt2dSubPathFlatten(Rt2dPath *dst, const Rt2dPath *src) {
    // The tolerance follows the current transform, so the same path may flatten to a different
    // number of lines after the transform changes.
    const RwReal tolerance = _rt2dGetTolerance();
    const rt2dPathNode *p = _rt2dSubPathNodes(src);
    const RwInt32 n = _rt2dSubPathCount(src);
    for (RwInt32 i = 0; i < n; i++) {
        bool ok;
        if (p[i].type == rt2dCURVE && i + 2 < n) {
            // A curve that opens a sub-path has no point before it: it
            // starts at its first control point.
            const rt2dPathNode &start = i > 0 ? p[i - 1] : p[i];
            ok = flattenCurve(dst, {start.x, start.y}, {p[i].x, p[i].y}, {p[i + 1].x, p[i + 1].y},
                              {p[i + 2].x, p[i + 2].y}, flattenDepth, tolerance);
            i += 2;
        } else {
            ok = appendNode(dst, p[i].x, p[i].y, p[i].type == rt2dMOVE ? rt2dMOVE : rt2dLINE);
        }
        if (!ok) {
            return nullptr;
        }
    }
    if (src->closed) {
        // Closes by way of closeSubPath rather than copying the flag, so the end is joined to the
        // first point if they differ.
        closeSubPath(dst);
    }
    return dst;
}

Rt2dPath *Rt2dPathFlatten(Rt2dPath *path) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    for (Rt2dPath *sub = path; sub != nullptr; sub = sub->next) {
        if (sub->flat) {
            continue;
        }
        // Taking the scratch path empties it, so path must not be the scratch path itself.
        Rt2dPath *scratch = _rt2dScratchPath();
        if (scratch == nullptr || _rt2dSubPathFlatten(scratch, sub) == nullptr) {
            return nullptr;
        }
        // The record is refilled rather than replaced, which keeps the chain's links and the
        // caller's pointer good. Emptying also clears closed, and the copy sets it again from the
        // scratch path.
        emptySubPath(sub);
        _rt2dSubPathCopy(sub, scratch);
    }
    return path;
}

Rt2dPath *_rt2dFlatSubPathExtendBBox(const Rt2dPath *path, RwReal *box) {
    const rt2dPathNode *p = _rt2dSubPathNodes(path);
    const RwInt32 n = _rt2dSubPathCount(path);
    for (RwInt32 i = 0; i < n; i++) {
        // The else branches need a box whose minimum does not exceed its maximum. From an inverted
        // start such as 9 to -9, a point at 1 would set the minimum and leave the maximum at -9.
        if (p[i].x < box[0]) {
            box[0] = p[i].x;
        } else if (p[i].x > box[2]) {
            box[2] = p[i].x;
        }
        if (p[i].y < box[1]) {
            box[1] = p[i].y;
        } else if (p[i].y > box[3]) {
            box[3] = p[i].y;
        }
    }
    return (Rt2dPath *)path;
}

RwReal *_rt2dSubPathExtendBBox(const Rt2dPath *path, RwReal *box) {
    for (const Rt2dPath *sub = path; sub != nullptr; sub = sub->next) {
        Rt2dPath *scratch = _rt2dScratchPath();
        if (scratch == nullptr) {
            return nullptr;
        }
        // Curves are measured by their flattened lines, because control points can lie well
        // outside the curve. The caller's path is left unchanged.
        _rt2dSubPathFlatten(scratch, sub);
        _rt2dFlatSubPathExtendBBox(scratch, box);
    }
    return box;
}

Rt2dPath *Rt2dPathGetBBox(Rt2dPath *path, Rt2dBBox *bbox) {
    RWAPIFUNCTION();
    if (path == nullptr || bbox == nullptr) {
        return nullptr;
    }
    RwReal box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The box starts at the path's first point so that the origin is not drawn into it. Points (3,
    // 4) and (5, 9) give x 3, y 4, width 2, height 5. An empty path gives zeros.
    if (_rt2dSubPathCount(path) > 0) {
        const rt2dPathNode &first = _rt2dSubPathNodes(path)[0];
        box[0] = box[2] = first.x;
        box[1] = box[3] = first.y;
    }
    _rt2dSubPathExtendBBox(path, box);
    *bbox = {box[0], box[1], box[2] - box[0], box[3] - box[1]};
    return path;
}

Rt2dPath *Rt2dPathInset(Rt2dPath *path, RwReal inset) {
    RWAPIFUNCTION();
    if (path == nullptr) {
        return nullptr;
    }
    for (Rt2dPath *sub = path; sub != nullptr; sub = sub->next) {
        // Every point is moved along an edge: without one it stays.
        const RwInt32 n = _rt2dSubPathCount(sub);
        if (n < 2) {
            continue;
        }
        debugListSubPath(sub);
        insetSubPath(sub, inset);
    }
    return path;
}

Rt2dPath *_rt2dPathOptimize(Rt2dPath *path) {
    Rt2dPath *head = path;
    // link points at whichever pointer leads to the current record, head or a next field, so the
    // first record is removed in the same way as a later one. Sub-paths of 1, 3, 1 and 2 points
    // leave those of 3 and 2. Empty sub-paths are kept.
    Rt2dPath **link = &head;
    Rt2dPath *last = nullptr;
    while (*link != nullptr) {
        Rt2dPath *sub = *link;
        if (_rt2dSubPathCount(sub) == 1) {
            *link = sub->next;
            destroySubPath(sub);
        } else {
            last = sub;
            link = &sub->next;
        }
    }
    if (head != nullptr) {
        // The old curr may have been destroyed, or may belong to a head that was, so it is set
        // afresh. Callers must go on with the returned head, not the pointer they passed in.
        head->curr = last;
    }
    return head;
}
