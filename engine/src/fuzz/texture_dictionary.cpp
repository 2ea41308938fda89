// Reads arbitrary bytes as a texture dictionary chunk holding textures in
// the memory driver's native form, writes what was read back and destroys
// it. A failed read must leave no texture, raster or dictionary behind.
#include "fuzzengine.h"
#include "rwtexture.h"

namespace {

void readDictionary(RwStream *stream) {
    if (RwStreamFindChunk(stream, rwCHUNK_TEXDICTIONARY, nullptr, nullptr)) {
        RwTexDictionary *dict = RwTexDictionaryStreamRead(stream);
        if (dict != nullptr) {
            RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
            if (out != nullptr) {
                RwTexDictionaryStreamWrite(dict, out);
                RwMemoryBlock written = {nullptr, 0};
                RwStreamClose(out, &written);
                RwFree(written.start);
            }
            RwTexDictionaryDestroy(dict);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = kzfuzz::engineUp(nullptr);
    if (up) kzfuzz::ReadThroughEachKind(data, size, readDictionary);
    return 0;
}
