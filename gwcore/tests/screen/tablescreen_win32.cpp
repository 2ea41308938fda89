// The model and object tables on the display, for the screenshot check:
// the shell in a 640 x 480 window on the Direct3D driver; a box model
// written as a clump file and loaded through the model table, one object
// of it ten units in front of a camera of the camera table, a point light
// between the camera and the box. Probes: the box's colour as the light
// gives it around the window's centre, the camera's clear colour beside the
// box and in the corners.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "gwcore.h"
#include "kzcontent.h"
#include "screenstart.h"

namespace {

using gwscreen::check;

const RwRGBA boxColour = {220, 60, 40, 255};

// A box of 4 x 4 x 1 units about its frame, of one untextured material.
bool writeBoxModel(const char *path) {
    CreateDirectoryA("models", nullptr);
    const KzBox box = {{-2.0f, -2.0f, -0.5f}, {2.0f, 2.0f, 0.5f}, 0};
    const KzPartDesc part = {-1, {0.0f, 0.0f, 0.0f}, &box, 1, nullptr, 0};
    const KzMaterialDesc material = {nullptr, boxColour};
    RpClump *clump = kzRigidModelCreate(&part, 1, &material, 1);
    if (clump == nullptr) return false;
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path);
    bool written = stream != nullptr && RpClumpStreamWrite(clump, stream) != nullptr;
    if (stream != nullptr) written = RwStreamClose(stream, nullptr) && written;
    RpClumpDestroy(clump);
    return written;
}

}  // namespace

int main() {
    if (!gwscreen::startShell()) return 1;
    check(writeBoxModel("models\\box.dff"), "box model written");
    GWModelId model = GWModelLoad("models\\box.dff");
    check(model >= 0, "box model loaded");
    GWCamId camera = GWCamCreate();
    check(camera >= 0, "camera created");
    GWCamAddToWorld(camera);
    GWCamSelect(camera);
    GWCamSetViewWindow(camera, 0.5f);
    GWCamSetClearColour(40, 160, 220, 255);

    // The camera stands at the world's centre looking along +z.
    RwV3d centre = RwFrameGetMatrix(RwCameraGetFrame(RsCurrentCamera))->pos;
    const RwV3d *origin = RpWorldGetOrigin(GWWorld);
    RwV3d front = {centre.x - origin->x, centre.y - origin->y, centre.z - origin->z + 10.0f};
    GWObjId object = GWObjCreate(model);
    check(object >= 0, "object created");
    GWObjSetX(object, front.x);
    GWObjSetY(object, front.y);
    GWObjSetZ(object, front.z);
    GWLightId light = GWLightCreatePoint();
    check(light >= 0, "point light created");
    GWLightSetRadius(light, 100.0f);
    GWLightSetColour(light, 255, 255, 255, 255);
    GWLightSetPos(light, front.x, front.y, front.z - 8.0f);
    GWLightAddToWorld(light);

    check(gwscreen::pumpUntilRendered(), "idle turns rendered the scene");

    // The light is all that lights the box: each corner of its front face,
    // 7.5 units beyond the light and 2 units off its axis both ways, gets
    // cos(angle) x (1 - distance / radius) of the light, and the four
    // corners alike shade the face in one colour.
    const double distance = std::sqrt(7.5 * 7.5 + 2.0 * 2.0 + 2.0 * 2.0);
    const double lit = (7.5 / distance) * (1.0 - distance / 100.0);
    const int red = (int)(boxColour.red * lit), green = (int)(boxColour.green * lit),
              blue = (int)(boxColour.blue * lit);
    // The box spans 2 / (0.5 x 9.5) of the half width and half height.
    std::vector<gwscreen::Probe> probes = {
        {"box-centre", 320, 240, red, green, blue, 3},
        {"box-left", 320 - 80, 240, red, green, blue, 3},
        {"box-above", 320, 240 - 60, red, green, blue, 3},
        {"clear-beside-box", 320 - 160, 240, 40, 160, 220, 0},
        {"clear-top-left", 2, 2, 40, 160, 220, 0},
        {"clear-top-right", 637, 2, 40, 160, 220, 0},
        {"clear-bottom-left", 2, 477, 40, 160, 220, 0},
        {"clear-bottom-right", 637, 477, 40, 160, 220, 0},
    };
    gwscreen::round(probes);
    RsWindowDestroy();
    std::fflush(stdout);
    return gwscreen::passed() ? 0 : 1;
}
