// Messages, prompts, progress and logs of the unzip engine (portable side).
#include "unzip_message.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "unzip_archive.h"
#include "unzip_text.h"

namespace {

// Builds the engine's texts, shows them through the caller's callback or a built-in dialog,
// reports progress, and writes an activity log and a diagnostic log. UnzipReportError ties these
// together: it composes a line from message texts, sends it to both logs and, unless quiet, on to
// UnzipShowMessage. The shared state is in ctx->msg: the text slots, the caption and text being
// shown, the progress values and the open activity log. The progress functions also pass on a wish
// to stop, through ctx->io.abort or their result.
const char kEmpty[1] = "";

// Appends text to out without passing cap - 1 bytes.
void put(char *out, size_t cap, size_t *o, const char *text, size_t n) {
    // Testing *o + 1 against cap first keeps cap - 1 - *o from wrapping below zero. With cap 8, *o
    // 5 and n 4, two bytes are copied and the terminator lands in out[7].
    if (*o + 1 >= cap) return;
    if (n > cap - 1 - *o) n = cap - 1 - *o;
    memcpy(out + *o, text, n);
    *o += n;
    out[*o] = '\0';
}

// Decides whether UnzipShowMessage uses the caller's text for UNZIP_SHOW_ERROR; a code not listed
// here is shown with an empty text.
bool isKnownError(int code) {
    static const int kCodes[] = {0, 2, 3, 4, 5, 9, 11, 12, 25, 28, 29, 39, 40, 41, 42,
                                 44, 45, 46, 47, 48, 49, 50};
    for (int c : kCodes)
        if (c == code) return true;
    return false;
}

// Full path of a log file: the Windows folder and the table's "\NAME".
bool logPath(int id, char *out, size_t cap) {
    if (UnzipOsWindowsFolder(out, cap) != 0) return false;
    return UnzipStrAppend(out, cap, UnzipMessageRaw(id)) == 0;
}

void writeText(UnzipOsFile *f, const char *text) {
    if (f != nullptr) UnzipOsWrite(f, text, strlen(text));
}

// A string field of the diagnostic log: at most `limit` characters.
void writeField(UnzipOsFile *f, const char *text, size_t limit) {
    if (text == nullptr) {
        writeText(f, "???\r\n");
        return;
    }
    // strnlen stops at limit, so a field without a terminator is not read past it.
    UnzipOsWrite(f, text, strnlen(text, limit));
    writeText(f, "\r\n");
}

void writePointerLine(UnzipOsFile *f, int id, uintptr_t value) {
    char line[128];
    snprintf(line, sizeof line, UnzipMessageRaw(id), value);
    writeText(f, line);
}

void writeNumberLine(UnzipOsFile *f, int id, long value) {
    char line[128];
    // The argument's type must agree with the conversion in the table text, so a new id has to go
    // into the branch that fits its format: long here, int below.
    if (id == 139 || id == 140) snprintf(line, sizeof line, UnzipMessageRaw(id), value);
    else snprintf(line, sizeof line, UnzipMessageRaw(id), (int)value);
    writeText(f, line);
}

template <typename F>
uintptr_t addr(F f) {
    return reinterpret_cast<uintptr_t>(f);
}

}  // namespace

// Each %s takes s, the first %d takes a and later ones take b: "%d of %d" with 2 and 5 gives "2 of
// 5". Other conversions are copied as they stand, so a changed message text cannot make it read
// arguments that were not passed. Output that does not fit is cut and still terminated.
void UnzipFormat(char *out, size_t cap, const char *format, const char *s, int a, int b) {
    if (cap == 0) return;
    out[0] = '\0';
    size_t o = 0;
    int numbers = 0;
    for (const char *f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            const char *t = s != nullptr ? s : "";
            put(out, cap, &o, t, strlen(t));
            ++f;
        } else if (f[0] == '%' && f[1] == 'd') {
            char num[16];
            snprintf(num, sizeof num, "%d", numbers++ == 0 ? a : b);
            put(out, cap, &o, num, strlen(num));
            ++f;
        } else if (f[0] == '%' && f[1] == '%') {
            put(out, cap, &o, "%", 1);
            ++f;
        } else {
            put(out, cap, &o, f, 1);
        }
    }
}

// The result points into a slot of ctx and lasts until the next call with the same slot, so a
// caller that needs several texts at once uses different slots. A slot outside 0 to 2 is moved to
// the nearest one.
const char *UnzipMessageText(UnzipContext *ctx, int id, int slot) {
    if (ctx == nullptr) return kEmpty;
    if (slot < 0) slot = 0;
    if (slot > 2) slot = 2;
    char *text = ctx->msg.slots[slot];
    UnzipStrCopy(text, UNZIP_TEXT_MAX, UnzipMessageRaw(id));
    if (ctx->work.lpMessageDisplay != nullptr) {
        char caption[UNZIP_TEXT_MAX] = " ";
        // The callback may replace text in place with a translation. Its answer is ignored, and
        // caption is only a scratch buffer.
        ctx->work.lpMessageDisplay(UNZIP_SHOW_TRANSLATE, 0, id, 0, text, caption,
                                   ctx->work.lpMessageDisplayData);
        text[UNZIP_TEXT_MAX - 1] = '\0';
    }
    return text;
}

// Tells whether a message box of this style could have given the answer. The low four bits select
// the buttons: style 0x24 gives s = 4, which accepts yes and no but not cancel. Rename fits every
// style.
int UnzipAnswerFitsStyle(int answer, int style) {
    int s = style & 0xF;
    switch (answer) {
    case UNZIP_ANSWER_RENAME: return 1;
    case UNZIP_ID_OK: return s == 0 || s == 1;
    case UNZIP_ID_CANCEL: return s == 1 || s == 3 || s == 5 || s == 15;
    case UNZIP_ID_ABORT:
    case UNZIP_ID_IGNORE: return s == 2 || s == 15;
    case UNZIP_ANSWER_YESTOALL: return s == 15;
    case UNZIP_ID_RETRY: return s == 2 || s == 5;
    case UNZIP_ID_YES:
    case UNZIP_ID_NO: return s == 3 || s == 4 || s == 15;
    default: return 0;
    }
}

int UnzipShowMessage(UnzipContext *ctx, int type, int style, int a, int b, const char *text) {
    if (ctx == nullptr) return UnzipMessageBox(text != nullptr ? text : "", "", style | 0x12000);
    if (text == nullptr) text = "";
    int captionId = UNZIP_MSG_ERROR, textId = 0;
    bool given = false;
    switch (type) {
    case UNZIP_SHOW_DISK:
        captionId = UNZIP_MSG_REQUEST;
        // a = -1 asks for the first disk whatever b is; a = 3 with b = -1 asks for the last disk,
        // and a = 3 with another b uses the numbered text.
        textId = a == -1 ? UNZIP_MSG_FIRST_DISK : (b != -1 ? UNZIP_MSG_DISK : UNZIP_MSG_LAST_DISK);
        break;
    case UNZIP_SHOW_DISK_OF: captionId = UNZIP_MSG_REQUEST; textId = UNZIP_MSG_DISK_OF; break;
    case UNZIP_SHOW_OPEN_ERROR: textId = UNZIP_MSG_OPEN_ERROR; break;
    case UNZIP_SHOW_READ_ERROR: textId = UNZIP_MSG_READ_ERROR; break;
    case UNZIP_SHOW_WRITE_ERROR: textId = UNZIP_MSG_WRITE_ERROR; break;
    case UNZIP_SHOW_NOT_REMOVABLE: textId = 8; break;
    case UNZIP_SHOW_SAME_VOLUME: textId = UNZIP_MSG_SAME_VOLUME; break;
    case UNZIP_SHOW_CONFIRM: captionId = UNZIP_MSG_WARNING; given = true; break;
    case UNZIP_SHOW_QUESTION: given = true; break;
    case UNZIP_SHOW_FIRST_DISK: captionId = UNZIP_MSG_ALERT; textId = 6; break;
    case UNZIP_SHOW_ERROR: given = isKnownError(a); break;
    case UNZIP_SHOW_WARNING: captionId = UNZIP_MSG_WARNING; given = true; break;
    default: break;
    }
    // Caption and text are copied out of the slots into buffers of their own, which the callback
    // below may change.
    UnzipStrCopy(ctx->msg.caption, UNZIP_TEXT_MAX, UnzipMessageText(ctx, captionId, 0));
    if (given) UnzipStrCopy(ctx->msg.text, UNZIP_TEXT_MAX, text);
    else if (textId != 0)
        UnzipFormat(ctx->msg.text, UNZIP_TEXT_MAX, UnzipMessageText(ctx, textId, 1), nullptr, a, b);
    else ctx->msg.text[0] = '\0';

    if (ctx->work.lpMessageDisplay != nullptr) {
        int answer = ctx->work.lpMessageDisplay(type, style, a, b, ctx->msg.text, ctx->msg.caption,
                                                ctx->work.lpMessageDisplayData);
        ctx->msg.text[UNZIP_TEXT_MAX - 1] = '\0';
        ctx->msg.caption[UNZIP_TEXT_MAX - 1] = '\0';
        // An answer that the style does not offer counts as not handled, and the built-in dialog
        // then shows the texts as the callback left them.
        if (UnzipAnswerFitsStyle(answer, style)) return answer;
    }
    if (type == UNZIP_SHOW_CONFIRM) return UnzipConfirmDialog(ctx, ctx->msg.text, ctx->msg.caption);
    return UnzipMessageBox(ctx->msg.text, ctx->msg.caption, style | 0x12000);
}

// Returns code unchanged, so that a caller can report and return in one statement.
int UnzipReportError(UnzipContext *ctx, int code, int detailId) {
    if (ctx == nullptr) return code;
    // line holds three texts of up to UNZIP_TEXT_MAX - 1 characters plus five for blanks, brackets
    // and line feed, so the logs get it whole. UnzipShowMessage cuts it to UNZIP_TEXT_MAX.
    char head[UNZIP_TEXT_MAX], what[UNZIP_TEXT_MAX], line[3 * UNZIP_TEXT_MAX + 8];
    UnzipStrCopy(head, sizeof head, UnzipMessageText(ctx, UNZIP_MSG_ERROR, 0));
    UnzipStrCopy(what, sizeof what, UnzipMessageText(ctx, code + UNZIP_MSG_ERROR_BASE, 1));
    if (detailId != 0)
        snprintf(line, sizeof line, "%s %s (%s)\n", head, what, UnzipMessageText(ctx, detailId, 2));
    else snprintf(line, sizeof line, "%s %s \n", head, what);
    // Logging comes before the quiet test, so a quiet run still records its errors.
    UnzipLogError(ctx, line);
    UnzipLogActivity(ctx, line);
    if (!ctx->work.quietFlag) UnzipShowMessage(ctx, UNZIP_SHOW_ERROR, UNZIP_MB_OK, code, 0, line);
    return code;
}

int UnzipPercentMajor(int64_t done, int64_t expected) {
    if (expected <= 0) return 0;
    // For large sizes the division comes first, so done * 100 cannot overflow. Adding 1 makes the
    // display start at 1: 25000 of 50000 gives 51, and so does 500000 of 1000000. The limit below
    // brings a finished item back from 101 to 100.
    int64_t pct = expected <= 100000 ? done * 100 / expected + 1 : done / (expected / 100) + 1;
    if (pct < 0) pct = 0;
    return pct > 100 ? 100 : (int)pct;
}

// Works like UnzipPercentMajor but without the added 1, so 25000 of 50000 gives 50 and an
// unstarted item 0.
int UnzipPercentMinor(int64_t done, int64_t total) {
    if (total <= 0) return 0;
    int64_t pct = total <= 100000 ? done * 100 / total : done / (total / 100);
    if (pct < 0) pct = 0;
    return pct > 100 ? 100 : (int)pct;
}

void UnzipProgressMajor(UnzipContext *ctx, int64_t done) {
    if (ctx->memMode == UNZIP_MEM_MEMTOMEM || ctx->memMode == UNZIP_MEM_CALLBACK) {
        UnzipPumpMessages(ctx);
        return;
    }
    int64_t expected = ctx->memMode == UNZIP_MEM_FILETOMEM ? ctx->memSize : ctx->io.itemSize;
    // With 5000 bytes expected, 6000 still pass and 6001 stop the work. overrun tells this case
    // from a cancel, which sets abort alone.
    if (done > expected + 1000) {
        ctx->io.abort = 1;
        ctx->io.overrun = 1;
        UnzipPumpMessages(ctx);
        return;
    }
    int pct = UnzipPercentMajor(done, expected);
    // Without this permission the answers of the window and of the callback are ignored.
    bool cancelAllowed = ctx->level != UNZIP_LEVEL_100 && (ctx->subOptions & UNZIP_OPT_STATUSCANCEL);
    char text[UNZIP_TEXT_MAX];
    UnzipStrCopy(text, sizeof text, ctx->io.itemText);
    if (ctx->msg.progressInUse) {
        ctx->msg.progressPercent = pct;
        UnzipStrCopy(ctx->msg.progressText, sizeof ctx->msg.progressText, text);
        if (UnzipProgressWindowSend(ctx, 1) != 0 && cancelAllowed) ctx->io.abort = 1;
    } else if (ctx->work.lpMajorStatus != nullptr) {
        if (!cancelAllowed) {
            // Here the first argument is a size, divided by 100 above 100000, so 2500000 is passed
            // as 25000; when cancelling is allowed it is the text pointer instead.
            int64_t scaled = expected <= 100000 ? expected : expected / 100;
            ctx->work.lpMajorStatus((intptr_t)scaled, text, pct, ctx->work.lpMajorUserData);
        } else if (ctx->work.lpMajorStatus((intptr_t)text, text, pct, ctx->work.lpMajorUserData) != 0) {
            ctx->io.abort = 1;
        }
    }
    UnzipPumpMessages(ctx);
}

// Returns 1 to stop, also when ctx->io.abort was set earlier and nobody receives the status. A
// cancel made here is not stored in ctx, so the caller must act on the result. Unlike the major
// status, window and callback are both served.
int UnzipProgressMinor(UnzipContext *ctx, const char *text, int64_t total, int64_t done) {
    int cancel = 0;
    if (ctx->msg.progressInUse || ctx->work.lpMinorStatus != nullptr) {
        int pct = UnzipPercentMinor(done, total);
        char t[UNZIP_TEXT_MAX];
        UnzipStrCopy(t, sizeof t, text != nullptr ? text : "");
        // At level 100 answers cannot cancel, and the callback's first argument is the text
        // instead of the user data.
        bool old = ctx->level == UNZIP_LEVEL_100;
        if (ctx->msg.progressInUse) {
            ctx->msg.progressPercent = pct;
            UnzipStrCopy(ctx->msg.progressText, sizeof ctx->msg.progressText, t);
            if (UnzipProgressWindowSend(ctx, 0) != 0 && !old) cancel = 1;
        }
        if (ctx->work.lpMinorStatus != nullptr) {
            void *data = ctx->work.lpMinorUserData;
            if (old) ctx->work.lpMinorStatus((intptr_t)t, t, pct, data);
            else if (ctx->work.lpMinorStatus((intptr_t)data, t, pct, data) != 0) cancel = 1;
        }
        UnzipPumpMessages(ctx);
    }
    return cancel || ctx->io.abort ? 1 : 0;
}

void UnzipVersionText(UnzipContext *, char *out, size_t cap) {
    char date[16], time_[16];
    UnzipOsDateTimeText(date, time_);
    if (cap > 0) snprintf(out, cap, UnzipMessageRaw(UNZIP_MSG_VERSION), date, time_);
}

// The log is opened at the first line written and stays open until UnzipLogSessionEnd. If opening
// fails the line is dropped, and the next call tries again.
void UnzipLogActivity(UnzipContext *ctx, const char *text) {
    if (ctx == nullptr || !(ctx->subOptions & UNZIP_OPT_ACTIVITYLOG)) return;
    if (ctx->msg.activityLog == nullptr) {
        char path[UNZIP_TEXT_MAX];
        if (!logPath(UNZIP_MSG_ACTIVITY_LOG, path, sizeof path)) return;
        ctx->msg.activityLog = UnzipOsOpenAppend(path);
        if (ctx->msg.activityLog == nullptr) return;
    }
    writeText(ctx->msg.activityLog, text);
    writeText(ctx->msg.activityLog, "\r\n");
}

void UnzipLogSessionStart(UnzipContext *ctx) {
    char version[UNZIP_TEXT_MAX], line[UNZIP_TEXT_MAX + 64];
    UnzipVersionText(ctx, version, sizeof version);
    UnzipFormat(line, sizeof line, UnzipMessageRaw(UNZIP_MSG_LOG_HEAD), version, 0, 0);
    UnzipLogActivity(ctx, line);
}

void UnzipLogSessionEnd(UnzipContext *ctx) {
    UnzipOsClose(ctx->msg.activityLog);
    // Clearing the pointer makes a later UnzipLogActivity open the log again instead of writing to
    // a closed file.
    ctx->msg.activityLog = nullptr;
    UnzipCloseArchive(ctx);
}

void UnzipLogDiagnostic(UnzipContext *ctx, const UNZIPCMDSTRUCT *c) {
    if (ctx == nullptr || !ctx->diagnostic) return;
    char path[UNZIP_TEXT_MAX];
    if (!logPath(UNZIP_MSG_DIAG_LOG, path, sizeof path)) return;
    UnzipOsFile *f = UnzipOsOpenAppend(path);
    if (f == nullptr) return;
    char version[UNZIP_TEXT_MAX], line[2 * UNZIP_TEXT_MAX];
    UnzipVersionText(ctx, version, sizeof version);
    writeText(f, "\r\n");
    UnzipFormat(line, sizeof line, UnzipMessageRaw(UNZIP_MSG_DIAG_HEAD), version, 0, 0);
    writeText(f, line);
    writeNumberLine(f, 77, c->Function);
    writePointerLine(f, 78, addr(c->lpszZIPFile));
    writeField(f, c->lpszZIPFile, 260);
    writePointerLine(f, 79, addr(c->zInfo));
    writePointerLine(f, 80, addr(c->lpszFilespec));
    writeField(f, c->lpszFilespec, 20000);
    writeNumberLine(f, 81, c->index);
    writePointerLine(f, 82, addr(c->lpszDestination));
    writeField(f, c->lpszDestination, 260);
    // The order must follow messages 83 to 90, since the loop pairs them by position: freshenFlag
    // with 83, noDirectoryItemsFlag with 90.
    const int32_t flags[] = {c->freshenFlag, c->updateFlag, c->overWriteFlag, c->quietFlag,
                             c->testFlag, c->noDirectoryNamesFlag, c->recurseFlag,
                             c->noDirectoryItemsFlag};
    for (int i = 0; i < 8; ++i) writeNumberLine(f, 83 + i, flags[i]);
    writePointerLine(f, 91, addr(c->lpMinorStatus));
    writePointerLine(f, 92, addr(c->lpMinorUserData));
    writePointerLine(f, 93, addr(c->lpMajorStatus));
    writePointerLine(f, 94, addr(c->lpMajorUserData));
    writeNumberLine(f, 95, c->returnCount);
    writePointerLine(f, 96, addr(c->lpszReturnString));
    writeField(f, c->lpszReturnString, 4096);
    writeNumberLine(f, 97, c->decryptFlag);
    writePointerLine(f, 98, addr(c->lpszDecryptCode));
    writeField(f, c->lpszDecryptCode, 65);
    // The fields in this block and the next are read only from the level named in the test, so
    // commands of a lower level give a shorter entry.
    if (ctx->level >= UNZIP_LEVEL_110) {
        writePointerLine(f, 99, addr(c->lpMessageDisplay));
        writePointerLine(f, 100, addr(c->lpMessageDisplayData));
        writeNumberLine(f, 127, c->wUnzipSubOptions);
    }
    if (ctx->level >= UNZIP_LEVEL_142) {
        writePointerLine(f, 133, addr(c->lpCallbackStruct));
        writePointerLine(f, 134, c->lResv2);
        writePointerLine(f, 136, addr(c->lpRenameProc));
        writePointerLine(f, 137, addr(c->lpRenameUserData));
        writePointerLine(f, 135, addr(c->lpszExtProgTitle));
        writeField(f, c->lpszExtProgTitle, 1024);
        writePointerLine(f, 138, addr(c->lpMemBlock));
        writeNumberLine(f, 139, c->lMemBlockSize);
        writeNumberLine(f, 140, c->lStartingOffset);
    }
    writeText(f, "\r\n");
    UnzipOsClose(f);
}

void UnzipLogResult(UnzipContext *ctx, int code, const UNZIPCMDSTRUCT *c) {
    if (ctx == nullptr || !ctx->diagnostic) return;
    char path[UNZIP_TEXT_MAX];
    if (!logPath(UNZIP_MSG_DIAG_LOG, path, sizeof path)) return;
    UnzipOsFile *f = UnzipOsOpenAppend(path);
    if (f == nullptr) return;
    char line[2 * UNZIP_TEXT_MAX];
    snprintf(line, sizeof line, "%s %d %s \r\n", UnzipMessageRaw(UNZIP_MSG_RESPONSE), code,
             UnzipErrorText(code));
    writeText(f, line);
    UnzipFormat(line, sizeof line, UnzipMessageRaw(UNZIP_MSG_RETURNCOUNT), nullptr, c->returnCount, 0);
    writeText(f, line);
    writeText(f, "\r\n");
    // Only the address of the return string is written here, not its text.
    snprintf(line, sizeof line, "%s %" PRIxPTR " \r\n", UnzipMessageRaw(UNZIP_MSG_RETURNSTRING),
             addr(c->lpszReturnString));
    writeText(f, line);
    UnzipOsClose(f);
}

void UnzipLogError(UnzipContext *ctx, const char *text) {
    if (ctx == nullptr || !ctx->diagnostic) return;
    char path[UNZIP_TEXT_MAX];
    if (!logPath(UNZIP_MSG_DIAG_LOG, path, sizeof path)) return;
    UnzipOsFile *f = UnzipOsOpenAppend(path);
    if (f == nullptr) return;
    writeText(f, "\r\n");
    writeText(f, text);
    writeText(f, "\r\n");
    UnzipOsClose(f);
}
