// Win32 side of extraction's platform needs (see unzip_extract_os.h).
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "unzip_extract_os.h"
#include "unzip_sys.h"

// Does extraction's file work with the ANSI Win32 calls, passing paths on as given. An output file
// is a heap record around a handle, made by UnzipOsCreateOutput and released with it by
// UnzipOsCloseOutput.
struct UnzipOutFile {
    HANDLE h;
};

UnzipOutFile *UnzipOsCreateOutput(const char *path) {
    // The record first: a file created and then given up for want of memory
    // would be left behind empty.
    UnzipOutFile *f = static_cast<UnzipOutFile *>(UnzipMemAlloc(sizeof *f));
    if (f == nullptr) return nullptr;
    // Share mode 0 keeps others from opening the file until it is closed. CREATE_ALWAYS fails on
    // an existing read-only, hidden or system file, so those bits must be cleared beforehand.
    f->h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_ARCHIVE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (f->h == INVALID_HANDLE_VALUE) {
        UnzipMemFree(f);
        return nullptr;
    }
    return f;
}

int64_t UnzipOsWriteOutput(UnzipOutFile *f, const void *data, size_t n) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so one call writes at most 1 GiB; the count returned shows
    // what is left.
    DWORD ask = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
    if (!WriteFile(f->h, data, ask, &written, nullptr)) return written > 0 ? static_cast<int64_t>(written) : -1;
    return static_cast<int64_t>(written);
}

void UnzipOsCloseOutput(UnzipOutFile *f, uint32_t dosDateTime) {
    if (f == nullptr) return;
    if (dosDateTime != 0) {
        FILETIME local, utc;
        // SetFileTime needs the handle still open and takes UTC, so the local DOS time is
        // converted first. If either conversion fails, the file keeps its present times.
        if (DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime & 0xFFFF),
                                  &local) &&
            LocalFileTimeToFileTime(&local, &utc))
            SetFileTime(f->h, &utc, &utc, &utc);
    }
    CloseHandle(f->h);
    UnzipMemFree(f);
}

int UnzipOsGetAttributes(const char *path, uint32_t *attributes) {
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) return -1;
    *attributes = static_cast<uint32_t>(a);
    return 0;
}

int UnzipOsSetAttributes(const char *path, uint32_t attributes) {
    DWORD keep = attributes & (UNZIP_ATTRIB_READONLY | UNZIP_ATTRIB_HIDDEN | UNZIP_ATTRIB_SYSTEM | UNZIP_ATTRIB_ARCHIVE);
    // FILE_ATTRIBUTE_NORMAL is valid only alone and stands for no bits set.
    return SetFileAttributesA(path, keep != 0 ? keep : FILE_ATTRIBUTE_NORMAL) ? 0 : -1;
}

int UnzipOsDeleteFile(const char *path) {
    return DeleteFileA(path) ? 0 : -1;
}

int UnzipOsCreateFolder(const char *path) {
    return CreateDirectoryA(path, nullptr) ? 0 : -1;
}

int UnzipOsVolumeLabel(const char *path, char *out, size_t cap) {
    if (cap == 0) return -1;
    out[0] = '\0';
    // The root: "X:\" for a drive path, "\\server\share\" for a UNC one.
    char root[MAX_PATH];
    size_t n = 0;
    if (path[0] != '\0' && path[1] == ':') {
        n = 2;
    } else if (path[0] == '\\' && path[1] == '\\') {
        int slashes = 0;
        // Stops after the backslash that ends the share name, or at the end of the path. For
        // "\\srv\share\dir" n reaches 12 and is stepped back to 11, the length of "\\srv\share";
        // without a trailing part it is 11 already.
        for (n = 2; path[n] != '\0' && slashes < 2; ++n)
            if (path[n] == '\\') ++slashes;
        if (slashes == 2) --n;
    } else {
        return -1;
    }
    // Room for the closing backslash, which GetVolumeInformationA requires, and the NUL.
    if (n + 2 > sizeof root) return -1;
    memcpy(root, path, n);
    root[n] = '\\';
    root[n + 1] = '\0';
    DWORD serial = 0, maxLen = 0, flags = 0;
    return GetVolumeInformationA(root, out, static_cast<DWORD>(cap), &serial, &maxLen, &flags, nullptr, 0) ? 0 : -1;
}
