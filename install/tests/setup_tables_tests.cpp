// The script's lists, folder macros, overwrite rules and messages.
#include <gtest/gtest.h>

#include "setup.h"

namespace {

// Folder set shared by the macro and registry tests. Its spellings are chosen to tell results
// apart: system is "system32" in lower case while the <Sys32> rows expect "System32", so <AutoSys>
// and <Sys32> can't be mixed up unnoticed. winTemp and exe end in a backslash and the others
// don't, which makes the joins prove that exactly one separator lands between folder and rest.
SetupFolders folders() {
    SetupFolders f;
    f.windows = "C:\\windows";
    f.system = "C:\\windows\\system32";
    f.programFiles = "C:\\Program Files";
    f.commonFiles = "C:\\Program Files\\Common Files";
    f.fonts = "C:\\windows\\Fonts";
    f.winTemp = "C:\\users\\me\\Temp\\";
    f.temp = "C:\\setup\\~qx30";
    f.exe = "D:\\";
    f.install = "C:\\Games\\Kelzamar";
    return f;
}

// An entry reads source;target;attribute flag;attributes;mode, then one target each for os 3, 2
// and 1. Os 0 takes the common target, and so does an os whose own field is empty, as the row with
// os 3 and ";;;" shows. That row also has flag 0 with attributes 3: the number is still read, only
// setAttributes stays false. An empty source with a target makes a folder entry.
TEST(SetupFileList, EntriesFieldsAndOsTargets) {
    struct Case {
        const char *entry;
        int32_t os;
        int ok;
        bool folder;
        const char *source, *target;
        bool attr;
        uint32_t attributes;
        int32_t mode;
    } cases[] = {
        {"a.txt;<Win>\\a.txt;1;3;2;nt.txt;98.txt;95.txt", 0, 1, false, "a.txt", "<Win>\\a.txt", true, 3, 2},
        {"a.txt;<Win>\\a.txt;1;3;2;nt.txt;98.txt;95.txt", 3, 1, false, "a.txt", "nt.txt", true, 3, 2},
        {"a.txt;<Win>\\a.txt;1;3;2;nt.txt;98.txt;95.txt", 2, 1, false, "a.txt", "98.txt", true, 3, 2},
        {"a.txt;<Win>\\a.txt;1;3;2;nt.txt;98.txt;95.txt", 1, 1, false, "a.txt", "95.txt", true, 3, 2},
        {"a.txt;<Win>\\a.txt;0;3;0;;;", 3, 1, false, "a.txt", "<Win>\\a.txt", false, 3, 0},
        {"sub\\b.dll;<Sys32>\\b.dll", 3, 1, false, "sub\\b.dll", "<Sys32>\\b.dll", false, 0, 0},
        {";<InstallFolder>\\Saves", 3, 1, true, "", "<InstallFolder>\\Saves", false, 0, 0},
        {"a.txt;;1;1;0", 3, 0, false, "a.txt", "", true, 1, 0},
        {"a.txt", 3, 0, false, "a.txt", "", false, 0, 0},
    };
    // Refused entries are not skipped here, so the fields they leave behind are checked too:
    // "a.txt" alone returns 0 but must still give its source, an empty target and zeros for the
    // rest.
    for (const Case &c : cases) {
        SetupFileEntry e;
        EXPECT_EQ(SetupParseFileEntry(c.entry, c.os, &e), c.ok) << c.entry;
        EXPECT_EQ(e.isFolder, c.folder) << c.entry;
        EXPECT_EQ(e.source, c.source) << c.entry;
        EXPECT_EQ(e.target, c.target) << c.entry << " os " << c.os;
        EXPECT_EQ(e.setAttributes, c.attr) << c.entry;
        EXPECT_EQ(e.attributes, c.attributes) << c.entry;
        EXPECT_EQ(e.mode, c.mode) << c.entry;
    }
    // Only the bar separates entries; semicolons stay inside them for the entry parser, and a
    // doubled bar yields an empty entry instead of vanishing.
    EXPECT_EQ(SetupSplitList("a;b|c;d||e"), (std::vector<std::string>{"a;b", "c;d", "", "e"}));
}

// The same macro may expand differently by column. One that a column does not know is left as
// written in the target and folder columns, but becomes the install folder in the command column:
// <Nowhere>\a turns into C:\Games\Kelzamar\a there. <WinTemp> standing alone keeps its final
// backslash in the folder column and loses it in the command column.
TEST(SetupMacros, ThreeColumns) {
    SetupFolders f = folders();
    struct Case {
        const char *path;
        SetupMacroColumn col;
        const char *expect;
    } cases[] = {
        {"<ProgramFiles>\\K\\a.txt", kSetupColumnTarget, "C:\\Program Files\\K\\a.txt"},
        {"<CommonFiles>\\x.dll", kSetupColumnTarget, "<CommonFiles>\\x.dll"},
        {"<CommonFiles>\\x", kSetupColumnFolder, "C:\\Program Files\\Common Files\\x"},
        {"<commonfiles>\\x", kSetupColumnCommand, "C:\\Games\\Kelzamar\\x"},
        {"<Sys>\\a", kSetupColumnTarget, "C:\\windows\\System\\a"},
        {"<Sys32>", kSetupColumnCommand, "C:\\windows\\System32"},
        {"<AutoSys>\\a", kSetupColumnFolder, "C:\\windows\\system32\\a"},
        {"<Fonts>\\d.ttf", kSetupColumnTarget, "C:\\windows\\Fonts\\d.ttf"},
        {"<Fonts>\\d.ttf", kSetupColumnFolder, "<Fonts>\\d.ttf"},
        {"<Fonts>\\d.ttf", kSetupColumnCommand, "C:\\Games\\Kelzamar\\d.ttf"},
        {"<WinTemp>\\t", kSetupColumnTarget, "C:\\users\\me\\Temp\\t"},
        {"<WinTemp>", kSetupColumnFolder, "C:\\users\\me\\Temp\\"},
        {"<WinTemp>", kSetupColumnCommand, "C:\\users\\me\\Temp"},
        {"<ZTTemp>\\s", kSetupColumnTarget, "C:\\setup\\~qx30\\s"},
        {"<Exe>\\setup.ini", kSetupColumnCommand, "D:\\setup.ini"},
        {"<InstallFolder>\\g.exe", kSetupColumnTarget, "C:\\Games\\Kelzamar\\g.exe"},
        {"<InstallFolder>\\g", kSetupColumnFolder, "<InstallFolder>\\g"},
        {"<Nowhere>\\a", kSetupColumnTarget, "<Nowhere>\\a"},
        {"<Nowhere>\\a", kSetupColumnFolder, "<Nowhere>\\a"},
        {"<Nowhere>\\a", kSetupColumnCommand, "C:\\Games\\Kelzamar\\a"},
        {"C:\\plain\\path", kSetupColumnCommand, "C:\\plain\\path"},
    };
    for (const Case &c : cases) EXPECT_EQ(SetupExpandLeading(c.path, c.col, f), c.expect) << c.path << " " << c.col;
    // Starting from false, the first call has to set the flag, and does so for <FONTS> in
    // capitals. The second call gets it as true and must write false, so a flag left over from an
    // earlier file can't mark the next one as a font.
    bool font = false;
    SetupExpandLeading("<FONTS>\\a.ttf", kSetupColumnTarget, f, &font);
    EXPECT_TRUE(font);
    SetupExpandLeading("<Win>\\a.ttf", kSetupColumnTarget, f, &font);
    EXPECT_FALSE(font);

    // Here macros are replaced anywhere in a command line, not just at its start. Quotes survive,
    // the unknown <Odd> becomes the install folder, <Exe>x gives D:\x with one backslash, and the
    // last "<", which has no closing bracket, is copied as it is.
    EXPECT_EQ(SetupExpandMacros("\"<InstallFolder>\\g.exe\" -t <WinTemp> <Odd> <Exe>x <", f),
              "\"C:\\Games\\Kelzamar\\g.exe\" -t C:\\users\\me\\Temp C:\\Games\\Kelzamar D:\\x <");
    // An empty default means the program files folder plus the product's name; a given one is used
    // after macro expansion, without the name being added.
    EXPECT_EQ(SetupDefaultFolder("", "Kelzamar", f), "C:\\Program Files\\Kelzamar");
    EXPECT_EQ(SetupDefaultFolder("<ProgramFiles>\\G", "Kelzamar", f), "C:\\Program Files\\G");
    EXPECT_EQ(SetupDefaultFolder("D:\\Games", "Kelzamar", f), "D:\\Games");
    // Joining drops surplus separators at the seam, counts a forward slash as one, and adds none
    // after an empty left side, which would turn a relative name into a rooted one.
    EXPECT_EQ(SetupJoin("C:\\a\\", "\\b"), "C:\\a\\b");
    EXPECT_EQ(SetupJoin("", "\\b"), "b");
    EXPECT_EQ(SetupJoin("C:/a/", "b"), "C:/a/b");
    EXPECT_STREQ(SetupFileName("C:\\a\\b.dll"), "b.dll");
    EXPECT_STREQ(SetupFileName("C:b.dll"), "b.dll");
    // The second data file: never the first one's path.
    for (auto [first, second] : {std::pair{"C:\\G\\kz.ini", "C:\\G\\kz.dat"}, {"C:\\G\\kz", "C:\\G\\kz.dat"},
                                 {"C:\\G.d\\kz", "C:\\G.d\\kz.dat"}, {"C:\\G\\kz.dat", "C:\\G\\kz.dat.dat"},
                                 {"C:\\G\\KZ.DAT", "C:\\G\\KZ.DAT.dat"}, {"C:\\G\\kz.", "C:\\G\\kz.dat"}})
        EXPECT_EQ(SetupSecondDataPath(first), second) << first;
}

// A nonzero file mode takes precedence over the list's mode: 1 replaces and 2 keeps, except that
// list mode 1 keeps the target even against file modes 1 and 3. The question is -1 whenever
// nothing is asked.
TEST(SetupOverwrite, Decisions) {
    const SetupFileFacts same{true, 0x0001000200030004ull, 100, false};
    const SetupFileFacts older{true, 0x0001000200030003ull, 200, false};
    const SetupFileFacts newer{true, 0x0001000300000000ull, 50, false};
    const SetupFileFacts noVersionOld{false, 0, 50, false};
    const SetupFileFacts noVersionNew{false, 0, 150, false};
    const SetupFileFacts readOnly{true, 0x0001000200030004ull, 100, true};
    struct Case {
        uint32_t mode;
        int32_t fileMode;
        bool roAllowed, yesToAll;
        SetupFileFacts target;
        SetupOverwrite expect;
        int32_t question;
    } cases[] = {
        {2, 0, false, false, same, kSetupReplace, -1},      // identical: no question
        {2, 0, false, false, newer, kSetupKeep, -1},        // newer version kept silently
        {4, 0, false, false, newer, kSetupAsk, 3},
        {4, 0, false, false, older, kSetupReplace, -1},    // an older version with a later time is older
        {4, 0, false, false, noVersionNew, kSetupAsk, 3},  // no version on one side: times decide
        {2, 0, false, false, noVersionOld, kSetupReplace, -1},
        {1, 0, true, false, same, kSetupKeep, -1},
        {1, 1, true, false, same, kSetupKeep, -1},          // mode 1 never replaces
        {1, 3, true, true, same, kSetupKeep, -1},
        {0, 2, false, false, same, kSetupKeep, -1},
        {3, 2, false, true, same, kSetupKeep, -1},
        {0, 0, false, false, same, kSetupReplace, -1},
        {3, 0, false, false, same, kSetupAsk, 1},
        {3, 0, false, true, same, kSetupReplace, -1},       // yes to all silences 1 to 3
        {4, 0, false, true, newer, kSetupReplace, -1},
        {3, 1, false, false, same, kSetupReplace, -1},      // per-file override
        {3, 0, false, false, readOnly, kSetupKeep, -1},     // read-only without permission: kept, setup goes on
        {0, 0, false, false, readOnly, kSetupKeep, -1},
        {2, 2, false, false, readOnly, kSetupKeep, -1},     // a file kept on purpose stays kept, read-only or not
        {1, 0, false, false, readOnly, kSetupKeep, -1},
        {3, 1, false, false, readOnly, kSetupReplace, -1},
        {3, 0, true, false, readOnly, kSetupAsk, 2},        // read-only with permission asks 2
        {2, 0, true, false, readOnly, kSetupAsk, 2},
        {0, 0, true, false, readOnly, kSetupReplace, -1},
    };
    const SetupFileFacts source{true, 0x0001000200030004ull, 100, false};
    for (const Case &c : cases) {
        // 99 is no expected value in the table, so a row passes only if the call writes the
        // question number, -1 included.
        int32_t q = 99;
        EXPECT_EQ(SetupOverwriteDecide(c.mode, c.fileMode, c.roAllowed, c.yesToAll, source, c.target, &q), c.expect)
            << "mode " << c.mode << " file " << c.fileMode << " version " << c.target.version;
        EXPECT_EQ(q, c.question) << "mode " << c.mode;
    }

    // Cancel must be told apart from a kept file, hence -1. A plain Yes leaves the flag alone, so
    // only the later answer may set it.
    bool yesToAll = false;
    EXPECT_EQ(SetupOverwriteAnswer(kSetupAnswerNo, &yesToAll), kSetupKeep);
    EXPECT_EQ(SetupOverwriteAnswer(kSetupAnswerCancel, &yesToAll), -1);
    EXPECT_EQ(SetupOverwriteAnswer(kSetupAnswerYes, &yesToAll), kSetupReplace);
    EXPECT_FALSE(yesToAll);
    EXPECT_EQ(SetupOverwriteAnswer(kSetupAnswerYesToAll, &yesToAll), kSetupReplace);
    EXPECT_TRUE(yesToAll);
    int32_t q;
    // With the flag false this same call asks question 1, as a row above shows; the answer just
    // given is what turns it into a replacement.
    EXPECT_EQ(SetupOverwriteDecide(3, 0, false, yesToAll, source, same, &q), kSetupReplace);
}

// The first two semicolons and the last one delimit key, name, data and type, so data may hold
// semicolons itself: "a;b" stays whole. Strings end in a zero byte; a multiple string ends each
// line with one and adds a final one, and a trailing line break adds no empty string. 4660 is
// 0x1234, stored low byte first as 34 12 00 00. Hex bytes need two digits and exactly one space
// between them.
TEST(SetupRegistry, Lines) {
    struct Case {
        const char *line;
        int ok;
        SetupRegRoot root;
        const char *subKey, *name;
        SetupRegType type;
        std::vector<uint8_t> data;
    } cases[] = {
        {"HKEY_CURRENT_USER\\Software\\K;(Default);hello;String", 1, kRegCurrentUser, "Software\\K", "", kRegString,
         {'h', 'e', 'l', 'l', 'o', 0}},
        {"HKEY_LOCAL_MACHINE\\S;Bin;0a 1B ff;Binary/Hex", 1, kRegLocalMachine, "S", "Bin", kRegBinary,
         {0x0a, 0x1b, 0xff}},
        {"HKEY_LOCAL_MACHINE\\S;Bin;0a,1B;Binary/Hex", 0, kRegLocalMachine, "S", "Bin", kRegBinary, {}},
        {"HKEY_LOCAL_MACHINE\\S;Bin;0a  1B;Binary/Hex", 0, kRegLocalMachine, "S", "Bin", kRegBinary, {}},
        {"HKEY_LOCAL_MACHINE\\S;Bin;0a 1;Binary/Hex", 0, kRegLocalMachine, "S", "Bin", kRegBinary, {}},
        {"HKEY_USERS\\S;M;a\r\nb;Multiple Strings", 1, kRegUsers, "S", "M", kRegMultiString, {'a', 0, 'b', 0, 0}},
        {"HKEY_USERS\\S;M;a\r\n;Multiple Strings", 1, kRegUsers, "S", "M", kRegMultiString, {'a', 0, 0}},
        {"HKEY_CLASSES_ROOT\\.kz;D;4660;DWORD", 1, kRegClassesRoot, ".kz", "D", kRegDword, {0x34, 0x12, 0, 0}},
        {"HKEY_CURRENT_CONFIG\\S;E;%PATH%;Unexpanded String", 1, kRegCurrentConfig, "S", "E", kRegExpandString,
         {'%', 'P', 'A', 'T', 'H', '%', 0}},
        {"HKEY_DYN_DATA\\S;T;x;Text", 1, kRegDynData, "S", "T", kRegString, {'x', 0}},
        {"HKEY_CURRENT_USER\\S;N;a;b;String", 1, kRegCurrentUser, "S", "N", kRegString, {'a', ';', 'b', 0}},
        {"HKEY_CURRENT_USER\\S;N;;String", 1, kRegCurrentUser, "S", "N", kRegString, {0}},
        {"HKEY_LOCAL_USER\\S;N;a;String", 0, kRegCurrentUser, "", "", kRegString, {}},
        {"HKEY_CURRENT_USER\\S;N;a", 0, kRegCurrentUser, "", "", kRegString, {}},
        {"HKEY_CURRENT_USER\\S;N;a;", 0, kRegCurrentUser, "", "", kRegString, {}},
        {"HKEY_CURRENT_USER\\S;;a;String", 0, kRegCurrentUser, "", "", kRegString, {}},
        {";N;a;String", 0, kRegCurrentUser, "", "", kRegString, {}},
    };
    for (const Case &c : cases) {
        SetupRegLine r;
        ASSERT_EQ(SetupParseRegLine(c.line, &r), c.ok) << c.line;
        // For a refused line only the result counts; the remaining columns of its row are not
        // compared.
        if (c.ok == 0) continue;
        EXPECT_EQ(r.root, c.root) << c.line;
        EXPECT_EQ(r.subKey, c.subKey) << c.line;
        EXPECT_EQ(r.valueName, c.name) << c.line;
        EXPECT_EQ(r.type, c.type) << c.line;
        EXPECT_EQ(r.data, c.data) << c.line;
    }
    SetupFolders f = folders();
    SetupRegLine r;
    ASSERT_EQ(SetupParseRegLine("HKEY_CURRENT_USER\\S;P;<InstallFolder>\\g.exe;String", &r), 1);
    SetupRegExpand(&r, f);
    // Expansion changes the length of the data, so the zero byte at the end is compared as well.
    // It is added by hand because a std::string made from a literal leaves the terminator out.
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), std::string("C:\\Games\\Kelzamar\\g.exe") + '\0');
    ASSERT_EQ(SetupParseRegLine("HKEY_CURRENT_USER\\S;P;<only;String", &r), 1);
    SetupRegExpand(&r, f);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), std::string("<only") + '\0');
}

// The order of the parses matters: inherit is passed to each of them and carries hot key, show
// command and icon index from one entry to the next, until a reset clears it.
TEST(SetupShortcuts, FieldsAndInheritance) {
    SetupShortcut inherit, s;
    SetupShortcutReset(&inherit);
    ASSERT_EQ(SetupParseShortcut("x;<InstallFolder>\\g.exe;-w;Kelzamar;<InstallFolder>\\g.ico;2;<InstallFolder>;F3;3;",
                                 &inherit, &s), 1);
    EXPECT_EQ(s.target, "<InstallFolder>\\g.exe");
    EXPECT_EQ(s.arguments, "-w");
    EXPECT_EQ(s.name, "Kelzamar");
    EXPECT_EQ(s.iconFile, "<InstallFolder>\\g.ico");
    EXPECT_EQ(s.iconIndex, 2);
    EXPECT_EQ(s.workFolder, "<InstallFolder>");
    // The high byte 6 is Ctrl (2) plus Alt (4), and 0x72 is the key code of F3.
    EXPECT_EQ(s.hotKey, 0x0672);  // Ctrl+Alt+F3
    EXPECT_EQ(s.showCmd, 3);
    // Empty hot key, show command and icon index come from the previous entry.
    ASSERT_EQ(SetupParseShortcut(";b.exe;;Readme;;;;;;", &inherit, &s), 1);
    EXPECT_EQ(s.iconIndex, 2);
    EXPECT_EQ(s.hotKey, 0x0672);
    EXPECT_EQ(s.showCmd, 3);
    ASSERT_EQ(SetupParseShortcut(";b.exe;;Readme;;0;;k;1;", &inherit, &s), 1);
    // A single letter is raised to upper case, as key codes need: k gives 0x064B. The explicit
    // icon index 0 replaces the inherited 2, so zero is not taken for an empty field.
    EXPECT_EQ(s.hotKey, 0x0600 | 'K');
    EXPECT_EQ(s.iconIndex, 0);
    EXPECT_EQ(s.showCmd, 1);
    // Texts that are no hot key keep the previous one.
    for (const char *keep : {"F0", "F10", "G3", "ab"}) {
        std::string e = std::string(";b.exe;;R;;;;") + keep + ";;";
        ASSERT_EQ(SetupParseShortcut(e.c_str(), &inherit, &s), 1);
        EXPECT_EQ(s.hotKey, 0x0600 | 'K') << keep;
    }
    // A new list starts with none, not set and 0.
    SetupShortcutReset(&inherit);
    // The entry stops after its name, so fields missing altogether count as empty ones.
    ASSERT_EQ(SetupParseShortcut(";c.exe;;C;", &inherit, &s), 1);
    EXPECT_EQ(s.hotKey, 0);
    EXPECT_EQ(s.showCmd, -1);
    EXPECT_EQ(s.iconIndex, 0);
    // No target or no name: skipped.
    EXPECT_EQ(SetupParseShortcut(";;;C;", &inherit, &s), 0);
    EXPECT_EQ(SetupParseShortcut(";c.exe;;;", &inherit, &s), 0);
    // Names stay in the list's folder, sub-folders allowed; no devices.
    EXPECT_EQ(SetupParseShortcut(";c.exe;;Kz\\Tools\\Play Kz;", &inherit, &s), 1);
    // A name is judged part by part: "Kz\..\..\x" begins inside the folder but climbs out of it,
    // and a device name is refused in any letter case, with an extension, or as a folder.
    for (const char *bad : {"..\\..\\..\\..\\..\\x", "Kz\\..\\..\\x", "...\\x", "C:\\x", "\\x",
                            "\\\\host\\share\\x", "CON", "Kz\\com1", "nul.txt", "LPT9\\x"}) {
        std::string entry = std::string(";c.exe;;") + bad + ";";
        EXPECT_EQ(SetupParseShortcut(entry.c_str(), &inherit, &s), 0) << bad;
    }
}

TEST(SetupMessages, KindsSlotsAndFormatting) {
    // An empty caption answers unshown, except the two messages that must be seen.
    for (int32_t m = 0; m < kSetupMessageCount; ++m)
        EXPECT_EQ(SetupMessageSilent(m, ""), m != 14 && m != 15) << m;
    EXPECT_FALSE(SetupMessageSilent(3, "Setup"));

    uint32_t slots[4];
    // Four slots are filled from the left, and those without a button are set to 0.
    SetupButtonSlots(SetupMessageKindOf(1).buttons, slots);
    EXPECT_EQ(std::vector<uint32_t>(slots, slots + 4),
              (std::vector<uint32_t>{kBtnYes, kBtnYesToAll, kBtnNo, kBtnCancel}));
    SetupButtonSlots(SetupMessageKindOf(15).buttons, slots);
    EXPECT_EQ(std::vector<uint32_t>(slots, slots + 4), (std::vector<uint32_t>{kBtnOk, kBtnCancel, 0, 0}));
    EXPECT_TRUE(SetupMessageKindOf(15).radios);
    EXPECT_TRUE(SetupMessageKindOf(17).editable);
    // The folder too long for its files shows the folder, as message 4 does.
    EXPECT_TRUE(SetupMessageKindOf(kSetupMessageFolderTooLong).dialog);
    EXPECT_TRUE(SetupMessageKindOf(kSetupMessageFolderTooLong).field);
    EXPECT_FALSE(SetupMessageKindOf(kSetupMessageFolderTooLong).editable);
    EXPECT_EQ(SetupMessageKindOf(kSetupMessageFolderTooLong).buttons, (uint32_t)kBtnOk);
    EXPECT_FALSE(SetupMessageKindOf(0).dialog);
    EXPECT_TRUE(SetupMessageKindOf(11).field);

    // Only the first %s or %d takes the argument, which is text in both cases. %% becomes one
    // percent sign, while other conversions and a lone % at the end are copied unchanged.
    struct Case {
        const char *text, *arg, *expect;
    } cases[] = {
        {"Cannot write %s.", "C:\\a", "Cannot write C:\\a."},
        {"Insert disk %d", "2", "Insert disk 2"},
        {"%s and %s", "x", "x and %s"},
        {"100%% of %s %n %x %", "C:\\a", "100% of C:\\a %n %x %"},
        {"no conversion", "x", "no conversion"},
    };
    for (const Case &c : cases) EXPECT_EQ(SetupFormatMessage(c.text, c.arg), c.expect) << c.text;
    std::string longText(700, 'a');
    EXPECT_EQ(SetupFormatMessage(longText.c_str(), "x").size(), 600u);
    // The limit of 600 also cuts the inserted argument: after 598 letters only "12" of "12345"
    // fits.
    std::string nearEnd = std::string(598, 'a') + "%s";
    EXPECT_EQ(SetupFormatMessage(nearEnd.c_str(), "12345").size(), 600u);

    // A copy that failed: a full drive has its own message (12), every
    // other failure is a file that could not be written (11).
    for (auto [error, message] : {std::pair{112u, 12}, {39u, 12}, {5u, 11}, {80u, 11}, {32u, 11}, {0u, 11}})
        EXPECT_EQ(SetupCopyFailedMessage(error), message) << error;
}

}  // namespace
