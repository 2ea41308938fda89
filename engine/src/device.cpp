// The engine's side of the device boundary: every system request goes
// through here, with the engine's own answers where a driver declines.
#include "rwdevice.h"

#include "rwengine.h"
#include "rwerror.h"

namespace {

// The one sub-system every driver has, named when it names none itself.
const RwChar onlySubSystemName[] = "Only rendering sub system";

static_assert(sizeof onlySubSystemName <= rwSUBSYSTEMNAMESIZE);

// The engine's answer to a declined request: TRUE when it stands in for
// the driver.
RwBool fallback(RwInt32 request, void *out, RwInt32 integer) {
    switch (request) {
    case rwDEVICESYSTEMGETNUMSUBSYSTEMS:
        if (out == nullptr) return FALSE;
        *(RwInt32 *)out = 1;
        return TRUE;
    case rwDEVICESYSTEMGETSUBSYSTEMINFO:
        if (out == nullptr || integer != 0) return FALSE;
        RWSRCGLOBAL(stringInterface).rwstrcpy(((RwSubSystemInfo *)out)->name, onlySubSystemName);
        return TRUE;
    case rwDEVICESYSTEMGETCURRENTSUBSYSTEM:
        if (out == nullptr) return FALSE;
        *(RwInt32 *)out = 0;
        return TRUE;
    case rwDEVICESYSTEMSETSUBSYSTEM:
        return integer == 0 ? TRUE : FALSE;
    case rwDEVICESYSTEMFINALIZESTART:
    case rwDEVICESYSTEMINITIATESTOP:
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

RwBool _rwDeviceSystemRequest(RwDevice *device, RwInt32 request, void *out, void *inOut,
                              RwInt32 integer) {
    // A device record without a system function (the template's, before the
    // first open) declines everything rather than being called.
    if (device != nullptr && device->fpSystem != nullptr &&
        device->fpSystem(request, out, inOut, integer)) {
        return TRUE;
    }
    if (fallback(request, out, integer)) return TRUE;
    RWERROR(E_RW_SYSTEMREQUEST, (unsigned)request);
    return FALSE;
}
