// The unzip engine's command entry: record checks, layout conversion and
// dispatch on the function code.
#include <stdio.h>
#include <string.h>

#include "unzip_archive.h"
#include "unzip_context.h"
#include "unzip_message.h"
#include "unzip_query.h"
#include "unzip_text.h"

namespace {

// Runs one unzip command from a caller's record, which may have any of three layouts told apart by
// dwSize. UnzipCommand lets one command at a time use a context; runCommand then clears the
// per-command state, converts the record into the full-size copy ctx->work, checks it, derives the
// options and dispatches on the function code. Handlers work on that copy, and UnzipCmdConvert
// carries the results back into the caller's layout at the end. Options must be taken before
// dispatch, which relies on singleMember, while the archive state in ctx->arc is kept between
// commands so that a walk can continue.
char gDefaultTitle[] = "Extract Progress";

// Option bits that the context takes over from wUnzipSubOptions.
const uint16_t kCopiedOptions = UNZIP_OPT_REPLACE | UNZIP_OPT_STATUSCANCEL | UNZIP_OPT_SKIPLONG |
                                UNZIP_OPT_SHORTNAMES | UNZIP_OPT_REMOVABLE | UNZIP_OPT_ACTIVITYLOG |
                                UNZIP_OPT_NOPUMP;

// Bytes of the record that a caller of this layout owns, 0 for an unknown tag.
size_t layoutBytes(uint32_t tag) {
    switch (tag) {
    case UNZIP_CMD_SIZE: return sizeof(UNZIPCMDSTRUCT);
    case UNZIP_CMD_SIZE_110: return UNZIP_CMD_BYTES_110;
    case UNZIP_CMD_SIZE_100: return UNZIP_CMD_BYTES_100;
    default: return 0;
    }
}

// Any tag other than the two tested counts as the oldest level, so layoutBytes must have accepted
// the tag first.
int levelOf(uint32_t tag) {
    return tag == UNZIP_CMD_SIZE ? UNZIP_LEVEL_142 : tag == UNZIP_CMD_SIZE_110 ? UNZIP_LEVEL_110 : UNZIP_LEVEL_100;
}

void zinfoUp(const UNZIPZINFO168 *o, UNZIPZINFO *n) {
    // Fields that the old layout lacks, and the rest of any longer text field, read as zero. The
    // copies below are measured by the old fields.
    memset(n, 0, sizeof *n);
    n->wIndex = o->wIndex;
    n->dwSize = o->dwSize;
    n->dwCompressedSize = o->dwCompressedSize;
    n->wMethod = o->wMethod;
    n->wHasPath = o->wHasPath;
    n->dwCrc = o->dwCrc;
    memcpy(n->szDateTime, o->szDateTime, sizeof o->szDateTime);
    memcpy(n->szFileName, o->szFileName, sizeof o->szFileName);
    n->dwAttributes = o->dwAttributes;
}

void zinfoDown(const UNZIPZINFO *n, UNZIPZINFO168 *o) {
    o->wIndex = n->wIndex;
    o->dwSize = n->dwSize;
    o->dwCompressedSize = n->dwCompressedSize;
    o->wMethod = n->wMethod;
    o->wHasPath = n->wHasPath;
    o->dwCrc = n->dwCrc;
    memcpy(o->szDateTime, n->szDateTime, sizeof o->szDateTime);
    // A name too long for the old field is cut; one byte is held back so that the result is always
    // terminated.
    memcpy(o->szFileName, n->szFileName, sizeof o->szFileName - 1);
    o->szFileName[sizeof o->szFileName - 1] = '\0';
    o->dwAttributes = n->dwAttributes;
}

// A filespec that names exactly one member: one item, no wildcard.
bool namesOneMember(const char *filespec) {
    // The first pass copies the first item without its quotes, and the second checks that nothing
    // but spaces follows it. A quoted "a b.txt" is one item and passes; a.txt b.txt stops at the
    // space, finds more text and fails.
    if (filespec == nullptr) return false;
    char plain[UNZIP_TEXT_MAX];
    bool quoted = false;
    size_t n = 0;
    for (const char *s = filespec; *s != '\0'; ++s) {
        if (*s == '"') {
            quoted = !quoted;
            continue;
        }
        if (*s == ' ' && !quoted) {
            // Leading spaces are skipped, while a space after at least one character ends the
            // item.
            if (n > 0) break;
            continue;
        }
        if (n + 1 >= sizeof plain) return false;
        plain[n++] = *s;
    }
    plain[n] = '\0';
    if (n == 0 || strpbrk(plain, "*?") != nullptr) return false;
    // Anything after the first item makes it a list.
    const char *rest = filespec + strspn(filespec, " ");
    quoted = false;
    for (; *rest != '\0'; ++rest) {
        if (*rest == '"') quoted = !quoted;
        else if (*rest == ' ' && !quoted) break;
    }
    return rest[strspn(rest, " ")] == '\0';
}

// Re-entry is refused without touching the running command's state: the
// report is made from the new record alone.
int refuseReentry(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    char line[3 * UNZIP_TEXT_MAX];
    snprintf(line, sizeof line, "%s %s (%s)\n", UnzipMessageRaw(UNZIP_MSG_ERROR),
             UnzipErrorText(UNZIP_ERR_BUSY), UnzipMessageRaw(UNZIP_MSG_REENTRY));
    UnzipLogError(ctx, line);
    UnzipLogActivity(ctx, line);
    // The layout has to be known before quietFlag or the display callback is read from the record.
    size_t bytes = layoutBytes(cmd->dwSize);
    if (bytes == 0 || cmd->quietFlag) return UNZIP_ERR_BUSY;
    char text[UNZIP_TEXT_MAX], caption[UNZIP_TEXT_MAX];
    UnzipStrCopy(text, sizeof text, line);
    UnzipStrCopy(caption, sizeof caption, UnzipMessageRaw(UNZIP_MSG_ERROR));
    // The oldest layout is too short to be asked for a message callback, so it goes straight to
    // the message box. So does a callback whose answer does not fit an OK prompt.
    if (bytes >= UNZIP_CMD_BYTES_110 && cmd->lpMessageDisplay != nullptr &&
        UnzipAnswerFitsStyle(cmd->lpMessageDisplay(UNZIP_SHOW_ERROR, UNZIP_MB_OK, UNZIP_ERR_BUSY, 0, text,
                                                   caption, cmd->lpMessageDisplayData),
                             UNZIP_MB_OK))
        return UNZIP_ERR_BUSY;
    UnzipMessageBox(text, caption, UNZIP_MB_OK | 0x12000);
    return UNZIP_ERR_BUSY;
}

void resetCommandState(UnzipContext *ctx) {
    // ctx->arc is left alone on purpose: the next-member and next-match functions continue from
    // the cursor an earlier command left there.
    memset(&ctx->work, 0, sizeof ctx->work);
    ctx->callerZInfo = nullptr;
    ctx->subOptions = 0;
    ctx->overwriteAll = 0;
    ctx->memMode = UNZIP_MEM_NONE;
    ctx->singleMember = 0;
    ctx->memBlock = nullptr;
    ctx->memSize = 0;
    ctx->memStart = 0;
    ctx->extractLoop = 0;
    ctx->cmdPath[0] = '\0';
    ctx->io.abort = 0;
    ctx->io.overrun = 0;
}

// Options, memory target and progress title of the command.
void takeOptions(UnzipContext *ctx) {
    UNZIPCMDSTRUCT *w = &ctx->work;
    ctx->subOptions = w->wUnzipSubOptions & kCopiedOptions;
    ctx->overwriteAll = w->overWriteFlag != 0;
    // A member counts as addressed by a nonnegative index or by a filespec naming just one;
    // extraction to memory depends on this.
    bool addressed = w->index >= 0 || namesOneMember(w->lpszFilespec);
    // The memory target is recognised from the block fields alone, whatever the function code
    // says.
    if (w->lMemBlockSize >= 0 && w->lpMemBlock != nullptr && w->lStartingOffset >= 0) {
        ctx->memMode = UNZIP_MEM_FILETOMEM;
        ctx->memBlock = w->lpMemBlock;
        ctx->memSize = w->lMemBlockSize;
        ctx->memStart = w->lStartingOffset;
        ctx->singleMember = addressed;
    }
    // A usable block with an addressed member wins over the callback. Without one, the callback
    // mode replaces whatever was set above.
    if (w->Function == UNZIP_FILETOMEMCALLBACK && !ctx->singleMember) {
        ctx->memMode = UNZIP_MEM_CALLBACK;
        ctx->memSize = w->lMemBlockSize;
        ctx->memStart = w->lStartingOffset;
        ctx->singleMember = addressed;
    }
    if (w->Function == UNZIP_MEMORYTOMEMORY) ctx->memMode = UNZIP_MEM_MEMTOMEM;
    // For other functions textMode keeps the value of an earlier command, as resetCommandState
    // does not clear it.
    if (w->Function >= UNZIP_EXTRACTFILES && w->Function <= UNZIP_FILETOMEMCALLBACK)
        ctx->textMode = w->dwTextMode != 0 ? 0x4000 : 0x8000;
    if (w->lpszExtProgTitle != nullptr && w->lpszExtProgTitle[0] != '\0')
        UnzipStrCopy(ctx->title, sizeof ctx->title, w->lpszExtProgTitle);
    else UnzipStrCopy(ctx->title, sizeof ctx->title, gDefaultTitle);
}

int checkRecord(UnzipContext *ctx) {
    const UNZIPCMDSTRUCT *w = &ctx->work;
    if (w->Function != UNZIP_MEMORYTOMEMORY && (w->lpszZIPFile == nullptr || w->lpszZIPFile[0] == '\0'))
        return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NO_ZIPNAME);
    if (w->freshenFlag && w->updateFlag) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_FRESHEN_UPDATE);
    // The bounded length check looks at no more than one character past the limit, so an overlong
    // key is refused without being read to its end.
    if (w->decryptFlag && (w->lpszDecryptCode == nullptr || strnlen(w->lpszDecryptCode, UNZIP_KEY_MAX + 1) > UNZIP_KEY_MAX))
        return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_KEY);
    return 0;
}

int checkDestination(UnzipContext *ctx) {
    const UNZIPCMDSTRUCT *w = &ctx->work;
    if (w->testFlag) return 0;
    if (w->lpszDestination == nullptr) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NO_DEST);
    char dest[UNZIP_TEXT_MAX];
    // Quotes are stripped before measuring, so that they do not count towards the length; a bare
    // "C" is then refused as incomplete.
    UnzipStripQuotes(w->lpszDestination, dest, sizeof dest);
    if (strlen(dest) <= 1) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_DEST_INCOMPLETE);
    if (!UnzipOsPathIsRooted(dest)) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_DEST_DRIVE);
    return 0;
}

int dispatch(UnzipContext *ctx) {
    UNZIPCMDSTRUCT *w = &ctx->work;
    switch (w->Function) {
    case UNZIP_MEMBERCOUNT:
        // Counting starts from the first entry, so it also ends any walk in progress. The
        // next-member and next-match cases below do no reset, which is how repeated calls step
        // through the archive.
        UnzipWalkReset(ctx);
        return UnzipMemberCount(ctx, w);
    case UNZIP_MATCHCOUNT:
        UnzipWalkReset(ctx);
        return UnzipMatchCount(ctx, w);
    case UNZIP_NEXTMEMBERINFO: return UnzipNextMemberInfo(ctx, w);
    case UNZIP_MEMBERINFOBYINDEX: return UnzipMemberInfoByIndex(ctx, w);
    case UNZIP_NEXTMATCHINFO: return UnzipNextMatch(ctx, w);
    case UNZIP_COMMENTLENGTH:
    case UNZIP_COMMENTTEXT:
        if (ctx->arc.cursor > 0) UnzipWalkReset(ctx);
        return w->Function == UNZIP_COMMENTLENGTH ? UnzipCommentLength(ctx, w) : UnzipCommentText(ctx, w);
    case UNZIP_EXTRACTFILES: {
        int code = checkDestination(ctx);
        return code != 0 ? code : UnzipRunExtraction(ctx, w);
    }
    case UNZIP_FILETOMEM:
    case UNZIP_FILETOMEMCALLBACK:
        if (!ctx->singleMember) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_FILETOMEM);
        return UnzipRunExtraction(ctx, w);
    case UNZIP_MEMORYTOMEMORY:
        // The data comes and goes through the callback, so it is required; a record that also set
        // up a memory block for a single member is refused.
        if (w->lpCallbackStruct == nullptr || w->lpCallbackStruct->lpCallback == nullptr || ctx->singleMember)
            return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_FILETOMEM);
        return UnzipRunExtraction(ctx, w);
    default: return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_UNKNOWN_FUNCTION);
    }
}

int runCommand(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    resetCommandState(ctx);
    uint32_t tag = cmd->dwSize;
    if (layoutBytes(tag) == 0) {
        // Nothing of an unknown record can be trusted, its display included:
        // the refusal is only logged.
        char line[3 * UNZIP_TEXT_MAX];
        snprintf(line, sizeof line, "%s %s (%s)\n", UnzipMessageRaw(UNZIP_MSG_ERROR),
                 UnzipErrorText(UNZIP_ERR_SYNTAX), UnzipMessageRaw(UNZIP_MSG_BAD_SIZE));
        UnzipLogError(ctx, line);
        return UNZIP_ERR_SYNTAX;
    }
    ctx->diagnostic = cmd->dwDiagnostic;
    ctx->level = levelOf(tag);
    // UnzipCmdConvert reads the wanted layout from the target's own dwSize, so the tag must be in
    // place before the call.
    ctx->work.dwSize = UNZIP_CMD_SIZE;
    UnzipCmdConvert(&ctx->work, cmd);
    UnzipLogDiagnostic(ctx, &ctx->work);

    int code = checkRecord(ctx);
    if (code == 0) {
        takeOptions(ctx);
        if (ctx->work.Function != UNZIP_MEMORYTOMEMORY) {
            // The name is resolved to a full path in ctx->cmdPath and must be an ordinary file
            // before any function runs.
            char name[UNZIP_TEXT_MAX];
            UnzipStripQuotes(ctx->work.lpszZIPFile, name, sizeof name);
            UnzipFileInfo info;
            if (UnzipOsFullPath(name, ctx->cmdPath, sizeof ctx->cmdPath) != 0 ||
                UnzipOsFileInfoOf(ctx->cmdPath, &info) != 0 || info.mode != UNZIP_MODE_FILE)
                code = UnzipReportError(ctx, UNZIP_ERR_NOTFOUND, UNZIP_MSG_READING);
        }
    }
    if (code == 0) code = dispatch(ctx);
    // The record is written back after a failure too. The caller's dwSize still holds its own tag,
    // which selects the layout to return.
    UnzipCmdConvert(cmd, &ctx->work);
    UnzipLogResult(ctx, code, &ctx->work);
    return code;
}

}  // namespace

int UnzipCmdConvert(UNZIPCMDSTRUCT *target, const UNZIPCMDSTRUCT *source) {
    uint32_t tag = target->dwSize;
    size_t to = layoutBytes(tag), from = layoutBytes(source->dwSize);
    if (to == 0 || from == 0) return UNZIP_ERR_SYNTAX;
    UnzipContext *ctx = UnzipContextGet();
    if (to == from) {
        memmove(target, source, to);
        return 0;
    }
    if (from < to) {
        void *callerInfo = source->zInfo;
        // The part that the shorter layout does not have is cleared, so its fields read as zero
        // instead of leftovers.
        memset(reinterpret_cast<char *>(target) + from, 0, to - from);
        memmove(target, source, from);
        // The copy has just overwritten the tag with the source's; it must name the target's
        // layout again.
        target->dwSize = tag;
        if (tag == UNZIP_CMD_SIZE) {
            target->lpszExtProgTitle = gDefaultTitle;
            target->zInfo = nullptr;
            if (ctx != nullptr) {
                // The old-style info pointer is remembered, and work on it goes to ctx->zInfo. The
                // way back needs the pointer to return the results to the caller's own structure.
                ctx->callerZInfo = callerInfo;
                if (callerInfo != nullptr) {
                    zinfoUp(static_cast<const UNZIPZINFO168 *>(callerInfo), &ctx->zInfo);
                    target->zInfo = &ctx->zInfo;
                }
            }
        }
        return 0;
    }
    const void *workInfo = source->zInfo;
    // Only a step down from the current layout changes the info structure; between the two older
    // ones the pointer is copied as it is.
    bool crossing = source->dwSize == UNZIP_CMD_SIZE;
    // Only the target's own byte count is copied, so nothing is written past the end of a shorter
    // record.
    memmove(target, source, to);
    target->dwSize = tag;
    if (crossing) {
        // The caller gets its own pointer back instead of the address of ctx->zInfo, and the
        // fields are then copied into its structure.
        target->zInfo = ctx != nullptr ? ctx->callerZInfo : nullptr;
        if (target->zInfo != nullptr && workInfo != nullptr)
            zinfoDown(static_cast<const UNZIPZINFO *>(workInfo), static_cast<UNZIPZINFO168 *>(target->zInfo));
    }
    return 0;
}

void PkgUnzipCmdInit(UNZIPCMDSTRUCT *cmd) {
    memset(cmd, 0, sizeof *cmd);
    cmd->dwSize = UNZIP_CMD_SIZE;
    // Zero would address the first member, because takeOptions treats any index from 0 up as a
    // choice; -1 means none.
    cmd->index = -1;
    cmd->noDirectoryNamesFlag = 1;
    cmd->recurseFlag = 1;
    cmd->noDirectoryItemsFlag = 1;
}

int UnzipCommand(UNZIPCMDSTRUCT *cmd) {
    UnzipContext *ctx = UnzipContextGet();
    if (ctx == nullptr) {
        if (!UnzipThreadAttach()) return UNZIP_ERR_LOCALMEM;
        ctx = UnzipContextGet();
        if (ctx == nullptr) return UNZIP_ERR_LOCALMEM;
    }
    if (cmd == nullptr) return UNZIP_ERR_SYNTAX;
    // A callback run by a command can call in here again on the same context. Starting then would
    // clear the outer command's state, so the call is refused before runCommand.
    if (ctx->busy) return refuseReentry(ctx, cmd);
    ctx->busy = 1;
    int code = runCommand(ctx, cmd);
    ctx->busy = 0;
    return code;
}
