// One turn of every loop of the game.
#include "adio.h"
#include "gwcore.h"
#include "gwplatform.h"

RwInt32 RsFramePump(void) {
    // Only a turn that found no message renders.
    if (!RsPlatform()->pumpMessages()) RsEventHandler(rsIDLE, nullptr);
    GWMotionUpdate();
    ADIOUpdate();
    GWAnimUpdate();
    GWUSRIPoll();
    GWAttachUpdate();
    return RsGlobal.quit == 0 ? 1 : 0;
}
