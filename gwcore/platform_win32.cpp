// Until the Windows shell joins, Windows programs run the library headless.
#include "gwplatform.h"

const RsPlatformInterface *_rsDefaultPlatform(void) { return GWHeadlessPlatform(); }
