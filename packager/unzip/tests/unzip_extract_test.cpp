// Item extraction through the command entry: every method to files, tests
// and memory, passwords, data descriptors, the overwrite and self-extraction
// rules, refused member names, short archives and overruns.
#include <cstring>
#include <filesystem>

#include "item_archive.h"
#include "unzip_extract.h"
#include "unzip_message.h"
#include "unzip_test_util.h"

namespace {

namespace fs = std::filesystem;

std::string str(const Bytes &b) {
    return std::string(b.begin(), b.end());
}

class UnzipExtractTest : public UnzipTest {
protected:
    void SetUp() override {
        UnzipTest::SetUp();
        dest = folder + "/out";
        fs::create_directory(dest);
    }
    // An extraction of every member of archive into dest, folders kept.
    UNZIPCMDSTRUCT Extract(const std::string &archive) {
        UNZIPCMDSTRUCT c = Cmd(UNZIP_EXTRACTFILES, archive);
        filespec = "*.*";
        c.lpszFilespec = &filespec[0];
        c.lpszDestination = &dest[0];
        c.noDirectoryNamesFlag = 0;
        c.quietFlag = 1;
        return c;
    }
    std::string Out(const std::string &name) { return ZipReadFile(dest + "/" + name); }
    std::string dest;
    std::string filespec;
    std::string password;
};

// Real file contents: this test program's own bytes, and text.
Bytes realData(size_t size) {
    Bytes b;
    if (FILE *f = std::fopen("/proc/self/exe", "rb")) {
        b.resize(size);
        b.resize(std::fread(b.data(), 1, size, f));
        std::fclose(f);
    }
    if (b.size() < size) {
        Bytes t = TextData(size - b.size(), 99);
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

TEST_F(UnzipExtractTest, EveryMethodExtractsByteIdentically) {
    Bytes real = realData(150000);
    Bytes text = TextData(30000, 5);
    std::vector<ItemSpec> items;
    for (int level = 0; level <= 9; ++level)
        items.push_back({.name = "deflate" + std::to_string(level) + ".bin", .plain = real, .level = level});
    items.push_back({.name = "stored.txt", .plain = text, .method = 0});
    items.push_back({.name = "empty.txt", .plain = {}, .method = 0});
    items.push_back({.name = "shrunk.txt", .plain = text, .method = 1});
    for (int m = 2; m <= 5; ++m) items.push_back({.name = "reduced" + std::to_string(m) + ".txt", .plain = text, .method = m});
    for (uint16_t fl : {0, 2, 4, 6})
        items.push_back({.name = "imploded" + std::to_string(fl) + ".txt", .plain = text, .method = 6, .flags = fl});
    items.push_back({.name = "sub/descriptor.bin", .plain = real, .descriptor = true});
    items.push_back({.name = "sub/descriptor0.txt", .plain = text, .method = 0, .descriptor = true});
    std::string archive = Write("all.zip", ItemArchive(items));

    UNZIPCMDSTRUCT c = Extract(archive);
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(c.returnCount, static_cast<int>(items.size()));
    for (const ItemSpec &it : items) EXPECT_EQ(Out(it.name), str(it.plain)) << it.name;

    // Testing reads every member again without writing.
    fs::remove_all(dest);
    fs::create_directory(dest);
    c = Extract(archive);
    c.testFlag = 1;
    EXPECT_EQ(UnzipCommand(&c), 0);
    EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(UnzipExtractTest, ShrinkAndImplodeFixturesExtract) {
    // Made by the test encoders and accepted by Debian's unzip -t.
    Bytes text = TextData(10000, 41), runs = RunData(8000, 42), noise = RandomData(2000, 43);
    struct Case {
        const char *archive;
        std::vector<std::pair<std::string, Bytes>> members;
    } cases[] = {
        {"shrink.zip", {{"text.txt", text}, {"runs.bin", runs}, {"noise.bin", noise}, {"full.bin", RandomData(14000, 44)}}},
        {"implode.zip", {{"text0.txt", text}, {"runs0.bin", runs}, {"text2.txt", text}, {"runs2.bin", runs},
                         {"text4.txt", text}, {"runs4.bin", runs}, {"text6.txt", text}, {"runs6.bin", runs},
                         {"noise.bin", noise}}},
    };
    for (const Case &k : cases) {
        fs::remove_all(dest);
        fs::create_directory(dest);
        UNZIPCMDSTRUCT c = Extract(ZipFixture(k.archive));
        ASSERT_EQ(UnzipCommand(&c), 0) << k.archive;
        for (const auto &m : k.members) EXPECT_EQ(Out(m.first), str(m.second)) << k.archive << " " << m.first;
    }
}

TEST_F(UnzipExtractTest, PasswordsDecryptOrRefuse) {
    // Debian's zip -P: a deflated and a stored member, and a streamed one
    // whose check byte comes from the time (flag bit 3).
    password = "secret";
    UNZIPCMDSTRUCT c = Extract(ZipFixture("encrypted.zip"));
    c.decryptFlag = 1;
    c.lpszDecryptCode = &password[0];
    ASSERT_EQ(UnzipCommand(&c), 0);
    std::string notes = Out("notes.txt");
    EXPECT_EQ(notes.size(), 9468u);
    EXPECT_EQ(Out("table.bin").size(), 700u);
    c = Extract(ZipFixture("stream-enc.zip"));
    c.decryptFlag = 1;
    c.lpszDecryptCode = &password[0];
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(Out("-"), notes);

    // Our own encryption with and without descriptor.
    Bytes text = TextData(5000, 6);
    std::string archive = Write("mine.zip", ItemArchive({{.name = "a.txt", .plain = text, .password = "pw"},
                                                         {.name = "b.txt", .plain = text, .descriptor = true, .password = "pw"}}));
    password = "pw";
    c = Extract(archive);
    c.decryptFlag = 1;
    c.lpszDecryptCode = &password[0];
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(Out("a.txt"), str(text));
    EXPECT_EQ(Out("b.txt"), str(text));

    // Wrong or missing password: quiet skips (49); otherwise the question's
    // Cancel answers 44 and OK skips.
    fs::remove_all(dest);
    fs::create_directory(dest);
    struct Case {
        const char *key;
        int quiet;
        int answer;
        int code;
    } cases[] = {{"wrong", 1, 1, UNZIP_ERR_USERSKIP},
                 {"wrong", 0, UNZIP_ID_CANCEL, UNZIP_ERR_KEY},
                 {"wrong", 0, UNZIP_ID_OK, UNZIP_ERR_USERSKIP},
                 {nullptr, 0, UNZIP_ID_CANCEL, UNZIP_ERR_KEY}};
    for (const Case &k : cases) {
        password = k.key != nullptr ? k.key : "";
        c = Extract(ZipFixture("encrypted.zip"));
        c.quietFlag = k.quiet;
        c.decryptFlag = k.key != nullptr;
        c.lpszDecryptCode = k.key != nullptr ? &password[0] : nullptr;
        int answer = k.answer;
        display.answer = [answer](const ShownMessage &m) { return m.type == UNZIP_SHOW_QUESTION ? answer : 1; };
        EXPECT_EQ(UnzipCommand(&c), k.code) << (k.key ? k.key : "none") << " quiet " << k.quiet;
        EXPECT_FALSE(fs::exists(dest + "/notes.txt"));
    }
}

TEST_F(UnzipExtractTest, OverwriteRulesForExistingAndReadOnlyTargets) {
    Bytes text = TextData(3000, 7);
    std::string archive = Write("a.zip", ItemArchive({{.name = "t.txt", .plain = text}}));
    ZipWriteFile(dest + "/t.txt", {'o', 'l', 'd'});

    // Quiet without overwrite: skipped without a question.
    UNZIPCMDSTRUCT c = Extract(archive);
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERSKIP);
    EXPECT_EQ(Out("t.txt"), "old");
    EXPECT_TRUE(display.shown.empty());

    // Asked: no skips, yes replaces.
    c = Extract(archive);
    c.quietFlag = 0;
    display.answer = [](const ShownMessage &m) { return m.type == UNZIP_SHOW_CONFIRM ? UNZIP_ID_NO : 1; };
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERSKIP);
    EXPECT_TRUE(display.Showed("exists, do you want to overwrite it?"));
    EXPECT_EQ(Out("t.txt"), "old");

    // A read-only target with overWriteFlag is replaced.
    fs::permissions(dest + "/t.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    c = Extract(archive);
    c.overWriteFlag = 1;
    EXPECT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(Out("t.txt"), str(text));
}

TEST_F(UnzipExtractTest, ArchiveIsNeverExtractedOntoItself) {
    Bytes text = TextData(500, 8);
    std::string archive = Write("self.zip", ItemArchive({{.name = "self.zip", .plain = text}}));
    std::string before = ZipReadFile(archive);
    UNZIPCMDSTRUCT c = Extract(archive);
    dest = folder;
    c.lpszDestination = &dest[0];
    c.quietFlag = 0;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERSKIP);
    EXPECT_TRUE(display.Showed("on top of itself"));
    EXPECT_EQ(ZipReadFile(archive), before);
}

TEST_F(UnzipExtractTest, FileToMemoryTakesTheBlockFromTheStartingOffset) {
    Bytes data = RandomData(1000, 9);
    std::string archive = Write("m.zip", ItemArchive({{.name = "m.bin", .plain = data}}));
    for (int32_t start : {0, 10}) {
        uint8_t block[100];
        UNZIPCMDSTRUCT c = Cmd(UNZIP_FILETOMEM, archive);
        c.index = 0;
        c.lpMemBlock = block;
        c.lMemBlockSize = sizeof block;
        c.lStartingOffset = start;
        ASSERT_EQ(UnzipCommand(&c), 0) << start;
        EXPECT_TRUE(std::equal(block, block + 100, data.begin() + start)) << start;
    }
    // A block as large as the member gets all of it, CRC checked.
    Bytes whole(1000);
    UNZIPCMDSTRUCT c = Cmd(UNZIP_FILETOMEM, archive);
    c.index = 0;
    c.lpMemBlock = whole.data();
    c.lMemBlockSize = 1000;
    EXPECT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(whole, data);

    // The callback form hands the bytes from the starting offset to the
    // caller, at most the block size.
    struct Taker {
        Bytes got;
        static int take(int request, uint8_t *buffer, int32_t *count, void *user) {
            if (request != UNZIP_REQUEST_OUTPUT) return 1;
            Bytes &g = static_cast<Taker *>(user)->got;
            g.insert(g.end(), buffer, buffer + *count);
            return 3;
        }
    } taker;
    UNZIPCALLBACKSTRUCT cbs{sizeof cbs, Taker::take, &taker};
    c = Cmd(UNZIP_FILETOMEMCALLBACK, archive);
    c.index = 0;
    c.lpCallbackStruct = &cbs;
    c.lMemBlockSize = 300;
    c.lStartingOffset = 50;
    EXPECT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(taker.got, Bytes(data.begin() + 50, data.begin() + 350));
}

TEST_F(UnzipExtractTest, UnknownMethodsAndOverrunsAreRefused) {
    Bytes text = TextData(4000, 10);
    Bytes big = TextData(20000, 11);
    struct Case {
        const char *name;
        ItemSpec item;
        int code;
    } cases[] = {
        {"method 7", {.name = "x", .plain = text, .method = 7}, UNZIP_ERR_METHOD},
        {"method 9", {.name = "x", .plain = text, .method = 9}, UNZIP_ERR_METHOD},
        {"method 12", {.name = "x", .plain = text, .method = 12}, UNZIP_ERR_METHOD},
        // Stored data longer than its stated size by more than 1,000 bytes.
        {"stored overrun", {.name = "x", .plain = text, .method = 0, .statedSize = 2000}, UNZIP_ERR_STRUCTURE},
        // Deflate data that expands far past its stated size.
        {"deflate overrun", {.name = "x", .plain = big, .statedSize = 100}, UNZIP_ERR_STRUCTURE},
        // Damaged data: deflate block type 3; an implode length tree of 65
        // lengths (the tree reader's 4 becomes 2).
        {"bad deflate", {.name = "x", .plain = text, .packed = Bytes{0xFF, 0xFF, 0xFF}}, UNZIP_ERR_EOF},
        {"bad implode tree", {.name = "x", .plain = text, .method = 6, .packed = Bytes{4, 0xF5, 0xF5, 0xF5, 0xF5, 0x05}},
         UNZIP_ERR_EOF},
    };
    for (const Case &k : cases) {
        std::string archive = Write("bad.zip", ItemArchive({k.item}));
        UNZIPCMDSTRUCT c = Extract(archive);
        EXPECT_EQ(UnzipCommand(&c), k.code) << k.name;
        EXPECT_FALSE(fs::exists(dest + "/x")) << k.name;  // no partial output is left
    }
}

TEST_F(UnzipExtractTest, SizeMismatchesFailTheMemberAndTheCommandGoesOn) {
    Bytes mib = TextData(1 << 20, 20);
    Bytes text = TextData(4000, 21);
    Bytes big = TextData(20000, 22);
    ItemSpec good{.name = "good.txt", .plain = text};
    struct Case {
        const char *what;
        ItemSpec bad;
        int code;
    } cases[] = {
        // Fewer bytes than stated, with the CRC of the bytes there are.
        {"deflate short of 4,000,000,000", {.name = "x", .plain = mib, .statedSize = 4000000000}, UNZIP_ERR_EOF},
        {"stored short by one", {.name = "x", .plain = text, .method = 0, .statedSize = 4001, .statedCompressed = 4000},
         UNZIP_ERR_EOF},
        // An overrun stops its member only: the next one still extracts.
        {"deflate overrun", {.name = "x", .plain = big, .statedSize = 100}, UNZIP_ERR_STRUCTURE},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(dest);
        fs::create_directory(dest);
        std::string archive = Write("sizes.zip", ItemArchive({k.bad, good}));
        UNZIPCMDSTRUCT c = Extract(archive);
        EXPECT_EQ(UnzipCommand(&c), k.code);
        EXPECT_EQ(c.returnCount, 1);
        EXPECT_FALSE(fs::exists(dest + "/x"));
        EXPECT_EQ(Out("good.txt"), str(text));
        // Testing finds the same fault.
        c = Extract(archive);
        c.testFlag = 1;
        EXPECT_EQ(UnzipCommand(&c), k.code);
    }
}

TEST_F(UnzipExtractTest, MembersOfDebiansZipExtract) {
    // A stored member piped into zip: its local header marks both sizes as
    // kept in the 64-bit extra field.
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "Line " + std::to_string(i) + " of a member written from a stream.\n";
    UNZIPCMDSTRUCT c = Extract(ZipFixture("stream-stored.zip"));
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(Out("-"), lines);

    // The last segment of a split set: the member on this segment extracts,
    // the one on split.z01 is out of reach.
    display.shown.clear();
    c = Extract(ZipFixture("split.zip"));
    c.quietFlag = 0;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_MULTIDISK);
    EXPECT_EQ(c.returnCount, 1);
    EXPECT_EQ(Out("small.txt").size(), 2u);
    EXPECT_FALSE(fs::exists(dest + "/big.bin"));
    EXPECT_TRUE(display.Showed("Multi-disk archive, not supported"));
}

TEST_F(UnzipExtractTest, FolderMembersCreateOnlyFolders) {
    std::string archive = Write("d.zip", ItemArchive({{.name = "docs/", .plain = {}, .method = 0, .externalAttr = 0x10},
                                                      {.name = "docs/deep/more/", .plain = {}, .method = 0, .externalAttr = 0x10}}));
    UNZIPCMDSTRUCT c = Extract(archive);
    c.noDirectoryItemsFlag = 0;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_TRUE(fs::is_directory(dest + "/docs/deep/more"));
    EXPECT_TRUE(fs::is_empty(dest + "/docs/deep/more"));
    int files = 0;
    for (auto &e : fs::recursive_directory_iterator(dest)) files += e.is_regular_file();
    EXPECT_EQ(files, 0);
}

TEST_F(UnzipExtractTest, NamesLeadingOutOfTheDestinationAreRefused) {
    Bytes good = TextData(300, 12);
    std::vector<ItemSpec> items = {
        {.name = "../x", .plain = good},        {.name = "/x", .plain = good},
        {.name = "C:\\x", .plain = good},       {.name = "\\\\host\\x", .plain = good},
        {.name = "a/../../x", .plain = good},   {.name = "a/.. /x", .plain = good},
        {.name = "keep/ok.txt", .plain = good}, {.name = "ok2.txt", .plain = good},
        // Devices on Windows, in any folder, case and extension.
        {.name = "CON", .plain = good},         {.name = "com1.txt", .plain = good},
        {.name = "keep/AUX.dat", .plain = good}, {.name = "Lpt9/x", .plain = good},
        // A NUL inside the stored name would cut it to "ok.txt".
        {.name = std::string("ok.txt\0../../x", 14), .plain = good},
    };
    std::string archive = Write("evil.zip", ItemArchive(items));
    UNZIPCMDSTRUCT c = Extract(archive);
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_STRUCTURE);
    EXPECT_EQ(c.returnCount, 2);
    EXPECT_EQ(Out("keep/ok.txt"), str(good));
    EXPECT_EQ(Out("ok2.txt"), str(good));
    EXPECT_FALSE(fs::exists(dest + "/ok.txt"));
    // Nothing was written beside or above the destination: the test folder
    // holds the archive, the destination and the two good members only.
    int entries = 0;
    for (auto &e : fs::recursive_directory_iterator(folder)) {
        ++entries;
        EXPECT_NE(e.path().filename().string(), "x") << e.path();
    }
    // No member climbs more than two levels, so any escape from the
    // destination lands inside the test folder scanned above.
    EXPECT_EQ(entries, 5);
    EXPECT_FALSE(fs::exists("/x"));
}

TEST_F(UnzipExtractTest, ShortArchivesEndTheItemWithUnexpectedEnd) {
    Bytes text = TextData(30000, 13);
    Bytes archive = ItemArchive({{.name = "t.txt", .plain = text, .method = 0}});
    // Cut inside the member's data, with the directory put back behind it:
    // the member claims more data than the file holds before its directory.
    std::string path = Write("short.zip", ItemArchive({{.name = "t.txt", .plain = text, .method = 0,
                                                         .statedCompressed = 60000, .packed = text}}));
    UNZIPCMDSTRUCT c = Extract(path);
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_EOF);
    EXPECT_FALSE(fs::exists(dest + "/t.txt"));

    // A local header whose extra field runs past the file's end: the load
    // read for the data holds none of it, and no stale buffer byte is used.
    Bytes shifted = archive;
    shifted[28] = 0xFF;
    shifted[29] = 0xFF;
    path = Write("shifted.zip", shifted);
    c = Extract(path);
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_EOF);
    EXPECT_FALSE(fs::exists(dest + "/t.txt"));
}

TEST_F(UnzipExtractTest, CancelInProgressStopsALongMemberAtOnce) {
    Bytes data = TextData(3000000, 15);
    std::string archive = Write("long.zip", ItemArchive({{.name = "long.txt", .plain = data, .level = 1}}));
    struct Count {
        int calls = 0;
        static int status(intptr_t, char *, int percent, void *user) {
            Count *c = static_cast<Count *>(user);
            ++c->calls;
            return percent > 0 ? 1 : 0;  // cancel at the first progress past the start
        }
    } count;
    UNZIPCMDSTRUCT c = Extract(archive);
    c.wUnzipSubOptions = UNZIP_OPT_STATUSCANCEL;
    c.lpMajorStatus = Count::status;
    c.lpMajorUserData = &count;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERCANCEL);
    EXPECT_EQ(count.calls, 2);
    EXPECT_FALSE(fs::exists(dest + "/long.txt"));
}

TEST_F(UnzipExtractTest, SpannedDataAsksForItsDisks) {
    // The end record names disk 2 of a set on a (forced) removable drive;
    // the member starts on disk 1 and its data runs past this file's end.
    Bytes text = TextData(3000, 16);
    Bytes a = ItemArchive({{.name = "s.txt", .plain = text, .method = 0, .statedCompressed = 9000}});
    size_t end = a.size() - 22;
    a[end + 4] = 1;  // this disk
    a[end + 6] = 1;  // disk of the directory
    std::string archive = Write("span.zip", a);
    int diskPrompts = 0;
    display.answer = [&diskPrompts](const ShownMessage &m) {
        if (m.type != UNZIP_SHOW_DISK) return UNZIP_ID_OK;
        return ++diskPrompts < 3 ? UNZIP_ID_OK : UNZIP_ID_CANCEL;
    };
    // Tested rather than extracted: output on the set's own drive is refused.
    UNZIPCMDSTRUCT c = Extract(archive);
    c.quietFlag = 0;
    c.testFlag = 1;
    c.wUnzipSubOptions = UNZIP_OPT_REMOVABLE;
    EXPECT_EQ(UnzipCommand(&c), UNZIP_ERR_USERCANCEL);
    EXPECT_TRUE(display.Showed("Please insert Disk Volume 1 of 2"));
    EXPECT_TRUE(display.Showed("Please insert Disk Volume 2."));
    // A disk without the set's volume label is asked for again.
    EXPECT_EQ(diskPrompts, 3);
    EXPECT_FALSE(fs::exists(dest + "/s.txt"));
}

TEST_F(UnzipExtractTest, MemoryToMemoryInflatesBetweenCallbacks) {
    Bytes data = TextData(200000, 14);
    Bytes packed = ZlibDeflateRaw(data, 9);
    struct Io {
        const Bytes *in;
        size_t pos = 0;
        Bytes out;
        static int cb(int request, uint8_t *buffer, int32_t *count, void *user) {
            Io *io = static_cast<Io *>(user);
            if (request == 1) {
                io->out.insert(io->out.end(), buffer, buffer + *count);
                return 0;
            }
            int32_t n = std::min<int32_t>(*count, 777);
            n = std::min<int32_t>(n, static_cast<int32_t>(io->in->size() - io->pos));
            std::memcpy(buffer, io->in->data() + io->pos, static_cast<size_t>(n));
            io->pos += static_cast<size_t>(n);
            *count = n;
            return io->pos < io->in->size() ? 3 : 0;
        }
    } io;
    io.in = &packed;
    UNZIPCALLBACKSTRUCT cbs{sizeof cbs, Io::cb, &io};
    UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMORYTOMEMORY, "");
    c.lpCallbackStruct = &cbs;
    ASSERT_EQ(UnzipCommand(&c), 0);
    EXPECT_EQ(io.out, data);
}

}  // namespace
