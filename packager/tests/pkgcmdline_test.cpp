// The command line: splitting, the option table and tool mode's messages.
#include <functional>

#include "pkgtest.h"

namespace {

// Follows a command line through its three stages: PkgSplitCommandLine cuts the raw text into own
// path and words, PkgParseOptions turns the words into an action with its values, and PkgRunTools
// carries that out and returns an exit code. The tests walk through tables of cases and name the
// failing row. Message boxes are caught by a sink and kept in the shared ShownBoxes list, which
// has to be cleared before a step that counts them. The last test works on real files, and its
// later rows use what earlier ones wrote.
TEST(PkgCommandLineTest, Splitting) {
    const struct {
        const char *name, *line, *own;
        std::vector<std::string> words;
    } cases[] = {
        {"quoted own path", "\"C:\\My Games\\Game.exe\" -exinfo", "C:\\My Games\\Game.exe", {"-exinfo"}},
        {"unquoted own path", "   C:\\Dl\\Game.exe   -lang\t2 ", "C:\\Dl\\Game.exe", {"-lang", "2"}},
        {"quoted words", "p.exe -exe2 \"exe2stub -x\" -datfiledir \"My Data\"", "p.exe",
         {"-exe2", "exe2stub -x", "-datfiledir", "My Data"}},
        {"quote not closed", "p.exe -exe2 \"a b", "p.exe", {"-exe2", "a b"}},
        {"empty quoted word", "p.exe \"\" x", "p.exe", {"", "x"}},
        {"own path only", "p.exe", "p.exe", {}},
    };
    for (const auto &c : cases) {
        const PkgCommandLine line = PkgSplitCommandLine(c.line);
        EXPECT_FALSE(line.overLimit) << c.name;
        EXPECT_EQ(line.ownPath, c.own) << c.name;
        EXPECT_EQ(line.words, c.words) << c.name;
    }
}

// The limits are 100 words after the own path, and 259 characters for a word or the own path
// itself. The offending word comes back whole and without its quotes.
TEST(PkgCommandLineTest, Limits) {
    std::string hundred = "p.exe", hundredOne;
    // Adds w0 to w99, so the own path isn't counted among the 100, and "extra" is the one word too
    // many.
    for (int i = 0; i < 100; i++) hundred += " w" + std::to_string(i);
    hundredOne = hundred + " extra";
    const std::string longest(259, 'x'), tooLong(260, 'y');
    const struct {
        const char *name;
        std::string line;
        bool over;
        std::string offending;
    } cases[] = {
        {"100 words", hundred, false, ""},
        {"101 words", hundredOne, true, "extra"},
        {"a word of 259", "p.exe " + longest, false, ""},
        {"a word of 260", "p.exe a " + tooLong + " b", true, tooLong},
        {"a quoted word of 260", "p.exe \"" + tooLong + "\"", true, tooLong},
        {"an own path of 260", tooLong, true, tooLong},
    };
    for (const auto &c : cases) {
        const PkgCommandLine line = PkgSplitCommandLine(c.line.c_str());
        EXPECT_EQ(line.overLimit, c.over) << c.name;
        EXPECT_EQ(line.offending, c.offending) << c.name;
    }
    // A plain TEST has no fixture to clear the boxes or set the sink, so this one does both
    // itself.
    ShownBoxes().clear();
    PkgSetMessageSink(RecordBox);
    EXPECT_EQ(PkgRunTools(PkgSplitCommandLine(hundredOne.c_str())), 42);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].text.find("Invalid: extra. Arguments must be from the following:"), 0u);
    PkgSetMessageSink(nullptr);
}

// Words are read from left to right, and -exinfo ends the reading: in "-exinfo -bogus" the listing
// wins, in "-bogus -exinfo" the invalid word does. The demand for -gamename belongs to a build, so
// -notpart1 without -input still means the first run.
TEST(PkgCommandLineTest, Options) {
    using W = std::vector<std::string>;
    const struct {
        const char *name;
        W words;
        PkgAction action;
        std::function<void(const PkgOptions &)> check;
    } cases[] = {
        {"nothing: first run", {}, PKG_RUN, nullptr},
        {"build", {"-input", "i.exe", "-gamename", "Kelzamar", "-lang", "1", "-nowavchop", "-txhack", "-qovhack", "-nodat",
                   "-exe2", "e -x", "-datfiledir", "Data", "-output", "o.exe"},
         PKG_BUILD,
         [](const PkgOptions &o) {
             EXPECT_EQ(o.input, "i.exe");
             EXPECT_EQ(o.output, "o.exe");
             EXPECT_EQ(o.game, "Kelzamar");
             EXPECT_EQ(o.lang, 1u);
             // The four switches in this row together fill the low four bits.
             EXPECT_EQ(o.flags, 0xFu);
             EXPECT_EQ(o.exe2, "e -x");
             EXPECT_EQ(o.dataFolder, "Data");
         }},
        {"any case", {"-INPUT", "i.exe", "-GAMENAME", "K", "-NoWavChop"}, PKG_BUILD,
         [](const PkgOptions &o) {
             EXPECT_EQ(o.game, "K");
             EXPECT_EQ(o.flags, PKG_FLAG_NOWAVCHOP);
         }},
        {"value missing at the end", {"-input", "i.exe", "-gamename"}, PKG_BUILD,
         [](const PkgOptions &o) {
             // An option at the very end without its value counts as given, with an empty text, so
             // the build isn't refused for a missing -gamename.
             EXPECT_TRUE(o.haveGame);
             EXPECT_EQ(o.game, "");
         }},
        {"-lang read as atoi reads", {"-lang", "2x"}, PKG_RUN, [](const PkgOptions &o) { EXPECT_EQ(o.lang, 2u); }},
        {"-add takes every word after it", {"-lang", "1", "-add", "a.txt", "-restore", "b"}, PKG_ADD,
         [](const PkgOptions &o) {
             // Words after -add aren't read as options: -restore is a file name here, and -lang
             // has to come before.
             EXPECT_EQ(o.addNames, (W{"a.txt", "-restore", "b"}));
             EXPECT_EQ(o.lang, 1u);
         }},
        {"-add alone", {"-add"}, PKG_ADD, [](const PkgOptions &o) { EXPECT_TRUE(o.addNames.empty()); }},
        {"-exinfo acts where it stands", {"-exinfo", "-bogus"}, PKG_EXINFO, nullptr},
        {"-restore", {"-Restore"}, PKG_RESTORE, nullptr},
        {"invalid word first", {"-bogus", "-exinfo"}, PKG_INVALID,
         [](const PkgOptions &o) { EXPECT_EQ(o.invalidWord, "-bogus"); }},
        {"-notpart1 without -gamename", {"-input", "i.exe", "-notpart1"}, PKG_NOTPART1_ALONE, nullptr},
        {"no -gamename", {"-input", "i.exe"}, PKG_NO_GAMENAME, nullptr},
        {"-notpart1 without -input", {"-notpart1"}, PKG_RUN, nullptr},
    };
    for (const auto &c : cases) {
        const PkgOptions o = PkgParseOptions(c.words);
        EXPECT_EQ(o.action, c.action) << c.name;
        if (c.check) {
            // The checks don't know which row they belong to, so the trace adds its name to their
            // failures.
            SCOPED_TRACE(c.name);
            c.check(o);
        }
    }
}

// The rows can't be reordered: the fourth builds Game.exe, -add writes game_new.exe from it, and
// -restore on that writes game_new_new.exe. The test doesn't create a.txt, which is why it is
// listed as [DEL]. A line without options gives -1 and no box.
TEST_F(PkgTest, ToolModeMessagesAndExitCodes) {
    ASSERT_TRUE(ZipWriteFile("setup.exe", Bytes("MZ installer")));
    const struct {
        const char *line;
        int exit;
        const char *text;  // start of the one box, or "" for none
    } cases[] = {
        {"Packager.exe -input setup.exe -notpart1", 42, "-notpart1 specified without -gamename\r\n"},
        {"Packager.exe -input setup.exe", 42, "Must specify gamename using -gamename <name>\r\n"},
        {"Packager.exe -wrong", 42,
         "Invalid: -wrong. Arguments must be from the following: -input <input file> [-output <output file>] "
         "[-gamename <name> -notpart1] [-nowavchop] [-txhack]\r\n"},
        {"Packager.exe -input setup.exe -gamename Kelzamar -notpart1 -lang 2 -output Game.exe", 0, ""},
        {"Game.exe -exinfo", 0, "No extra files in this package.\r\n"},
        {"Game.exe -add a.txt", 0, ""},
        {"game_new.exe -exinfo", 0, "There are 1 extra files in this package.\nFilenames:\na.txt [DEL]\n\r\n"},
        {"game_new.exe -restore", 0, ""},
        {"Packager.exe -exinfo", 42, "0045: File Packager.exe is corrupt."},
        {"\"No Such.exe\" -restore", 42, "0045: File No Such.exe is corrupt."},
        {"Packager.exe", -1, ""},
    };
    for (const auto &c : cases) {
        ShownBoxes().clear();
        EXPECT_EQ(PkgRunTools(PkgSplitCommandLine(c.line)), c.exit) << c.line;
        // An empty text needs its own branch, because find would report it at 0 in whatever box
        // was shown.
        if (c.text[0] == '\0') {
            EXPECT_TRUE(ShownBoxes().empty()) << c.line << ": " << LastBox();
        } else {
            // ASSERT leaves the test on failure, so [0] below isn't read from an empty list.
            ASSERT_EQ(ShownBoxes().size(), 1u) << c.line;
            EXPECT_EQ(ShownBoxes()[0].caption, "Gandrovia") << c.line;
            // Comparing the start is enough: the 0045 text goes on in five more languages.
            EXPECT_EQ(ShownBoxes()[0].text.find(c.text), 0u) << c.line << ": " << ShownBoxes()[0].text;
        }
    }
    PkgPackage p;
    const auto built = FileBytes("Game.exe");
    ASSERT_TRUE(PkgRead(built.data(), built.size(), &p));
    EXPECT_EQ(p.body.lang, 2u);
    // With -notpart1 the -gamename value is stored as the previous game.
    EXPECT_EQ(p.body.previousGame.text, "Kelzamar");
    EXPECT_FALSE(p.body.exe2.present);
    // Adding and then restoring gives back the built file byte for byte, its sum included.
    EXPECT_EQ(FileBytes("game_new_new.exe"), built);
}

}  // namespace
