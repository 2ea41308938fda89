// The walks of the collision module down sector trees and collision trees.
#include "collwalk.h"

#include <cmath>
#include <cstring>

#include "worldobj.h"

namespace {

// The bit pattern of a real read as a signed integer: for the line walk's
// visiting order, which compares distances that way.
RwInt32 realBits(RwReal value) {
    // Any value with its sign bit set reads as a negative integer, so a pattern below 1 means
    // zero, -0.0 or a negative real. Positive reals keep their order, but among negative ones the
    // order is reversed: -1.0 reads as less than -2.0.
    RwInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// These are the three axis codes that plane sectors and collision tree nodes use. It has to be
// asked before rpSectorAxisValue is given an axis read from the data.
bool validAxis(RwInt32 axis) { return axis == 0 || axis == 4 || axis == 8; }

// The point where the segment crosses the value whose signed distances from
// its ends are dS and dE (of different signs).
RwV3d crossing(const RwLine &segment, RwReal dS, RwReal dE) {
    RwV3d along;
    RwV3dSub(&along, &segment.end, &segment.start);
    // With dS = -2 and dE = 6 the factor is -2 / -8 = 0.25, a quarter of the way from the start.
    // Equal distances would divide by zero, which is why callers come here only when the signs
    // differ.
    RwV3dScale(&along, &along, dS / (dS - dE));
    RwV3d point;
    RwV3dAdd(&point, &segment.start, &along);
    return point;
}

// ---- Sector tree -----------------------------------------------------------------------

struct LineEntry {
    RpSector *sector;
    // Each waiting subtree keeps its own clipped segment, since the walk overwrites its current
    // one while going down the other side.
    RwLine segment;
};

struct LineStack {
    LineEntry entries[rpSECTORSTACKSIZE];
    RwInt32 count;
};

bool pushLine(LineStack *stack, RpSector *sector, const RwLine &segment) {
    // The caller turns a full stack into a false answer of the whole walk, the same answer as when
    // fn stops it.
    if (stack->count >= rpSECTORSTACKSIZE) return false;
    stack->entries[stack->count++] = LineEntry{sector, segment};
    return true;
}

// The part of the segment at or below `limit` (dS, dE the signed distances
// of its ends from it, at least one <= 0).
RwLine partBelow(const RwLine &segment, RwReal dS, RwReal dE) {
    if (dS <= 0.0f && dE <= 0.0f) return segment;
    RwLine part = segment;
    const RwV3d point = crossing(segment, dS, dE);
    // The end with the smaller distance is the one to keep. For a limit of 10 and a segment from 8
    // to 14, dS is -2 and dE is 4, so the end moves to 10.
    if (dS < dE) {
        part.end = point;
    } else {
        part.start = point;
    }
    return part;
}

// The part at or above it (at least one distance >= 0).
RwLine partAbove(const RwLine &segment, RwReal dS, RwReal dE) {
    if (dS >= 0.0f && dE >= 0.0f) return segment;
    RwLine part = segment;
    const RwV3d point = crossing(segment, dS, dE);
    // Mirror image of partBelow: the end with the larger distance is kept and the other one moves
    // to the limit.
    if (dS > dE) {
        part.end = point;
    } else {
        part.start = point;
    }
    return part;
}

// ---- Collision tree ----------------------------------------------------------------------

struct TreeNode {
    bool split;
    RwInt32 axis;
    // The coordinate of the split vertex on the axis; like axis, it stays zero when split is
    // false.
    RwReal value;
    RwInt32 first;
    RwInt32 count;
};

// Node n of the sector's tree, its polygons kept within the sector's. A
// split whose children lie past the tree's 128 nodes, whose axis is not
// x, y or z or whose split vertex is not the sector's is read as a leaf.
TreeNode readNode(const RpWorldSector *sector, RwInt32 n) {
    // Nodes take three bytes: packed flags with polygon count and axis, then the split vertex,
    // then the first polygon. Numbering starts at 1 and the children of n are 2n and 2n + 1, so no
    // child links are stored.
    const RwUInt8 *bytes = sector->colSectorRoot + 3 * n;
    TreeNode node = {};
    node.first = bytes[2];
    // Keeps the run inside the polygon array. With 20 polygons, first 18 and a count of 5, room is
    // 2 and the count becomes 2; a first at or past the end gives a count of 0.
    const RwInt32 room = (RwInt32)sector->numPolygons - node.first;
    const RwInt32 count = rpCollTreeNodePolygons(bytes[0]);
    node.count = room <= 0 ? 0 : (count < room ? count : room);
    const RwInt32 axis = rpCollTreeNodeAxis(bytes[0]);
    // All the conditions must hold before the axis and vertex are used below. With 128 nodes, node
    // 63 may split into 126 and 127, but node 64 would need 129 and is read as a leaf.
    node.split = (bytes[0] & rpCOLLTREESPLIT) != 0 && 2 * n + 1 < rpCOLLTREEMAXNODES &&
                 validAxis(axis) && bytes[1] < sector->numVertices;
    if (node.split) {
        node.axis = axis;
        node.value = rpSectorAxisValue(&sector->vertices[bytes[1]], axis);
    }
    return node;
}

// A tree of 128 nodes is 7 levels deep; each level leaves at most one node
// waiting.
#define COLLTREESTACKSIZE 8

}  // namespace

// Goes down one side at once and stacks the other with its own piece of the line, so fn gets each
// sector with the part of the line clipped on the way to it. The answer is false when fn returned
// nullptr or the stack was full.
bool _rpSectorTreeForAllLineSectors(RpSector *root, const RwLine *line, rpCollLineSectorFn fn,
                                    void *work) {
    LineStack stack;
    stack.count = 0;
    RpSector *sector = root;
    RwLine segment = *line;
    while (sector != nullptr) {
        RpSector *next = nullptr;
        if (sector->type < 0) {
            if (fn((RpWorldSector *)sector, &segment, work) == nullptr) return false;
        } else if (validAxis(sector->type)) {
            const RpPlaneSector *plane = (const RpPlaneSector *)sector;
            const RwInt32 axis = plane->type;
            const RwReal s = rpSectorAxisValue(&segment.start, axis);
            const RwReal e = rpSectorAxisValue(&segment.end, axis);
            // The left subtree reaches up to leftValue and the right one starts at rightValue. The
            // two may overlap, so each end is measured against both.
            const RwReal sL = s - plane->leftValue, eL = e - plane->leftValue;
            const RwReal sR = s - plane->rightValue, eR = e - plane->rightValue;
            if (std::signbit(sR) && std::signbit(eR)) {
                next = plane->leftSubTree;
            } else if (realBits(sL) < 1 || realBits(eL) < 1) {
                const bool crossesLeft = std::signbit(sL) != std::signbit(eL);
                const bool crossesRight = std::signbit(sR) != std::signbit(eR);
                RwLine leftPart = segment, rightPart = segment;
                bool leftFirst;
                // Neither value is crossed, so both subtrees get the segment uncut. With leftValue
                // 12 and rightValue 8, a segment from 9 to 11 lies in both.
                if (!crossesLeft && !crossesRight) {
                    leftFirst = realBits(sL) < realBits(eL);
                } else {
                    // The branches above ensure what the two helpers require: one end not above
                    // leftValue and one not below rightValue. With 12 and 8 again, a segment from
                    // 6 to 10 goes left whole and right as 8 to 10.
                    leftPart = partBelow(segment, sL, eL);
                    rightPart = partAbove(segment, sR, eR);
                    leftFirst = sL <= 0.0f;
                }
                RpSector *later = leftFirst ? plane->rightSubTree : plane->leftSubTree;
                // The waiting side is stored before segment is overwritten below.
                if (!pushLine(&stack, later, leftFirst ? rightPart : leftPart)) return false;
                next = leftFirst ? plane->leftSubTree : plane->rightSubTree;
                segment = leftFirst ? leftPart : rightPart;
            } else {
                next = plane->rightSubTree;
            }
        }
        // Reached after a world sector, an unknown axis or an empty child. The most recent waiting
        // subtree comes back together with the segment saved for it.
        if (next == nullptr && stack.count > 0) {
            const LineEntry &entry = stack.entries[--stack.count];
            next = entry.sector;
            segment = entry.segment;
        }
        sector = next;
    }
    return true;
}

bool _rpSectorTreeForAllBoxSectors(RpSector *root, const RwBBox *box, RpWorldSectorCallBack fn,
                                   void *work) {
    rpSectorStack stack;
    stack.count = 0;
    RpSector *sector = root;
    while (sector != nullptr) {
        RpSector *next = nullptr;
        if (sector->type < 0) {
            if (fn((RpWorldSector *)sector, work) == nullptr) return false;
        } else if (validAxis(sector->type)) {
            const RpPlaneSector *plane = (const RpPlaneSector *)sector;
            // Both comparisons include equality, so a box that only touches a subtree's limit
            // still visits it. A box lying wholly between a lower leftValue and a higher
            // rightValue visits neither.
            const bool goLeft = rpSectorAxisValue(&box->inf, plane->type) <= plane->leftValue;
            const bool goRight = plane->rightValue <= rpSectorAxisValue(&box->sup, plane->type);
            if (goLeft) {
                if (goRight && !rpSectorStackPush(&stack, plane->rightSubTree)) return false;
                next = plane->leftSubTree;
            } else if (goRight) {
                next = plane->rightSubTree;
            }
        }
        // The loop ends only when the pop yields nullptr.
        if (next == nullptr) next = rpSectorStackPop(&stack);
        sector = next;
    }
    return true;
}

bool _rpCollTreeForAllLineNodes(RpWorldSector *sector, const RwLine *segment,
                                rpCollNodePolygonsFn fn, void *work) {
    // A sector without a collision tree counts as fully walked, and none of its polygons are
    // tested.
    if (sector->colSectorRoot == nullptr) return true;
    struct Entry {
        RwInt32 node;
        RwLine segment;
    } stack[COLLTREESTACKSIZE];
    RwInt32 count = 0;
    // The root is node 1, which leaves 0 free to mean that there is no child to go down to.
    RwInt32 n = 1;
    RwLine current = *segment;
    for (;;) {
        const TreeNode node = readNode(sector, n);
        // Polygons are tested before the split is looked at, so a split node that has polygons of
        // its own still gets them tested.
        if (node.count > 0 && !fn(work, sector, node.first, node.count)) return false;
        RwInt32 next = 0;
        // Each node stacks at most one entry, so this single check covers both places below that
        // write to the stack.
        if (node.split && count < COLLTREESTACKSIZE) {
            const RwReal ds = rpSectorAxisValue(&current.start, node.axis) - node.value;
            const RwReal de = rpSectorAxisValue(&current.end, node.axis) - node.value;
            const bool startLow = std::signbit(ds);
            if (startLow != std::signbit(de)) {
                const RwV3d point = crossing(current, ds, de);
                // The far child gets the stretch from the crossing to the old end, so it must be
                // stored before current.end is cut. With a split value of 5 and a segment from 2
                // to 9, the high child waits with 5 to 9 while the low child goes on with 2 to 5.
                stack[count++] = Entry{startLow ? 2 * n + 1 : 2 * n, RwLine{point, current.end}};
                current.end = point;
            } else if (!startLow && (ds == 0.0f || de == 0.0f)) {
                // Touching the split value from above: the low child's
                // polygons reach up to it.
                stack[count++] = Entry{2 * n, current};
            }
            next = startLow ? 2 * n : 2 * n + 1;
        }
        if (next == 0) {
            if (count == 0) return true;
            --count;
            next = stack[count].node;
            current = stack[count].segment;
        }
        n = next;
    }
}

// Follows the same scheme as the line walk, but the box is not clipped, so the stack holds node
// numbers alone.
bool _rpCollTreeForAllBoxNodes(RpWorldSector *sector, const RwBBox *box, rpCollNodePolygonsFn fn,
                               void *work) {
    if (sector->colSectorRoot == nullptr) return true;
    RwInt32 stack[COLLTREESTACKSIZE];
    RwInt32 count = 0;
    RwInt32 n = 1;
    for (;;) {
        const TreeNode node = readNode(sector, n);
        if (node.count > 0 && !fn(work, sector, node.first, node.count)) return false;
        RwInt32 next = 0;
        if (node.split && count < COLLTREESTACKSIZE) {
            // A box that ends exactly on the split value goes to the low child only. As long as
            // inf is not above sup, at least one of the two tests is true: an inf above the value
            // puts sup above it as well.
            const bool goLow = rpSectorAxisValue(&box->inf, node.axis) <= node.value;
            const bool goHigh = node.value < rpSectorAxisValue(&box->sup, node.axis);
            if (goLow) {
                if (goHigh) stack[count++] = 2 * n + 1;
                next = 2 * n;
            } else if (goHigh) {
                next = 2 * n + 1;
            }
        }
        if (next == 0) {
            if (count == 0) return true;
            next = stack[--count];
        }
        n = next;
    }
}
