// Cabinet extraction through the system's cabinet library, with its memory
// and file callbacks over the runtime library.
#include <windows.h>
#include <fcntl.h>
#include <fdi.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>

#include "setup_win32.h"
#include "member_name.h"

namespace {

FNALLOC(CabAlloc) { return malloc(cb); }
FNFREE(CabFree) { free(pv); }
FNOPEN(CabOpen) { return _open(pszFile, oflag, pmode); }
FNREAD(CabRead) { return static_cast<UINT>(_read(static_cast<int>(hf), pv, cb)); }
FNWRITE(CabWrite) { return static_cast<UINT>(_write(static_cast<int>(hf), pv, cb)); }
FNCLOSE(CabClose) { return _close(static_cast<int>(hf)); }
FNSEEK(CabSeek) { return _lseek(static_cast<int>(hf), dist, seektype); }

// The message for the library's error record.
void errorMessage(const ERF &erf) {
    int code = erf.erfOper;
    if (code == FDIERROR_ALLOC_FAIL)
        SetupMessage(9, nullptr);
    else if (code == FDIERROR_TARGET_FILE)
        SetupMessage(16, gSetup.cabTarget.c_str());
    else if (code == FDIERROR_USER_ABORT)
        SetupMessage(10, nullptr);
    else if (code >= 1 && code <= 10)
        SetupMessage(16, nullptr);
}

// Sets the member's times and attributes through its open handle and closes
// it: one call where opening the file again by its name would cost a lookup
// in a folder that may hold thousands of members.
void closeWithTimesAndAttributes(int fd, USHORT date, USHORT time, USHORT attribs) {
    FILE_BASIC_INFO info{};
    FILETIME local, utc;
    if (DosDateTimeToFileTime(date, time, &local) && LocalFileTimeToFileTime(&local, &utc)) {
        info.CreationTime.LowPart = utc.dwLowDateTime;
        info.CreationTime.HighPart = static_cast<LONG>(utc.dwHighDateTime);
        info.LastWriteTime = info.CreationTime;
    }
    DWORD a = attribs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    info.FileAttributes = a != 0 ? a : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), FileBasicInfo, &info, sizeof info);
    _close(fd);
}

// The folder that copyFile made last: the members of a cabinet mostly share
// their folder, which then needs no new walk of its components.
std::string gMadeFolder;

INT_PTR copyFile(const char *name) {
    std::string target = SetupJoin(gSetup.folders.temp, name);
    gSetup.cabTarget = target;
    // A member name may not step out of the temp folder.
    if (!MemberNameIsSafe(name)) {
        SetupMessage(11, target.c_str());
        gSetup.cabMessageShown = true;
        return -1;
    }
    std::string folder = SetupFolderOf(target);
    if (!folder.empty() && folder != gMadeFolder) {
        if (!SetupMakeFolders(folder)) {
            SetupMessage(4, folder.c_str());
            gSetup.cabMessageShown = true;
            return -1;
        }
        gMadeFolder = folder;
    }
    // Truncated: a shorter member over a longer leftover keeps no tail. A
    // leftover that is read-only, hidden or system refuses the open until
    // its attributes are cleared; a new file has none to clear.
    const int flags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_SEQUENTIAL;
    int fd = _open(target.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0 && SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL))
        fd = _open(target.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        SetupMessage(11, target.c_str());
        gSetup.cabMessageShown = true;
        return -1;
    }
    return fd;
}

FNFDINOTIFY(CabNotify) {
    SetupPumpMessages();
    // After a cancel nothing more is written; the library asks for the next
    // cabinet until it is told to stop.
    if (gSetup.cancel) return fdint == fdintNEXT_CABINET ? -1 : 0;
    switch (fdint) {
    case fdintCOPY_FILE: return copyFile(pfdin->psz1);
    case fdintCLOSE_FILE_INFO:
        closeWithTimesAndAttributes(static_cast<int>(pfdin->hf), pfdin->date, pfdin->time, pfdin->attribs);
        return 1;
    case fdintNEXT_CABINET:
        // The library follows a member into the next cabinet, but the
        // members that begin there come only when that cabinet is handed to
        // it: it stays on the list, and the continued member's tail is then
        // reported as partial and skipped.
        // A next cabinet that is missing, no cabinet or of another set comes
        // back here with the error, for as long as the answer is 0: the
        // extraction stops, and the list's message 16 names the cabinet.
        if (pfdin->fdie != FDIERROR_NONE) {
            gSetup.cabMessageShown = true;
            return -1;
        }
        return 0;
    default: return 0;
    }
}

}  // namespace

int CabExtract(const std::string &path) {
    ERF erf{};
    gSetup.cabMessageShown = false;
    gMadeFolder.clear();
    HFDI fdi = FDICreate(CabAlloc, CabFree, CabOpen, CabRead, CabWrite, CabClose, CabSeek, cpu80386, &erf);
    if (fdi == nullptr) {
        errorMessage(erf);
        return 0;
    }
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_SEQUENTIAL);
    if (fd < 0) {
        FDIDestroy(fdi);
        SetupMessage(16, path.c_str());
        return 0;
    }
    FDICABINETINFO info;
    BOOL isCab = FDIIsCabinet(fdi, fd, &info);
    _close(fd);
    if (!isCab) {
        errorMessage(erf);
        FDIDestroy(fdi);
        return 0;
    }
    size_t cut = path.find_last_of('\\');
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    if (!FDICopy(fdi, &name[0], &folder[0], 0, CabNotify, nullptr, nullptr)) {
        if (!gSetup.cabMessageShown) errorMessage(erf);
        FDIDestroy(fdi);
        return 0;
    }
    return FDIDestroy(fdi) ? 1 : 0;
}

int CabExtractList(const std::string &folder) {
    const SetupScript &script = gSetup.script;
    gSetup.cabTodo.assign(script.strings.cabinets.begin(), script.strings.cabinets.end());
    for (;;) {
        const char *name = nullptr;
        for (const char *&t : gSetup.cabTodo)
            if (t != nullptr) {
                name = t;
                t = nullptr;
                break;
            }
        if (name == nullptr) return 1;
        std::string path = SetupJoin(folder, name);
        if (SetupFileExists(path.c_str()) != 1) {
            SetupMessage(16, path.c_str());
            return 0;
        }
        int ok = CabExtract(path);
        if (script.settings.deleteSources != 0) DeleteFileA(path.c_str());
        if (!ok) {
            SetupMessage(16, path.c_str());
            return 0;
        }
    }
}
