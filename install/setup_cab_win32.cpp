// Cabinet extraction through the system's cabinet library, with its memory
// and file callbacks over the runtime library.
#include <windows.h>
#include <fcntl.h>
#include <fdi.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "setup_win32.h"
#include "member_name.h"

SetupEntryHook gSetupMemberHook = nullptr;

namespace {

// The member being written: the size the cabinet gives it, and the error
// of the first write that failed (0: none). A member is whole only when
// every write went through and the file holds that size when it closes.
struct OpenMember {
    int fd = -1;
    uint32_t size = 0;
    int64_t written = 0;
    DWORD error = 0;
    bool closed = false;  // by the library, which gave up on it
};
OpenMember gMember;
// A member was dropped: the cabinet's extraction has failed. The library
// goes on past a close that answers -1, so the notifications after it are
// answered as after a cancel, and the extraction's end looks here.
bool gMemberDropped;

FNALLOC(CabAlloc) { return malloc(cb); }
FNFREE(CabFree) { free(pv); }
FNOPEN(CabOpen) { return _open(pszFile, oflag, pmode); }
FNREAD(CabRead) { return static_cast<UINT>(_read(static_cast<int>(hf), pv, cb)); }

// Writes all of cb or fails. When the drive fills, the runtime writes part
// of a block and fails it without saying why: the member's file has grown
// by that part, and the rest, written again, gets the drive's answer.
// (The cabinet library itself goes on past a failed write, and closes the
// member as if it were whole.)
FNWRITE(CabWrite) {
    const int fd = static_cast<int>(hf);
    const bool member = fd == gMember.fd;
    const char *at = static_cast<const char *>(pv);
    UINT left = cb;
    while (left > 0) {
        errno = 0;
        int n = _write(fd, at, left);
        if (n <= 0) {
            DWORD error = errno == ENOSPC ? ERROR_DISK_FULL : GetLastError();
            const int64_t grown = member ? _telli64(fd) - gMember.written : 0;
            if (grown > 0 && grown < left) {
                n = static_cast<int>(grown);
            } else {
                if (error == 0) error = ERROR_WRITE_FAULT;
                if (member && (gMember.error == 0 || error == ERROR_DISK_FULL)) gMember.error = error;
                return static_cast<UINT>(-1);
            }
        }
        if (member) gMember.written += n;
        at += n;
        left -= static_cast<UINT>(n);
    }
    return cb;
}
FNCLOSE(CabClose) {
    if (static_cast<int>(hf) == gMember.fd) gMember.closed = true;
    return _close(static_cast<int>(hf));
}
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

INT_PTR copyFile(const char *name, uint32_t size) {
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
    gMember = OpenMember{fd, size, 0, 0, false};
    return fd;
}

// A member that was not written whole is no file of the game: it goes, and
// the message says why (a full drive has its own, as for the targets; any
// other failure is the cabinet's target-file error).
void dropMember(int fd) {
    const DWORD error = gMember.error;
    const bool closed = fd == gMember.fd && gMember.closed;
    gMember = OpenMember{};
    gMemberDropped = true;
    if (!closed) _close(fd);
    SetFileAttributesA(gSetup.cabTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(gSetup.cabTarget.c_str());
    // A member left open when the user stopped the extraction is no fault.
    if (gSetup.cabMessageShown || gSetup.cancel) return;
    gSetup.cabMessageShown = true;
    if (SetupCopyFailedMessage(error) == 12)
        SetupMessage(12, nullptr);
    else
        SetupMessage(16, gSetup.cabTarget.c_str());
}

INT_PTR closeMember(const FDINOTIFICATION *pfdin) {
    const int fd = static_cast<int>(pfdin->hf);
    if (fd != gMember.fd || gMember.error != 0 || _filelengthi64(fd) != static_cast<__int64>(gMember.size)) {
        dropMember(fd);
        return -1;
    }
    gMember = OpenMember{};
    closeWithTimesAndAttributes(fd, pfdin->date, pfdin->time, pfdin->attribs);
    return 1;
}

FNFDINOTIFY(CabNotify) {
    SetupPumpMessages();
    if (fdint == fdintCLOSE_FILE_INFO && gSetupMemberHook != nullptr) gSetupMemberHook();
    // After a cancel or a dropped member nothing more is written; the
    // library asks for the next cabinet until it is told to stop.
    if (gSetup.cancel || gMemberDropped) return fdint == fdintNEXT_CABINET ? -1 : 0;
    switch (fdint) {
    case fdintCOPY_FILE: return copyFile(pfdin->psz1, static_cast<uint32_t>(pfdin->cb));
    case fdintCLOSE_FILE_INFO: return closeMember(pfdin);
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
    gMember = OpenMember{};
    gMemberDropped = false;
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
    const BOOL copied = FDICopy(fdi, &name[0], &folder[0], 0, CabNotify, nullptr, nullptr);
    // A library that gives up on a member without closing it leaves it to us.
    if (gMember.fd >= 0) dropMember(gMember.fd);
    // The user's stop ends the extraction whatever the library answered:
    // it is told as such (unless a fault came first and was told), and
    // nothing of it is a broken cabinet.
    if (gSetup.cancel) {
        FDIDestroy(fdi);
        if (!gSetup.cabMessageShown) SetupMessage(10, nullptr);
        return 0;
    }
    if (!copied || gMemberDropped) {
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
            if (!gSetup.cancel) SetupMessage(16, path.c_str());
            return 0;
        }
    }
}
