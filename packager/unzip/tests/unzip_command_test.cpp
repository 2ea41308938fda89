// The command entry: record checks, layouts and re-entry.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "unzip_test_util.h"

// The name field starts at 38 and the attributes at 298, which leaves 260 bytes for a name. In the
// older record 36 to 164 leaves 128, so longer names have to be cut there.
static_assert(sizeof(UNZIPZINFO) == 310, "item record keeps its stored layout");
static_assert(sizeof(UNZIPZINFO168) == 168, "older item record keeps its stored layout");
static_assert(offsetof(UNZIPZINFO, szFileName) == 38 && offsetof(UNZIPZINFO, dwAttributes) == 298 &&
                  offsetof(UNZIPZINFO, dwSeconds) == 302 && offsetof(UNZIPZINFO, dwCrc) == 16,
              "item record offsets");
static_assert(offsetof(UNZIPZINFO168, szFileName) == 36 && offsetof(UNZIPZINFO168, dwAttributes) == 164 &&
                  offsetof(UNZIPZINFO168, dwCrc) == 14,
              "older item record offsets");

namespace {

// Later tests rely on these values: three members, and at index 1 a name with a folder and two
// bytes of data.
std::vector<ZipMember> threeMembers() {
    return {{"one.txt", "1"}, {"dir/two.txt", "22"}, {"three.txt", "333"}};
}

TEST(UnzipCmdInit, PackagerDefaults) {
    UNZIPCMDSTRUCT c;
    // Filled with junk so that a field the init call forgets shows up, instead of passing because
    // the memory happened to be zero.
    memset(&c, 0x5A, sizeof c);
    PkgUnzipCmdInit(&c);
    EXPECT_EQ(c.dwSize, 142u);
    EXPECT_EQ(c.index, -1);
    EXPECT_EQ(c.noDirectoryNamesFlag, 1);
    EXPECT_EQ(c.recurseFlag, 1);
    EXPECT_EQ(c.noDirectoryItemsFlag, 1);
    EXPECT_EQ(c.Function, 0);
    EXPECT_EQ(c.lpszZIPFile, nullptr);
    EXPECT_EQ(c.lpMemBlock, nullptr);
    EXPECT_EQ(c.wUnzipSubOptions, 0);
}

TEST_F(UnzipTest, UnknownSizeWordIsRefusedAndTheRecordStaysAsItWas) {
    std::string zip = Write("a.zip", ZipBuild(threeMembers()));
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, zip);
    // 120 lies between the accepted sizes 110 and 142, so a mere range check in the entry would
    // not pass this test.
    c.dwSize = 120;
    c.returnCount = 77;
    UNZIPCMDSTRUCT before = c;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_SYNTAX);
    EXPECT_EQ(memcmp(&before, &c, sizeof c), 0);
    // This refusal is silent, unlike the syntax errors in the next test, which each show one
    // message.
    EXPECT_TRUE(display.shown.empty());
}

TEST_F(UnzipTest, RecordChecksAnswerSyntaxErrorWithTheirDetail) {
    std::string zip = Write("a.zip", ZipBuild(threeMembers()));
    // The two lengths sit on either side of the limit: 65 characters are accepted, 66 are reported
    // just like a missing key.
    std::string key65(65, 'k'), key66(66, 'k');
    struct Case {
        const char *what;
        int function;
        bool zipName;
        int freshen, update, decrypt;
        const std::string *key;
        int expect;
        const char *detail;
    } cases[] = {
        {"function 0", 0, true, 0, 0, 0, nullptr, 47, "Unknown function requested"},
        {"function 12", 12, true, 0, 0, 0, nullptr, 47, "Unknown function requested"},
        {"no archive", UNZIP_MEMBERCOUNT, false, 0, 0, 0, nullptr, 47, "ZIP filename not provided"},
        {"freshen and update", UNZIP_MEMBERCOUNT, true, 1, 1, 0, nullptr, 47, "Can't freshen and update"},
        {"missing key", UNZIP_MEMBERCOUNT, true, 0, 0, 1, nullptr, 47, "Decryption key not provided"},
        {"66-character key", UNZIP_MEMBERCOUNT, true, 0, 0, 1, &key66, 47, "Decryption key not provided"},
        {"65-character key", UNZIP_MEMBERCOUNT, true, 0, 0, 1, &key65, 0, nullptr},
        {"extraction without destination", UNZIP_EXTRACTFILES, true, 0, 0, 0, nullptr, 47,
         "Destination path not provided"},
        {"file to memory without member", UNZIP_FILETOMEM, true, 0, 0, 0, nullptr, 47,
         "Inconsistent UNZIP_FILETOMEM parameters."},
        {"memory to memory without callback", UNZIP_MEMORYTOMEMORY, false, 0, 0, 0, nullptr, 47,
         "Inconsistent UNZIP_FILETOMEM parameters."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The display is shared by all cases; without clearing it, the count of one message below
        // would include earlier ones.
        display.shown.clear();
        UNZIPCMDSTRUCT c = Cmd(k.function, k.zipName ? zip : "");
        c.freshenFlag = k.freshen;
        c.updateFlag = k.update;
        c.decryptFlag = k.decrypt;
        // A local copy, since the record takes a pointer to writable characters; it has to live
        // until UnzipCommand returns.
        std::string key = k.key != nullptr ? *k.key : "";
        c.lpszDecryptCode = k.key != nullptr ? &key[0] : nullptr;
        EXPECT_EQ(UnzipCommand(&c), k.expect);
        if (k.detail != nullptr) {
            ASSERT_EQ(display.shown.size(), 1u);
            EXPECT_EQ(display.shown[0].type, 11);
            EXPECT_EQ(display.shown[0].a, k.expect);
            EXPECT_EQ(display.shown[0].caption, "Tarnix UnZIP Error:");
            EXPECT_EQ(display.shown[0].text.rfind("Tarnix UnZIP Error: Command syntax error (", 0), 0u);
            EXPECT_NE(display.shown[0].text.find(k.detail), std::string::npos) << display.shown[0].text;
        }
    }
}

TEST_F(UnzipTest, QuietFlagKeepsErrorsOffTheDisplay) {
    // Function 12 is known from the table above to show a message, so an empty display here is due
    // to the quiet flag alone.
    UNZIPCMDSTRUCT c = Cmd(12, Write("a.zip", ZipBuild(threeMembers())));
    c.quietFlag = 1;
    EXPECT_EQ(UnzipCommand(&c), 47);
    EXPECT_TRUE(display.shown.empty());
}

struct Reentry {
    UNZIPCMDSTRUCT inner;
    // -1 means that no nested call has been made; if the display were never called, the busy check
    // would fail on it.
    int answer = -1;
};

// Runs a second command from within the first one's message. The answer field lets only the first
// message whose type is not 13 do so; later ones just return 1. The field is set only after the
// nested call returns, so the inner record must not use this callback itself.
int reenterFromDisplay(int type, int, int, int, char *, char *, void *data) {
    Reentry *r = static_cast<Reentry *>(data);
    if (type != 13 && r->answer < 0) r->answer = UnzipCommand(&r->inner);
    return 1;
}

TEST_F(UnzipTest, CommandFromInsideACallbackAnswersBusy) {
    std::string zip = Write("a.zip", ZipBuild(threeMembers()));
    Reentry r;
    // The inner command is valid in itself, so its refusal can only come from the outer one still
    // running.
    r.inner = Cmd(UNZIP_MEMBERCOUNT, zip);
    r.inner.quietFlag = 1;
    UNZIPCMDSTRUCT outer = Cmd(12, zip);  // its error report calls the display
    outer.lpMessageDisplay = reenterFromDisplay;
    outer.lpMessageDisplayData = &r;
    EXPECT_EQ(UnzipCommand(&outer), 47);
    EXPECT_EQ(r.answer, UNZIP_ERR_BUSY);
    // The engine is free again afterwards.
    EXPECT_EQ(Count(zip), 3);
}

TEST_F(UnzipTest, OlderRecordsWorkLikeTheCurrentOneWithTheOlderItemRecord) {
    std::string zip = Write("a.zip", ZipBuild(threeMembers()));
    for (uint32_t tag : {100u, 110u, 142u}) {
        SCOPED_TRACE(tag);
        UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, zip);
        // Only the size word changes between the rounds: 100 and 110 select the 168-byte item
        // record, 142 the 310-byte one.
        c.dwSize = tag;
        ASSERT_EQ(UnzipCommand(&c), 0);
        EXPECT_EQ(c.returnCount, 3);
        EXPECT_EQ(c.dwSize, tag);
        UNZIPZINFO info310;
        UNZIPZINFO168 info168;
        // Junk again, so each value compared below, and the NUL that ends each string, must have
        // been written by the call.
        memset(&info310, 0x77, sizeof info310);
        memset(&info168, 0x77, sizeof info168);
        c.zInfo = tag == 142 ? static_cast<void *>(&info310) : static_cast<void *>(&info168);
        c.Function = UNZIP_MEMBERINFOBYINDEX;
        c.index = 1;
        ASSERT_EQ(UnzipCommand(&c), 0);
        // The caller's own pointer must still be in the record afterwards, although converting an
        // older record upwards puts a different item record in its place.
        EXPECT_EQ(c.zInfo, tag == 142 ? static_cast<void *>(&info310) : static_cast<void *>(&info168));
        if (tag == 142) {
            EXPECT_EQ(info310.wIndex, 1);
            EXPECT_STREQ(info310.szFileName, "dir/two.txt");
            EXPECT_EQ(info310.dwSize, 2u);
            EXPECT_EQ(info310.wHasPath, 1);
        } else {
            EXPECT_EQ(info168.wIndex, 1);
            EXPECT_STREQ(info168.szFileName, "dir/two.txt");
            EXPECT_EQ(info168.dwSize, 2u);
            EXPECT_EQ(info168.wHasPath, 1);
            EXPECT_EQ(info168.dwAttributes, 0x20u);
            // Made from ZipMember's default stamps: the time 0x6C21 is 13 * 2048 + 33 * 32 + 1,
            // hence 13:33, and the text leaves out the seconds.
            EXPECT_STREQ(info168.szDateTime, "04/15/25  13:33");
        }
    }
}

TEST_F(UnzipTest, ConvertBetweenLayouts) {
    UNZIPCMDSTRUCT src = Cmd(UNZIP_MEMBERCOUNT, "x.zip");
    src.dwSize = 100;
    src.index = 4;
    src.lpMessageDisplay = nullptr;
    UNZIPZINFO168 old;
    memset(&old, 0, sizeof old);
    old.wIndex = 9;
    old.dwSize = 1234;
    old.wHasPath = 1;
    old.dwCrc = 0xCAFEBABE;
    strcpy(old.szDateTime, "01/02/03  04:05");
    strcpy(old.szFileName, "OLD.TXT");
    old.dwAttributes = 0x8021;
    src.zInfo = &old;

    UNZIPCMDSTRUCT up;
    memset(&up, 0x33, sizeof up);
    // The target's size word is set before the call because it tells UnzipCmdConvert which layout
    // to produce.
    up.dwSize = 142;
    ASSERT_EQ(UnzipCmdConvert(&up, &src), 0);
    EXPECT_EQ(up.index, 4);
    EXPECT_EQ(up.lpMessageDisplay, nullptr);
    EXPECT_EQ(up.wUnzipSubOptions, 0);
    EXPECT_EQ(up.lpRenameProc, nullptr);
    EXPECT_EQ(up.lMemBlockSize, 0);
    EXPECT_STREQ(up.lpszExtProgTitle, "Extract Progress");
    ASSERT_NE(up.zInfo, nullptr);
    // The item record must be a separate one: the caller's 168 bytes could not hold the 310 of the
    // newer layout.
    ASSERT_NE(up.zInfo, static_cast<void *>(&old));
    const UNZIPZINFO *n = static_cast<const UNZIPZINFO *>(up.zInfo);
    EXPECT_EQ(n->wIndex, 9);
    EXPECT_EQ(n->dwSize, 1234u);
    EXPECT_EQ(n->wFlags, 0);
    EXPECT_EQ(n->wHasPath, 1);
    EXPECT_EQ(n->dwCrc, 0xCAFEBABEu);
    EXPECT_STREQ(n->szDateTime, "01/02/03  04:05");
    EXPECT_STREQ(n->szFileName, "OLD.TXT");
    EXPECT_EQ(n->dwAttributes, 0x8021u);
    // The older record ends with its attributes (164 + 4 = 168), so it has no seconds to pass on
    // and zero is expected.
    EXPECT_EQ(n->dwSeconds, 0u);
    EXPECT_EQ(n->dwReserved, 0u);

    // On the way back a name longer than the older record holds is cut with its NUL.
    UNZIPZINFO *work = static_cast<UNZIPZINFO *>(up.zInfo);
    // 259 characters and the NUL fill the newer name field completely, the longest case for the
    // cut to 127.
    memset(work->szFileName, 'N', 259);
    work->szFileName[259] = '\0';
    work->dwSize = 99;
    UNZIPCMDSTRUCT down;
    memset(&down, 0, sizeof down);
    down.dwSize = 100;
    ASSERT_EQ(UnzipCmdConvert(&down, &up), 0);
    // down started out zeroed and up.zInfo points to the work record, so the caller's pointer must
    // have been kept since the conversion upwards. The way back therefore depends on that earlier
    // call.
    EXPECT_EQ(down.zInfo, static_cast<void *>(&old));
    EXPECT_EQ(old.dwSize, 99u);
    EXPECT_EQ(strlen(old.szFileName), 127u);

    UNZIPCMDSTRUCT bad = src;
    bad.dwSize = 120;
    EXPECT_EQ(UnzipCmdConvert(&up, &bad), UNZIP_ERR_SYNTAX);
}

TEST_F(UnzipTest, ContextsBelongToTheirThread) {
    // Without a thread context the entry attaches one itself.
    UnzipThreadDetach();
    EXPECT_EQ(Count(Write("a.zip", ZipBuild(threeMembers()))), 3);
}

// A plain TEST without the fixture, because the process must not be attached at the start. The
// order of calls is the point: a thread attach answers 0 before the process attach and 1 after it.
TEST(UnzipAttach, ThreadAttachNeedsTheProcess) {
    EXPECT_EQ(UnzipThreadAttach(), 0);
    UNZIPCMDSTRUCT c;
    PkgUnzipCmdInit(&c);
    c.Function = UNZIP_MEMBERCOUNT;
    // The entry cannot attach a thread by itself here. The record names no archive either, yet the
    // answer is not the syntax error, so the context is checked before the fields.
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_LOCALMEM);
    EXPECT_EQ(UnzipProcessAttach(nullptr), 1);
    // Attaching the process a second time is accepted and also answers 1.
    EXPECT_EQ(UnzipProcessAttach(nullptr), 1);
    EXPECT_EQ(UnzipThreadAttach(), 1);
    UnzipThreadDetach();
    UnzipProcessDetach();
}

}  // namespace
