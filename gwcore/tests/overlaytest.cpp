#include "overlaytest.h"

#include "rwdrvmemrec.h"

namespace gwtest {

void OverlayTest::SetUp() {
    HeadlessTest::SetUp();
    if (HasFatalFailure()) return;
    GW2DInit();
}

bool SameColour(const RwRGBA &a, const RwRGBA &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::vector<GWSprId> LayerList(GWSprLayer layer) {
    std::vector<GWSprId> list;
    for (GWSprId h = GWSprLayerHead(layer); h >= 0 && list.size() <= GWSPRMAX;
         h = GWSprGet(h)->next) {
        list.push_back(h);
    }
    return list;
}

void DrawPass(RwUInt8 pass, RwUInt32 frameMs) {
    GWUSRI.frameMs = frameMs;
    ASSERT_NE(RwCameraBeginUpdate(RsCurrentCamera), nullptr);
    _rwMemDriverClearPrimitives();
    GW2DRender(pass);
    RwCameraEndUpdate(RsCurrentCamera);
}

std::vector<kztest::DrawnStrip> Drawn() { return kztest::RecordedStrips(); }

}  // namespace gwtest
