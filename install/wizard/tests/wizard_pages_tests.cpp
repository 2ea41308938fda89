// The wizard's page list, buttons, folder check, launch box settings and
// drive figures.
#include <gtest/gtest.h>

#include <cstring>

#include "setup_wizard.h"

namespace {

SetupSettings settingsWith(const char *enabled) {
    SetupSettings s;
    std::memset(&s, 0, sizeof s);
    for (int i = 0; i < (int)kSetupPageCount; ++i) s.pageEnabled[i] = enabled[i] == '1';
    return s;
}

// Buttons of every page as text, "-" for a page that does not exist:
// B back, N next, F finish.
std::string buttonsOf(const char *enabled, bool fileListEmpty = false, uint32_t moduleFolder = 0) {
    const SetupSettings s = settingsWith(enabled);
    const SetupWizardPages pages = SetupWizardPagesOf(s, fileListEmpty);
    std::string out;
    for (int i = 0; i < (int)kSetupPageCount; ++i) {
        if (i > 0) out += ' ';
        if (!pages.exists[i]) {
            out += '-';
            continue;
        }
        const uint32_t b = SetupWizardButtons(pages, i, moduleFolder);
        if (b & kSetupWizardBack) out += 'B';
        if (b & kSetupWizardNext) out += 'N';
        if (b & kSetupWizardFinish) out += 'F';
    }
    return out;
}

TEST(WizardButtons, EachPageFollowsItsPlaceInTheSheet) {
    const struct {
        const char *enabled;
        bool fileListEmpty;
        uint32_t moduleFolder;
        const char *expected;
    } cases[] = {
        {"1111111", false, 0, "N BN BN BN BN N BF"},
        // The progress page alone, and as the last page.
        {"0000100", false, 0, "- - - - F - -"},
        {"1001100", false, 0, "N - - BN F - -"},
        // Page 5 without page 6 finishes; page 6 without page 5 finishes only.
        {"1000110", false, 0, "N - - - BN F -"},
        {"1000101", false, 0, "N - - - BN - F"},
        {"0000011", false, 0, "- - - - - N BF"},
        // A single page, the last page that is not the progress page.
        {"1000000", false, 0, "F - - - - - -"},
        {"1110000", false, 0, "N BN BF - - - -"},
        // An empty file list leaves the progress page out.
        {"1001100", true, 0, "N - - BF - - -"},
        // Module-folder flag 1: Finish only; another value changes nothing.
        {"1111111", false, 1, "F F F F F F F"},
        {"1001100", false, 2, "N - - BN F - -"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(buttonsOf(c.enabled, c.fileListEmpty, c.moduleFolder), c.expected)
            << c.enabled << " empty " << c.fileListEmpty << " module " << c.moduleFolder;
    }
}

TEST(WizardPages, FirstLastAndDialogs) {
    SetupSettings s = settingsWith("0101010");
    SetupWizardPages p = SetupWizardPagesOf(s, false);
    EXPECT_EQ(p.first, 1);
    EXPECT_EQ(p.last, 5);
    p = SetupWizardPagesOf(settingsWith("0000100"), true);
    EXPECT_EQ(p.first, -1);
    EXPECT_EQ(p.last, -1);
    const uint32_t expected[] = {1000, 1001, 1002, 1004, 1005, 1003, 1007};
    for (int i = 0; i < (int)kSetupPageCount; ++i) EXPECT_EQ(SetupWizardDialogId(i, s), expected[i]);
    s.folderDialog1008 = 1;
    EXPECT_EQ(SetupWizardDialogId(kSetupPageFolder, s), 1008u);
    EXPECT_EQ(SetupWizardDialogId(kSetupPageProgress, s), 1005u);
}

TEST(WizardFolder, OnlyAFullPathGoesOn) {
    const struct {
        const char *folder;
        bool accepted;
    } cases[] = {
        {"C:\\Program Files\\Gandrovia\\Kelzamar", true},
        {"d:\\Games", true},
        {"Z:\\", true},
        {"\\\\server\\share", true},
        {"\\\\server\\share\\Games\\Kelzamar", true},
        // Relative to the setup's working folder, or to a drive's own.
        {"Games\\Kelzamar", false},
        {"Kelzamar", false},
        {"", false},
        {"C:", false},
        {"C:Games", false},
        {"\\Games\\Kelzamar", false},
        {".\\Kelzamar", false},
        {"1:\\Games", false},
        {" C:\\Games", false},
        // A UNC path names its server and its share.
        {"\\\\", false},
        {"\\\\server", false},
        {"\\\\server\\", false},
        {"\\\\\\share", false},
        {"\\\\server\\\\Games", false},
        // Characters no name may hold.
        {"C:\\Games\\Kel:zamar", false},
        {"C:\\Games\\Kelzamar?", false},
        {"C:\\Ga*mes", false},
        {"C:\\<Games>", false},
        {"C:\\Games|Kelzamar", false},
        {"C:\\\"Games\"", false},
        {"C:\\Games\tKelzamar", false},
        {"\\\\?\\C:\\Games", false},
    };
    for (const auto &c : cases) EXPECT_EQ(SetupFolderIsFullPath(c.folder), c.accepted) << "[" << c.folder << "]";
}

TEST(WizardLaunchBox, StateAndTextFromTheRecord) {
    SetupSettings s = settingsWith("0000001");
    EXPECT_FALSE(SetupLaunchBoxChecked(s));
    EXPECT_EQ(SetupLaunchBoxText(s), "");
    s.pageSetting1148 = 1;
    std::memcpy(s.area1152, "Play Kelzamar now", 18);
    EXPECT_TRUE(SetupLaunchBoxChecked(s));
    EXPECT_EQ(SetupLaunchBoxText(s), "Play Kelzamar now");
    // A text that fills the area without a NUL ends with the area.
    std::memset(s.area1152, 'x', sizeof s.area1152);
    EXPECT_EQ(SetupLaunchBoxText(s), std::string(sizeof s.area1152, 'x'));
}

TEST(WizardDrives, FreeSpaceInSixtyFourBits) {
    const struct {
        bool extended;
        uint64_t freeBytes;
        uint32_t clusters, sectors, bytes;
        uint64_t kilobytes;
    } cases[] = {
        {true, 5ull << 40, 1, 1, 512, 5ull << 30},
        {true, 1023, 9, 9, 9, 0},
        // Clusters: 3 000 000 clusters of 8 x 4096 bytes pass 2^32 bytes.
        {false, 0, 3000000, 8, 4096, 3000000ull * 32},
        {false, 0, 0xFFFFFFFFu, 128, 4096, 0xFFFFFFFFull * 512},
        {false, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, UINT64_MAX / 1024},
        {false, 0, 7, 1, 100, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SetupDriveFreeKilobytes(c.extended, c.freeBytes, c.clusters, c.sectors, c.bytes), c.kilobytes)
            << c.clusters << " " << c.sectors << " " << c.bytes;
    }
}

TEST(WizardDrives, KilobytesTextGroupsDigitsInThrees) {
    const struct {
        uint64_t kilobytes;
        const char *text;
    } cases[] = {
        {0, "0KB"},
        {999, "999KB"},
        {1000, "1,000KB"},
        {65536, "65,536KB"},
        {1048576, "1,048,576KB"},
        {123456789012ull, "123,456,789,012KB"},
        {UINT64_MAX, "18,446,744,073,709,551,615KB"},
    };
    for (const auto &c : cases) EXPECT_EQ(SetupKilobytesText(c.kilobytes), c.text);
}

}  // namespace
