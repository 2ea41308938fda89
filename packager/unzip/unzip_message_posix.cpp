// Portable stand-ins for the unzip engine's windows: no box can be shown, so
// every question is answered with its most careful button, and there is no
// progress program nor message loop.
#include <string.h>

#include "unzip_message.h"

int UnzipMessageBox(const char *, const char *, int style) {
    switch (style & 0xF) {
    case UNZIP_MB_OK: return UNZIP_ID_OK;
    case UNZIP_MB_ABORTRETRYIGNORE: return UNZIP_ID_ABORT;
    case UNZIP_MB_YESNO: return UNZIP_ID_NO;
    default: return UNZIP_ID_CANCEL;
    }
}

int UnzipConfirmDialog(UnzipContext *, const char *, const char *) { return UNZIP_ID_CANCEL; }

void UnzipRenameDialog(UnzipContext *, char *path, const char *) {
    if (path != nullptr) path[0] = '\0';
}

void UnzipPumpMessages(UnzipContext *) {}

void UnzipStartProgressProgram(UnzipContext *ctx, int closeWhenDone) {
    ctx->msg.progressInUse = 0;
    ctx->msg.progressClose = closeWhenDone;
    ctx->msg.progressWindow = nullptr;
}

void UnzipStopProgressProgram(UnzipContext *ctx) {
    ctx->msg.progressInUse = 0;
    ctx->msg.progressWindow = nullptr;
}

intptr_t UnzipProgressWindowSend(UnzipContext *, int) { return 0; }
