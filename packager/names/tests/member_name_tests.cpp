// The name rule: what stays inside its folder and names a file there.
#include <gtest/gtest.h>

#include <cstring>

#include "member_name.h"

namespace {

// These tests fix both sides of the name rule: near misses that must pass, and step-ups, drives,
// streams and devices that must not. Each list runs through MemberNameIsSafe and prints the name
// that fails; the last test calls MemberNameIsDevice directly.
TEST(MemberName, NamesInsideTheirFolder) {
    for (const char *ok : {"a.txt", "sub\\b.txt", "sub/b.txt", "dir\\sub\\a", "..a", "a..", "a..b", ". x", "x.",
                           "CONFIG.SYS", "console.txt", "NULL", "AUXILIARY", "PRN1", "COM10", "COM0", "LPT",
                           "LPT0.txt", "sub\\COMA", "mycon.txt", "con-1", "Kz Desktop", "Games\\Kz\\Play Kz"})
        EXPECT_TRUE(MemberNameIsSafe(ok)) << ok;
}

// ". ." is refused for its two dots and a blank, while ". x" passes above because the x makes it
// an ordinary name.
TEST(MemberName, StepsOutDrivesAndStreams) {
    for (const char *bad : {"", "..", "...", ". .", "../evil.txt", "..\\evil.txt", "...\\x", "sub\\..\\..\\x",
                            "sub/..", "sub\\ ..\\x", "..\\..\\..\\..\\..\\x", "\\evil.txt", "/etc/evil",
                            "\\\\host\\share\\x", "C:evil.txt", "C:\\evil.txt", "a.txt:stream"})
        EXPECT_FALSE(MemberNameIsSafe(bad)) << bad;
    EXPECT_FALSE(MemberNameIsSafe(nullptr));
}

TEST(MemberName, DevicesInEveryComponent) {
    for (const char *bad : {"CON", "con", "Prn", "aux", "NUL", "nul.txt", "COM1", "com9", "LPT1", "lpt9.dat",
                            "COM1.tar.gz", "sub\\AUX.dat", "sub/nul", "CON\\x.txt", "a\\LPT3\\b", "NUL ",
                            "NUL.", "con .txt", "COM1 .log", "COM\xB9", "lpt\xB2.txt", "COM\xB3"})
        EXPECT_FALSE(MemberNameIsSafe(bad)) << bad;
}

TEST(MemberName, DeviceTakesTheComponentsLength) {
    // Only the component's bytes count, whatever follows them.
    EXPECT_TRUE(MemberNameIsDevice("CON\\x", 3));
    // Eight bytes cover "COM1.txt"; the base ends at the dot, leaving "COM1".
    EXPECT_TRUE(MemberNameIsDevice("COM1.txt/rest", 8));
    // A base of four letters can only be COM or LPT with a digit.
    EXPECT_FALSE(MemberNameIsDevice("CONX", 4));
    EXPECT_FALSE(MemberNameIsDevice("CO", 2));
    EXPECT_FALSE(MemberNameIsDevice("", 0));
}

}  // namespace
