// The extraction commands after the entry's checks: the loop over the
// matching members (codes 8, 9 and 11) and memory-to-memory (code 10).
#include <stdlib.h>
#include <string.h>

#include "unzip_archive.h"
#include "unzip_extract.h"
#include "unzip_message.h"
#include "unzip_query.h"
#include "unzip_text.h"
#include "unzip_sys.h"

namespace {

bool hasFilespec(const UNZIPCMDSTRUCT *cmd) {
    return cmd->lpszFilespec != nullptr && cmd->lpszFilespec[0] != '\0';
}

// Codes after which the loop cannot usefully go on with other members.
bool endsTheLoop(int code) {
    switch (code) {
    case UNZIP_ERR_LOCALMEM:
    case UNZIP_ERR_GLOBALMEM:
    case UNZIP_ERR_NOTFOUND:
    case UNZIP_ERR_OPEN:
    case UNZIP_ERR_APPCANCEL:
    case UNZIP_ERR_USERCANCEL:
    case UNZIP_ERR_DISKFULL:
    case UNZIP_ERR_KEY:
        return true;
    default: return false;
    }
}

// A spanned set is read disk by disk from its drive: output on the same
// volume would be swapped out with the next disk. Answers 0, or 47 after
// telling the user.
int refuseSameVolume(UnzipContext *ctx, const UNZIPCMDSTRUCT *cmd) {
    if (cmd->testFlag || ctx->memMode != UNZIP_MEM_NONE) return 0;
    if (UnzipPrepareArchive(ctx, ctx->cmdPath) != 0) return 0;  // reported by the extraction itself
    int code = UnzipReadEndRecord(ctx, 0);
    if (code == UNZIP_ERR_USERCANCEL) return UnzipReportError(ctx, code, UNZIP_MSG_READING);
    if (code != 0 || !ctx->arc.multiVolume) return 0;
    char dest[UNZIP_TEXT_MAX];
    UnzipStripQuotes(cmd->lpszDestination != nullptr ? cmd->lpszDestination : "", dest, sizeof dest);
    if (!UnzipSameVolume(ctx->arc.path, dest)) return 0;
    UnzipLogError(ctx, UnzipMessageText(ctx, UNZIP_MSG_SAME_VOLUME, 0));
    if (!cmd->quietFlag) UnzipShowMessage(ctx, UNZIP_SHOW_SAME_VOLUME, UNZIP_MB_OK, 0, 0, nullptr);
    return UNZIP_ERR_SYNTAX;
}

// Members matching the filespec, for the "Item %d of %d" progress; the walk
// is restarted afterwards.
int countMatches(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    UNZIPZINFO info;
    void *saved = cmd->zInfo;
    cmd->zInfo = &info;
    int count = 0;
    UnzipWalkReset(ctx);
    while (UnzipNextMatch(ctx, cmd) == 0) ++count;
    cmd->zInfo = saved;
    UnzipWalkReset(ctx);
    return count;
}

int extractMatches(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    int total = countMatches(ctx, cmd);
    int code = UnzipPrepareArchive(ctx, ctx->cmdPath);
    if (code != 0) return code;
    ctx->extractLoop = 1;
    UNZIPZINFO info;
    void *saved = cmd->zInfo;
    if (cmd->zInfo == nullptr) cmd->zInfo = &info;
    int done = 0, seen = 0, result = 0;
    bool skipped = false;
    for (;;) {
        int rc = UnzipNextMatch(ctx, cmd);
        if (rc == UNZIP_ERR_EOF) break;
        if (rc != 0) {
            result = rc;
            break;
        }
        ++seen;
        char text[UNZIP_TEXT_MAX];
        UnzipFormat(text, sizeof text, UnzipMessageText(ctx, UNZIP_MSG_ITEM_OF, 2), "", seen, total);
        if (UnzipProgressMinor(ctx, text, total, seen - 1) != 0) {
            result = UNZIP_ERR_USERCANCEL;
            break;
        }
        int item = UnzipExtractItem(ctx, cmd, 1);
        if (item == 0) {
            ++done;
        } else if (item == UNZIP_ERR_USERSKIP) {
            skipped = true;
        } else if (result == 0) {
            result = item;
        }
        if (endsTheLoop(item)) break;
    }
    cmd->zInfo = saved;
    ctx->extractLoop = 0;
    if (seen > 0) UnzipProgressMinor(ctx, "", total, seen);
    cmd->returnCount = done;
    if (seen == 0 && result == 0) return UnzipReportError(ctx, UNZIP_ERR_NOFILES, UNZIP_MSG_NO_MATCH);
    if (result != 0) return UnzipReportError(ctx, result, UNZIP_MSG_EXTRACT_PROBLEM);
    // Skipped members (answered no, quiet, or the archive itself) are told
    // only when nothing failed outright.
    return skipped ? UNZIP_ERR_USERSKIP : 0;
}

// Code 10: the caller's input callback gives a raw deflate stream, the
// output callback takes what it expands to; no CRC is known.
int memoryToMemory(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd, UnzipItemState *st) {
    if (ctx->io.inBuf == nullptr) ctx->io.inBuf = static_cast<uint8_t *>(UnzipMemZero(UNZIP_INBUF_ALLOC));
    if (ctx->io.inBuf == nullptr) return UNZIP_ERR_LOCALMEM;
    struct Feed {
        static int refill(UnzipInput *in) {
            UnzipContext *c = UnzipContextGet();
            UnzipItemState *s = static_cast<UnzipItemState *>(in->user);
            if (c == nullptr || c->io.abort || s->remaining == 0) return 0;
            UNZIPCALLBACKSTRUCT *cb = c->work.lpCallbackStruct;
            int32_t got = 0;
            // Requests are repeated while the callback has more, until a load is full.
            while (got < UNZIP_INBUF_SIZE) {
                int32_t count = UNZIP_INBUF_SIZE - got;
                int answer = cb->lpCallback(UNZIP_REQUEST_INPUT, c->io.inBuf + got, &count, cb->lpUserData);
                if (count < 0 || count > UNZIP_INBUF_SIZE - got) count = 0;
                if (answer == UNZIP_MEMCB_ABORT) {
                    c->io.abort = 1;
                    return 0;
                }
                if (answer == UNZIP_MEMCB_END) {
                    s->remaining = 0;
                    break;
                }
                got += count;
                if (answer != UNZIP_MEMCB_MORE) {
                    s->remaining = 0;
                    break;
                }
            }
            if (got == 0) return 0;
            in->next = c->io.inBuf;
            in->end = c->io.inBuf + got;
            return 1;
        }
    };
    st->input.refill = Feed::refill;
    st->input.user = st;
    st->input.ended = 0;
    st->input.next = st->input.end = ctx->io.inBuf;
    st->remaining = 1;  // until the callback says the data has ended
    st->inputShort = 0;
    st->method = 8;
    st->size = 0;
    st->compressedSize = 0;
    UnzipStrCopy(ctx->io.itemText, sizeof ctx->io.itemText, UnzipMessageText(ctx, UNZIP_MSG_MEM_TO_MEM, 0));
    int code = UnzipDecompressItem(ctx, st, 0);
    if (code == 0) UnzipLogActivity(ctx, ctx->io.itemText);
    cmd->returnCount = static_cast<int32_t>(st->handed);
    return code;
}

}  // namespace

int UnzipRunExtraction(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    UnzipItemState *st = UnzipItemStateOf(ctx);
    if (st == nullptr) return UnzipReportError(ctx, UNZIP_ERR_GLOBALMEM, 0);
    if ((ctx->subOptions & UNZIP_OPT_ACTIVITYLOG) != 0) UnzipLogSessionStart(ctx);
    bool program = (cmd->wUnzipSubOptions & UNZIP_OPT_PROGRAM) != 0 && ctx->memMode == UNZIP_MEM_NONE;
    if (program) UnzipStartProgressProgram(ctx, (cmd->wUnzipSubOptions & UNZIP_OPT_PROGRAMCLOSE) != 0);

    int code = refuseSameVolume(ctx, cmd);
    if (code != 0) {
        cmd->returnCount = 0;
    } else if (ctx->memMode == UNZIP_MEM_MEMTOMEM) {
        code = memoryToMemory(ctx, cmd, st);
    } else if (!hasFilespec(cmd)) {
        // One member by its index.
        UnzipWalkReset(ctx);
        code = UnzipExtractItem(ctx, cmd, 0);
        cmd->returnCount = code == 0 ? 1 : 0;
        if (code != 0 && code != UNZIP_ERR_USERSKIP) UnzipReportError(ctx, code, UNZIP_MSG_EXTRACT_PROBLEM);
    } else {
        code = extractMatches(ctx, cmd);
    }

    if (program) UnzipStopProgressProgram(ctx);
    if ((ctx->subOptions & UNZIP_OPT_ACTIVITYLOG) != 0) UnzipLogSessionEnd(ctx);
    UnzipFreeBuffers(ctx);
    return code;
}
