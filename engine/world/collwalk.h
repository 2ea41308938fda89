// The walks of the collision module: down a world's sector tree with a
// line or a box, and down one sector's collision tree. Each keeps a fixed
// stack and allocates nothing; each ends, whatever the trees hold.
#pragma once

#include "rpcollision.h"

// Called for each world sector a line reaches, with the part of the line
// (`segment`) that lies in the sector's range; null ends the walk.
typedef RpWorldSector *(*rpCollLineSectorFn)(RpWorldSector *sector, const RwLine *segment,
                                             void *work);

// Called with the polygons first .. first + count - 1 of a collision tree
// node (all of them polygons of the sector); FALSE ends the walk.
typedef bool (*rpCollNodePolygonsFn)(void *work, RpWorldSector *sector, RwInt32 first,
                                     RwInt32 count);

// The world sectors below `root` that `line` reaches through the planes'
// left and right values, the sector holding the line's start first. FALSE
// when a call answered null (or the tree is deeper than the walk's stack).
bool _rpSectorTreeForAllLineSectors(RpSector *root, const RwLine *line, rpCollLineSectorFn fn,
                                    void *work);

// The world sectors below `root` whose range the closed box meets, left
// before right. FALSE when a call answered null (or the tree is too deep).
bool _rpSectorTreeForAllBoxSectors(RpSector *root, const RwBBox *box, RpWorldSectorCallBack fn,
                                   void *work);

// The nodes of the sector's collision tree (none without one) that the
// segment reaches, the side holding its start first. FALSE when `fn` ended
// the walk.
bool _rpCollTreeForAllLineNodes(RpWorldSector *sector, const RwLine *segment,
                                rpCollNodePolygonsFn fn, void *work);

// The nodes that the closed box reaches: a box at or below a split value
// goes to the low child, one above it to the high child. FALSE when `fn`
// ended the walk.
bool _rpCollTreeForAllBoxNodes(RpWorldSector *sector, const RwBBox *box, rpCollNodePolygonsFn fn,
                               void *work);
