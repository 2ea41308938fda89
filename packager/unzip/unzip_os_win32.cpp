// The unzip engine's platform layer on Win32.
#include "unzip_os.h"
#include "unzip_sys.h"

#include <windows.h>

#include <direct.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Carries out the platform calls with the Win32 ANSI functions. wrap boxes a file handle in a
// block from UnzipMemAlloc, and UnzipOsClose closes the handle and then frees the block. Failed
// file calls are turned into the engine's NULL or -1. gSlot holds the process-wide thread-slot
// index between UnzipOsTlsAlloc and UnzipOsTlsFree, and TLS_OUT_OF_INDEXES stands for no slot.
struct UnzipOsFile {
    HANDLE h;
};

namespace {

DWORD gSlot = TLS_OUT_OF_INDEXES;

// Owns h from here on: without memory for the block the handle is closed, since the caller
// receives no way to reach it.
UnzipOsFile *wrap(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    UnzipOsFile *f = static_cast<UnzipOsFile *>(UnzipMemAlloc(sizeof *f));
    if (f == nullptr) {
        CloseHandle(h);
        return nullptr;
    }
    f->h = h;
    return f;
}

// The division drops the fraction of a second, and the cast to signed comes before the
// subtraction, so times before 1970 come out negative.
int64_t calendarTime(const FILETIME &ft) {
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // 100 ns ticks since 1601 to seconds since 1970.
    return (int64_t)(u.QuadPart / 10000000ULL) - 11644473600LL;
}

}  // namespace

UnzipOsFile *UnzipOsOpenRead(const char *path) {
    if (path == nullptr) return nullptr;
    return wrap(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

UnzipOsFile *UnzipOsOpenAppend(const char *path) {
    if (path == nullptr) return nullptr;
    UnzipOsFile *f = wrap(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return f;
}

void UnzipOsClose(UnzipOsFile *f) {
    if (f == nullptr) return;
    CloseHandle(f->h);
    UnzipMemFree(f);
}

int64_t UnzipOsRead(UnzipOsFile *f, void *buffer, size_t n) {
    if (f == nullptr) return -1;
    size_t got = 0;
    while (got < n) {
        // ReadFile takes a 32-bit count, so larger requests go in pieces of at most 0x40000000
        // bytes.
        DWORD want = (DWORD)((n - got) > 0x40000000 ? 0x40000000 : (n - got));
        DWORD read = 0;
        if (!ReadFile(f->h, static_cast<char *>(buffer) + got, want, &read, nullptr))
            return got > 0 ? (int64_t)got : -1;
        if (read == 0) break;
        got += read;
    }
    return (int64_t)got;
}

int64_t UnzipOsWrite(UnzipOsFile *f, const void *data, size_t n) {
    if (f == nullptr) return -1;
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // The handle is opened without an append mode, so the position is moved to the end before each
    // write.
    if (!SetFilePointerEx(f->h, zero, nullptr, FILE_END)) return -1;
    DWORD written = 0;
    if (!WriteFile(f->h, data, (DWORD)n, &written, nullptr)) return -1;
    return (int64_t)written;
}

int64_t UnzipOsSeek(UnzipOsFile *f, int64_t offset) {
    if (f == nullptr || offset < 0) return -1;
    LARGE_INTEGER to, at;
    to.QuadPart = offset;
    if (!SetFilePointerEx(f->h, to, &at, FILE_BEGIN)) return -1;
    return (int64_t)at.QuadPart;
}

int64_t UnzipOsFileSize(UnzipOsFile *f) {
    LARGE_INTEGER size;
    if (f == nullptr || !GetFileSizeEx(f->h, &size)) return -1;
    return (int64_t)size.QuadPart;
}

int UnzipOsFileInfoOf(const char *path, UnzipFileInfo *info) {
    // FindFirstFileA would take * and ? as a pattern and describe some other entry that matches.
    if (path == nullptr || strpbrk(path, "*?") != nullptr) return -1;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(path, &fd);
    if (h == INVALID_HANDLE_VALUE) return -1;
    FindClose(h);
    memset(info, 0, sizeof *info);
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    // Only a full path with a drive letter sets the drive ("c:\x" gives 3); a UNC path leaves the
    // 0 from memset, meaning unknown.
    if (n > 0 && n < sizeof full && full[1] == ':') {
        char c = full[0];
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
        if (c >= 'A' && c <= 'Z') info->drive = c - 'A' + 1;
    }
    info->mode = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? UNZIP_MODE_FOLDER : UNZIP_MODE_FILE;
    info->size = ((int64_t)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
    info->accessTime = calendarTime(fd.ftLastAccessTime);
    info->writeTime = calendarTime(fd.ftLastWriteTime);
    info->createTime = calendarTime(fd.ftCreationTime);
    FILETIME local;
    WORD dosDate = 0, dosTime = 0;
    // If either conversion fails, dosDateTime keeps the 0 set by memset.
    if (FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local) &&
        FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        info->dosDateTime = ((uint32_t)dosDate << 16) | dosTime;
    return 0;
}

int UnzipOsFullPath(const char *path, char *out, size_t cap) {
    if (path == nullptr || path[0] == '\0') return -1;
    DWORD n = GetFullPathNameA(path, (DWORD)cap, out, nullptr);
    // With too small a buffer the call answers the size needed, otherwise the length without the
    // NUL, so n >= cap means that the path did not fit.
    return (n == 0 || n >= cap) ? -1 : 0;
}

int UnzipOsCurrentDrive(void) { return _getdrive(); }

int UnzipOsDriveIsRemovable(int drive) {
    if (drive == 0) return GetDriveTypeA(nullptr) == DRIVE_REMOVABLE;
    // Drive 1 is A, so 3 builds "C:\".
    char root[4] = {(char)('A' + drive - 1), ':', '\\', '\0'};
    return GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

int UnzipOsPathIsRooted(const char *path) {
    if (path == nullptr) return 0;
    if (path[0] != '\0' && path[1] == ':') return 1;
    return path[0] == '\\' && path[1] == '\\';
}

int UnzipOsWindowsFolder(char *out, size_t cap) {
    UINT n = GetWindowsDirectoryA(out, (UINT)cap);
    if (n == 0 || n >= cap) return -1;
    // A root such as "C:\" is three characters long and keeps its backslash, without which it
    // would name the drive's current folder.
    if (n > 3 && out[n - 1] == '\\') out[n - 1] = '\0';
    return 0;
}

void UnzipOsOemToAnsi(char *text, size_t len) { OemToCharBuffA(text, text, (DWORD)len); }

int UnzipOsIsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) ? 1 : 0; }

void UnzipOsUpper(char *text) { CharUpperA(text); }

void UnzipOsDateTimeText(char *date, char *time_) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // The remainders keep each field at two digits, so the eight characters and the NUL fill the 9
    // bytes.
    snprintf(date, 9, "%02u/%02u/%02u", st.wMonth % 100u, st.wDay % 100u, st.wYear % 100u);
    snprintf(time_, 9, "%02u:%02u:%02u", st.wHour % 100u, st.wMinute % 100u, st.wSecond % 100u);
}

int UnzipOsTlsAlloc(void) {
    gSlot = TlsAlloc();
    return gSlot == TLS_OUT_OF_INDEXES ? -1 : 0;
}

void UnzipOsTlsFree(void) {
    if (gSlot != TLS_OUT_OF_INDEXES) TlsFree(gSlot);
    gSlot = TLS_OUT_OF_INDEXES;
}

void *UnzipOsTlsGet(void) { return gSlot == TLS_OUT_OF_INDEXES ? nullptr : TlsGetValue(gSlot); }

int UnzipOsTlsSet(void *value) {
    if (gSlot == TLS_OUT_OF_INDEXES) return -1;
    return TlsSetValue(gSlot, value) ? 0 : -1;
}
