// Process and thread attachment of the unzip engine and the per-thread context.
#include "unzip_context.h"

#include <stdlib.h>
#include <string.h>

#include "unzip_archive.h"
#include "unzip_message.h"
#include "unzip_text.h"
#include "unzip_sys.h"

namespace {

// Keeps one UnzipContext per thread in a thread-local slot that process attach allocates and
// process detach frees. A thread can get its context only while the process is attached, and later
// commands find it through UnzipContextGet.
bool gAttached = false;
void *gModuleInstance = nullptr;

}  // namespace

void *UnzipModuleInstance(void) { return gModuleInstance; }

int UnzipProcessAttach(void *moduleInstance) {
    if (gAttached) return 1;
    if (UnzipOsTlsAlloc() != 0) return 0;
    gModuleInstance = moduleInstance;
    gAttached = true;
    return 1;
}

// Threads must detach first: once gAttached is false, UnzipContextGet answers null and
// UnzipThreadDetach returns without freeing anything.
void UnzipProcessDetach(void) {
    if (!gAttached) return;
    UnzipOsTlsFree();
    gAttached = false;
}

UnzipContext *UnzipContextGet(void) {
    return gAttached ? static_cast<UnzipContext *>(UnzipOsTlsGet()) : nullptr;
}

void UnzipContextInit(UnzipContext *ctx) {
    memset(ctx, 0, sizeof *ctx);
    UnzipStrCopy(ctx->title, sizeof ctx->title, "Extract Progress");
    // Zero is a valid index and offset, so "none" has to be -1 here.
    ctx->lastIndex = -1;
    ctx->arc.current = -1;
    ctx->arc.endOffset = -1;
}

void UnzipContextCleanup(UnzipContext *ctx) {
    if (ctx->msg.progressInUse) UnzipStopProgressProgram(ctx);
    UnzipLogSessionEnd(ctx);  // closes the activity log and the archive
    UnzipDropDirectory(ctx);
    UnzipFreeBuffers(ctx);
    if (ctx->io.itemState != nullptr && ctx->io.itemStateFree != nullptr) ctx->io.itemStateFree(ctx->io.itemState);
    // Cleared so that a second cleanup cannot free it again and UnzipItemStateOf allocates afresh.
    ctx->io.itemState = nullptr;
}

int UnzipThreadAttach(void) {
    if (!gAttached) return 0;
    if (UnzipOsTlsGet() != nullptr) return 1;
    UnzipContext *ctx = static_cast<UnzipContext *>(UnzipMemAlloc(sizeof *ctx));
    if (ctx == nullptr) return 0;
    UnzipContextInit(ctx);
    if (UnzipOsTlsSet(ctx) != 0) {
        // No slot holds the pointer, so it would leak.
        UnzipMemFree(ctx);
        return 0;
    }
    return 1;
}

void UnzipThreadDetach(void) {
    UnzipContext *ctx = UnzipContextGet();
    if (ctx == nullptr) return;
    UnzipContextCleanup(ctx);
    UnzipMemFree(ctx);
    // Without this, a later attach would take the freed context for a live one.
    UnzipOsTlsSet(nullptr);
}
