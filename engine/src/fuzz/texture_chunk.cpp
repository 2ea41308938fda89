// Reads arbitrary bytes as a run of texture chunks, as a material reads its
// texture: names, modes and plugin data come from the data, the textures
// from a read callback that makes small ones (or fails for names that begin
// with 'x'). Each texture read is written back and released.
#include <cstring>

#include "fuzzengine.h"
#include "rwtexture.h"

namespace {

const RwInt32 kWordPlugin = 0x1F3;

void registerPlugins(void) {
    RwTextureRegisterPlugin(4, kWordPlugin, nullptr, nullptr, nullptr);
    RwTextureRegisterPluginStream(kWordPlugin, kzfuzz::readWord, kzfuzz::writeWord,
                                    kzfuzz::wordSize);
}

RwTexture *makeTexture(const RwChar *name, const RwChar *maskName) {
    if (name[0] == 'x') return nullptr;
    return _rwTextureCreateNamed(RwRasterCreate(2, 2, 0, rwRASTERTYPETEXTURE), name,
                                 maskName != nullptr ? maskName : "");
}

void writeBack(const RwTexture *texture) {
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    if (out == nullptr) return;
    RwTextureStreamWrite(texture, out);
    RwMemoryBlock written = {nullptr, 0};
    RwStreamClose(out, &written);
    RwFree(written.start);
}

void readTextures(RwStream *stream) {
    // Every texture read lands in this dictionary, which takes them all
    // with it.
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(dict);
    while (RwStreamFindChunk(stream, rwCHUNK_TEXTURE, nullptr, nullptr)) {
        RwTexture *texture = RwTextureStreamRead(stream);
        if (texture != nullptr) writeBack(texture);
    }
    RwTexDictionaryDestroy(dict);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = kzfuzz::engineUp(registerPlugins) &&
                           RwTextureSetReadCallBack(makeTexture);
    if (up) kzfuzz::ReadThroughEachKind(data, size, readTextures);
    return 0;
}
