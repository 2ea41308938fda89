// Fuzz target: metrics files of all three kinds. The input is written as a
// metrics file beside the fixture images and read as a font; a font that
// is read is measured and shown. Every read must leave the caller's image
// path as it was and, when it fails, nothing allocated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fontfixtures.h"
#include "rt2d.h"

namespace {

void quietHandler(RwDebugType, const RwChar *) {}

// The engine up on the memory driver with the runtime's files: the input
// and the fixture images are real files.
bool engineUp() {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return false;
    RwDebugSetHandler(quietHandler);
    return RwEngineOpen(&params) && RwEngineStart();
}

struct Setup {
    std::string folder;
    bool ok = false;
};

Setup *setup = nullptr;

void removeFolder() { kzfont::RemoveFolder(setup->folder); }

Setup *makeSetup() {
    setup = new Setup;
    if (!engineUp()) return setup;
    RwFrame *frame = RwFrameCreate();
    RwRaster *raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
    RwCamera *camera = RwCameraCreate();
    if (frame == nullptr || raster == nullptr || camera == nullptr) return setup;
    RwCameraSetFrame(camera, frame);
    RwCameraSetRaster(camera, raster);
    Rt2dOpen(camera);
    setup->folder = kzfont::MakeFolder("fuzz");
    std::atexit(removeFolder);
    if (!kzfont::WriteImages(setup->folder) || Rt2dFontSetPath(setup->folder.c_str()) == nullptr) {
        return setup;
    }
    // Showing sets render states, which needs a camera update.
    setup->ok = RwCameraBeginUpdate(camera) != nullptr;
    RwImageSetPath("caller/");
    return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Setup *ready = makeSetup();
    if (!ready->ok) std::abort();
    if (!kzfont::WriteFile(setup->folder + "input.metrics", data, size)) std::abort();
    Rt2dFont *font = Rt2dFontRead("input");
    if (std::strcmp(RwImageGetPath(), "caller/") != 0) std::abort();
    if (font != nullptr) {
        static const char text[] = "The quick brown fox \xe9 abcd L";
        Rt2dFontGetStringWidth(font, text, 1.0f);
        Rt2dBrush *brush = Rt2dBrushCreate();
        RwV2d anchor = {0.1f, 0.5f};
        Rt2dFontShow(font, text, 0.05f, &anchor, brush);
        Rt2dBBox box = {0.0f, 0.0f, 0.5f, 0.5f};
        Rt2dFontFlow(font, text, 0.05f, &box, 1, brush);
        Rt2dBrushDestroy(brush);
        Rt2dFontDestroy(font);
    }
    RwError error;
    RwErrorGet(&error);  // every input starts without an error held
    return 0;
}
