// Fuzz target: a material chunk body read, written back and released.
#include "fuzz/worldfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!worldfuzz::engineUp()) return 0;
    RwMemoryBlock block;
    RwStream *stream = worldfuzz::openInput(data, size, &block);
    if (stream == nullptr) return 0;
    RpMaterial *material = RpMaterialStreamRead(stream);
    RwStreamClose(stream, nullptr);
    if (material != nullptr) {
        worldfuzz::require(material->refCount == 1 && RpMaterialValidatePlugins(material));
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        worldfuzz::require(RpMaterialStreamWrite(material, out) != nullptr);
        worldfuzz::require(worldfuzz::discardOutput(out) == 12 + RpMaterialStreamGetSize(material));
        RpMaterialDestroy(material);
    }
    RwErrorGet(nullptr);
    return 0;
}
