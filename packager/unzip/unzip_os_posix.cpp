// Portable stand-in for the unzip engine's platform layer, used by the
// native builds and their tests. Paths are Windows-style texts: backslashes
// are read as slashes, and a leading drive is not understood.
#include "unzip_os.h"
#include "unzip_sys.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Carries out the engine's file, path, text and thread-slot calls with POSIX functions. Paths
// bound for the file system pass through nativePath first, and an opened descriptor is boxed by
// wrap in a block from UnzipMemAlloc, which UnzipOsClose frees after closing the descriptor. The
// read, write, seek and size calls take that block and answer -1 for NULL. The thread slot is one
// process-wide key, so UnzipOsTlsAlloc has to run before a value can be set or read back.
struct UnzipOsFile {
    int fd;
};

namespace {

// Translates separators; answers 0, or -1 when the path does not fit.
int nativePath(const char *path, char *out, size_t cap) {
    size_t n = strlen(path);
    // n + 1 counts the NUL, and the loop below runs to i <= n so that the NUL is copied too. With
    // cap 4096 the longest path that fits has 4095 bytes.
    if (n + 1 > cap) return -1;
    for (size_t i = 0; i <= n; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
    return 0;
}

// Takes ownership of fd: when no block can be had, the descriptor is closed here, because the
// caller gets only NULL and could not close it. A negative fd from a failed open becomes NULL at
// once.
UnzipOsFile *wrap(int fd) {
    if (fd < 0) return nullptr;
    UnzipOsFile *f = static_cast<UnzipOsFile *>(UnzipMemAlloc(sizeof *f));
    if (f == nullptr) {
        close(fd);
        return nullptr;
    }
    f->fd = fd;
    return f;
}

// Packs local time as DOS date and time. Years before 1980 cannot be expressed, so they and a
// failed conversion give 1 January 1980, 00:00 (0x00210000). Seconds are stored halved: 31 becomes
// 15 and reads back as 30.
uint32_t dosDateTimeOf(time_t t) {
    struct tm tmv;
    if (localtime_r(&t, &tmv) == nullptr || tmv.tm_year < 80) return (1u << 21) | (1u << 16);
    return (uint32_t)(tmv.tm_year - 80) << 25 | (uint32_t)(tmv.tm_mon + 1) << 21 |
           (uint32_t)tmv.tm_mday << 16 | (uint32_t)tmv.tm_hour << 11 | (uint32_t)tmv.tm_min << 5 |
           (uint32_t)(tmv.tm_sec / 2);
}

// OEM 437 to Windows-1252 for bytes 0x80..0xFF; '_' where 1252 lacks the character.
const unsigned char kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x5F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x5F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0xDF, 0x5F, 0x5F, 0x5F, 0x5F, 0xB5, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0xB1, 0x5F, 0x5F, 0x5F, 0x5F, 0xF7, 0x5F, 0xB0, 0x5F, 0xB7, 0x5F, 0x5F, 0xB2, 0x5F, 0xA0,
};

pthread_key_t gSlot;
// pthread_key_t has no value that means none, so this flag tells whether gSlot holds a live key.
bool gSlotValid = false;

}  // namespace

UnzipOsFile *UnzipOsOpenRead(const char *path) {
    char p[4096];
    if (path == nullptr || nativePath(path, p, sizeof p) != 0) return nullptr;
    struct stat st;
    // open with O_RDONLY also succeeds on a folder, so folders are refused here.
    if (stat(p, &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
    return wrap(open(p, O_RDONLY | O_CLOEXEC));
}

UnzipOsFile *UnzipOsOpenAppend(const char *path) {
    char p[4096];
    if (path == nullptr || nativePath(path, p, sizeof p) != 0) return nullptr;
    // O_APPEND puts each write at the current end of the file, so UnzipOsWrite needs no seek.
    return wrap(open(p, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
}

void UnzipOsClose(UnzipOsFile *f) {
    if (f == nullptr) return;
    close(f->fd);
    UnzipMemFree(f);
}

int64_t UnzipOsRead(UnzipOsFile *f, void *buffer, size_t n) {
    if (f == nullptr) return -1;
    size_t got = 0;
    // read may deliver less than asked, so the loop goes on until n bytes, the end or an error. An
    // error after some bytes answers the bytes already got; -1 comes only when there are none.
    while (got < n) {
        ssize_t r = read(f->fd, static_cast<char *>(buffer) + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return got > 0 ? (int64_t)got : -1;
        }
        if (r == 0) break;
        got += (size_t)r;
    }
    return (int64_t)got;
}

int64_t UnzipOsWrite(UnzipOsFile *f, const void *data, size_t n) {
    if (f == nullptr) return -1;
    ssize_t r = write(f->fd, data, n);
    return r < 0 ? -1 : (int64_t)r;
}

int64_t UnzipOsSeek(UnzipOsFile *f, int64_t offset) {
    if (f == nullptr || offset < 0) return -1;
    off_t r = lseek(f->fd, (off_t)offset, SEEK_SET);
    return r < 0 ? -1 : (int64_t)r;
}

int64_t UnzipOsFileSize(UnzipOsFile *f) {
    struct stat st;
    if (f == nullptr || fstat(f->fd, &st) != 0) return -1;
    return (int64_t)st.st_size;
}

int UnzipOsFileInfoOf(const char *path, UnzipFileInfo *info) {
    char p[4096];
    struct stat st;
    if (path == nullptr || nativePath(path, p, sizeof p) != 0 || stat(p, &st) != 0) return -1;
    // Filled only after stat succeeded, so a failed call leaves info as it was.
    memset(info, 0, sizeof *info);
    info->drive = UnzipOsCurrentDrive();
    info->mode = S_ISDIR(st.st_mode) ? UNZIP_MODE_FOLDER : UNZIP_MODE_FILE;
    info->size = (int64_t)st.st_size;
    info->accessTime = (int64_t)st.st_atime;
    info->writeTime = (int64_t)st.st_mtime;
    info->createTime = (int64_t)st.st_ctime;
    info->dosDateTime = dosDateTimeOf(st.st_mtime);
    return 0;
}

int UnzipOsFullPath(const char *path, char *out, size_t cap) {
    char p[4096];
    if (path == nullptr || path[0] == '\0' || nativePath(path, p, sizeof p) != 0) return -1;
    // 8192 holds the longest case exactly: 4095 bytes of folder, the slash, 4095 of path and the
    // NUL. The parts are joined as text, so "." and ".." stay in the result.
    char full[8192];
    if (p[0] == '/') {
        snprintf(full, sizeof full, "%s", p);
    } else {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) return -1;
        snprintf(full, sizeof full, "%s/%s", cwd, p);
    }
    if (strlen(full) + 1 > cap) return -1;
    memcpy(out, full, strlen(full) + 1);
    return 0;
}

int UnzipOsCurrentDrive(void) { return 3; }

int UnzipOsDriveIsRemovable(int) { return 0; }

int UnzipOsPathIsRooted(const char *path) {
    if (path == nullptr) return 0;
    if (path[0] == '/') return 1;
    if (path[0] != '\0' && path[1] == ':') return 1;
    return path[0] == '\\' && path[1] == '\\';
}

int UnzipOsWindowsFolder(char *out, size_t cap) {
    const char *dir = getenv("WINDIR");
    if (dir == nullptr || dir[0] == '\0') dir = "/tmp";
    size_t n = strlen(dir);
    while (n > 1 && dir[n - 1] == '/') --n;
    if (n + 1 > cap) return -1;
    memcpy(out, dir, n);
    out[n] = '\0';
    return 0;
}

void UnzipOsOemToAnsi(char *text, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = (unsigned char)text[i];
        // The table starts at byte 0x80: 0x81 takes entry 1 and becomes 0xFC.
        if (c >= 0x80) text[i] = (char)kOemToAnsi[c - 0x80];
    }
}

int UnzipOsIsLeadByte(unsigned char) { return 0; }

void UnzipOsUpper(char *text) {
    for (; *text != '\0'; ++text) {
        unsigned char c = (unsigned char)*text;
        // Windows-1252: a-z, and the accented small letters but the division sign and y-diaeresis.
        if (c >= 'a' && c <= 'z') *text = (char)(c - 32);
        else if (c >= 0xE0 && c != 0xF7 && c != 0xFF) *text = (char)(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E) *text = (char)(c - 16);
        else if (c == 0xFF) *text = (char)0x9F;
    }
}

void UnzipOsDateTimeText(char *date, char *time_) {
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    strftime(date, 9, "%m/%d/%y", &tmv);
    strftime(time_, 9, "%H:%M:%S", &tmv);
}

int UnzipOsTlsAlloc(void) {
    // No destructor is registered, so a value left in the slot is not released when its thread
    // ends.
    if (pthread_key_create(&gSlot, nullptr) != 0) return -1;
    gSlotValid = true;
    return 0;
}

void UnzipOsTlsFree(void) {
    if (gSlotValid) pthread_key_delete(gSlot);
    gSlotValid = false;
}

void *UnzipOsTlsGet(void) { return gSlotValid ? pthread_getspecific(gSlot) : nullptr; }

int UnzipOsTlsSet(void *value) {
    if (!gSlotValid) return -1;
    return pthread_setspecific(gSlot, value) == 0 ? 0 : -1;
}
