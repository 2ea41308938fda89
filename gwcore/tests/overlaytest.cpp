#include "overlaytest.h"

#include "rwdrvmemrec.h"

namespace gwtest {

void OverlayTest::SetUp() {
    HeadlessTest::SetUp();
    if (HasFatalFailure()) return;
    // The scene puts the camera at the middle of the world's box, far out;
    // at the origin the drawn places keep their precision.
    RwV3d origin = {0.0f, 0.0f, 0.0f};
    RwFrame *frame = RwCameraGetFrame(RsCurrentCamera);
    RwFrameTranslate(frame, &origin, rwCOMBINEOPREPLACE);
    RwFrameUpdateObjects(frame);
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

namespace gwtest {

std::vector<DrawnVertex> DrawnVertices(const kztest::DrawnStrip &strip) {
    // The toolkit's own transform from user space taken off again, so that
    // what is left is the sprite's placing.
    RwMatrix base, toUser;
    Rt2dCTMRead(&base);
    RwMatrixInvert(&toUser, &base);
    std::vector<DrawnVertex> out;
    for (const RwIm3DVertex &v : strip.vertices) {
        RwV3d world, user;
        RwV3dTransformPoints(&world, &v.objVertex, 1, &strip.matrix);
        RwV3dTransformPoints(&user, &world, 1, &toUser);
        out.push_back({user.x, user.y, user.z, v.color, v.u, v.v});
    }
    return out;
}

}  // namespace gwtest
