// The wizard's Windows helpers: the drive list of the folder page, the
// shell's folder browser, and the common controls' version.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

// The common controls' version as major << 16 | minor, from DllGetVersion
// of "COMCTL32.DLL"; 4.0 when it has none.
DWORD SetupComctlVersion(void);

// Fills the list view list with one row per drive A to Z that is neither
// removable nor a CD-ROM and whose free space can be asked: the drive's
// small shell icon and "X:", then its free space ("1,234KB"). Both columns
// sized to their contents, the first widened to fill the control; grid
// lines, hot-track and full-row selection with comctl32 4.70 or later.
void SetupDriveList(HWND list);

// What SetupDriveList asks of the system; tests replace it.
struct SetupDriveQueries {
    UINT(WINAPI *driveType)(LPCSTR root);
    // NULL when the system has no extended query.
    BOOL(WINAPI *freeSpaceEx)(LPCSTR root, PULARGE_INTEGER callerFree, PULARGE_INTEGER total,
                              PULARGE_INTEGER totalFree);
    BOOL(WINAPI *freeSpace)(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                            LPDWORD totalClusters);
};
// The table in use; NULL restores the system's.
void SetupDriveQueriesUse(const SetupDriveQueries *queries);

// The shell's folder browser over owner, titled title, offering file-system
// folders only. The chosen folder's path, or "" when none was chosen.
std::string SetupBrowseFolder(HWND owner, const char *title);

// The browser SetupBrowseFolder calls (SHBrowseForFolderA); tests replace
// it to choose a folder. NULL restores the shell's.
typedef PIDLIST_ABSOLUTE(WINAPI *SetupBrowseFunction)(LPBROWSEINFOA info);
void SetupBrowseFolderUse(SetupBrowseFunction browse);
