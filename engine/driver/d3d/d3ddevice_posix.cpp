// Without Windows there is no display: the requests and standard functions
// that need one are declined, and there are no entries to name or modes to
// list.
#include "d3dmachine.h"

const RwD3DPlatformTables _rwD3DPlatform = {nullptr, 0, nullptr, 0};

void rwD3DSelectSubSystemEntry(RwInt32) { d3dCurSubSystemEntry = nullptr; }

const RwChar *_rwD3DSubSystemGetName(RwInt32) { return ""; }

RwBool rwD3DUpdateModeList(void) {
    _rwD3DFreeModeList();
    _rwD3DSelectFirstMode();
    return FALSE;
}
