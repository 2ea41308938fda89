// cabspan FOLDER SIZE NAME... : packs the named files (paths relative to the
// current folder, stored as given) into a set of cabinets of at most SIZE
// bytes each, "span1.cab", "span2.cab", ... in FOLDER (ending in '\'), with
// the system's cabinet library. Stored files are not compressed, so that a
// small SIZE makes members continue from one cabinet into the next.
#include <windows.h>
#include <fcntl.h>
#include <fci.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FNFCIFILEPLACED(placed) { return 0; }
FNFCIALLOC(alloc) { return malloc(cb); }
FNFCIFREE(release) { free(memory); }
FNFCIOPEN(openFile) {
    int fd = _open(pszFile, oflag, pmode);
    if (fd < 0) *err = errno;
    return fd;
}
FNFCIREAD(readFile) { return static_cast<UINT>(_read(static_cast<int>(hf), memory, cb)); }
FNFCIWRITE(writeFile) { return static_cast<UINT>(_write(static_cast<int>(hf), memory, cb)); }
FNFCICLOSE(closeFile) { return _close(static_cast<int>(hf)); }
FNFCISEEK(seekFile) { return _lseek(static_cast<int>(hf), dist, seektype); }
FNFCIDELETE(deleteFile) { return remove(pszFile); }
FNFCIGETTEMPFILE(tempFile) {
    char folder[MAX_PATH], name[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "fci", 0, name) == 0) return FALSE;
    DeleteFileA(name);
    if (static_cast<int>(strlen(name)) >= cbTempName) return FALSE;
    strcpy(pszTempName, name);
    return TRUE;
}
FNFCIGETNEXTCABINET(nextCabinet) {
    snprintf(pccab->szCab, sizeof pccab->szCab, "span%d.cab", pccab->iCab);
    return TRUE;
}
FNFCISTATUS(status) { return 0; }
FNFCIGETOPENINFO(openInfo) {
    FILETIME ft, local;
    HANDLE h = CreateFileA(pszName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    GetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    FileTimeToLocalFileTime(&ft, &local);
    FileTimeToDosDateTime(&local, pdate, ptime);
    *pattribs = FILE_ATTRIBUTE_ARCHIVE;
    int fd = _open(pszName, _O_RDONLY | _O_BINARY);
    if (fd < 0) *err = errno;
    return fd;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: cabspan FOLDER\\ SIZE NAME...\n");
        return 2;
    }
    CCAB cab{};
    cab.cb = static_cast<ULONG>(atol(argv[2]));
    cab.cbFolderThresh = 0x7fffffff;
    cab.iCab = 1;
    cab.setID = 1234;
    strcpy(cab.szCabPath, argv[1]);
    strcpy(cab.szCab, "span1.cab");
    ERF erf{};
    HFCI fci = FCICreate(&erf, placed, alloc, release, openFile, readFile, writeFile, closeFile, seekFile, deleteFile,
                         tempFile, &cab, nullptr);
    if (fci == nullptr) {
        fprintf(stderr, "cabspan: FCICreate failed (%d)\n", erf.erfOper);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        if (!FCIAddFile(fci, argv[i], argv[i], FALSE, nextCabinet, status, openInfo, tcompTYPE_NONE)) {
            fprintf(stderr, "cabspan: cannot add %s (%d)\n", argv[i], erf.erfOper);
            FCIDestroy(fci);
            return 1;
        }
    }
    BOOL ok = FCIFlushCabinet(fci, FALSE, nextCabinet, status);
    FCIDestroy(fci);
    if (!ok) {
        fprintf(stderr, "cabspan: flush failed (%d)\n", erf.erfOper);
        return 1;
    }
    return 0;
}
