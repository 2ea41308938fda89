// Fuzz target: a material list chunk body read (from a memory block and
// from a file), written back and released.
#include "fuzz/worldfuzz.h"

namespace {

void readList(RwStream *stream) {
    RpMaterialList list;
    RpMaterialList *read = rpMaterialListStreamRead(stream, &list);
    if (read != nullptr) {
        for (RwInt32 i = 0; i < list.numMaterials; ++i) worldfuzz::require(list.materials[i] != nullptr);
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        worldfuzz::require(rpMaterialListStreamWrite(&list, out) != nullptr);
        worldfuzz::require(worldfuzz::discardOutput(out) == 12 + rpMaterialListStreamGetSize(&list));
    }
    // A refused list comes back empty.
    worldfuzz::require(read != nullptr || (list.numMaterials == 0 && list.materials == nullptr));
    rpMaterialListDeinitialize(&list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (worldfuzz::engineUp()) kzfuzz::ReadThroughEachKind(data, size, readList);
    return 0;
}
