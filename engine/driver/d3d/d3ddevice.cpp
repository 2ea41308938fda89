// The Direct3D driver's device record, its request function and the
// requests answered from the driver's own state; the requests that need the
// display are the platform's (d3ddevice_win32.cpp).
#include <cstring>

#include "d3dmachine.h"
#include "d3dblit.h"
#include "d3dimage.h"
#include "d3dim2d.h"
#include "d3dnative.h"
#include "d3dpixel.h"
#include "d3dras.h"
#include "rptristrip.h"

namespace {

// Immediate-mode 2D draws nothing until the device opens and puts its own
// functions into the engine's copy of the record.
RwBool rwD3DIm2DRenderNullLine(RwIm2DVertex *, RwInt32, RwInt32, RwInt32) { return TRUE; }
RwBool rwD3DIm2DRenderNullTriangle(RwIm2DVertex *, RwInt32, RwInt32, RwInt32, RwInt32) {
    return TRUE;
}
RwBool rwD3DIm2DRenderNullPrimitive(RwInt32, RwIm2DVertex *, RwInt32) { return TRUE; }
RwBool rwD3DIm2DRenderNullIndexedPrimitive(RwInt32, RwIm2DVertex *, RwInt32, RwUInt16 *,
                                           RwInt32) {
    return TRUE;
}

// The record the engine copies at register. The far screen Z is 0.9999.
RwDevice lpdGD3d = {
    1.0f,
    rwD3DSystem,
    0.0f,
    0.9999f,
    _rwD3DSetRenderState,
    _rwD3DGetRenderState,
    rwD3DIm2DRenderNullLine,
    rwD3DIm2DRenderNullTriangle,
    rwD3DIm2DRenderNullPrimitive,
    rwD3DIm2DRenderNullIndexedPrimitive,
    // Immediate-mode 3D: the polygon pipe fills the engine's copy.
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The standard functions that need no display; slots of no row keep the
// null standard.
const RwD3DStandardRow standardRows[] = {
    {rwSTANDARDRGBTOPIXEL, _rwD3DRGBToPixel},
    {rwSTANDARDPIXELTORGB, _rwD3DPixelToRGB},
    {rwSTANDARDIMAGEFINDRASTERFORMAT, _rwD3DImageFindRasterFormat},
    {rwSTANDARDIMAGEGETRASTER, _rwD3DImageGetRaster},
    {rwSTANDARDRASTERSETIMAGE, _rwD3DRasterSetImage},
    {rwSTANDARDSETRASTERCONTEXT, _rwD3DSetRasterContext},
    {rwSTANDARDRASTERCLEARRECT, _rwD3DRasterClearRect},
    {rwSTANDARDRASTERCLEAR, _rwD3DRasterClear},
    {rwSTANDARDRASTERRENDER, _rwD3DRasterRender},
    {rwSTANDARDRASTERRENDERSCALED, _rwD3DRasterRenderScaled},
    {rwSTANDARDRASTERRENDERFAST, _rwD3DRasterRenderFast},
    {rwSTANDARDNATIVETEXTUREGETSIZE, _rwD3DNativeTextureGetSize},
    {rwSTANDARDNATIVETEXTUREREAD, _rwD3DNativeTextureRead},
    {rwSTANDARDNATIVETEXTUREWRITE, _rwD3DNativeTextureWrite},
    {rwSTANDARDTEXTURESETRASTER, _rwD3DTextureSetRaster},
    {rwSTANDARDRASTERSUBRASTER, _rwD3DRasterSubRaster},
    {rwSTANDARDMESHOPTIMISE, rpMeshOptimise},
    {rwSTANDARDHINTRENDERF2B, _rwD3DHintRenderFront2Back},
};

// ---- Requests ---------------------------------------------------------------

RwBool devicesystemregister(void *out, void *inOut, RwInt32) {
    RWASSERT(out);
    if (out == nullptr) return FALSE;
    std::memcpy(out, &lpdGD3d, sizeof lpdGD3d);
    d3dEngineDevice = (RwDevice *)out;
    d3dMemoryFuncs = (RwOsMemoryInterface *)inOut;
    d3dRasterExtOffset = RwRasterRegisterPlugin((RwInt32)sizeof(RwD3DRasterExt), rwID_D3DDRIVER,
                                                nullptr, nullptr, nullptr);
    d3dCameraExtOffset = RwCameraRegisterPlugin((RwInt32)sizeof(rwD3DCameraExt), rwID_D3DDRIVER,
                                                _rwD3DCameraCtor, _rwD3DCameraDtor, nullptr);
    // Without both extensions every raster or camera access would write
    // before its record; the open that follows is refused.
    return d3dRasterExtOffset >= 0 && d3dCameraExtOffset >= 0;
}

RwBool devicesystemgetnummodes(void *out, void *, RwInt32) {
    RWASSERT(out);
    if (out == nullptr) return FALSE;
    *(RwInt32 *)out = d3dNumVideoModes;
    return TRUE;
}

RwBool devicesystemgetmodeinfo(void *out, void *, RwInt32 index) {
    RWASSERT(out);
    if (out == nullptr || index < 0 || index >= d3dNumVideoModes) return FALSE;
    *(RwVideoMode *)out = d3dVideoModes[index];
    return TRUE;
}

RwBool devicesystemusemode(void *, void *, RwInt32 index) {
    // The mode of a started device cannot change under it.
    if (d3dDirectDraw4 != nullptr || index < 0 || index >= d3dNumVideoModes) return FALSE;
    d3dCurVideoMode = index;
    d3dCurVideoModeEntry = &d3dVideoModes[index];
    return TRUE;
}

RwBool devicesysteminitpipeline(void *, void *inOut, RwInt32) {
    RWASSERT(inOut);
    if (inOut == nullptr) return FALSE;
    _rwRenderPipelineInitDefaults((RwRenderPipeline *)inOut);
    return TRUE;
}

RwBool devicesystemgetmode(void *out, void *, RwInt32) {
    RWASSERT(out);
    if (out == nullptr) return FALSE;
    *(RwInt32 *)out = d3dCurVideoMode;
    return TRUE;
}

void fillStandardRows(RwStandardFunc *slots, RwInt32 count, const RwD3DStandardRow *rows,
                      RwInt32 numRows) {
    for (RwInt32 i = 0; i < numRows; ++i) {
        if (rows[i].id >= 0 && rows[i].id < count) slots[rows[i].id] = rows[i].function;
    }
}

RwBool devicesystemstandards(void *out, void *, RwInt32 count) {
    RWASSERT(out);
    if (out == nullptr) return FALSE;
    RwStandardFunc *slots = (RwStandardFunc *)out;
    for (RwInt32 i = 0; i < count; ++i) slots[i] = rwD3DNullStandard;
    fillStandardRows(slots, count, standardRows,
                     (RwInt32)(sizeof standardRows / sizeof standardRows[0]));
    fillStandardRows(slots, count, _rwD3DPlatform.standards, _rwD3DPlatform.numStandards);
    return TRUE;
}

RwBool devicesystemgetnumsubsystems(void *out, void *, RwInt32) {
    RWASSERT(out);
    if (out == nullptr) return FALSE;
    *(RwInt32 *)out = d3dNumSubSystems;
    return TRUE;
}

RwBool devicesystemgetcurrentsubsystem(void *out, void *, RwInt32) {
    RWASSERT(out);
    if (out == nullptr) return FALSE;
    *(RwInt32 *)out = d3dCurSubSystem;
    return TRUE;
}

RwBool devicesystemclose(void *, void *, RwInt32) {
    _rwD3DFreeModeList();
    return TRUE;
}

RwBool devicesystemgetsubsysteminfo(void *out, void *, RwInt32 index) {
    RWASSERT(out);
    if (out == nullptr) return FALSE;
    if (index < 0 || index >= d3dNumSubSystems) {
        RWERROR(E_RW_DEVICEERROR, "Invalid subsystem number");
        return FALSE;
    }
    RwChar *name = (RwChar *)out;
    std::strncpy(name, _rwD3DSubSystemGetName(index), rwSUBSYSTEMNAMESIZE - 1);
    name[rwSUBSYSTEMNAMESIZE - 1] = '\0';
    return TRUE;
}

RwBool devicesystemsetsubsystem(void *, void *, RwInt32 index) {
    if (index < 0 || index >= d3dNumSubSystems) {
        RWERROR(E_RW_DEVICEERROR, "Invalid Subsystem number");
        return FALSE;
    }
    d3dCurSubSystem = index;
    rwD3DSelectSubSystemEntry(index);
    rwD3DUpdateModeList();
    return TRUE;
}

// The requests answered here. Open, close, start, stop, focus, the
// sub-system information and choice, texture memory and the largest
// texture are the platform's; 17 and 18 have no handler.
const RwD3DRequestRow requestRows[] = {
    {rwDEVICESYSTEMREGISTER, devicesystemregister},
    {rwDEVICESYSTEMGETNUMMODES, devicesystemgetnummodes},
    {rwDEVICESYSTEMGETMODEINFO, devicesystemgetmodeinfo},
    {rwDEVICESYSTEMUSEMODE, devicesystemusemode},
    {rwDEVICESYSTEMINITPIPELINE, devicesysteminitpipeline},
    {rwDEVICESYSTEMGETMODE, devicesystemgetmode},
    {rwDEVICESYSTEMSTANDARDS, devicesystemstandards},
    {rwDEVICESYSTEMGETNUMSUBSYSTEMS, devicesystemgetnumsubsystems},
    {rwDEVICESYSTEMGETCURRENTSUBSYSTEM, devicesystemgetcurrentsubsystem},
    {rwDEVICESYSTEMCLOSE, devicesystemclose},
    {rwDEVICESYSTEMGETSUBSYSTEMINFO, devicesystemgetsubsysteminfo},
    {rwDEVICESYSTEMSETSUBSYSTEM, devicesystemsetsubsystem},
};

RwD3DRequestFn findHandler(RwInt32 request) {
    for (RwInt32 i = 0; i < _rwD3DPlatform.numRequests; ++i) {
        if (_rwD3DPlatform.requests[i].request == request) return _rwD3DPlatform.requests[i].handler;
    }
    for (const RwD3DRequestRow &row : requestRows) {
        if (row.request == request) return row.handler;
    }
    return nullptr;
}

}  // namespace

RwBool rwD3DNullStandard(void *, void *, RwInt32) { return FALSE; }

RwBool rwD3DSystem(RwInt32 request, void *out, void *inOut, RwInt32 in) {
    // A device whose extensions are not registered must not open.
    if (request == rwDEVICESYSTEMOPEN && (d3dRasterExtOffset < 0 || d3dCameraExtOffset < 0)) {
        return FALSE;
    }
    RwD3DRequestFn handler = findHandler(request);
    return handler != nullptr ? handler(out, inOut, in) : FALSE;
}

RwDevice *_rwDeviceGetHandle(void) { return &lpdGD3d; }
