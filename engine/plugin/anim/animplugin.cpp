// The animation plugin's registration with the engine, its module open and
// close, and its error texts.
#include <cstdarg>
#include <cstdio>

#include "animmod.h"

rpAnimModuleRecord _rpAnimModule = {-1, 0};

namespace {

struct AnimErrorText {
    const RwChar *name;
    const RwChar *message;
};

const AnimErrorText animErrors[] = {
    {"E_RP_ANIMSEQ", "AnimSeq error"},
};
static_assert(sizeof animErrors / sizeof animErrors[0] == rpANIMERRORCOUNT_END,
              "one text per animation error code");

}  // namespace

const RwChar *_rpAnimErrorText(RwInt32 code, ...) {
    static RwChar text[rwDEBUGBUFFERSIZE];
    if (code < 0 || code >= rpANIMERRORCOUNT_END) {
        std::snprintf(text, sizeof text, "Unknown animation plugin error code %d", (int)code);
        return text;
    }
    va_list args;
    va_start(args, code);
    const int used = std::snprintf(text, sizeof text, "%s : ", animErrors[code].name);
    std::vsnprintf(text + used, sizeof text - (size_t)used, animErrors[code].message, args);
    va_end(args);
    return text;
}

void *_rpAnimOpen(void *instance, RwInt32 offset, RwInt32 size) {
    RWCHECKNULL(instance == nullptr, rpANIMPLUGINID, nullptr);
    if (size < (RwInt32)sizeof(rpAnimGlobals)) return nullptr;
    _rpAnimModule.globalsOffset = offset;
    if (_rpAnimModule.numInstances == 0) {
        RwFreeList *links = RwFreeListCreate((RwInt32)sizeof(RpAnimSequenceLink), 50);
        if (links == nullptr) return nullptr;
        _rpAnimGetGlobals()->linkFreeList = links;
    }
    _rpAnimModule.numInstances++;
    return instance;
}

void *_rpAnimClose(void *instance, RwInt32, RwInt32) {
    RWCHECKNULL(instance == nullptr, rpANIMPLUGINID, nullptr);
    if (--_rpAnimModule.numInstances == 0) {
        RwFreeListDestroy(_rpAnimGetGlobals()->linkFreeList);
        _rpAnimGetGlobals()->linkFreeList = nullptr;
    }
    return instance;
}

RwBool RpAnimPluginAttach(void) {
    RWAPIFUNCTION();
    if (RwEngineRegisterPlugin((RwInt32)sizeof(rpAnimGlobals), rpANIMPLUGINID, _rpAnimOpen,
                               _rpAnimClose) < 0) {
        return FALSE;
    }
    return TRUE;
}
