// Private state of the camera module, shared by camera.cpp and camview.cpp.
#pragma once

#include "rwcamera.h"
#include "rwmodcheck.h"
#include "rwengine.h"

typedef struct rwCameraModuleInfo {
    RwInt32 globalsOffset;
    RwInt32 numInstances;  // instances in which the module is open
} rwCameraModuleInfo;

extern rwCameraModuleInfo cameraModule;

#define RWCAMERAGLOBAL(field) (RWENGINEGLOBALS(rwCameraGlobals, cameraModule.globalsOffset)->field)

// Opening checks of the public camera operations: the module must be open
// and the pointers given non-null; errors are raised under the core's id.
#define RWCAMERACHECKOPEN(failure) RWCHECKOPEN(cameraModule.numInstances, rwID_COREPLUGIN, failure)
#define RWCAMERACHECKPTR(pointer, failure) \
    RWCHECKNULL((pointer) == nullptr, rwID_COREPLUGIN, failure)
