// The query commands: member count, match count, next member information,
// member information by index, comment length and comment text.
#include "unzip_query.h"

#include <stdio.h>
#include <string.h>

#include "unzip_archive.h"
#include "unzip_message.h"
#include "unzip_text.h"
#include "unzip_sys.h"

namespace {

// Answers the query commands out of the archive state in ctx->arc. Once the archive is prepared
// and its end record read, a handler either takes a figure from that record or goes through the
// entries with UnzipNextEntry. The walks share arc.cursor, which selects the entry read next, and
// arc.memberIndex, which numbers the members handed out; UnzipNextMemberInfo continues from both
// across calls. With UNZIP_OPT_SKIPLONG, UnzipMemberCount and the member lookups pass over names
// too long for 8.3 form.
bool currentIsLong(const UnzipContext *ctx) {
    return ctx->arc.nameTooLong || UnzipIsLongName(ctx->arc.name);
}

}  // namespace

// Builds the record from ctx->arc.entry, so an entry must have been read first. memberIndex is
// only recorded, cut to 16 bits; it does not select the member.
void UnzipFillZInfo(const UnzipContext *ctx, UNZIPZINFO *info, uint32_t memberIndex, int shortNames,
                    int markLongName) {
    const UnzipEntry *e = &ctx->arc.entry;
    bool isLong = currentIsLong(ctx);
    memset(info, 0, sizeof *info);
    info->wIndex = (uint16_t)memberIndex;
    info->dwSize = e->size;
    info->dwCompressedSize = e->compressedSize;
    info->wMethod = e->method;
    info->wFlags = e->flags;
    info->wHasPath = strchr(ctx->arc.name, '/') != nullptr ? 1 : 0;
    info->dwCrc = e->crc;
    char dateText[sizeof info->szDateTime];
    // The DOS year counts from 1980, so 44 gives (44 + 80) % 100 = 24. The text has 10 digits, the
    // form that UnzipDosDateOfZInfo reads back together with the seconds.
    snprintf(dateText, sizeof dateText, "%02u/%02u/%02u  %02u:%02u", (unsigned)((e->date >> 5) & 0x0F),
             (unsigned)(e->date & 0x1F), (unsigned)(((e->date >> 9) + 80) % 100),
             (unsigned)(e->time >> 11), (unsigned)((e->time >> 5) & 0x3F));
    memcpy(info->szDateTime, dateText, sizeof dateText);
    char name[sizeof info->szFileName];
    if (shortNames && isLong) UnzipShortName(ctx->arc.name, name, sizeof name);
    else UnzipStrCopy(name, sizeof name, ctx->arc.name);
    memcpy(info->szFileName, name, sizeof name);
    uint32_t attr = e->externalAttr & 0x7FFF;
    if (e->flags & 1) attr |= UNZIP_ATTR_ENCRYPTED;
    if (isLong && markLongName) attr |= UNZIP_ATTR_LONGNAME;
    info->dwAttributes = attr;
    info->dwSeconds = (uint32_t)(e->time & 0x1F) * 2;
    info->dwReserved = 0;
}

int UnzipMemberCount(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    ctx->arc.memberIndex = 0;
    int code = UnzipPrepareArchive(ctx, ctx->cmdPath);
    if (code != 0) return UnzipReportError(ctx, code, UNZIP_MSG_NO_ZIP);
    code = UnzipReadEndRecord(ctx, 0);
    if (code != 0) {
        UnzipFreeBuffers(ctx);
        return UnzipReportError(ctx, code, UNZIP_MSG_READING);
    }
    // The end record counts every member, so leaving out long names takes a walk over the entries.
    if (ctx->subOptions & UNZIP_OPT_SKIPLONG) {
        int32_t count = 0;
        ctx->arc.cursor = 0;
        while ((code = UnzipNextEntry(ctx)) == 0)
            if (!currentIsLong(ctx)) ++count;
        ctx->arc.cursor = 0;
        ctx->arc.current = -1;
        if (code != UNZIP_ERR_EOF) {
            UnzipFreeBuffers(ctx);
            return UnzipReportError(ctx, code, UNZIP_MSG_READING);
        }
        cmd->returnCount = count;
    } else {
        cmd->returnCount = ctx->arc.end.totalEntries;
    }
    UnzipFreeBuffers(ctx);
    return 0;
}

int UnzipMatchCount(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    if (cmd->lpszZIPFile == nullptr || cmd->lpszFilespec == nullptr)
        return UnzipReportError(ctx, UNZIP_ERR_NOFILES, UNZIP_MSG_NOT_PROVIDED);
    if (cmd->lpszZIPFile[0] == '\0' || cmd->lpszFilespec[0] == '\0')
        return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_EMPTY);
    int code = UnzipMemberCount(ctx, cmd);
    if (code != 0 || cmd->returnCount == 0) return code;
    UNZIPZINFO scratch;
    void *callerInfo = cmd->zInfo;
    // UnzipNextMatch writes each match to zInfo, so a local record takes its place until the walk
    // ends and the caller's is left unchanged.
    cmd->zInfo = &scratch;
    int32_t matches = 0;
    while ((code = UnzipNextMatch(ctx, cmd)) == 0) ++matches;
    cmd->zInfo = callerInfo;
    if (code != UNZIP_ERR_USERCANCEL) {
        // Leaves the walk at the first member again for what comes next.
        int recount = UnzipMemberCount(ctx, cmd);
        ctx->arc.cursor = 0;
        ctx->arc.current = -1;
        // Running out of members is the normal end, so its code gives way to the recount's;
        // another error is kept.
        if (code == UNZIP_ERR_EOF) code = recount;
    }
    // Set last because UnzipMemberCount overwrote returnCount with the total.
    cmd->returnCount = matches;
    return code;
}

int UnzipNextMemberInfo(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    if (cmd->zInfo == nullptr) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NO_ITEMLIST);
    // No loaded archive, or another path, starts a new walk; otherwise the call goes on from the
    // last position.
    if (!ctx->arc.loaded || UnzipStrICmp(ctx->cmdPath, ctx->arc.path) != 0) {
        if (UnzipMemberCount(ctx, cmd) != 0) return UNZIP_ERR_STRUCTURE;
        if (cmd->returnCount == 0) return UnzipReportError(ctx, UNZIP_ERR_EOF, UNZIP_MSG_NO_MORE);
    }
    int code;
    while ((code = UnzipNextEntry(ctx)) == 0) {
        if ((ctx->subOptions & UNZIP_OPT_SKIPLONG) && currentIsLong(ctx)) continue;
        // memberIndex advances only for members handed out: with a long name between A and B
        // skipped, B gets 1, the index under which UnzipMemberInfoByIndex finds it with the same
        // option.
        UnzipFillZInfo(ctx, static_cast<UNZIPZINFO *>(cmd->zInfo), ctx->arc.memberIndex++,
                       (ctx->subOptions & UNZIP_OPT_SHORTNAMES) != 0, 1);
        return 0;
    }
    return code;
}

int UnzipMemberInfoByIndex(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    if (cmd->zInfo == nullptr) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NO_ITEMLIST);
    int code = UnzipPrepareArchive(ctx, ctx->cmdPath);
    if (code != 0) return code;
    code = UnzipReadEndRecord(ctx, 0);
    if (code != 0) return UnzipReportError(ctx, code, UNZIP_MSG_STRUCTURE);
    int32_t index = cmd->index;
    // An empty archive has 0 - 1 = -1 as its last index, so every index is refused.
    if (index < 0 || index > ctx->arc.end.totalEntries - 1)
        return UnzipReportError(ctx, UNZIP_ERR_INDEX, UNZIP_MSG_INDEX_RANGE);
    bool skipLong = (ctx->subOptions & UNZIP_OPT_SKIPLONG) != 0;
    if (skipLong) {
        int32_t seen = -1;
        ctx->arc.cursor = 0;
        while ((code = UnzipNextEntry(ctx)) == 0) {
            // seen rises only on short names, so from -1 the first of them is index 0.
            if (!currentIsLong(ctx) && ++seen == index) break;
        }
        if (code == UNZIP_ERR_EOF) return UnzipReportError(ctx, UNZIP_ERR_INDEX, UNZIP_MSG_INDEX_LONGNAME);
    } else {
        ctx->arc.cursor = index;
        code = UnzipNextEntry(ctx);
    }
    if (code != 0) return UnzipReportError(ctx, code, UNZIP_MSG_STRUCTURE);
    UnzipFillZInfo(ctx, static_cast<UNZIPZINFO *>(cmd->zInfo), (uint32_t)index,
                   (ctx->subOptions & UNZIP_OPT_SHORTNAMES) != 0, !skipLong);
    return 0;
}

int UnzipCommentLength(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    if (cmd->lpszZIPFile == nullptr || cmd->lpszZIPFile[0] == '\0')
        return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NO_ZIPNAME);
    int code = UnzipPrepareArchive(ctx, ctx->cmdPath);
    if (code != 0) return UnzipReportError(ctx, code, UNZIP_MSG_OPENING);
    code = UnzipReadEndRecord(ctx, 1);
    if (code != 0) return UnzipReportError(ctx, code, UNZIP_MSG_STRUCTURE);
    cmd->returnCount = ctx->arc.end.commentLength;
    return 0;
}

// The caller's returnCount is the capacity of lpszReturnString, its NUL
// included: at most returnCount - 1 bytes of the comment are copied.
int UnzipCommentText(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    char *out = cmd->lpszReturnString;
    // The capacity has to be taken before returnCount is cleared, and the text is emptied early so
    // that a later failure leaves an empty string.
    int32_t cap = out != nullptr ? cmd->returnCount : 0;
    if (cap > 0) out[0] = '\0';
    cmd->returnCount = 0;
    if (cmd->lpszZIPFile == nullptr || cmd->lpszZIPFile[0] == '\0')
        return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NO_ZIPNAME);
    int code = UnzipPrepareArchive(ctx, ctx->cmdPath);
    if (code != 0) return UnzipReportError(ctx, code, UNZIP_MSG_OPENING);
    code = UnzipReadEndRecord(ctx, 1);
    if (code == UNZIP_ERR_STRUCTURE) return 0;  // no end record: an empty comment
    if (code != 0) return UnzipReportError(ctx, code, UNZIP_MSG_STRUCTURE);
    UnzipArchive *arc = &ctx->arc;
    if (arc->multiVolume) {
        UnzipCloseArchive(ctx);
        // The comment is read from the disk that the end record names as its own, so the user is
        // asked until that one is in. A disk that cannot be read leaves curDisk as it is and the
        // question comes again; cancelling answers 0 with an empty text.
        while (arc->curDisk != arc->end.thisDisk) {
            if (UnzipShowMessage(ctx, UNZIP_SHOW_DISK, UNZIP_MB_OKCANCEL, 0, -1, nullptr) != UNZIP_ID_OK)
                return 0;
            UnzipCloseArchive(ctx);
            int64_t at = UnzipFindEndRecord(ctx, 1);
            uint8_t disk[2];
            // The disk number is two bytes, low byte first, after the 4-byte signature.
            if (at >= 0 && UnzipReadAt(ctx, at + 4, disk, 2) == 0) {
                arc->curDisk = disk[0] | disk[1] << 8;
                arc->endOffset = at;
            }
        }
    }
    if (UnzipOpenArchive(ctx) != 0 || cap <= 0 || arc->endOffset < 0) return 0;
    // One byte is kept for the NUL: capacity 10 and a 40-byte comment give 9.
    int64_t want = arc->end.commentLength < cap - 1 ? arc->end.commentLength : cap - 1;
    int64_t got = 0;
    if (want > 0 && UnzipOsSeek(arc->handle, arc->endOffset + UNZIP_END_RECORD) >= 0) {
        got = UnzipSys()->read(arc->handle, out, (size_t)want);
        if (got < 0) got = 0;
    }
    out[got] = '\0';
    cmd->returnCount = (int32_t)got;
    return 0;
}
