// Which pages a run shows, the buttons each offers, the launch box's
// settings and the drive list's figures.
#include <cstring>

#include "setup_wizard.h"

// Holds the wizard's decisions that need no window, so they depend on their arguments alone. The
// page set worked out here feeds the choice of buttons: the progress page drops out when there are
// no files, and first and last stay -1 when no page is left. The other functions pick a page's
// dialog, judge a typed folder and turn settings and drive figures into text.
SetupWizardPages SetupWizardPagesOf(const SetupSettings &s, bool fileListEmpty) {
    SetupWizardPages p;
    p.first = p.last = -1;
    for (int i = 0; i < (int)kSetupPageCount; ++i) {
        p.exists[i] = s.pageEnabled[i] != 0 && !(i == (int)kSetupPageProgress && fileListEmpty);
        if (!p.exists[i]) continue;
        if (p.first < 0) p.first = i;
        p.last = i;
    }
    return p;
}

uint32_t SetupWizardDialogId(int page, const SetupSettings &s) {
    // Indexed by page number, which must be below kSetupPageCount; the numbers do not rise with
    // the pages.
    static const uint32_t kDialogs[kSetupPageCount] = {1000, 1001, 1002, 1004, 1005, 1003, 1007};
    if (page == (int)kSetupPageFolder && s.folderDialog1008 != 0) return 1008;
    return kDialogs[page];
}

uint32_t SetupWizardButtons(const SetupWizardPages &pages, int page, uint32_t moduleFolder) {
    // Comes first, as this flag overrides the place of every page.
    if (moduleFolder == 1) return kSetupWizardFinish;
    if (page == (int)kSetupPageFinish) {
        return pages.exists[kSetupPageAfterProgress] ? kSetupWizardBack | kSetupWizardFinish : kSetupWizardFinish;
    }
    if (page == (int)kSetupPageAfterProgress) {
        return pages.exists[kSetupPageFinish] ? kSetupWizardNext : kSetupWizardFinish;
    }
    if (page == pages.first) return page == pages.last ? kSetupWizardFinish : kSetupWizardNext;
    if (page == pages.last) {
        // A progress page at the end offers no Back.
        return page == (int)kSetupPageProgress ? kSetupWizardFinish : kSetupWizardBack | kSetupWizardFinish;
    }
    return kSetupWizardBack | kSetupWizardNext;
}

namespace {

bool driveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool refusedInName(char c) {
    // Without the cast, bytes from 128 up could be negative and count as control characters.
    return (unsigned char)c < 32 || std::strchr("<>:\"|?*", c) != nullptr;
}

// "\\server\share" at the start of path, both names present.
bool uncStart(const char *path) {
    if (path[0] != '\\' || path[1] != '\\') return false;
    const char *server = path + 2;
    const char *share = std::strchr(server, '\\');
    return share != nullptr && share != server && share[1] != '\0' && share[1] != '\\';
}

}  // namespace

bool SetupFolderIsFullPath(const char *folder) {
    const char *names;
    if (uncStart(folder)) {
        // Server and share are names too.
        names = folder + 2;
    } else if (driveLetter(folder[0]) && folder[1] == ':' && folder[2] == '\\') {
        // The check starts behind the drive, whose colon would be refused: "C:\\a" passes,
        // "C:\\a:b" does not.
        names = folder + 3;
    } else {
        return false;
    }
    for (const char *p = names; *p != '\0'; ++p)
        if (refusedInName(*p)) return false;
    return true;
}

bool SetupLaunchBoxChecked(const SetupSettings &s) {
    return s.pageSetting1148 != 0;
}

std::string SetupLaunchBoxText(const SetupSettings &s) {
    const char *text = (const char *)s.area1152;
    // The label may fill the whole area without a closing zero, so the search stops at its end.
    const void *nul = std::memchr(text, 0, sizeof s.area1152);
    return std::string(text, nul != nullptr ? (size_t)((const char *)nul - text) : sizeof s.area1152);
}

uint64_t SetupDriveFreeKilobytes(bool extended, uint64_t freeBytes, uint32_t clusters, uint32_t sectorsPerCluster,
                                 uint32_t bytesPerSector) {
    if (extended) return freeBytes / 1024;
    // Two 32-bit factors always fit into 64 bits; only the next multiplication can overflow.
    const uint64_t sectors = (uint64_t)clusters * sectorsPerCluster;
    // No drive holds 2^64 bytes; answers that claim more read as the most.
    if (bytesPerSector != 0 && sectors > UINT64_MAX / bytesPerSector) return UINT64_MAX / 1024;
    return sectors * bytesPerSector / 1024;
}

std::string SetupKilobytesText(uint64_t kilobytes) {
    const std::string digits = std::to_string(kilobytes);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 1234567 becomes "1,234,567KB".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + "KB";
}
