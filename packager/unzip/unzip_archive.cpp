// Finding a zip archive's end record, loading its central directory into
// the item list and walking the entries.
#include "unzip_archive.h"

#include <stdlib.h>
#include <string.h>

#include "unzip_message.h"
#include "unzip_text.h"
#include "unzip_sys.h"

namespace {

// Scans the tail of a zip file for its end record, copies the central directory's raw headers into
// one growing block, and decodes them one at a time as a walk asks for them. The state lives in
// ctx->arc: loaded means the end record is held, dirLoaded that the headers are held, cursor is
// the entry to decode next and current the one last decoded. The end record must be read before
// UnzipNextEntry, because it supplies the directory's offset and entry count. UnzipNextEntry loads
// the directory on first use, prompting for disks when it spans several.
const uint32_t kSigLocal = 0x04034B50;    // 'P','K',3,4
const uint32_t kSigCentral = 0x02014B50;  // 'P','K',1,2
// The comment length is a 16-bit field, so a comment can push the end record at most 65535 bytes
// away from the end of the file.
const int64_t kSearchWindow = UNZIP_END_RECORD + 65535 + UNZIP_END_RECORD;
const int kNoMemory = -2;  // UnzipLoadCentralDir: the item list could not grow


bool isEndSignature(const uint8_t *p) { return p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6; }

// Sequential reads through the archive in large loads, so that a directory
// of many entries costs few system calls.
struct DirReader {
    UnzipOsFile *f;
    uint8_t *buf;
    // Bytes buf[pos..len) are loaded but not yet delivered. pos == len, also the starting state,
    // means the next request has to load.
    size_t pos;
    size_t len;
    bool failed;
};
const size_t kReaderSize = 64 * 1024;

// Reads n bytes; answers the count delivered (short at the end of the file).
size_t readerGet(DirReader *r, uint8_t *out, size_t n) {
    // A request may straddle two loads: with 10 bytes left and 46 wanted, the first pass copies
    // 10, the second refills the buffer and copies the other 36.
    size_t got = 0;
    while (got < n) {
        if (r->pos == r->len) {
            int64_t k = UnzipSys()->read(r->f, r->buf, kReaderSize);
            if (k <= 0) {
                if (k < 0) r->failed = true;
                break;
            }
            r->pos = 0;
            r->len = (size_t)k;
        }
        size_t take = r->len - r->pos;
        if (take > n - got) take = n - got;
        memcpy(out + got, r->buf + r->pos, take);
        r->pos += take;
        got += take;
    }
    return got;
}

// Doubles the capacity until need fits, so appending many headers costs few reallocations: a need
// of 200,000 goes 65,536, 131,072, 262,144. On failure the old pointer and capacity stay in place.
// On success the block may have moved, so pointers into items must not be kept across a call.
bool growItems(UnzipArchive *arc, size_t need) {
    if (need <= arc->itemsCap) return true;
    size_t cap = arc->itemsCap ? arc->itemsCap : 64 * 1024;
    while (cap < need) cap *= 2;
    uint8_t *p = static_cast<uint8_t *>(UnzipMemResize(arc->items, cap));
    if (p == nullptr) return false;
    arc->items = p;
    arc->itemsCap = cap;
    return true;
}

bool growOffsets(UnzipArchive *arc, uint32_t slots) {
    if (slots <= arc->offsetsCap) return true;
    uint32_t cap = arc->offsetsCap ? arc->offsetsCap : 256;
    while (cap < slots) cap *= 2;
    uint32_t *p = static_cast<uint32_t *>(UnzipMemResize(arc->offsets, (size_t)cap * sizeof *p));
    if (p == nullptr) return false;
    // Only the added slots are cleared; the offsets already recorded lie below the old capacity
    // and must survive.
    memset(p + arc->offsetsCap, 0, (size_t)(cap - arc->offsetsCap) * sizeof *p);
    arc->offsets = p;
    arc->offsetsCap = cap;
    return true;
}

// Offsets count from the header's signature, so the first field sits at 4. The caller must supply
// a whole fixed-size header; the loader stores nothing shorter.
void decodeEntry(const uint8_t *h, UnzipEntry *e) {
    e->versionMade = UnzipGet16(h + 4);
    e->versionNeeded = UnzipGet16(h + 6);
    e->flags = UnzipGet16(h + 8);
    e->method = UnzipGet16(h + 10);
    e->time = UnzipGet16(h + 12);
    e->date = UnzipGet16(h + 14);
    e->crc = UnzipGet32(h + 16);
    e->compressedSize = UnzipGet32(h + 20);
    e->size = UnzipGet32(h + 24);
    e->nameLength = UnzipGet16(h + 28);
    e->extraLength = UnzipGet16(h + 30);
    e->commentLength = UnzipGet16(h + 32);
    e->diskStart = UnzipGet16(h + 34);
    e->internalAttr = UnzipGet16(h + 36);
    e->externalAttr = UnzipGet32(h + 38);
    e->localOffset = UnzipGet32(h + 42);
}

// Notes which file the held directory came from. UnzipPrepareArchive compares path, size and write
// time with this to decide whether the directory still applies.
void rememberLoaded(UnzipArchive *arc) {
    UnzipStrCopy(arc->loadedPath, sizeof arc->loadedPath, arc->path);
    arc->loadedInfo = arc->info;
}

// Loads the directory of a spanned set disk by disk, asking for each.
int loadSpannedDirectory(UnzipContext *ctx) {
    UnzipArchive *arc = &ctx->arc;
    // UnzipReadEndRecord sets thisDisk to -1 when it met a disk of the set without finding an end
    // record; the number of disks is then unknown as well.
    bool countUnknown = arc->end.thisDisk < 0;
    bool totalUnknown = arc->end.totalEntries == UNZIP_TOTAL_UNKNOWN;
    int64_t sum = 0;
    bool first = true;
    int tries = 0;  // prompts for the disk now asked for
    // A retry uses continue without advancing disk, so the same disk is asked for again. Disk
    // numbers are 16-bit fields, hence the upper bound.
    for (int disk = arc->end.startDisk; disk <= 0xFFFF;) {
        // UnzipOpenArchive does nothing while a handle is open, so without this close the loop
        // would go on reading the previous disk.
        UnzipCloseArchive(ctx);
        // A disk that cannot be opened or read is asked for again, but not
        // without end.
        if (tries++ >= UNZIP_MAX_DISK_PROMPTS) return UNZIP_ERR_STRUCTURE;
        // With an unknown count the first disk is already in place, since its leading central
        // header brought us here; it is prompted for only on a retry.
        if (!(countUnknown && first)) {
            int answer = countUnknown
                             ? UnzipShowMessage(ctx, UNZIP_SHOW_DISK, UNZIP_MB_OKCANCEL, disk + 1, 0, nullptr)
                             : UnzipShowMessage(ctx, UNZIP_SHOW_DISK_OF, UNZIP_MB_OKCANCEL, disk + 1,
                                                arc->end.thisDisk + 1, nullptr);
            if (answer != UNZIP_ID_OK) return UNZIP_ERR_USERCANCEL;
        }
        first = false;
        if (UnzipOpenArchive(ctx) != 0) {
            if (UnzipShowMessage(ctx, UNZIP_SHOW_OPEN_ERROR, UNZIP_MB_OKCANCEL, 0, 0, nullptr) == UNZIP_ID_OK)
                continue;
            return UNZIP_ERR_USERCANCEL;
        }
        int n = UnzipLoadCentralDir(ctx, disk == arc->end.startDisk);
        if (n == kNoMemory) return UNZIP_ERR_GLOBALMEM;
        // Zero entries is treated like a read failure, since a disk that adds nothing cannot move
        // the directory forward.
        if (n <= 0) {
            UnzipShowMessage(ctx, UNZIP_SHOW_READ_ERROR, UNZIP_MB_OK, 0, 0, nullptr);
            continue;
        }
        arc->curDisk = disk;
        sum += n;
        // The loader changes an unknown total to 0 when it meets a local header, and that change
        // is the signal here. If one disk gave 40 entries and the next 25 before the local header,
        // the total becomes 65.
        if (totalUnknown && arc->end.totalEntries != UNZIP_TOTAL_UNKNOWN) {
            arc->end.totalEntries = (int32_t)sum;  // a local header ended the directory
            break;
        }
        if ((int64_t)arc->held >= arc->end.totalEntries) break;
        ++disk;
        tries = 0;
    }
    if (totalUnknown && arc->end.totalEntries == UNZIP_TOTAL_UNKNOWN) arc->end.totalEntries = (int32_t)sum;
    if ((int64_t)arc->held < arc->end.totalEntries) return UNZIP_ERR_STRUCTURE;
    return 0;
}

}  // namespace

// The option bit overrides the drive type, so disk prompts can be had for an archive on a fixed
// drive too.
int UnzipIsRemovable(const UnzipContext *ctx, int drive) {
    return (ctx->subOptions & UNZIP_OPT_REMOVABLE) || UnzipOsDriveIsRemovable(drive);
}

int UnzipPrepareArchive(UnzipContext *ctx, const char *name) {
    UnzipArchive *arc = &ctx->arc;
    if (!ctx->extractLoop) {
        ctx->io.abort = 0;
        ctx->io.overrun = 0;
        UnzipFileInfo info;
        if (name == nullptr || UnzipOsFileInfoOf(name, &info) != 0 || info.size == 0 ||
            info.mode != UNZIP_MODE_FILE || strlen(name) >= sizeof arc->path)
            return UNZIP_ERR_NOTFOUND;
        bool sameName = UnzipStrICmp(name, arc->path) == 0;
        // The open handle belongs to the old path, and UnzipOpenArchive would keep using it under
        // the new name.
        if (!sameName) UnzipCloseArchive(ctx);
        UnzipStrCopy(arc->path, sizeof arc->path, name);
        // In memory-to-memory mode and for a multi-volume set, the file found now need not match
        // the one recorded. Taking the recorded information makes the size and time tests below
        // pass, so only a different path drops the directory.
        if ((ctx->memMode == UNZIP_MEM_MEMTOMEM || arc->multiVolume) && arc->loaded) arc->info = arc->loadedInfo;
        else arc->info = info;
        if (arc->loaded && (UnzipStrICmp(arc->path, arc->loadedPath) != 0 ||
                            arc->info.size != arc->loadedInfo.size ||
                            arc->info.writeTime != arc->loadedInfo.writeTime)) {
            UnzipCloseArchive(ctx);
            UnzipDropDirectory(ctx);
        }
    }
    if (ctx->io.inBuf == nullptr) ctx->io.inBuf = static_cast<uint8_t *>(UnzipMemZero(UNZIP_INBUF_ALLOC));
    if (ctx->io.outBuf == nullptr) ctx->io.outBuf = static_cast<uint8_t *>(UnzipMemZero(UNZIP_OUTBUF_ALLOC));
    if (ctx->io.inBuf == nullptr || ctx->io.outBuf == nullptr) {
        // Callers get both buffers or neither, so a half-finished allocation is released as well.
        UnzipFreeBuffers(ctx);
        return UNZIP_ERR_LOCALMEM;
    }
    return 0;
}

int UnzipOpenArchive(UnzipContext *ctx) {
    if (ctx->arc.handle != nullptr) return 0;
    ctx->arc.handle = UnzipSys()->openRead(ctx->arc.path);
    return ctx->arc.handle != nullptr ? 0 : UNZIP_ERR_OPEN;
}

void UnzipCloseArchive(UnzipContext *ctx) {
    UnzipOsClose(ctx->arc.handle);
    // Clearing the handle is what makes the next UnzipOpenArchive open arc.path again.
    ctx->arc.handle = nullptr;
}

int UnzipReadByte(UnzipContext *ctx) {
    uint8_t b;
    return UnzipSys()->read(ctx->arc.handle, &b, 1) == 1 ? b : -1;
}

int UnzipReadAt(UnzipContext *ctx, int64_t offset, void *buffer, size_t n) {
    if (UnzipOsSeek(ctx->arc.handle, offset) != offset) return -1;
    return UnzipSys()->read(ctx->arc.handle, buffer, n) == (int64_t)n ? 0 : -1;
}

// The window holds the last 65,579 bytes: room for the longest comment
// between the end record and the end of the file. It is scanned backwards in
// 18-byte rounds, each round from low to high; the first round stops where a
// signature would run past the end.
int64_t UnzipFindEndRecord(UnzipContext *ctx, int secondTry) {
    if (UnzipOpenArchive(ctx) != 0) return -1;
    int64_t size = UnzipOsFileSize(ctx->arc.handle);
    if (size < 0) return -1;
    int64_t window = size < kSearchWindow ? size : kSearchWindow;
    int64_t base = size - window;
    // An empty file still asks for one byte, so that a null answer can only mean out of memory.
    uint8_t *buf = static_cast<uint8_t *>(UnzipMemAlloc(window > 0 ? (size_t)window : 1));
    if (buf == nullptr) return -4;
    if (window > 0 && UnzipReadAt(ctx, base, buf, (size_t)window) != 0) {
        UnzipMemFree(buf);
        return -1;
    }
    int64_t found = -1;
    // With a window of 100, the first round tests 82 to 96, the last place where four bytes fit,
    // the next 64 to 81, and so on down to 10. The start after that would be -8; it is raised to
    // 0, and that final round tests a few positions twice. The p + 4 test matters for windows
    // shorter than a round.
    int64_t start = window - 18;
    for (bool firstRound = true; found < 0; firstRound = false) {
        bool last = start <= 0;
        if (start < 0) start = 0;
        int64_t count = firstRound ? 15 : 18;
        for (int64_t p = start; p < start + count && p + 4 <= window; ++p) {
            if (isEndSignature(buf + p)) {
                found = base + p;
                break;
            }
        }
        if (last) break;
        start -= 18;
    }
    if (found >= 0) {
        UnzipMemFree(buf);
        return found;
    }
    // When the window covers the whole file its first bytes are already in buf; otherwise the
    // front of the file needs a read of its own.
    bool centralFirst = size >= 4 && window == size && UnzipGet32(buf) == kSigCentral;
    if (window < size) {
        uint8_t head[4];
        centralFirst = UnzipReadAt(ctx, 0, head, 4) == 0 && UnzipGet32(head) == kSigCentral;
    }
    UnzipMemFree(buf);
    // On a fixed drive there is no other disk to ask for, so a missing end record is final.
    if (!UnzipIsRemovable(ctx, UnzipDriveOf(ctx->arc.path))) return -1;
    return (!secondTry && centralFirst) ? -3 : -2;
}

int UnzipReadEndRecord(UnzipContext *ctx, int secondTry) {
    UnzipArchive *arc = &ctx->arc;
    // A held record is answered without touching the file; UnzipDropDirectory is what forces a
    // fresh read.
    if (arc->loaded) return 0;
    arc->endOffset = -1;
    arc->multiVolume = 0;
    if (UnzipOpenArchive(ctx) != 0) return UNZIP_ERR_OPEN;
    int64_t at;
    for (int prompts = 0;; ++prompts) {
        at = UnzipFindEndRecord(ctx, secondTry);
        if (at >= 0) break;
        if (at == -4) return UNZIP_ERR_GLOBALMEM;
        if (at == -1) return UNZIP_ERR_STRUCTURE;
        if (at == -3) {
            // Zeroing sets startDisk and dirOffset to 0, so loading begins at the front of this
            // disk, where the central header was seen. thisDisk = -1 then differs from startDisk,
            // which sends UnzipNextEntry down the spanned path.
            memset(&arc->end, 0, sizeof arc->end);
            arc->end.thisDisk = -1;
            arc->end.totalEntries = UNZIP_TOTAL_UNKNOWN;
            arc->loaded = 1;
            arc->multiVolume = 1;
            arc->curDisk = 0;
            rememberLoaded(arc);
            int code = UnzipNextEntry(ctx);
            // Counting the set made its first entry current; the walk still
            // starts at the first entry.
            arc->cursor = 0;
            arc->current = -1;
            return code;
        }
        UnzipCloseArchive(ctx);
        if (prompts >= UNZIP_MAX_DISK_PROMPTS) return UNZIP_ERR_STRUCTURE;
        if (UnzipShowMessage(ctx, UNZIP_SHOW_DISK, UNZIP_MB_OKCANCEL, 0, -1, nullptr) != UNZIP_ID_OK)
            return UNZIP_ERR_USERCANCEL;
        // From now on a disk that starts with a central header answers -2 instead of -3, so the
        // user is asked again for the last disk.
        secondTry = 1;
    }
    uint8_t r[18];
    if (UnzipReadAt(ctx, at + 4, r, sizeof r) != 0) return UNZIP_ERR_STRUCTURE;
    UnzipEndRecord *e = &arc->end;
    e->thisDisk = UnzipGet16(r);
    e->storedDisk = e->thisDisk;
    e->startDisk = UnzipGet16(r + 2);
    e->entriesHere = UnzipGet16(r + 4);
    e->totalEntries = UnzipGet16(r + 6);
    e->dirSize = UnzipGet32(r + 8);
    e->dirOffset = UnzipGet32(r + 12);
    e->commentLength = UnzipGet16(r + 16);
    // A nonzero disk number alone does not make a set. On a fixed drive, with thisDisk 3,
    // startDisk 3 and both counts 12, the whole directory is in this file, so both numbers become
    // 0 and it is read as a single archive; storedDisk keeps the 3.
    if (e->thisDisk != 0) {
        if (UnzipIsRemovable(ctx, UnzipDriveOf(arc->path)) || e->thisDisk != e->startDisk ||
            e->entriesHere != e->totalEntries) {
            arc->multiVolume = 1;
        } else {
            e->thisDisk = 0;
            e->startDisk = 0;
        }
    } else if (e->startDisk != 0 && e->entriesHere == e->totalEntries) {
        // The counts show that the directory is complete here. Equal disk numbers let
        // UnzipNextEntry load it in one go.
        e->startDisk = 0;
    }
    arc->curDisk = e->thisDisk;
    arc->endOffset = at;
    arc->loaded = 1;
    rememberLoaded(arc);
    return 0;
}

int UnzipLoadCentralDir(UnzipContext *ctx, int firstDisk) {
    UnzipArchive *arc = &ctx->arc;
    if (UnzipOpenArchive(ctx) != 0) return -1;
    if (firstDisk) {
        arc->held = 0;
        arc->itemsUsed = 0;
        arc->cursor = 0;
        arc->current = -1;
        arc->dirLoaded = 0;
        if (!growOffsets(arc, 1)) return kNoMemory;
        // offsets holds held + 1 values: entry i starts at offsets[i], and the last value is the
        // end of the used bytes.
        arc->offsets[0] = 0;
        if (UnzipOsSeek(arc->handle, arc->end.dirOffset) != (int64_t)arc->end.dirOffset) return 0;
    } else if (UnzipOsSeek(arc->handle, 0) != 0) {
        return 0;
    }
    uint32_t heldBefore = arc->held;
    size_t usedBefore = arc->itemsUsed;
    DirReader r = {arc->handle, static_cast<uint8_t *>(UnzipMemAlloc(kReaderSize)), 0, 0, false};
    if (r.buf == nullptr) return kNoMemory;
    int result = 0;
    while ((int64_t)arc->held < arc->end.totalEntries) {
        uint8_t h[UNZIP_CENTRAL_HEADER];
        // A short header ends this disk without an error; the caller decides from the count
        // whether the directory is complete.
        if (readerGet(&r, h, sizeof h) != sizeof h) break;
        uint32_t sig = UnzipGet32(h);
        if (sig == kSigLocal && arc->end.totalEntries == UNZIP_TOTAL_UNKNOWN) {
            arc->end.totalEntries = 0;
            break;
        }
        if (sig != kSigCentral) break;
        size_t var = (size_t)UnzipGet16(h + 28) + UnzipGet16(h + 30) + UnzipGet16(h + 32);
        // An entry keeps its header, name, extra field and comment together. With a 46-byte header
        // and a 9-byte name alone, the first entry takes 55 bytes and the second starts at offset
        // 55.
        size_t need = arc->itemsUsed + sizeof h + var;
        // Offsets are stored in 32 bits, so the list must not grow past what they can address.
        if (need > UINT32_MAX) {
            result = -1;
            break;
        }
        // The end offset is written at index held + 1, which takes held + 2 slots.
        if (!growItems(arc, need) || !growOffsets(arc, arc->held + 2)) {
            result = kNoMemory;
            break;
        }
        memcpy(arc->items + arc->itemsUsed, h, sizeof h);
        if (readerGet(&r, arc->items + arc->itemsUsed + sizeof h, var) != var) {
            result = -1;
            break;
        }
        // The entry counts only once all its bytes have arrived; a break before this point leaves
        // the list as it was.
        arc->itemsUsed = need;
        ++arc->held;
        arc->offsets[arc->held] = (uint32_t)need;
    }
    UnzipMemFree(r.buf);
    if (result < 0) {
        // Keep what earlier disks delivered, so that a retried disk is not counted twice.
        arc->held = heldBefore;
        arc->itemsUsed = usedBefore;
        return result;
    }
    return (int)(arc->held - heldBefore);
}

int UnzipNextEntry(UnzipContext *ctx) {
    UnzipArchive *arc = &ctx->arc;
    if (!arc->dirLoaded) {
        // Loading restarts the item list; the entry asked for stays asked for.
        int64_t wanted = arc->cursor;
        // The directory lies on one disk, so a single load must deliver exactly the promised
        // number of entries. Fewer entries or a failure is a structure error.
        if (arc->end.thisDisk == arc->end.startDisk) {
            int n = UnzipLoadCentralDir(ctx, 1);
            if (n == kNoMemory) return UNZIP_ERR_GLOBALMEM;
            if (n != arc->end.totalEntries) {
                UnzipShowMessage(ctx, UNZIP_SHOW_READ_ERROR, UNZIP_MB_OK, 0, 0, nullptr);
                return UNZIP_ERR_STRUCTURE;
            }
        } else {
            int code = loadSpannedDirectory(ctx);
            if (code != 0) return code;
            arc->loadedInfo = arc->info;
        }
        arc->dirLoaded = 1;
        arc->cursor = wanted;
    }
    if (arc->cursor < 0 || arc->cursor >= (int64_t)arc->held || arc->cursor >= arc->end.totalEntries)
        return UNZIP_ERR_EOF;
    const uint8_t *h = arc->items + arc->offsets[arc->cursor];
    decodeEntry(h, &arc->entry);
    arc->nameTooLong = UnzipCopyName(arc->name, sizeof arc->name, h + UNZIP_CENTRAL_HEADER,
                                     arc->entry.nameLength);
    arc->current = arc->cursor;
    ++arc->cursor;
    return 0;
}

// The pointer leads into the item list and is good only until the directory is reloaded or
// dropped. When NULL is answered, length is left unset.
const uint8_t *UnzipEntryRawName(const UnzipContext *ctx, uint16_t *length) {
    const UnzipArchive *arc = &ctx->arc;
    if (arc->current < 0 || arc->current >= (int64_t)arc->held) return nullptr;
    const uint8_t *h = arc->items + arc->offsets[arc->current];
    *length = UnzipGet16(h + 28);
    return h + UNZIP_CENTRAL_HEADER;
}

int UnzipEntryNameCheck(const UnzipContext *ctx) {
    return ctx->arc.current >= 0 && !ctx->arc.nameTooLong ? 0 : UNZIP_ERR_STRUCTURE;
}

void UnzipFreeBuffers(UnzipContext *ctx) {
    UnzipMemFree(ctx->io.inBuf);
    UnzipMemFree(ctx->io.outBuf);
    ctx->io.inBuf = nullptr;
    ctx->io.outBuf = nullptr;
}

// Since the buffers go too, UnzipPrepareArchive must run again before anything uses them.
void UnzipWalkReset(UnzipContext *ctx) {
    ctx->arc.cursor = 0;
    ctx->arc.current = -1;
    ctx->arc.memberIndex = 0;
    UnzipFreeBuffers(ctx);
}

void UnzipDropDirectory(UnzipContext *ctx) {
    UnzipArchive *arc = &ctx->arc;
    UnzipMemFree(arc->items);
    UnzipMemFree(arc->offsets);
    arc->items = nullptr;
    arc->offsets = nullptr;
    // The capacities must fall to zero along with the pointers, or growItems and growOffsets would
    // report room in blocks already released. The archive handle is not closed here; that is left
    // to the caller.
    arc->itemsUsed = arc->itemsCap = 0;
    arc->held = arc->offsetsCap = 0;
    arc->dirLoaded = 0;
    arc->loaded = 0;
    arc->multiVolume = 0;
    arc->curDisk = 0;
    arc->cursor = 0;
    arc->current = -1;
    arc->memberIndex = 0;
    arc->loadedPath[0] = '\0';
    memset(&arc->end, 0, sizeof arc->end);
    arc->endOffset = -1;
}
