// Reads arbitrary bytes as a model file with the world, bone and animation
// plugins attached, as the game attaches them: a clump that reads and
// writes must write at the length its size function gives and read again;
// it is then initialised, linked when its skin has no runs, played through
// every sequence its frames hold with the skin following after each step,
// cut into body parts and written again. Every input must end without a
// fault, a hang or a leak, however the runs lie about the skin.
#include "animfuzz.h"
#include "rpbone.h"

namespace {

using namespace animfuzz;

void playAndSkin(RpClump *clump) {
    for (const std::string &name : sequenceNames(clump)) {
        if (RpAnimClumpAddSequence(clump, name.c_str(), nullptr, nullptr) == nullptr) continue;
        RpAnimClumpStartSequence(clump, name.c_str(), 1, 0, 0.1f);
    }
    for (RwReal step : {0.25f, 0.0f, 3.5f}) {
        RpAnimClumpAddTime(clump, step);
        RpBoneClumpSkinUpdate(clump);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool up = engineUp(RpBonePluginAttach);
    if (!up || size == 0 || size > 0x100000) return 0;
    RpClump *clump = readClump(data, (RwUInt32)size);
    if (clump != nullptr) {
        roundTrip(clump);
        if (RpBoneClumpInitialize(clump) != nullptr) {
            _rpBodyLinkBonesByProximity(clump);
            playAndSkin(clump);
            RpBoneGenerateBodyParts(clump);
            RpBoneClumpSkinUpdate(clump);
            roundTrip(clump);
        }
        RpClumpDestroy(clump);
    }
    RwError error;
    RwErrorGet(&error);
    return 0;
}
