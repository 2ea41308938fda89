// The engine as the content tool runs it: on the driver and pipelines the
// program links, with the world, bone and animation plugins (attached in
// the order the game attaches them) and the BMP and PNG image formats.
#include <string>

#include "kzcontent.h"
#include "rpbone.h"
#include "rtpng.h"

namespace {

// How far kzContentEngineStart got, for the stop.
enum EngineStage { engineDown, engineInitialised, engineOpen, engineStarted };
EngineStage engineStage = engineDown;

}  // namespace

RwBool kzContentEngineStart(void) {
    static RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr)) return FALSE;
    engineStage = engineInitialised;
    if (!RpWorldPluginAttach() || !RpBonePluginAttach() || !RpAnimPluginAttach() ||
        !RwEngineOpen(&params)) {
        kzContentEngineStop();
        return FALSE;
    }
    engineStage = engineOpen;
    if (!RwEngineStart()) {
        kzContentEngineStop();
        return FALSE;
    }
    engineStage = engineStarted;
    if (!RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP) ||
        !RwImageRegisterImageFormat("png", RwImageReadPNG, nullptr) ||
        !RwTextureSetReadCallBack(kzContentTextureRead)) {
        kzContentEngineStop();
        return FALSE;
    }
    return TRUE;
}

RwTexture *kzContentTextureRead(const RwChar *name, const RwChar *) {
    const RwChar *extension = RwImageFindFileType(name);
    if (extension == nullptr) return nullptr;
    const std::string fileName = std::string(name) + extension;
    RwImage *image = RwImageRead(fileName.c_str());
    if (image == nullptr) return nullptr;
    RwImageDestroy(image);
    return _rwTextureCreateNamed(RwRasterCreate(1, 1, 0, rwRASTERTYPETEXTURE | rwRASTERPIXEL8888),
                                 name, nullptr);
}

void kzContentEngineStop(void) {
    if (engineStage >= engineStarted) RwEngineStop();
    if (engineStage >= engineOpen) RwEngineClose();
    if (engineStage >= engineInitialised) RwEngineShutdown();
    engineStage = engineDown;
}
