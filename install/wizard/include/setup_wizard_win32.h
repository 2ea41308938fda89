// The wizard's Windows helpers: the drive list of the folder page, the
// shell's folder browser, and the common controls' version.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstddef>
#include <cstdint>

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

// What the wizard's pages need of the rest of setup. The run fills it;
// every entry must be set.
struct SetupWizardHost {
    const SetupSettings *settings;
    const SetupStrings *strings;
    bool fileListEmpty;
    std::string *installFolder;  // shown and changed by the folder page
    bool *cancel;                // the install's cancel flag
    // The page's built text, or NULL when it has none.
    const char *(*pageText)(int page);
    // Streams text into a rich-edit control, as rich text or plain.
    void (*streamIn)(HWND edit, const char *text, bool rich);
    // The first page was created: caption strip and page font on sheet.
    void (*sheetCreated)(HWND sheet);
    // Installs the file list with its progress in bar and status: 1 done,
    // 0 failed or cancelled (the install checks *cancel between entries).
    int (*install)(HWND bar, HWND status);
    void (*postCopy)(void);
    void (*undoCopy)(void);
    bool (*restartRequired)(void);
    // Shows message number of the message table with its argument (NULL:
    // none, or the product's name for message 0); answers the button
    // (IDYES, IDNO ...).
    int (*message)(int number, const char *argument);
    // The finish page's check box decided the launch flag.
    void (*setLaunch)(bool launch);
    // Finish: the install counts as done; files in use are asked about
    // (messages 15 and 0) as in the silent run. byButton is false when the
    // finish page was left by Escape or its close box: setup then starts
    // no program.
    void (*finish)(bool byButton);
    // The page picture, a whole BMP file, or NULL: every page but the
    // licence page draws it in its picture control (65535).
    const uint8_t *picture;
    size_t pictureSize;
    // The running system's kind (kSetupOs*), which picks the file list's
    // targets whose paths the folder page checks.
    int32_t osKind;
};

// Draws the page picture into the owner-drawn picture control item: one
// of more than 8 bits per pixel stretched inside a sunken frame (button
// shadow above and left, button highlight below and right), one of 8 bits
// or fewer at its own size with its colours realised as a palette. A BMP
// that does not check is not drawn.
void SetupDrawPagePicture(const DRAWITEMSTRUCT *item, const uint8_t *picture, size_t size);

// Creates the modeless wizard sheet of the enabled pages over background;
// NULL when no page is enabled (the run is then silent) or the sheet cannot
// be made. host must outlive the sheet.
HWND SetupWizardRun(const SetupWizardHost *host, HWND background);

// The dialog procedure of every page (the page's index in its lParam).
INT_PTR CALLBACK SetupWizardPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
