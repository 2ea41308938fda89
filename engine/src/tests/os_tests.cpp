// The string and file interfaces and the small OS helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coretest.h"

namespace {

using kztest::CoreTest;
using kztest::MemoryFiles;

// Checks the string functions, the path and file helpers and the time text, partly by direct calls
// and partly through the function tables held in the library globals. The direct tests pin exact
// results, such as the difference a comparison returns, while the table tests show that each slot
// they call leads to a working function. Folding works in place, so those tests hand over writable
// arrays and the order of the calls matters.
class OsTest : public CoreTest {};

// Reduces a comparison to -1, 0 or 1, so a check made through the table depends on the direction
// of the difference and not on its size.
int sign(int v) { return (v > 0) - (v < 0); }

TEST_F(OsTest, CaseInsensitiveCompare) {
    const struct {
        const char *a;
        const char *b;
        // The exact difference of the first unequal folded characters, not just its sign: "abd"
        // against "ABC" gives 'd' - 'c' = 1.
        int expected;
    } cases[] = {
        {"Court.BSP", "court.bsp", 0},
        {"abc", "abd", -1},
        {"abd", "ABC", 1},
        {"ab", "abZ", -'z'},   // the longer text's next character, folded
        {"ab", "ab1", -'1'},
        {"\xC4", "\xE4", (signed char)'\xC4' - (signed char)'\xE4'},  // never folded
        {"", "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(_rwStrICmp(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
    // A null on either side gives 0, the same answer as equal texts, so callers cannot tell the
    // two apart.
    EXPECT_EQ(_rwStrICmp(nullptr, "x"), 0);
    EXPECT_EQ(_rwStrICmp("x", nullptr), 0);
    EXPECT_EQ(sign(RWSRCGLOBAL(stringInterface).rwstricmp("B", "a")), 1);
}

TEST_F(OsTest, CaseFoldingTouchesOnlyAsciiLetters) {
    char text[] = "aZ09-_.\x80\xE4 mixed";
    EXPECT_EQ(_rwStrUpr(text), text);
    EXPECT_STREQ(text, "AZ09-_.\x80\xE4 MIXED");
    EXPECT_EQ(_rwStrLwr(text), text);
    EXPECT_STREQ(text, "az09-_.\x80\xE4 mixed");
    EXPECT_EQ(_rwStrUpr(nullptr), nullptr);
    EXPECT_EQ(_rwStrLwr(nullptr), nullptr);
}

TEST_F(OsTest, CharacterSearch) {
    const char *text = "tex\\ball\\ball.bmp";
    EXPECT_EQ(_rwStrChr(text, '\\'), text + 3);
    EXPECT_EQ(_rwStrRChr(text, '\\'), text + 8);
    // The terminator counts as part of the text, so both searches for it return the end and not
    // null.
    EXPECT_EQ(_rwStrChr(text, '\0'), text + std::strlen(text));
    EXPECT_EQ(_rwStrRChr(text, '\0'), text + std::strlen(text));
    EXPECT_EQ(_rwStrChr(text, 'z'), nullptr);
    EXPECT_EQ(_rwStrRChr(text, 'z'), nullptr);
}

TEST_F(OsTest, StringSlotsAreInstalled) {
    RwOsStringInterface *s = &RWSRCGLOBAL(stringInterface);
    char buffer[64];
    s->rwsprintf(buffer, "%s %d", "set", 3);
    EXPECT_STREQ(buffer, "set 3");
    s->rwstrcpy(buffer, "a");
    s->rwstrcat(buffer, "bc");
    EXPECT_EQ(s->rwstrlen(buffer), 3u);
    EXPECT_EQ(s->rwstrchr(buffer, 'b'), buffer + 1);
    EXPECT_EQ(s->rwstrrchr(buffer, 'c'), buffer + 2);
    EXPECT_EQ(s->rwstrstr(buffer, "bc"), buffer + 1);
    EXPECT_EQ(s->rwstrcmp(buffer, "abc"), 0);
    int value = 0;
    EXPECT_EQ(s->rwsscanf("42", "%d", &value), 1);
    EXPECT_EQ(value, 42);
    // The slots fold the buffer itself, so the lower-case call starts from "ABC" and brings "abc"
    // back.
    EXPECT_STREQ(s->rwstrupr(buffer), "ABC");
    EXPECT_STREQ(s->rwstrlwr(buffer), "abc");
}

// A leading backslash or a letter with a colon makes a path absolute, even with nothing after the
// colon. A forward slash does not, nor does a digit before the colon.
TEST_F(OsTest, AbsolutePaths) {
    const struct {
        const char *path;
        RwBool absolute;
    } cases[] = {
        {"\\textures\\a.bmp", TRUE}, {"C:\\game", TRUE}, {"c:", TRUE}, {"d:a.bmp", TRUE},
        {"textures\\a.bmp", FALSE},  {"/usr/a", FALSE},  {"1:\\a", FALSE}, {"", FALSE},
    };
    for (const auto &c : cases) EXPECT_EQ(_rwPathIsAbsolute(c.path), c.absolute) << c.path;
}

TEST_F(OsTest, FileExistsGoesThroughTheFileTable) {
    MemoryFiles files;
    files.Put("models\\ball.dff", "x");
    EXPECT_TRUE(rwfexist("models\\ball.dff"));
    EXPECT_FALSE(rwfexist("models\\net.dff"));
    // Neither the found nor the missing file may leave a handle open behind the question.
    EXPECT_EQ(files.OpenHandles(), 0);
}

TEST_F(OsTest, FileExistsOnDisk) {
    EXPECT_FALSE(rwfexist("no such folder/no such file.bmp"));
    EXPECT_EQ(RwOsGetFileInterface(), &RWSRCGLOBAL(fileInterface));
}

TEST_F(OsTest, TimeText) {
    char small[10];
    EXPECT_EQ(_rwOsGetTimeString(small, sizeof small), nullptr);
    char buffer[256];
    ASSERT_EQ(_rwOsGetTimeString(buffer, sizeof buffer), buffer);
    size_t length = std::strlen(buffer);
    // Must stop the test on an empty text: length is unsigned, and length - 1 would wrap to a huge
    // index in the next check.
    ASSERT_GT(length, 1u);
    EXPECT_EQ(buffer[length - 1], '\n');
}

}  // namespace
