// The installation folder as typed on the folder page: how it is written
// and whether the files it will hold stay within the platform's path limits;
// the program a command runs, and the folder a file lies in.
#include <gtest/gtest.h>

#include <string>

#include "setup.h"

namespace {

TEST(SetupFolderNormal, SlashesAndTrailingBackslashes) {
    const struct {
        const char *typed, *stored;
    } cases[] = {
        {"C:/Games/Kelzamar", "C:\\Games\\Kelzamar"},
        {"C:\\Games\\Kelzamar\\", "C:\\Games\\Kelzamar"},
        {"C:/Games/Kelzamar//", "C:\\Games\\Kelzamar"},
        {"C:\\Games/Kelzamar", "C:\\Games\\Kelzamar"},
        {"C:\\Games\\Kelzamar", "C:\\Games\\Kelzamar"},
        // A drive's root keeps its backslash: "C:" is the drive's current folder.
        {"C:\\", "C:\\"},
        {"C:/", "C:\\"},
        {"C:\\\\", "C:\\"},
        {"//server/share/Games/", "\\\\server\\share\\Games"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        // Relative folders are only rewritten; the folder page refuses them.
        {"Games/Kelzamar/", "Games\\Kelzamar"},
        {"C:", "C:"},
        {"", ""},
        {"\\", "\\"},
    };
    for (const auto &c : cases) EXPECT_EQ(SetupFolderNormal(c.typed), c.stored) << "[" << c.typed << "]";
}

// A folder of exactly n characters under C:\.
std::string folderOf(size_t n) {
    std::string f = "C:\\";
    while (f.size() < n) f += f.size() % 9 == 8 ? '\\' : 'k';
    if (f.back() == '\\') f.back() = 'k';
    return f;
}

TEST(SetupFolderHoldsFiles, DeepestPathAgainstTheLimits) {
    // data\VXLData.tad is the deepest file: 17 characters below the folder.
    const char *list = "Launcher.exe;<InstallFolder>\\Launcher.exe|"
                       "VXLData.tad;<InstallFolder>\\data\\VXLData.tad;0;0;0|"
                       "x.dll;<Sys>\\a-system-file-whose-path-does-not-depend-on-the-folder.dll|";
    const struct {
        size_t folder;
        bool holds;
    } cases[] = {
        {20, true},
        {242, true},   // 242 + 17 = 259: the file's path at the limit
        {243, false},  // 260 characters
        {245, false},  // Launcher.exe would still fit
    };
    for (const auto &c : cases) {
        const std::string folder = folderOf(c.folder);
        ASSERT_EQ(folder.size(), c.folder);
        std::string longest;
        EXPECT_EQ(SetupFolderHoldsFiles(folder, list, kSetupOsNt, &longest), c.holds) << c.folder;
        if (!c.holds) {
            EXPECT_EQ(longest, folder + "\\data\\VXLData.tad") << c.folder;
        }
    }
}

TEST(SetupFolderHoldsFiles, FoldersLeaveRoomForAShortName) {
    const struct {
        const char *list;
        size_t folder;
        bool holds;
        const char *below;  // the path refused, after the folder
    } cases[] = {
        // The folder alone, with nothing under it.
        {"", 247, true, ""},
        {"", 248, false, ""},
        // A short file name: its folder reaches the folder limit before
        // its path reaches the file limit.
        {"a;<InstallFolder>\\sub\\a|", 243, true, ""},
        {"a;<InstallFolder>\\sub\\a|", 244, false, "\\sub"},
        // A folder entry is a folder, however short.
        {";<InstallFolder>\\saves|", 241, true, ""},
        {";<InstallFolder>\\saves|", 242, false, "\\saves"},
        // The macro in any case.
        {"a;<installfolder>\\sub\\a|", 244, false, "\\sub"},
    };
    for (const auto &c : cases) {
        const std::string folder = folderOf(c.folder);
        std::string longest;
        EXPECT_EQ(SetupFolderHoldsFiles(folder, c.list, kSetupOsNt, &longest), c.holds) << c.list << c.folder;
        if (!c.holds) {
            EXPECT_EQ(longest, folder + c.below) << c.list << c.folder;
        }
    }
}

TEST(SetupFolderHoldsFiles, TargetsOfTheRunningSystemOnly) {
    // The NT target is short, the 95 one long; targets outside the
    // installation folder do not count.
    const char *list = "a;<InstallFolder>\\long-name-for-windows-95-only\\a;0;0;0;<InstallFolder>\\a|"
                       "b;C:\\elsewhere\\a-very-long-name-that-is-not-below-the-folder-at-all\\b|";
    const std::string folder = folderOf(220);
    EXPECT_TRUE(SetupFolderHoldsFiles(folder, list, kSetupOsNt, nullptr));
    EXPECT_FALSE(SetupFolderHoldsFiles(folder, list, kSetupOs95, nullptr));
    // A drive's root holds the files directly below it.
    EXPECT_TRUE(SetupFolderHoldsFiles("C:\\", list, kSetupOs95, nullptr));
}


// The program files that exist for SetupCommandProgram's cases.
const char *const kPrograms[] = {
    "C:\\Program Files\\Gandrovia\\Kelzamar\\Launcher.exe",
    "C:\\Games\\Kelzamar\\Launcher.exe",
    "C:\\My Games\\Setup",
    "C:\\Tools\\run",
    "C:\\Tools\\run and stop.exe",
};

bool aProgram(const std::string &path) {
    for (const char *p : kPrograms)
        if (path == p) return true;
    return false;
}

TEST(SetupCommandProgram, TheProgramAsTheSystemFindsIt) {
    const struct {
        const char *command, *program;
    } cases[] = {
        // A folder with blanks, the command unquoted, with and without
        // arguments.
        {"C:\\Program Files\\Gandrovia\\Kelzamar\\Launcher.exe", "C:\\Program Files\\Gandrovia\\Kelzamar\\Launcher.exe"},
        {"C:\\Program Files\\Gandrovia\\Kelzamar\\Launcher.exe -go now",
         "C:\\Program Files\\Gandrovia\\Kelzamar\\Launcher.exe"},
        {"C:\\Games\\Kelzamar\\Launcher.exe launched", "C:\\Games\\Kelzamar\\Launcher.exe"},
        // The shortest prefix that is a program wins, as the system runs it.
        {"C:\\Tools\\run and stop.exe", "C:\\Tools\\run"},
        {"C:\\My Games\\Setup now", "C:\\My Games\\Setup"},
        // A run of blanks ends one prefix; a trailing blank ends the last.
        {"C:\\Games\\Kelzamar\\Launcher.exe   -go", "C:\\Games\\Kelzamar\\Launcher.exe"},
        {"C:\\Program Files\\Gandrovia\\Kelzamar\\Launcher.exe ", "C:\\Program Files\\Gandrovia\\Kelzamar\\Launcher.exe"},
        // Quoted: the text between the quotes, whatever exists.
        {"\"C:\\Program Files\\Other\\Run.exe\" -x", "C:\\Program Files\\Other\\Run.exe"},
        {"\"C:\\Tools\\run and stop.exe\"", "C:\\Tools\\run and stop.exe"},
        {"\"C:\\Program Files\\Other\\Run.exe", "C:\\Program Files\\Other\\Run.exe"},
        // No program found: the first word, where the system would fail.
        {"C:\\Program Files\\Missing\\Run.exe -x", "C:\\Program"},
        {"Run.exe", "Run.exe"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SetupCommandProgram(c.command, aProgram), c.program) << "[" << c.command << "]";
}

TEST(SetupFolderOf, TheFolderAFileLiesIn) {
    const struct {
        const char *path, *folder;
    } cases[] = {
        {"C:\\Games\\Kelzamar\\Launcher.exe", "C:\\Games\\Kelzamar"},
        {"C:\\Games\\Kelzamar\\", "C:\\Games\\Kelzamar"},
        // A file in a root lies in the root: "C:" is the drive's current
        // folder, wherever that is.
        {"C:\\Probe.exe", "C:\\"},
        {"C:\\Program", "C:\\"},
        {"\\Probe.exe", "\\"},
        {"\\\\server\\share\\Probe.exe", "\\\\server\\share"},
        // Beside a drive, the name is in the drive's current folder.
        {"C:Probe.exe", "C:"},
        {"Probe.exe", ""},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(SetupFolderOf(c.path), c.folder) << "[" << c.path << "]";
}

}  // namespace
