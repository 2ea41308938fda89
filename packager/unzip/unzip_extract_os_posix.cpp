// Portable substitute for extraction's platform needs (see
// unzip_extract_os.h).
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include "unzip_extract_os.h"
#include "unzip_sys.h"

// Does extraction's file work with POSIX calls. Every path given passes through nativePath, and
// one that does not fit its 4096-byte buffer fails like a failed system call. An output file is a
// heap record from UnzipOsCreateOutput that UnzipOsCloseOutput frees; it keeps the converted path
// because the time stamp is set by name, after the descriptor is closed.
struct UnzipOutFile {
    int fd;
    char path[4096];
};

namespace {

// Windows-style path to the native one; false when it does not fit.
bool nativePath(const char *path, char *out, size_t cap) {
    size_t n = strlen(path);
    if (n + 1 > cap) return false;
    // Running to i == n copies the terminating NUL too.
    for (size_t i = 0; i <= n; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
    return true;
}

// DOS years count from 1980 and tm_year from 1900, hence the 80; seconds are stored halved.
// 0x58216000 gives year 44, month 1, day 1, hour 12: noon on 1 January 2024, local time.
time_t timeOfDos(uint32_t dos) {
    struct tm t = {};
    t.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    t.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    t.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    t.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    t.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    t.tm_sec = static_cast<int>((dos & 0x1F) * 2);
    // Negative lets mktime work out whether daylight saving applied on that date.
    t.tm_isdst = -1;
    return mktime(&t);
}

}  // namespace

UnzipOutFile *UnzipOsCreateOutput(const char *path) {
    UnzipOutFile *f = static_cast<UnzipOutFile *>(UnzipMemAlloc(sizeof *f));
    if (f == nullptr) return nullptr;
    if (!nativePath(path, f->path, sizeof f->path)) {
        UnzipMemFree(f);
        return nullptr;
    }
    f->fd = open(f->path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (f->fd < 0) {
        UnzipMemFree(f);
        return nullptr;
    }
    return f;
}

int64_t UnzipOsWriteOutput(UnzipOutFile *f, const void *data, size_t n) {
    ssize_t w;
    do {
        // A signal may interrupt the call before any byte is written; only then is it repeated. A
        // short count goes back to the caller as it is.
        w = write(f->fd, data, n);
    } while (w < 0 && errno == EINTR);
    return w < 0 ? -1 : static_cast<int64_t>(w);
}

void UnzipOsCloseOutput(UnzipOutFile *f, uint32_t dosDateTime) {
    if (f == nullptr) return;
    close(f->fd);
    if (dosDateTime != 0) {
        struct utimbuf times;
        times.actime = times.modtime = timeOfDos(dosDateTime);
        utime(f->path, &times);
    }
    UnzipMemFree(f);
}

int UnzipOsGetAttributes(const char *path, uint32_t *attributes) {
    char p[4096];
    struct stat st;
    if (!nativePath(path, p, sizeof p) || stat(p, &st) != 0) return -1;
    uint32_t a = S_ISDIR(st.st_mode) ? UNZIP_ATTRIB_FOLDER : UNZIP_ATTRIB_ARCHIVE;
    // Read-only means that nobody may write: one write bit among owner, group and others is enough
    // to clear it.
    if ((st.st_mode & 0222) == 0) a |= UNZIP_ATTRIB_READONLY;
    *attributes = a;
    return 0;
}

int UnzipOsSetAttributes(const char *path, uint32_t attributes) {
    char p[4096];
    struct stat st;
    if (!nativePath(path, p, sizeof p) || stat(p, &st) != 0) return -1;
    mode_t mode = st.st_mode & 07777;
    // Read-only takes all write bits away, but clearing it gives back the owner's alone: 0666
    // becomes 0444, then 0644.
    mode = (attributes & UNZIP_ATTRIB_READONLY) != 0 ? mode & ~0222u : mode | 0200u;
    return chmod(p, mode) == 0 ? 0 : -1;
}

int UnzipOsDeleteFile(const char *path) {
    char p[4096];
    return nativePath(path, p, sizeof p) && unlink(p) == 0 ? 0 : -1;
}

int UnzipOsCreateFolder(const char *path) {
    char p[4096];
    return nativePath(path, p, sizeof p) && mkdir(p, 0755) == 0 ? 0 : -1;
}

int UnzipOsVolumeLabel(const char *, char *out, size_t cap) {
    // No labelled removable media here: a spanned set's next disk is never
    // recognised, and its prompt repeats until cancelled.
    if (cap > 0) out[0] = '\0';
    return -1;
}
