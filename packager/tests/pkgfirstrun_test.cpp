// What the first run reads and makes: "user.dat", the message tables, the
// companion's names, the temporary name and the command lines. This file is
// compiled in code page 1252, as the texts are.
#include <string.h>

#include <functional>

#include "pkgtest.h"

namespace {

// Checks the building blocks of the first run without running an installer. The parsing, naming
// and command line tests compare plain results with fixed values, while the companion tests write
// a small "Game.dat" and read or unpack it with the unzip engine's questions answered by
// AnswerFirst. The message tests cover the choice of language as well as the finished text of a
// box. Expected texts with accents match only if this file and the texts are compiled in the same
// code page.
int Count(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// Fields are told apart by position, not by name: each value runs from the next "=" to the line's
// end. Without the "=" in "firstname Jo", the first one found is that of lastname, so "Ann"
// becomes the first name, "12" the last name, 34 the user id and 1 the page id, and nothing is
// left for lang, which is 0.
TEST(PkgUserDatTest, Parsing) {
    const struct {
        const char *name;
        std::string text;
        const char *first, *last;
        // A missing number reads as 0, and one that doesn't fit is held at the nearest limit. The
        // lower limit is written as -2147483647 - 1 because 2147483648 doesn't fit an int.
        int32_t userId, pageId, lang;
    } cases[] = {
        {"LF", "firstname=Jo\nlastname=Ann\nuserid=12\npage_id=34\nlang=1\n", "Jo", "Ann", 12, 34, 1},
        {"CRLF", "firstname=Jo\r\nlastname=Ann\r\nuserid=12\r\npage_id=34\r\nlang=2\r\n", "Jo", "Ann", 12, 34, 2},
        {"four fields", "firstname=Jo\nlastname=Ann\nuserid=12\npage_id=34\n", "Jo", "Ann", 12, 34, 0},
        {"a missing \"=\" takes the next field's", "firstname Jo\nlastname=Ann\nuserid=12\npage_id=34\nlang=1\n", "Ann",
         "12", 34, 1, 0},
        {"no line feed at the end", "a=Jo\nb=Ann\nc=1\nd=2\ne=5", "Jo", "Ann", 1, 2, 5},
        {"text to the end of the member", "a=Jo", "Jo", "", 0, 0, 0},
        {"a CR inside a field stays", "a=J\ro\nb=\r\nc=-7\nd= 9\ne=+3\n", "J\ro", "", -7, 9, 3},
        {"empty", "", "", "", 0, 0, 0},
        {"lang 9 is kept as read", "a=\nb=\nc=0\nd=0\ne=9\n", "", "", 0, 0, 9},
        {"numbers beyond 32 bits", "a=\nb=\nc=99999999999\nd=-99999999999\ne=1\n", "", "", 2147483647, -2147483647 - 1, 1},
    };
    for (const auto &c : cases) {
        // Exactly the member's bytes: nothing past them may be read.
        std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
        // Drops spare capacity, so that a read past the end leaves the allocated block, where a
        // memory checker can notice it.
        bytes.shrink_to_fit();
        const PkgUserDat u = PkgParseUserDat(bytes.data(), bytes.size());
        EXPECT_EQ(u.firstName, c.first) << c.name;
        EXPECT_EQ(u.lastName, c.last) << c.name;
        EXPECT_EQ(u.userId, c.userId) << c.name;
        EXPECT_EQ(u.pageId, c.pageId) << c.name;
        // The parser doesn't check the range: 9 stays 9 here, and PkgLanguageSlot is what turns it
        // into 0.
        EXPECT_EQ(u.lang, c.lang) << c.name;
    }
}

// Answers every question of the unzip engine with its first button, and
// counts the alerts, so no box waits for a user.
int AnswerFirst(int type, int, int, int, char *, char *, void *data) {
    // `data` is the pointer given to PkgSetUnzipDisplay and has to point to an int. Type 13 isn't
    // counted and gets 0; other types are counted and get 1.
    if (type != 13) ++*static_cast<int *>(data);
    return type == 13 ? 0 : 1;
}

class PkgCompanionTest : public PkgTest {
protected:
    void SetUp() override {
        PkgTest::SetUp();
        PkgSetUnzipDisplay(AnswerFirst, &alerts_);
    }
    void TearDown() override {
        // The display holds a pointer to alerts_, so it is taken back before this fixture object
        // goes away.
        PkgSetUnzipDisplay(nullptr, nullptr);
        PkgTest::TearDown();
    }
    int alerts_ = 0;
    // A failed ASSERT in here leaves only this helper, not the test that called it.
    void Write(const std::vector<ZipMember> &members) { ASSERT_TRUE(ZipWriteFile("Game.dat", ZipBuild(members))); }
};

// The size limit is met from both sides: "a=Big" has 5 characters, so 65531 line feeds make
// exactly 65536 bytes, which are read, and one more makes the member count as not found.
TEST_F(PkgCompanionTest, UserDatFromTheCompanion) {
    const std::string details = "firstname=Jo\r\nlastname=Ann\r\nuserid=12\r\npage_id=34\r\nlang=1\r\n";
    const struct {
        const char *name;
        std::vector<ZipMember> members;
        bool found;
        const char *first;
    } cases[] = {
        {"first member", {ZipMember("user.dat", details), ZipMember("a.bin", "x")}, true, "Jo"},
        {"any case, later member", {ZipMember("a.bin", "x"), ZipMember("USER.DAT", details)}, true, "Jo"},
        {"in a folder is another file", {ZipMember("sub/user.dat", details)}, false, ""},
        {"none", {ZipMember("a.bin", "x")}, false, ""},
        {"64 KiB is read", {ZipMember("user.dat", "a=Big" + std::string(65536 - 5, '\n'))}, true, "Big"},
        {"a larger one counts as not found", {ZipMember("user.dat", "a=Big" + std::string(65536 - 4, '\n'))}, false, ""},
    };
    for (const auto &c : cases) {
        Write(c.members);
        // Made anew for each row, so that a name left by an earlier row can't pass for a result.
        // When nothing is found, the first name stays empty.
        PkgUserDat u;
        EXPECT_EQ(PkgReadUserDat("Game.dat", &u), c.found) << c.name;
        EXPECT_EQ(u.firstName, c.first) << c.name;
        if (c.found && strcmp(c.first, "Jo") == 0) {
            EXPECT_EQ(u.lang, 1) << c.name;
        }
    }
    PkgUserDat u;
    EXPECT_FALSE(PkgReadUserDat("missing.dat", &u));
}

TEST_F(PkgCompanionTest, UnpackingTheCompanionLeavesNoUserDat) {
    Write({ZipMember("user.dat", "a=b\n"), ZipMember("one.txt", "1"), ZipMember("sub/two.txt", "2")});
    std::filesystem::create_directory("Data");
    // Into the folder itself: the packager's defaults drop the members' folders.
    EXPECT_TRUE(PkgUnpackCompanion("Game.dat", (folder_ + "/Data").c_str()));
    EXPECT_EQ(ZipReadFile("Data/one.txt"), "1");
    EXPECT_EQ(ZipReadFile("Data/two.txt"), "2");
    // The member is in the archive like the others, so this shows that it doesn't remain after
    // unpacking.
    EXPECT_FALSE(PkgFileExists("Data/user.dat"));
}

// Members that cannot be written (here a file stands where the folder
// should be) leave the unpacking failed, not done.
TEST_F(PkgCompanionTest, UnpackingThatWritesNothingFails) {
    Write({ZipMember("user.dat", "a=b\n"), ZipMember("one.txt", "1")});
    ASSERT_TRUE(ZipWriteFile("Data", Bytes("a file, not a folder")));
    EXPECT_FALSE(PkgUnpackCompanion("Game.dat", (folder_ + "/Data").c_str()));
    // The file in the way has to survive the failed attempt unchanged.
    EXPECT_EQ(ZipReadFile("Data"), "a file, not a folder");
}

TEST(PkgMessagesTest, TablesAndLanguages) {
    const char *names[] = {"English", "French", "German", "Italian", "Spanish", "Dutch"};
    for (uint32_t i = 0; i < 6; i++) EXPECT_STREQ(PkgLanguageName(i), names[i]);
    // 6 is the first number past the table, and 0xFFFFFFFF is what -1 becomes as a uint32_t. They
    // all fall back to English.
    for (uint32_t bad : {6u, 9u, 0xFFFFFFFFu}) {
        EXPECT_EQ(PkgLanguageSlot(bad), 0u);
        EXPECT_STREQ(PkgLanguageName(bad), "English");
        EXPECT_STREQ(PkgRunMessage(47, bad), "0047: Error launching installer program.");
    }
    const struct {
        int code;
        uint32_t lang;
        const char *text;
    } cases[] = {
        {46, 1, "0046: Erreur lors de la création du fichier temporaire. Vérifiez que le lecteur n'est pas saturé ou "
                "protégé en écriture."},
        {46, 5, "0046: Aanmaken tijdelijk bestand mislukt. Controleer of schijf niet vol of schrijfbeveiligd is."},
        {47, 4, "0047: Error al arrancar el programa de instalación."},
        {48, 0, "0048: Can't find previous part(s) of game. Please make sure all previous parts are installed."},
        {48, 5, "0048: Kon eerdere onderdelen van het spel niet vinden. Controleer of alle eerdere onderdelen zijn "
                "geïnstalleerd."},
        {48, 3, "0048: Impossibile trovare una o più parti precedenti del gioco. Controllare che tutte le parti "
                "precedenti siano state installate."},
        {50, 2, "0050: Error extracting file %s."},
    };
    for (const auto &c : cases) EXPECT_STREQ(PkgRunMessage(c.code, c.lang), c.text) << c.code << "/" << c.lang;
#ifdef PKG_TEXTS_CP1252
    // The accents are single bytes of code page 1252.
    EXPECT_NE(strstr(PkgRunMessage(46, 1), "cr\xe9" "ation"), nullptr);
    // This literal needs no split after the escape, since "n" is no hex digit. In "cr\xe9" "ation"
    // the "a" would otherwise be read as part of the escape.
    EXPECT_NE(strstr(PkgRunMessage(48, 5), "ge\xefnstalleerd"), nullptr);
#endif
    const std::string registry = PkgRunMessage(49, 3);
    EXPECT_EQ(registry.find("0049: Error writing to the computers registry. Possibly caused by a Windows 2000 user "
                            "level restriction - see support at "),
              0u);
    // The site's name in the middle comes from a macro, so only the text around it is compared; "
    // for details." has 13 characters.
    EXPECT_EQ(registry.substr(registry.size() - 13), " for details.");
}

TEST_F(PkgTest, SixArgumentMessages) {
    const char *p = "C:\\Dl\\Game.exe";
    PkgMessageBox(kPkgCaption, PkgRunMessage(45, 0), p, p, p, p, p, p);
    PkgMessageBox(kPkgCaption, PkgRunMessage(1, 0), "Game.dat", "Game.dat", "Game.dat", "Game.dat", "Game.dat",
                  "Game.dat");
    ASSERT_EQ(ShownBoxes().size(), 2u);
    const std::string corrupt = ShownBoxes()[0].text;
    EXPECT_EQ(Count(corrupt, p), 6);
    EXPECT_EQ(corrupt.find("0045: File C:\\Dl\\Game.exe is corrupt. Please re-try the download.\n\n0045: Le fichier "
                           "C:\\Dl\\Game.exe est corrompu. Essayez de le télécharger à nouveau."),
              0u);
    EXPECT_NE(corrupt.find("0045: Il file C:\\Dl\\Game.exe è danneggiato."), std::string::npos);
    // Two line feeds belong to the 0045 text itself, and PkgMessageBox adds the "\r\n".
    EXPECT_EQ(corrupt.substr(corrupt.size() - 4), "\n\n\r\n");
    const std::string missing = ShownBoxes()[1].text;
    EXPECT_EQ(Count(missing, "Game.dat"), 6);
    EXPECT_EQ(missing.find("0001:\nFile Game.dat is missing. Please download it into this directory.\n\nLe fichier "
                           "Game.dat manque. Téléchargez-le dans ce repertoire."),
              0u);
    EXPECT_NE(missing.find("Falta el archivo Game.dat. Descárgalo en este directorio."), std::string::npos);
    EXPECT_EQ(missing.substr(missing.size() - 2), "\r\n");
}

TEST(PkgFirstRunTest, NamesAndCommandLines) {
    // The order of the three names is part of the result, as the vectors are compared element by
    // element.
    EXPECT_EQ(PkgCompanionNames("C:\\Dl\\game.exe"),
              (std::vector<std::string>{"C:\\Dl\\game.dat", "C:\\Dl\\game.dat.dat", "C:\\Dl\\game.dat..dat"}));

    // The name is "\s", the process id in base 32, a dot, and the counter in base 32 unless it is
    // 0. 0x12345 is 74565, or 2*32768 + 8*1024 + 26*32 + 5, and with "q" for 26 that gives "28q5";
    // the counter 33 gives "11".
    const struct {
        uint32_t pid, counter;
        const char *name;
    } temps[] = {{0, 0, "\\s0."}, {31, 0, "\\sv."}, {32, 1, "\\s10.1"}, {0x12345, 33, "\\s28q5.11"},
                 {0xFFFFFFFFu, 0, "\\s3vvvvvv."}};
    for (const auto &t : temps) EXPECT_EQ(PkgTempName(t.pid, t.counter), t.name) << t.pid;
    // The copy's name leaves out the leading "\s" and puts "exe" after the dot.
    EXPECT_EQ(PkgInstallerCopyPath("C:\\Temp\\", "\\s28q5."), "C:\\Temp\\28q5.exe");

    // PKG_FLAG_NOWAVCHOP brings "-nochop" and PKG_FLAG_TXHACK "-out .dat". The double spaces
    // belong to the expected line, as the comparison is exact.
    const struct {
        uint32_t flags;
        const char *line;
    } audio[] = {
        {PKG_FLAG_NOWAVCHOP | PKG_FLAG_TXHACK, "\"C:\\G\\eco2wav.exe\"  -nochop -out .dat  \"C:\\G\""},
        {0, "\"C:\\G\\eco2wav.exe\"  \"C:\\G\""},
        {PKG_FLAG_NOWAVCHOP, "\"C:\\G\\eco2wav.exe\"  -nochop \"C:\\G\""},
    };
    for (const auto &a : audio) EXPECT_EQ(PkgAudioToolCommand("C:\\G", a.flags), a.line) << a.flags;

    // Only the first word names the program, and ".exe" is added when it has no extension of its
    // own.
    EXPECT_EQ(PkgSecondProgram("exe2stub -x"), "exe2stub.exe");
    EXPECT_EQ(PkgSecondProgram("run.com a b"), "run.com");
    EXPECT_EQ(PkgSecondProgram("tool"), "tool.exe");

    // install's own end (1), a code it passes on, and what says it did not.
    for (uint32_t code : {0u, 1u, 7u, 89u}) EXPECT_TRUE(PkgSetupFinished(code)) << code;
    // The rows meet the limit from both sides: 89 still counts as finished, 90 no longer does.
    for (uint32_t code : {90u, 93u, 259u, 0xC0000005u}) EXPECT_FALSE(PkgSetupFinished(code)) << code;

    EXPECT_EQ(PkgNextEpisode(3), 4u);
    // 0 stays 0 instead of becoming 1, unlike 3, which moves on to 4.
    EXPECT_EQ(PkgNextEpisode(0), 0u);

    // The names follow one another, each closed by a zero byte. A match ignores case but needs the
    // whole name, so "QOV 1" isn't found in "qov 10".
    const char names[] = "Windows\0qov 10\0Mail\0\0";
    EXPECT_TRUE(PkgHasSection(names, sizeof names, "QOV 10"));
    EXPECT_FALSE(PkgHasSection(names, sizeof names, "QOV 1"));
    // The first 8 bytes are "Windows" and its terminator, so the wanted name lies beyond the given
    // length and must not be found.
    EXPECT_FALSE(PkgHasSection(names, 8, "qov 10"));
    // Has no zero byte at all: the given length has to end the last name.
    const char cut[] = {'Q', 'O', 'V', ' ', '1', '0'};
    EXPECT_TRUE(PkgHasSection(cut, sizeof cut, "QOV 10"));
    EXPECT_FALSE(PkgHasSection("", 0, "QOV 10"));
}

}  // namespace
