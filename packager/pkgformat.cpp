// The package format: trailer, body and extra-file area read from bytes
// that may be damaged, and packages encoded field by field.
#include <stdio.h>
#include <string.h>

#include "pkg.h"
#include "pkgfile.h"

namespace {

// Packages are built and taken apart here as one run of bytes: stub, body, extra-file area, and a
// trailer with the area size, stub size and checksum. Reading starts at the trailer, because only
// its sizes tell where the body and the area begin. Reader then walks each of them in the order
// PkgEncode writes, so a field added to one side must be added at the same place in the other.
// Numbers are little-endian throughout.
uint32_t getU32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A cursor over [pos, end) that refuses to step past its end.
struct Reader {
    const uint8_t *data;
    // pos never exceeds end. The checks rely on that: end - pos cannot wrap, whereas pos + n could
    // with a huge length from a damaged file.
    size_t pos, end;

    bool u32(uint32_t *v) {
        if (end - pos < 4) return false;
        *v = getU32(data + pos);
        pos += 4;
        return true;
    }
    bool skip(uint32_t n) {
        if (end - pos < n) return false;
        pos += n;
        return true;
    }
    // A counted string: a length with its NUL, then that many bytes.
    bool text(PkgText *t) {
        // 0 means absent and 1 means present but empty; "abc" is stored with length 4.
        uint32_t length;
        if (!u32(&length)) return false;
        t->present = length != 0;
        t->text.clear();
        if (length == 0) return true;
        if (end - pos < length || data[pos + length - 1] != '\0') return false;
        // Copies up to the first NUL, which the check above guarantees within the range. The
        // cursor still moves by the full length.
        t->text.assign((const char *)data + pos);
        pos += length;
        return true;
    }
    // A name ended by a NUL inside the reader's range.
    bool name(std::string *s) {
        const void *nul = memchr(data + pos, '\0', end - pos);
        if (nul == nullptr) return false;
        const size_t length = (const uint8_t *)nul - (data + pos);
        s->assign((const char *)data + pos, length);
        pos += length + 1;
        return true;
    }
};

void putU32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

void putText(std::vector<uint8_t> &out, const PkgText &t) {
    if (!t.present) {
        putU32(out, 0);
        return;
    }
    putU32(out, (uint32_t)t.text.size() + 1);
    out.insert(out.end(), t.text.begin(), t.text.end());
    out.push_back(0);
}

}  // namespace

uint32_t PkgByteSum(const uint8_t *data, size_t count) {
    uint32_t sum = 0;
    // Wraps modulo 2^32 on large input.
    for (size_t i = 0; i < count; i++) sum += data[i];
    return sum;
}

bool PkgReadTrailer(const uint8_t *data, size_t size, PkgTrailer *trailer) {
    if (size < PKG_TRAILER_BYTES) return false;
    const uint8_t *t = data + size - PKG_TRAILER_BYTES;
    trailer->areaSize = getU32(t);
    trailer->stubSize = getU32(t + 4);
    trailer->checksum = getU32(t + 8);
    const size_t room = size - PKG_TRAILER_BYTES;
    // The stub is checked first so that the subtraction cannot wrap. With 100 bytes of room and a
    // stub of 60, the area may take up to 40.
    return trailer->stubSize <= room && trailer->areaSize <= room - trailer->stubSize;
}

bool PkgRead(const uint8_t *data, size_t size, PkgPackage *package) {
    PkgTrailer &trailer = package->trailer;
    if (!PkgReadTrailer(data, size, &trailer)) return false;
    const size_t areaStart = size - PKG_TRAILER_BYTES - trailer.areaSize;

    PkgBody &body = package->body;
    // The trailer check guarantees that the stub ends at or before areaStart. Bytes left between
    // the body's last field and the area are not looked at.
    Reader r = {data, trailer.stubSize, areaStart};
    if (!r.u32(&body.lang) || !r.u32(&body.flags) || !r.text(&body.previousGame) || !r.text(&body.game) ||
        !r.u32(&body.installerSize))
        return false;
    // Only the position is kept, as with the extra files below, so the caller needs the same bytes
    // to get at the contents.
    body.installerOffset = r.pos;
    if (!r.skip(body.installerSize) || !r.text(&body.exe2) || !r.text(&body.dataFolder)) return false;

    package->extras.clear();
    if (trailer.areaSize == 0) return true;
    Reader a = {data, areaStart, size - PKG_TRAILER_BYTES};
    uint32_t count;
    if (!a.u32(&count)) return false;
    // Each entry takes at least a NUL and a size: a count beyond that is a
    // lie, refused before anything is set aside for it.
    if (count > (a.end - a.pos) / 5) return false;
    package->extras.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        PkgExtraFile f;
        if (!a.name(&f.name) || !a.u32(&f.size)) return false;
        f.offset = a.pos;
        if (!a.skip(f.size)) return false;
        package->extras.push_back(f);
    }
    return true;
}

bool PkgChecksumMatches(const uint8_t *data, size_t size) {
    if (size < 4) return false;
    // The sum covers everything before the last four bytes, the trailer's two sizes included.
    return PkgByteSum(data, size - 4) == getU32(data + size - 4);
}

std::vector<uint8_t> PkgEncode(const std::vector<uint8_t> &stub, const PkgBody &body,
                               const std::vector<uint8_t> &installer) {
    std::vector<uint8_t> out(stub);
    putU32(out, body.lang);
    putU32(out, body.flags);
    putText(out, body.previousGame);
    putText(out, body.game);
    putU32(out, (uint32_t)installer.size());
    out.insert(out.end(), installer.begin(), installer.end());
    putText(out, body.exe2);
    putText(out, body.dataFolder);
    // The area size is 0, as a newly encoded package has no extra files.
    putU32(out, 0);
    putU32(out, (uint32_t)stub.size());
    // The sum is taken before putU32 adds its own bytes, which is the range PkgChecksumMatches
    // adds up.
    putU32(out, PkgByteSum(out.data(), out.size()));
    return out;
}

// Sums the first `count` bytes but appends at the end of the file. PkgChecksumMatches covers the
// same range only when `count` is the file's whole length.
bool PkgChecksumAppend(const char *path, size_t count) {
    std::vector<uint8_t> bytes;
    if (!PkgReadFile(path, &bytes) || bytes.size() < count) return false;
    std::vector<uint8_t> sum;
    putU32(sum, PkgByteSum(bytes.data(), count));
    FILE *f = fopen(path, "ab");
    if (f == nullptr) return false;
    const bool written = fwrite(sum.data(), 1, 4, f) == 4;
    // fclose comes first so that the file is closed even after a short write, and a failed flush
    // counts as failure.
    return fclose(f) == 0 && written;
}

void PkgAppendU32(std::vector<uint8_t> &out, uint32_t v) { putU32(out, v); }
