// What the frame hierarchy and the frame synchronisation share inside the
// frame module.
#pragma once

#include "rwmodcheck.h"
#include "rwframe.h"

// Process-wide: where the module's globals sit and how many instances have
// it open.
struct rwFrameModule {
    RwInt32 globalsOffset;
    RwInt32 numInstances;
};
extern rwFrameModule _rwFrameModule;

#define FRAMECHECKOPEN(failure) RWCHECKOPEN(_rwFrameModule.numInstances, rwID_FRAMEMODULE, failure)
#define FRAMECHECKNULL(isNull, failure) RWCHECKNULL(isNull, rwID_FRAMEMODULE, failure)

const RwUInt8 rwFRAMEDIRTYROOT = rwFRAMEDIRTYROOTLTM | rwFRAMEDIRTYROOTOBJECTS;
const RwUInt8 rwFRAMEDIRTYSUBTREE = rwFRAMEDIRTYLTM | rwFRAMEDIRTYOBJECTS;

// Flags `frame` and its hierarchy dirty (RwFrameUpdateObjects without its
// checks).
void rwFrameFlagDirty(RwFrame *frame);

// The frame after `frame` in a pre-order walk of `top`'s subtree (a frame,
// then its children's subtrees in list order); null after the last. Walks
// of hierarchies follow these links rather than recursing, so that a
// chain as deep as a file makes it cannot exhaust the stack.
RwFrame *_rwFrameNextInSubtree(RwFrame *frame, const RwFrame *top);

// Hangs `child`, which has no parent, at the head of `parent`'s children,
// as RwFrameAddChild does once it has ruled out a loop: root set through
// the subtree, flagged dirty, both states counted.
void _rwFrameLinkChild(RwFrame *parent, RwFrame *child);
