// One archive member from its choice to the closed output: target path and
// folders, overwrite rules, local header, password check, buffered input,
// the method, the output and the CRC check.
#include "unzip_extract.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "unzip_archive.h"
#include "unzip_message.h"
#include "unzip_text.h"
#include "unzip_sys.h"

namespace {

enum { kLocalSignature = 0x04034B50u, kOverrunMargin = 1000, kWriteTries = 20 };
const uint32_t kSizeInExtra = 0xFFFFFFFFu;  // a local size kept in the 64-bit extra field

void freeItemState(void *p) {
    UnzipItemState *st = static_cast<UnzipItemState *>(p);
    UnzipOsClose(st->data);
    UnzipOsCloseOutput(st->out, 0);
    UnzipMemFree(st);
}

bool memoryMode(const UnzipContext *ctx) {
    return ctx->memMode != UNZIP_MEM_NONE;
}

bool writesFile(const UnzipContext *ctx, const UNZIPCMDSTRUCT *cmd) {
    return !cmd->testFlag && !memoryMode(ctx);
}

// Shows text (a table text with the name in it) unless the command is quiet,
// and logs it.
void warnItem(UnzipContext *ctx, const UNZIPCMDSTRUCT *cmd, int code, const char *text) {
    char line[3 * UNZIP_TEXT_MAX];
    snprintf(line, sizeof line, "%s %s (%s)\n", UnzipMessageRaw(UNZIP_MSG_ERROR), UnzipErrorText(code), text);
    UnzipLogError(ctx, line);
    // The error display shows only some codes' texts; the others go out as
    // a warning so that the user still reads why the item failed.
    int type = code == UNZIP_ERR_MULTIDISK ? UNZIP_SHOW_WARNING : UNZIP_SHOW_ERROR;
    if (!cmd->quietFlag) UnzipShowMessage(ctx, type, UNZIP_MB_OK, code, 0, line);
}

// Creates every missing folder of path (up to its last backslash): the
// longest existing leading folder is found, then each further level made.
bool makeFolders(const char *path) {
    char work[UNZIP_TEXT_MAX];
    UnzipStrCopy(work, sizeof work, path);
    char *last = const_cast<char *>(UnzipStrRChr(work, '\\'));
    if (last == nullptr) return true;
    *last = '\0';
    size_t len = strlen(work);
    // Walk back to the deepest folder that exists.
    size_t exists = len;
    uint32_t attr;
    while (exists > 0) {
        char save = work[exists];
        work[exists] = '\0';
        bool found = UnzipOsGetAttributes(work, &attr) == 0;
        work[exists] = save;
        if (found) {
            if ((attr & UNZIP_ATTRIB_FOLDER) == 0) return false;
            break;
        }
        while (exists > 0 && work[exists - 1] != '\\') --exists;
        if (exists > 0) --exists;  // onto the backslash
    }
    // Then create each level beyond it.
    for (size_t i = exists + 1; i <= len; ++i) {
        if (work[i] != '\\' && work[i] != '\0') continue;
        char save = work[i];
        work[i] = '\0';
        bool ok = UnzipOsGetAttributes(work, &attr) == 0 || UnzipOsCreateFolder(work) == 0;
        work[i] = save;
        if (!ok) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Input

// Decrypts the bytes of a fresh load in place, never past the item's data.
void decryptLoad(UnzipItemState *st, uint8_t *p, size_t n) {
    if (st->encrypted) UnzipDecryptBuffer(&st->keys, p, n);
}

// True when the drive of the archive holds disk (1-based) of a spanned set:
// a removable drive whose volume is labelled "PKBACK# nnn".
bool checkVolume(UnzipContext *ctx, int disk) {
    if (!ctx->arc.multiVolume || !UnzipIsRemovable(ctx, UnzipDriveOf(ctx->arc.path))) return false;
    char want[32], label[UNZIP_TEXT_MAX];
    snprintf(want, sizeof want, "PKBACK# %03d", disk);
    return UnzipOsVolumeLabel(ctx->arc.path, label, sizeof label) == 0 && strcmp(label, want) == 0;
}

// The item's data goes on on the next disk of a spanned set: asks for it
// until the drive holds it, then reopens the data. Cancel sets the abort
// flag; false when the data cannot go on.
bool nextDisk(UnzipContext *ctx, UnzipItemState *st) {
    UnzipOsClose(st->data);
    st->data = nullptr;
    int disk = ctx->arc.curDisk + 1;
    for (int prompts = 0;; ++prompts) {
        int answer = UnzipShowMessage(ctx, UNZIP_SHOW_DISK, UNZIP_MB_OKCANCEL, disk + 1, 0, "");
        if (answer == UNZIP_ID_CANCEL) ctx->io.abort = 1;
        if (answer != UNZIP_ID_OK || prompts >= UNZIP_MAX_DISK_PROMPTS) return false;
        if (checkVolume(ctx, disk + 1)) break;
    }
    st->data = UnzipSys()->openRead(ctx->arc.path);
    if (st->data == nullptr) return false;
    ctx->arc.curDisk = disk;
    return true;
}

int refillFromArchive(UnzipInput *in) {
    UnzipItemState *st = static_cast<UnzipItemState *>(in->user);
    UnzipContext *ctx = UnzipContextGet();
    if (st->remaining == 0 || ctx == nullptr || ctx->io.abort) return 0;
    int64_t n = st->data != nullptr ? UnzipSys()->read(st->data, ctx->io.inBuf, UNZIP_INBUF_SIZE) : -1;
    // In a spanned set the data may go on on the next disk, unless this is
    // the last one.
    while (n == 0 && ctx->arc.multiVolume && !(ctx->arc.end.thisDisk >= 0 && ctx->arc.curDisk >= ctx->arc.end.thisDisk)) {
        if (!nextDisk(ctx, st)) break;
        n = UnzipSys()->read(st->data, ctx->io.inBuf, UNZIP_INBUF_SIZE);
    }
    if (n <= 0) {
        // The archive ended inside the item's data.
        st->inputShort = 1;
        return 0;
    }
    uint64_t take = static_cast<uint64_t>(n) < st->remaining ? static_cast<uint64_t>(n) : st->remaining;
    st->remaining -= take;
    in->next = ctx->io.inBuf;
    in->end = ctx->io.inBuf + take;
    decryptLoad(st, ctx->io.inBuf, static_cast<size_t>(take));
    return 1;
}

// Positions the input at the item's data: the load containing its first
// byte is read from a 10,240-byte boundary. Answers 0 or 2.
int openItemData(UnzipContext *ctx, UnzipItemState *st, int64_t dataStart) {
    st->input.refill = refillFromArchive;
    st->input.user = st;
    st->input.ended = 0;
    st->inputShort = 0;
    st->remaining = st->compressedSize;
    st->input.next = st->input.end = ctx->io.inBuf;
    if (st->remaining == 0) return 0;
    int64_t base = dataStart - dataStart % UNZIP_INBUF_SIZE;
    size_t skip = static_cast<size_t>(dataStart - base);
    if (UnzipOsSeek(st->data, base) != base) return UNZIP_ERR_EOF;
    int64_t n = UnzipSys()->read(st->data, ctx->io.inBuf, UNZIP_INBUF_SIZE);
    // A load that ends at or before the data start holds none of the item:
    // the buffer beyond it is stale.
    if (n <= 0 || static_cast<size_t>(n) <= skip) return UNZIP_ERR_EOF;
    uint64_t avail = static_cast<uint64_t>(n) - skip;
    uint64_t take = avail < st->remaining ? avail : st->remaining;
    st->remaining -= take;
    st->input.next = ctx->io.inBuf + skip;
    st->input.end = st->input.next + take;
    return 0;
}

// Next byte of the item's data, or -1 at its end.
int readInputByte(UnzipItemState *st) {
    UnzipInput *in = &st->input;
    if (in->next == in->end) {
        if (in->ended || in->refill(in) == 0) {
            in->ended = 1;
            return -1;
        }
    }
    return *in->next++;
}

// The 12-byte encryption header: keys from the password, and the last
// header byte must equal the high byte of the CRC (of the time when the
// sizes follow the data). Answers 0, 2 or 44.
int checkPassword(UnzipContext *ctx, const UNZIPCMDSTRUCT *cmd, UnzipItemState *st) {
    const char *password = cmd->decryptFlag ? cmd->lpszDecryptCode : nullptr;
    uint8_t header[12];
    for (int i = 0; i < 12; ++i) {
        int c = readInputByte(st);
        if (c < 0) return UNZIP_ERR_EOF;
        header[i] = static_cast<uint8_t>(c);
    }
    if (password == nullptr || password[0] == '\0') return UNZIP_ERR_KEY;
    char key[UNZIP_KEY_MAX + 1];
    UnzipStrCopy(key, sizeof key, password);
    UnzipInitKeys(&st->keys, key);
    UnzipDecryptBuffer(&st->keys, header, sizeof header);
    uint8_t expect = (st->flags & 8) != 0 ? static_cast<uint8_t>(st->time >> 8) : static_cast<uint8_t>(st->crc >> 24);
    if (header[11] != expect) return UNZIP_ERR_KEY;
    // The rest of the first load is still cipher text.
    st->encrypted = 1;
    decryptLoad(st, const_cast<uint8_t *>(st->input.next), static_cast<size_t>(st->input.end - st->input.next));
    (void)ctx;
    return 0;
}

// ---------------------------------------------------------------------------
// Output

// Writes all of data to the output file; a try that writes nothing is
// repeated up to 20 times, a partial write ends the tries.
bool writeFile(UnzipItemState *st, const uint8_t *data, size_t n) {
    int tries = 0;
    while (n > 0) {
        int64_t w = UnzipSys()->writeOutput(st->out, data, n);
        if (w < 0) return false;
        if (w == 0) {
            if (++tries >= kWriteTries) return false;
            continue;
        }
        if (static_cast<size_t>(w) < n) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// File output goes out in loads of UNZIP_OUTBUF_SIZE bytes gathered in the
// output buffer. False when a write fails.
bool bufferToFile(UnzipContext *ctx, UnzipItemState *st, const uint8_t *data, size_t n) {
    uint8_t *buf = ctx->io.outBuf;
    if (buf == nullptr) return writeFile(st, data, n);
    while (n > 0) {
        size_t take = UNZIP_OUTBUF_SIZE - st->outFill;
        if (take > n) take = n;
        memcpy(buf + st->outFill, data, take);
        st->outFill += take;
        data += take;
        n -= take;
        if (st->outFill == UNZIP_OUTBUF_SIZE) {
            st->outFill = 0;
            if (!writeFile(st, buf, UNZIP_OUTBUF_SIZE)) return false;
        }
    }
    return true;
}

// Writes what the output buffer still holds.
bool flushFileBuffer(UnzipContext *ctx, UnzipItemState *st) {
    size_t n = st->outFill;
    st->outFill = 0;
    return n == 0 || writeFile(st, ctx->io.outBuf, n);
}

void toMemoryBlock(UnzipContext *ctx, UnzipItemState *st, const uint8_t *data, size_t n) {
    // Bytes before the starting offset are counted and dropped.
    if (st->dropped < ctx->memStart) {
        int64_t drop = ctx->memStart - st->dropped;
        if (drop > static_cast<int64_t>(n)) drop = static_cast<int64_t>(n);
        st->dropped += drop;
        data += drop;
        n -= static_cast<size_t>(drop);
        if (st->dropped >= static_cast<int64_t>(st->size) && st->size > 0) st->writeState = UNZIP_WRITE_TOO_MUCH;
    }
    if (n == 0) return;
    int64_t wanted = static_cast<int64_t>(st->size) - ctx->memStart;
    int64_t room = ctx->memSize - st->memPos;
    if (wanted < ctx->memSize) room = wanted - st->memPos;
    size_t copy = static_cast<int64_t>(n) < room ? n : static_cast<size_t>(room > 0 ? room : 0);
    memcpy(ctx->memBlock + st->memPos, data, copy);
    st->memPos += static_cast<int64_t>(copy);
    if (copy < n) st->writeState = wanted < ctx->memSize ? UNZIP_WRITE_TOO_MUCH : UNZIP_WRITE_NO_ROOM;
}

void toCallback(UnzipContext *ctx, UnzipItemState *st, const uint8_t *data, size_t n) {
    const UNZIPCMDSTRUCT *cmd = &ctx->work;
    UNZIPCALLBACKSTRUCT *cb = cmd->lpCallbackStruct;
    if (cb == nullptr || cb->lpCallback == nullptr) {
        st->writeState = UNZIP_WRITE_TOO_MUCH;
        return;
    }
    bool fileToMem = ctx->memMode == UNZIP_MEM_CALLBACK;
    if (fileToMem && st->dropped < ctx->memStart) {
        int64_t drop = ctx->memStart - st->dropped;
        if (drop > static_cast<int64_t>(n)) drop = static_cast<int64_t>(n);
        st->dropped += drop;
        data += drop;
        n -= static_cast<size_t>(drop);
    }
    if (fileToMem && ctx->memSize >= 0) {
        int64_t room = ctx->memSize - st->memPos;
        if (room <= 0) {
            st->writeState = UNZIP_WRITE_NO_ROOM;
            return;
        }
        if (static_cast<int64_t>(n) > room) n = static_cast<size_t>(room);
    }
    // Memory-to-memory goes on after 0 and 3; the callback form of
    // file-to-memory only after 3, its 0 meaning the caller has no room.
    while (n > 0) {
        int32_t piece = n > 0x40000000u ? 0x40000000 : static_cast<int32_t>(n);
        int32_t count = piece;
        int answer = cb->lpCallback(UNZIP_REQUEST_OUTPUT, const_cast<uint8_t *>(data), &count, cb->lpUserData);
        st->memPos += piece;
        data += piece;
        n -= static_cast<size_t>(piece);
        if (answer == UNZIP_MEMCB_MORE || (!fileToMem && answer == UNZIP_MEMCB_LAST)) continue;
        if (answer == UNZIP_MEMCB_LAST) {
            st->writeState = UNZIP_WRITE_NO_ROOM;
        } else {
            st->writeState = UNZIP_WRITE_TOO_MUCH;
            if (answer != UNZIP_MEMCB_END) ctx->io.abort = 1;
        }
        return;
    }
}

}  // namespace

int UnzipWriteOutput(void *user, const uint8_t *data, size_t count) {
    UnzipContext *ctx = static_cast<UnzipContext *>(user);
    UnzipItemState *st = static_cast<UnzipItemState *>(ctx->io.itemState);
    const UNZIPCMDSTRUCT *cmd = &ctx->work;
    size_t take = count;
    if (!memoryMode(ctx)) {
        // A file or a test never receives more than the item's size.
        uint64_t left = st->size > st->kept ? st->size - st->kept : 0;
        if (take > left) take = static_cast<size_t>(left);
    }
    st->runningCrc = UnzipCrcUpdate(st->runningCrc, data, take);
    if (writesFile(ctx, cmd)) {
        if (take > 0 && !bufferToFile(ctx, st, data, take)) st->writeState = UNZIP_WRITE_NO_ROOM;
    } else if (ctx->memMode == UNZIP_MEM_FILETOMEM) {
        toMemoryBlock(ctx, st, data, take);
    } else if (ctx->memMode != UNZIP_MEM_NONE) {
        toCallback(ctx, st, data, take);
    }
    st->kept += take;
    st->handed += count;
    // Into a memory block the progress is of the block's bytes; elsewhere of
    // all the method produced, so that an item that expands past its size
    // is stopped as an overrun.
    UnzipProgressMajor(ctx, ctx->memMode == UNZIP_MEM_FILETOMEM ? st->memPos : static_cast<int64_t>(st->handed));
    return st->writeState != UNZIP_WRITE_OK || ctx->io.abort ? 1 : 0;
}

UnzipItemState *UnzipItemStateOf(UnzipContext *ctx) {
    if (ctx->io.itemState == nullptr) {
        UnzipItemState *st = static_cast<UnzipItemState *>(UnzipMemZero(sizeof(UnzipItemState)));
        if (st == nullptr) return nullptr;
        ctx->io.itemState = st;
        ctx->io.itemStateFree = freeItemState;
    }
    return static_cast<UnzipItemState *>(ctx->io.itemState);
}

int UnzipDecompressItem(UnzipContext *ctx, UnzipItemState *st, int checkCrc) {
    const UNZIPCMDSTRUCT *cmd = &ctx->work;
    st->runningCrc = 0xFFFFFFFFu;
    st->handed = st->kept = 0;
    st->writeState = UNZIP_WRITE_OK;
    st->memPos = st->dropped = 0;
    st->outFill = 0;
    ctx->io.abort = 0;
    ctx->io.overrun = 0;
    if (ctx->io.outBuf != nullptr) memset(ctx->io.outBuf, 0xAA, UNZIP_OUTBUF_SIZE);

    // The item's start goes to the progress receiver as 0 %.
    if (ctx->msg.progressInUse && !memoryMode(ctx)) {
        ctx->msg.progressPercent = 0;
        UnzipStrCopy(ctx->msg.progressText, sizeof ctx->msg.progressText, ctx->io.itemText);
        UnzipProgressWindowSend(ctx, 1);
    } else if (cmd->lpMajorStatus != nullptr) {
        cmd->lpMajorStatus(reinterpret_cast<intptr_t>(cmd->lpMajorUserData), ctx->io.itemText, 0,
                           cmd->lpMajorUserData);
    }

    UnzipSink sink{UnzipWriteOutput, ctx};
    int rc = 0;
    switch (st->method) {
    case 0: UnzipCopyStored(&st->input, &sink); break;
    case 1: rc = UnzipUnshrink(&st->input, &sink, &st->work, st->size) != 0 ? UNZIP_ERR_EOF : 0; break;
    case 2:
    case 3:
    case 4:
    case 5:
        rc = UnzipUnreduce(&st->input, &sink, &st->work, st->method - 1, st->size) != 0 ? UNZIP_ERR_EOF : 0;
        break;
    case 6: {
        uint64_t left = st->remaining + static_cast<uint64_t>(st->input.end - st->input.next);
        int r = UnzipExplode(&st->input, &sink, &st->work, st->flags, st->size, left);
        rc = r == UNZIP_EXPLODE_NO_MEMORY ? UNZIP_ERR_GLOBALMEM : r != 0 ? UNZIP_ERR_EOF : 0;
        break;
    }
    case 8: {
        int r = UnzipInflate(&st->input, &sink, &st->work);
        rc = r == UNZIP_INFLATE_NO_MEMORY ? UNZIP_ERR_GLOBALMEM : r != 0 ? UNZIP_ERR_EOF : 0;
        break;
    }
    default: return UNZIP_ERR_METHOD;
    }
    if (ctx->io.overrun) {
        // The overrun stopped this member through the abort flag; the
        // command itself goes on with its next member.
        ctx->io.overrun = 0;
        ctx->io.abort = 0;
        return UNZIP_ERR_STRUCTURE;
    }
    if (ctx->io.abort) return memoryMode(ctx) && st->writeState == UNZIP_WRITE_NO_ROOM ? 0 : UNZIP_ERR_USERCANCEL;
    if (memoryMode(ctx)) {
        if (st->writeState == UNZIP_WRITE_TOO_MUCH) return UNZIP_ERR_EOF;
    } else if (st->writeState == UNZIP_WRITE_NO_ROOM) {
        return UNZIP_ERR_DISKFULL;
    }
    if (rc != 0) return rc;
    // The item's data ended before its stated compressed size.
    if (st->inputShort && st->writeState == UNZIP_WRITE_OK) return UNZIP_ERR_EOF;
    // A stored member whose data runs past its size by more than the margin.
    if (st->method == 0 && st->compressedSize > static_cast<uint64_t>(st->size) + kOverrunMargin)
        return UNZIP_ERR_STRUCTURE;
    // Data that ends before the stated size, even with a matching CRC, is
    // not the member the directory announced. Memory-to-memory has no size
    // to compare with, and a full memory block stops the method early.
    if (ctx->memMode != UNZIP_MEM_MEMTOMEM && st->writeState == UNZIP_WRITE_OK && st->handed < st->size)
        return UNZIP_ERR_EOF;

    if (writesFile(ctx, cmd)) {
        if (!flushFileBuffer(ctx, st)) return UNZIP_ERR_DISKFULL;
        UnzipOsCloseOutput(st->out, st->dosDateTime);
        st->out = nullptr;
        UnzipOsSetAttributes(st->outName, st->keepAttributes | UNZIP_ATTRIB_ARCHIVE);
    }
    if (checkCrc && ~st->runningCrc != st->crc) return UNZIP_ERR_CRC;
    return 0;
}

namespace {

// Positions, checks, creates the output and decompresses; deletes a
// partial output on failure.
int extractData(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd, UnzipItemState *st, int64_t dataStart) {
    if ((ctx->arc.entry.externalAttr & 8) != 0) return UNZIP_ERR_VOLUMEID;
    int code = openItemData(ctx, st, dataStart);
    if (code != 0) return code;
    if (st->encrypted) {
        st->encrypted = 0;
        code = checkPassword(ctx, cmd, st);
        if (code != 0) return code;
    }
    if (writesFile(ctx, cmd)) {
        uint32_t attr;
        if ((ctx->subOptions & UNZIP_OPT_REPLACE) != 0 && UnzipOsGetAttributes(st->outName, &attr) == 0) {
            if (UnzipOsSetAttributes(st->outName, UNZIP_ATTRIB_ARCHIVE) != 0 || UnzipOsDeleteFile(st->outName) != 0)
                return UNZIP_ERR_CREATE;
        }
        st->out = UnzipSys()->createOutput(st->outName);
        if (st->out == nullptr) return UNZIP_ERR_CREATE;
        st->fileWritten = 1;
    }
    bool fullBlock = ctx->memMode == UNZIP_MEM_FILETOMEM && (ctx->memStart > 0 || ctx->memSize < static_cast<int64_t>(st->size));
    bool fullCallback = ctx->memMode == UNZIP_MEM_CALLBACK && (ctx->memStart > 0 || ctx->memSize < static_cast<int64_t>(st->size));
    code = UnzipDecompressItem(ctx, st, !(fullBlock || fullCallback));
    if (code != 0 && st->out != nullptr) {
        UnzipOsCloseOutput(st->out, 0);
        st->out = nullptr;
    }
    if (code != 0 && st->fileWritten) UnzipOsDeleteFile(st->outName);
    return code;
}

// Replaces the sizes marked 0xFFFFFFFF by those of the 64-bit extra field
// (id 1: the uncompressed size first, then the compressed one, each present
// only when marked) when they fit in 32 bits.
void sizesFromExtra(const uint8_t *extra, size_t length, uint32_t *size, uint32_t *compressed) {
    size_t at = 0;
    while (at + 4 <= length) {
        unsigned id = UnzipGet16(extra + at), len = UnzipGet16(extra + at + 2);
        const uint8_t *field = extra + at + 4;
        if (at + 4 + len > length) return;
        at += 4 + len;
        if (id != 1) continue;
        size_t pos = 0;
        uint32_t *values[2] = {size, compressed};
        for (uint32_t *value : values) {
            if (*value != kSizeInExtra) continue;
            if (pos + 8 > len) return;
            if (UnzipGet32(field + pos + 4) == 0) *value = UnzipGet32(field + pos);
            pos += 8;
        }
        return;
    }
}

// Reads the local header of the current entry; for a spanned archive asks
// for the member's first disk. Answers 0, 3, 26, 29 or 48.
int readLocalHeader(UnzipContext *ctx, UnzipItemState *st, int64_t *dataStart) {
    const UnzipEntry *e = &ctx->arc.entry;
    uint8_t h[UNZIP_LOCAL_HEADER];
    bool spannedElsewhere = ctx->arc.multiVolume && e->diskStart != ctx->arc.curDisk;
    // The last segment of a split set (its other segments are files beside
    // it) reads as one archive, but a member on another segment is out of
    // reach; so is any other disk of a set on a drive that cannot change
    // disks.
    if (!ctx->arc.multiVolume && ctx->arc.end.storedDisk > 0 && e->diskStart != ctx->arc.end.storedDisk)
        return UNZIP_ERR_MULTIDISK;
    if (spannedElsewhere && !UnzipIsRemovable(ctx, UnzipDriveOf(ctx->arc.path))) return UNZIP_ERR_MULTIDISK;
    for (int prompts = 0;; ++prompts) {
        if (spannedElsewhere) {
            UnzipCloseArchive(ctx);
            int total = ctx->arc.end.thisDisk >= 0 ? ctx->arc.end.thisDisk + 1 : -1;
            int answer = total > 0 ? UnzipShowMessage(ctx, UNZIP_SHOW_DISK_OF, UNZIP_MB_OKCANCEL, e->diskStart + 1, total, "")
                                   : UnzipShowMessage(ctx, UNZIP_SHOW_DISK, UNZIP_MB_OKCANCEL, e->diskStart + 1, 0, "");
            if (answer != UNZIP_ID_OK || prompts >= UNZIP_MAX_DISK_PROMPTS) return UNZIP_ERR_USERCANCEL;
            if (UnzipOpenArchive(ctx) != 0) return UNZIP_ERR_OPEN;
        }
        bool ok = UnzipReadAt(ctx, e->localOffset, h, sizeof h) == 0 && UnzipGet32(h) == kLocalSignature;
        char localName[UNZIP_TEXT_MAX] = "";
        if (ok) {
            uint16_t nameLen = UnzipGet16(h + 26);
            uint8_t raw[UNZIP_TEXT_MAX];
            size_t readLen = nameLen < sizeof raw ? nameLen : sizeof raw - 1;
            ok = UnzipReadAt(ctx, e->localOffset + UNZIP_LOCAL_HEADER, raw, readLen) == 0;
            if (ok) UnzipCopyName(localName, sizeof localName, raw, readLen);
        }
        if (spannedElsewhere && (!ok || UnzipStrICmp(localName, ctx->arc.name) != 0)) continue;
        if (!ok) return UNZIP_ERR_STRUCTURE;
        break;
    }
    if (spannedElsewhere) ctx->arc.curDisk = e->diskStart;
    st->flags = UnzipGet16(h + 6);
    st->method = UnzipGet16(h + 8);
    st->time = UnzipGet16(h + 10);
    st->date = UnzipGet16(h + 12);
    st->crc = UnzipGet32(h + 14);
    st->compressedSize = UnzipGet32(h + 18);
    st->size = UnzipGet32(h + 22);
    if ((st->flags & 8) != 0) {
        st->crc = e->crc;
        st->compressedSize = e->compressedSize;
        st->size = e->size;
    }
    // A member written from a stream marks its local sizes 0xFFFFFFFF and
    // keeps them in its 64-bit extra field; the directory holds them too.
    if (st->compressedSize == kSizeInExtra || st->size == kSizeInExtra) {
        uint32_t size = e->size, compressed = e->compressedSize;
        uint16_t nameLength = 0;
        const uint8_t *name = UnzipEntryRawName(ctx, &nameLength);
        if (name != nullptr) sizesFromExtra(name + nameLength, e->extraLength, &size, &compressed);
        if (size == kSizeInExtra || compressed == kSizeInExtra) return UNZIP_ERR_STRUCTURE;
        st->size = size;
        st->compressedSize = compressed;
    }
    *dataStart = static_cast<int64_t>(e->localOffset) + UNZIP_LOCAL_HEADER + UnzipGet16(h + 26) + UnzipGet16(h + 28);
    return 0;
}

// The overwrite question for an existing target. Answers 0 to go on (the
// read-only attribute cleared when asked to), 48, 49, or 28.
int confirmOverwrite(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd, UnzipItemState *st) {
    uint32_t attr;
    if (UnzipOsGetAttributes(st->outName, &attr) != 0) return 0;  // not there
    bool clear = true;
    if (!ctx->overwriteAll) {
        if (cmd->quietFlag) return UNZIP_ERR_USERSKIP;
        // A folder, or a path whose attributes cannot be read, is a yes.
        if ((attr & UNZIP_ATTRIB_FOLDER) == 0) {
            char text[2 * UNZIP_TEXT_MAX];
            int id = (attr & UNZIP_ATTRIB_READONLY) != 0 ? UNZIP_MSG_READONLY : UNZIP_MSG_EXISTS;
            UnzipFormat(text, sizeof text, UnzipMessageText(ctx, id, 0), st->outName, 0, 0);
            int style = ctx->level == UNZIP_LEVEL_142 ? UNZIP_MB_CONFIRM : UNZIP_MB_YESNOCANCEL;
            int answer = UnzipShowMessage(ctx, UNZIP_SHOW_CONFIRM, style, 0, 0, text);
            clear = false;
            if (answer == UNZIP_ID_YES) {
                clear = true;
            } else if (answer == UNZIP_ID_IGNORE || answer == UNZIP_ANSWER_YESTOALL) {
                ctx->overwriteAll = 1;
                clear = true;
            } else if (answer == UNZIP_ID_NO) {
                return UNZIP_ERR_USERSKIP;
            } else if (answer == UNZIP_ID_CANCEL) {
                return UNZIP_ERR_USERCANCEL;
            } else if (answer == UNZIP_ANSWER_RENAME) {
                UnzipRenameDialog(ctx, st->outName, UnzipMessageText(ctx, UNZIP_MSG_RENAME, 1));
                if (st->outName[0] == '\0') return UNZIP_ERR_USERSKIP;
            }
        }
    }
    if (clear && (attr & UNZIP_ATTRIB_READONLY) != 0 && UnzipOsGetAttributes(st->outName, &attr) == 0)
        UnzipOsSetAttributes(st->outName, attr & ~(UNZIP_ATTRIB_READONLY | UNZIP_ATTRIB_FOLDER));
    return 0;
}

// Steps of the target before any data is read: rename hook, folders,
// self-extraction, overwrite. Answers 0 or an engine code.
int prepareTarget(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd, UnzipItemState *st) {
    if (cmd->lpRenameProc != nullptr) {
        char proposed[UNZIP_TEXT_MAX];
        UnzipStrCopy(proposed, sizeof proposed, st->target);
        cmd->lpRenameProc(proposed, cmd->lpRenameUserData);
        proposed[UNZIP_TEXT_MAX - 1] = '\0';
        UnzipStrCopy(st->target, sizeof st->target, proposed);
    }
    if (!makeFolders(st->target)) return UNZIP_ERR_CREATE;
    char full[UNZIP_TEXT_MAX];
    if (UnzipOsFullPath(st->target, full, sizeof full) == 0 && UnzipStrICmp(full, ctx->arc.path) == 0) {
        char text[2 * UNZIP_TEXT_MAX];
        UnzipStrCopy(text, sizeof text, UnzipMessageText(ctx, UNZIP_MSG_SELF, 0));
        UnzipLogError(ctx, text);
        if (!cmd->quietFlag) UnzipShowMessage(ctx, UNZIP_SHOW_WARNING, UNZIP_MB_OK, 0, 0, text);
        return UNZIP_ERR_USERSKIP;
    }
    UnzipStrCopy(st->outName, sizeof st->outName, st->target);
    if (UnzipEndsInSlash(st->target)) return 0;
    return confirmOverwrite(ctx, cmd, st);
}

// The 44 of an encrypted member: skip quietly, or ask whether to go on.
int askAfterBadKey(UnzipContext *ctx, const UNZIPCMDSTRUCT *cmd, const UnzipItemState *st) {
    if (cmd->quietFlag) return UNZIP_ERR_USERSKIP;
    char text[2 * UNZIP_TEXT_MAX];
    UnzipFormat(text, sizeof text, UnzipMessageText(ctx, UNZIP_MSG_ENCRYPTED, 0), st->target, 0, 0);
    int answer = UnzipShowMessage(ctx, UNZIP_SHOW_QUESTION, UNZIP_MB_OKCANCEL, 0, 0, text);
    return answer == UNZIP_ID_CANCEL ? UNZIP_ERR_KEY : UNZIP_ERR_USERSKIP;
}

void itemTexts(UnzipContext *ctx, const UNZIPCMDSTRUCT *cmd, const char *target, char *logLine, size_t cap) {
    int progressId = UNZIP_MSG_EXTRACTING, logId = UNZIP_MSG_EXTRACTED;
    if (cmd->testFlag && !memoryMode(ctx)) {
        progressId = UNZIP_MSG_TESTING;
        logId = UNZIP_MSG_TESTED;
    } else if (ctx->memMode == UNZIP_MEM_FILETOMEM || ctx->memMode == UNZIP_MEM_CALLBACK) {
        progressId = UNZIP_MSG_FILE_TO_MEMORY;
        logId = UNZIP_MSG_MEMORY;
    }
    UnzipFormat(ctx->io.itemText, sizeof ctx->io.itemText, UnzipMessageText(ctx, progressId, 0), target, 0, 0);
    UnzipFormat(logLine, cap, UnzipMessageText(ctx, logId, 1), target, 0, 0);
}

}  // namespace

int UnzipExtractItem(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd, int chosen) {
    UnzipItemState *st = UnzipItemStateOf(ctx);
    if (st == nullptr) return UNZIP_ERR_GLOBALMEM;
    st->fileWritten = 0;
    st->encrypted = 0;

    // 1. Destination.
    char dest[UNZIP_TEXT_MAX] = "";
    if (writesFile(ctx, cmd)) {
        UnzipStripQuotes(cmd->lpszDestination != nullptr ? cmd->lpszDestination : "", dest, sizeof dest);
        if (!UnzipEndsInSlash(dest)) UnzipStrAppend(dest, sizeof dest, "\\");
    }

    // 2. The member.
    int code = UnzipPrepareArchive(ctx, ctx->cmdPath);
    if (code != 0) return code;
    if (UnzipOpenArchive(ctx) != 0) return UNZIP_ERR_OPEN;
    if (!chosen) {
        code = UnzipReadEndRecord(ctx, 0);
        if (code != 0) return code;
        if (cmd->index < 0 || cmd->index > ctx->arc.end.totalEntries - 1) return UNZIP_ERR_INDEX;
        ctx->arc.cursor = cmd->index;
        if (UnzipNextEntry(ctx) != 0) return UNZIP_ERR_SYNTAX;
    }
    if (UnzipEntryNameCheck(ctx) != 0) return UNZIP_ERR_STRUCTURE;
    char name[UNZIP_TEXT_MAX];
    UnzipStrCopy(name, sizeof name, ctx->arc.name);
    for (char *p = name; *p != '\0'; ++p)
        if (*p == '/') *p = '\\';
    if (cmd->noDirectoryNamesFlag) memmove(name, UnzipFilePart(name), strlen(UnzipFilePart(name)) + 1);

    // A name that would lead out of the destination is refused; the other
    // members still extract. A NUL inside the stored name would cut it to
    // another name than the one listed, so such a name is refused too.
    uint16_t rawLength = 0;
    const uint8_t *raw = UnzipEntryRawName(ctx, &rawLength);
    bool cutByNul = raw != nullptr && memchr(raw, '\0', rawLength) != nullptr;
    if (writesFile(ctx, cmd) && (cutByNul || !MemberNameIsSafe(name))) {
        warnItem(ctx, cmd, UNZIP_ERR_STRUCTURE, ctx->arc.name);
        return UNZIP_ERR_STRUCTURE;
    }
    UnzipStrCopy(st->target, sizeof st->target, dest);
    if (UnzipStrAppend(st->target, sizeof st->target, name) != 0) return UNZIP_ERR_CREATE;

    // 3. Target, folders and overwrite.
    if (writesFile(ctx, cmd)) {
        code = prepareTarget(ctx, cmd, st);
        if (code != 0) return code;
    } else {
        UnzipStrCopy(st->outName, sizeof st->outName, st->target);
    }

    // 6. Encryption and method.
    const UnzipEntry *e = &ctx->arc.entry;
    st->encrypted = (e->flags & 1) != 0;
    if (e->method >= 9) return UNZIP_ERR_METHOD;

    // 7. Local header; 8. the data handle.
    int64_t dataStart = 0;
    code = readLocalHeader(ctx, st, &dataStart);
    if (code == UNZIP_ERR_MULTIDISK) warnItem(ctx, cmd, code, ctx->arc.name);
    if (code != 0) return code;
    UnzipOsClose(st->data);
    st->data = UnzipSys()->openRead(ctx->arc.path);
    UnzipCloseArchive(ctx);
    if (st->data == nullptr) return UNZIP_ERR_NOTFOUND;

    // 9. Progress and log texts.
    char logLine[2 * UNZIP_TEXT_MAX];
    itemTexts(ctx, cmd, st->target, logLine, sizeof logLine);
    ctx->io.itemSize = st->size;

    // 10. Folder members are done once their folders exist.
    if (writesFile(ctx, cmd) && UnzipEndsInSlash(st->target)) {
        code = 0;
    } else {
        st->keepAttributes = e->externalAttr & (UNZIP_ATTRIB_READONLY | UNZIP_ATTRIB_HIDDEN | UNZIP_ATTRIB_SYSTEM);
        st->dosDateTime = cmd->lpRenameProc != nullptr ? static_cast<uint32_t>(e->date) << 16 | e->time
                                                       : static_cast<uint32_t>(st->date) << 16 | st->time;
        code = extractData(ctx, cmd, st, dataStart);
        // 11. A missing or wrong password.
        if (code == UNZIP_ERR_KEY) code = askAfterBadKey(ctx, cmd, st);
    }
    if (code == 0) UnzipLogActivity(ctx, logLine);

    // 12. Close the data handle.
    UnzipOsClose(st->data);
    st->data = nullptr;
    return code;
}
