// The world pipeline set-up: the world plugin hands each new pipeline and
// each new light to the world pipelines a program links, through their
// interface table.
#pragma once

#include "rwpipeline.h"
#include "rwtypes.h"

typedef struct RpLight RpLight;

// The world pipelines' set-up functions, in this order, closed by a null
// entry.
typedef struct RpWorldPipeInterface {
    // Attaches the world pipelines; TRUE.
    RwBool (*attach)(void);
    // Fills an atomic pipeline's stages except the light stage, which the
    // clump module installs.
    void (*setupAtomicPipe)(RwRenderPipeline *pipeline);
    // Fills a world-sector pipeline's stages except the light stage, which
    // the world module installs.
    void (*setupSectorPipe)(RwRenderPipeline *pipeline);
    // Chooses the function that applies the light's type and stores it in
    // the light.
    void (*setupLightApply)(RpLight *light);
    void *terminator;  // always null
} RpWorldPipeInterface;

// Defined by the world pipelines a program links (exactly one set): their
// constant table. Never null.
const RpWorldPipeInterface *rpGetWorldPipeInterface(void);

// Each fetches the table anew and calls one of its slots: attach (its
// answer), set up an atomic pipeline, a world-sector pipeline, a light.
RwInt32 rpWorldPipeAttach(void);
void rpPipeSetupAtomPipe(RwRenderPipeline *pipeline);
void rpPipeSetupSectPipe(RwRenderPipeline *pipeline);
void rpPipeSetupLightApply(RpLight *light);
