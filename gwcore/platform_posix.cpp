// Without Windows, programs run on the headless platform.
#include "gwplatform.h"

const RsPlatformInterface *_rsDefaultPlatform(void) { return GWHeadlessPlatform(); }
