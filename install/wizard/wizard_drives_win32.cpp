// The folder page's drive list and folder browser.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "setup_wizard.h"
#include "setup_wizard_win32.h"

// Fills the folder page's list with drives and their free space, and asks the user for a folder
// through the shell. Both jobs go through replaceable functions: a pointer set by a Use function
// wins, and NULL brings the system's own back. The list also depends on the version found here,
// packed with the major number in the high word so that plain comparison orders versions: 4.70 is
// 0x00040046. A library that cannot tell its version counts as 4.0.
DWORD SetupComctlVersion(void) {
    DWORD version = MAKELONG(0, 4);
    HMODULE dll = LoadLibraryA("COMCTL32.DLL");
    if (dll == NULL) return version;
    DLLGETVERSIONPROC get = (DLLGETVERSIONPROC)(void *)GetProcAddress(dll, "DllGetVersion");
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof info;
    if (get != NULL && SUCCEEDED(get(&info))) version = MAKELONG(info.dwMinorVersion, info.dwMajorVersion);
    FreeLibrary(dll);
    return version;
}

namespace {

// Only the pointer is kept, so the caller's table must outlive its use.
const SetupDriveQueries *gQueries = NULL;

SetupDriveQueries systemQueries() {
    SetupDriveQueries q;
    q.driveType = GetDriveTypeA;
    // Looked up, as systems without the extended query answer clusters only.
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    q.freeSpaceEx = kernel != NULL ? (decltype(q.freeSpaceEx))(void *)GetProcAddress(kernel, "GetDiskFreeSpaceExA")
                                   : NULL;
    q.freeSpace = GetDiskFreeSpaceA;
    return q;
}

SetupBrowseFunction gBrowse = NULL;

}  // namespace

void SetupDriveQueriesUse(const SetupDriveQueries *queries) {
    gQueries = queries;
}

void SetupDriveList(HWND list) {
    const SetupDriveQueries q = gQueries != NULL ? *gQueries : systemQueries();
    // Starts empty and grows by 26, one place for each possible letter.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 26);
    if (images != NULL) SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)images);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = 40;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
    column.iSubItem = 1;
    SendMessageA(list, LVM_INSERTCOLUMNA, 1, (LPARAM)&column);

    int row = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char root[4] = {letter, ':', '\\', 0};
        const UINT type = q.driveType(root);
        // Letters without a drive pass this test, but drop out below when their free space cannot
        // be read.
        if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) continue;
        uint64_t kilobytes;
        ULARGE_INTEGER callerFree, total, totalFree;
        DWORD sectors, bytes, freeClusters, totalClusters;
        if (q.freeSpaceEx != NULL) {
            if (!q.freeSpaceEx(root, &callerFree, &total, &totalFree)) continue;
            // Takes the space free to the calling user, which a quota can make smaller than the
            // space free on the drive.
            kilobytes = SetupDriveFreeKilobytes(true, callerFree.QuadPart, 0, 0, 0);
        } else {
            if (!q.freeSpace(root, &sectors, &bytes, &freeClusters, &totalClusters)) continue;
            kilobytes = SetupDriveFreeKilobytes(false, 0, freeClusters, sectors, bytes);
        }
        int icon = -1;
        SHFILEINFOA info = {};
        if (images != NULL && SHGetFileInfoA(root, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) != 0 &&
            info.hIcon != NULL) {
            // The image list keeps its own copy, so the icon from the shell is destroyed at once.
            // An icon of -1 stands for none.
            icon = ImageList_AddIcon(images, info.hIcon);
            DestroyIcon(info.hIcon);
        }
        char name[3] = {letter, ':', 0};
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = row;
        item.pszText = name;
        item.iImage = icon;
        const int at = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
        if (at < 0) continue;
        std::string free = SetupKilobytesText(kilobytes);
        LVITEMA sub = {};
        sub.iSubItem = 1;
        sub.pszText = &free[0];
        // Uses the index the list answered, which need not be the row asked for. Only inserted
        // drives advance row, so skipped letters leave no gaps.
        SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)at, (LPARAM)&sub);
        ++row;
    }

    SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
    RECT client;
    if (GetClientRect(list, &client)) {
        const int second = (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0);
        const int first = (int)SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0);
        // The first column takes what the second leaves: in 200 pixels with a second column of 70
        // it becomes 130. It is never made narrower than its text.
        if (client.right - second > first) SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, client.right - second);
    }
    if (SetupComctlVersion() >= (DWORD)MAKELONG(70, 4)) {
        const DWORD ex = LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT;
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    }
}

void SetupBrowseFolderUse(SetupBrowseFunction browse) {
    gBrowse = browse;
}

// Returns an empty string both when the user cancels and when the choice has no file system path,
// so the caller can leave its folder alone.
std::string SetupBrowseFolder(HWND owner, const char *title) {
    // The browser writes the chosen item's name here and expects MAX_PATH characters of room; the
    // name itself is not used.
    char display[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    const SetupBrowseFunction browse = gBrowse != NULL ? gBrowse : SHBrowseForFolderA;
    PIDLIST_ABSOLUTE chosen = browse(&info);
    if (chosen == NULL) return std::string();
    char path[MAX_PATH] = "";
    const BOOL ok = SHGetPathFromIDListA(chosen, path);
    // The item list belongs to the caller and is freed whether or not a path came out of it.
    CoTaskMemFree(chosen);
    return ok ? std::string(path) : std::string();
}
