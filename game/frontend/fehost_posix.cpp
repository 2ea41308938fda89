// The program's host elsewhere: the headless platform, which has no
// window and no cursor.
#include "feloop.h"
#include "gwheadless.h"

namespace {

RwInt32 startHeadless(void *, void *, RwChar *commandLine, RwInt32) {
    GWHeadlessStart(nullptr, commandLine);
    return 0;
}

RwInt32 stopHeadless(void) {
    GWHeadlessStop();
    return 0;
}

void noCursor(RwBool) {}

}  // namespace

FeHostTable FeDefaultHost(void) { return FeHostTable{startHeadless, stopHeadless, noCursor}; }
