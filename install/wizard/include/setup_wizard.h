// The setup wizard's decisions that need no window: which pages exist and
// which dialog each uses, the buttons each page offers, the launch check
// box's settings, and the drive list's free-space figures. The pages
// themselves (setup_wizard_*_win32.cpp) act on these.
#pragma once

#include <cstdint>
#include <string>

#include "setup.h"

enum : uint32_t {
    // The sheet's buttons, as the property sheet's wizard-button flags.
    kSetupWizardBack = 1,
    kSetupWizardNext = 2,
    kSetupWizardFinish = 4,
    // Pages by index.
    kSetupPageWelcome = 0,
    kSetupPageLicence = 1,
    kSetupPageText = 2,
    kSetupPageFolder = 3,
    kSetupPageProgress = 4,
    kSetupPageAfterProgress = 5,
    kSetupPageFinish = 6,
    // The message the folder page shows for a folder that is not a full
    // path: the table's spare message.
    kSetupMessageNotFullPath = 13,
};

// The pages of a run: a page exists when its enabled flag is set; the
// progress page is left out when the file list is empty. first and last
// are -1 when no page exists (the run is then silent).
struct SetupWizardPages {
    bool exists[kSetupPageCount];
    int first, last;
};
SetupWizardPages SetupWizardPagesOf(const SetupSettings &s, bool fileListEmpty);

// The dialog resource of page (0 to 6): 1000, 1001, 1002, 1004 (1008 with
// the record's drive-list flag), 1005, 1003, 1007.
uint32_t SetupWizardDialogId(int page, const SetupSettings &s);

// The buttons page offers when it becomes active (kSetupWizard* flags).
// With the module-folder flag equal to 1 every page offers Finish only.
uint32_t SetupWizardButtons(const SetupWizardPages &pages, int page, uint32_t moduleFolder);

// Whether the folder page may go on with folder (as SetupFolderNormal
// writes it): only a full path, a drive
// letter with ":\" ("C:\", "d:\Games") or a UNC path with its server and
// share ("\\server\share\Games"), holding no character that Windows refuses
// in a name (<>:"|?* and control characters). A relative path would land
// in the setup's own working folder, which is removed after setup.
bool SetupFolderIsFullPath(const char *folder);

// The launch check box of the finish page: checked at first when the page
// setting at 1148 is not 0; its text is the text at 1152 (to its first NUL
// within the 96 bytes), or "" to keep the dialog's own text.
bool SetupLaunchBoxChecked(const SetupSettings &s);
std::string SetupLaunchBoxText(const SetupSettings &s);

// Free space of a drive in kilobytes: the caller's free bytes when the
// extended query answered, else available clusters times sectors per
// cluster times bytes per sector; computed in 64 bits.
uint64_t SetupDriveFreeKilobytes(bool extended, uint64_t freeBytes, uint32_t clusters, uint32_t sectorsPerCluster,
                                 uint32_t bytesPerSector);

// The drive list's free-space column: the kilobytes with "," between groups
// of three digits, then "KB" ("1,048,576KB").
std::string SetupKilobytesText(uint64_t kilobytes);
