// The platform table in use.
#include "gwplatform.h"

namespace {
// Holds the platform table in use, fetching the default on first need or for null; the setter
// returns the former table for restoring.
const RsPlatformInterface *current = nullptr;
}

const RsPlatformInterface *RsPlatform(void) {
    if (current == nullptr) current = _rsDefaultPlatform();
    return current;
}

const RsPlatformInterface *RsPlatformSet(const RsPlatformInterface *platform) {
    const RsPlatformInterface *previous = RsPlatform();
    current = platform != nullptr ? platform : _rsDefaultPlatform();
    return previous;
}
