// Without Windows there is no display: the requests and standard functions
// that need one are declined.
#include "d3ddrv.h"

const RwD3DPlatformTables _rwD3DPlatform = {nullptr, 0, nullptr, 0};
