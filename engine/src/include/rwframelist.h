// Frame lists: a frame hierarchy flattened into an array in which every
// frame comes after its parent, and its stored form, the frame list chunk
// (type 0x0e): a struct chunk with the count and one 56-byte record per
// frame (modelling matrix, parent index, matrix flags), then one extension
// chunk of frame plugin data per frame. Models refer to their frames by
// index in this list.
#pragma once

#include "rwframe.h"
#include "rwpluginstream.h"
#include "rwstream.h"
#include "rwtypes.h"

typedef struct rwFrameList {
    RwFrame **frameArray;  // list order; allocated through the memory interface
    RwInt32 numFrames;
} rwFrameList;

// Bytes of one stored frame record.
#define rwFRAMELISTRECORDSIZE 56

// Lists `frame` and its subtree: at each frame the frame itself, then its
// next sibling's subtree, then its first child's (the top frame's own
// siblings are not visited). Returns `frameList`, or null with E_RW_NOMEM
// when the array cannot be had.
rwFrameList *rwFrameListInitialize(rwFrameList *frameList, RwFrame *frame);

// Frees the array (not the frames); returns `frameList`.
rwFrameList *rwFrameListDeinitialize(rwFrameList *frameList);

// TRUE with the first index of `frame` in `*index`; FALSE when it is not
// listed.
RwBool rwFrameListFindFrame(const rwFrameList *frameList, const RwFrame *frame, RwInt32 *index);

// Body length of the frame list chunk: the struct chunk with its header and
// every frame's extension chunk with its header.
RwInt32 rwFrameListStreamGetSize(const rwFrameList *frameList);

// Body length of the struct chunk: 4 + 56 x numFrames.
RwInt32 rwFrameListStreamGetSizeActual(const rwFrameList *frameList);

// Writes the frame list chunk, header included. Null when a write fails or
// a frame's parent is not listed (a list made from a frame that has a
// parent); what was written stays in the stream.
rwFrameList *rwFrameListStreamWrite(const rwFrameList *frameList, RwStream *stream);

// Reads a frame list whose chunk header the caller has found: creates one
// frame per record, hangs each under the frame its parent index names and
// reads each frame's plugin data. Entry 0 is the top of the rebuilt
// hierarchy (each child list comes back reversed). Null on failure, with
// every frame created destroyed and the list left empty: E_RW_BADVERSION
// for a struct chunk other than 0x301, E_RW_READ for a frame count below 1
// or beyond what the struct chunk can hold, or a parent index outside -1 to
// i - 1 for record i, E_RW_NOMEM when the array cannot be had; a stream or
// plugin chunk failure raises its own errors.
rwFrameList *rwFrameListStreamRead(RwStream *stream, rwFrameList *frameList);

// Attaches stream callbacks to the frame plugin `pluginID`; all three are
// required (else -1 with E_RW_NULLP). Returns the plugin's offset, or -1
// when it is not registered.
RwInt32 RwFrameRegisterPluginStream(RwInt32 pluginID, RwPluginStreamReadFn readCB,
                                    RwPluginStreamWriteFn writeCB,
                                    RwPluginStreamGetSizeFn getSizeCB);
