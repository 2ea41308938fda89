// One turn of every loop of the game.
#include "adio.h"
#include "gwcore.h"
#include "gwoverlay.h"
#include "gwplatform.h"

RwInt32 RsFramePump(void) {
    // Only a turn that found no message renders.
    if (!RsPlatform()->pumpMessages()) {
        RsEventHandler(rsIDLE, nullptr);
    } else {
        GW2DFrameUndrawn();
    }
    GWMotionUpdate();
    ADIOUpdate();
    GWAnimUpdate();
    GWUSRIPoll();
    GWAttachUpdate();
    return RsGlobal.quit == 0 ? 1 : 0;
}
