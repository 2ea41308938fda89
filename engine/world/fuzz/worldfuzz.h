// What the world plugin's fuzz targets share: the engine up once per
// process on the memory driver with the material and mesh modules (taken
// down again at exit), textures made without files, and a list of
// materials for mesh data to name.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "fuzzstream.h"
#include "rpworld.h"
#include "support/texturemaker.h"

namespace worldfuzz {

inline void quietDebugHandler(RwDebugType, const RwChar *) {}

inline RpMaterialList fuzzMaterials = {nullptr, 0, 0};

// Textures come from no file: names beginning with 'g' get a small texture
// raster, every other name cannot be loaded.
inline RwTexture *readFuzzTexture(const RwChar *name, const RwChar *) {
    return name != nullptr && name[0] == 'g' ? kztest::MakeTexture(name) : nullptr;
}

inline void engineDown() {
    rpMaterialListDeinitialize(&fuzzMaterials);
    RwEngineStop();
    RwEngineClose();
    RwEngineShutdown();
}

// TRUE once the engine is up with three materials in fuzzMaterials.
inline bool engineUp() {
    static const bool up = [] {
        if (!RwEngineInit(nullptr)) return false;
        RwDebugSetHandler(quietDebugHandler);
        if (RwEngineRegisterPlugin(rpMATERIALGLOBALSSIZE, rpMATERIALMODULEID, _rpMaterialOpen,
                                   _rpMaterialClose) < 0 ||
            RwEngineRegisterPlugin(rpMESHGLOBALSSIZE, rpMESHMODULEID, _rpMeshOpen, _rpMeshClose) < 0) {
            return false;
        }
        RwEngineOpenParams params = {nullptr};
        if (!RwEngineOpen(&params) || !RwEngineStart()) return false;
        RwTextureSetReadCallBack(readFuzzTexture);
        kzfuzz::ServeInputFile();
        rpMaterialListInitialize(&fuzzMaterials);
        for (int i = 0; i < 3; ++i) {
            RpMaterial *material = RpMaterialCreate();
            rpMaterialListAppendMaterial(&fuzzMaterials, material);
            RpMaterialDestroy(material);
        }
        std::atexit(engineDown);
        return true;
    }();
    return up;
}

// A read stream over the input; null for an empty one.
inline RwStream *openInput(const uint8_t *data, size_t size, RwMemoryBlock *block) {
    if (size == 0 || size > 0x7FFFFFFF) return nullptr;
    block->start = (RwUInt8 *)data;
    block->length = (RwUInt32)size;
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, block);
}

// Closes a write stream and frees what it wrote; the byte count.
inline RwUInt32 discardOutput(RwStream *stream) {
    RwMemoryBlock written = {nullptr, 0};
    RwStreamClose(stream, &written);
    if (written.start != nullptr) RwFree(written.start);
    return written.length;
}

// Stops the process when a property the reader promises does not hold.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace worldfuzz
