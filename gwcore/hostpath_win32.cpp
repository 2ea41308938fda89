// Windows opens the game's names as they are spelt.
#include <cstring>

#include "gwplatform.h"

RwBool _gwHostPath(const RwChar *name, RwChar *out, size_t size) {
    if (name == nullptr || out == nullptr) return FALSE;
    size_t length = std::strlen(name);
    if (length + 1 > size) return FALSE;
    std::memcpy(out, name, length + 1);
    return TRUE;
}
