// Reads arbitrary bytes as a frame list with a frame plugin that keeps a
// word per frame, writes what was read back and destroys it. Counts and
// parent indices come from the data: none may allocate beyond it, hang a
// frame under one not yet read, or leave frames behind on failure.
#include "fuzzengine.h"
#include "rwframelist.h"

namespace {

const RwInt32 kWordPlugin = 0x1F1;

void registerPlugins(void) {
    RwFrameRegisterPlugin(4, kWordPlugin, nullptr, nullptr, nullptr);
    RwFrameRegisterPluginStream(kWordPlugin, kzfuzz::readWord, kzfuzz::writeWord,
                                kzfuzz::wordSize);
}

void readList(RwStream *stream) {
    rwFrameList list;
    if (rwFrameListStreamRead(stream, &list) != nullptr) {
        RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        RwFrame *top = list.frameArray[0];
        rwFrameList again;
        if (out != nullptr && RwFrameGetParent(top) == nullptr &&
            rwFrameListInitialize(&again, top) != nullptr) {
            rwFrameListStreamWrite(&again, out);
            rwFrameListDeinitialize(&again);
        }
        if (out != nullptr) {
            RwMemoryBlock written = {nullptr, 0};
            RwStreamClose(out, &written);
            RwFree(written.start);
        }
        // Several records may have no parent: each is a hierarchy of its own.
        for (RwInt32 i = list.numFrames - 1; i >= 0; --i) {
            if (RwFrameGetParent(list.frameArray[i]) == nullptr) {
                RwFrameDestroyHierarchy(list.frameArray[i]);
            }
        }
        rwFrameListDeinitialize(&list);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = kzfuzz::engineUp(registerPlugins);
    if (up) kzfuzz::ReadThroughEachKind(data, size, readList);
    return 0;
}
