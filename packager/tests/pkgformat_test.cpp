// The package format and its tools: building, adding, listing, restoring
// and unpacking, and damaged packages refused without reading outside them.
#include <string.h>

#include <functional>

#include "pkgtest.h"

namespace {

// Writes v over four existing bytes, lowest byte first. It never grows the vector, so at + 4 must
// not pass the end, and it leaves the package's stored sum as it was.
void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

// Reads four bytes, lowest first: 78 56 34 12 gives 0x12345678. The top byte is widened to
// unsigned before its shift, since as a promoted int a value of 0x80 or more would run into the
// sign bit.
uint32_t Get32(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The package `base` (without an area) with `area` as its extra-file area.
std::vector<uint8_t> WithArea(const std::vector<uint8_t> &base, const std::vector<uint8_t> &area) {
    // Only the trailer is cut off, so an area already in base would stay behind as part of the
    // body.
    std::vector<uint8_t> out(base.begin(), base.end() - PKG_TRAILER_BYTES);
    out.insert(out.end(), area.begin(), area.end());
    // The new trailer is area size, stub size and byte sum, four bytes each. The stub size is
    // copied from base, because the area goes after the body and moves nothing in front of it.
    ZipPut32(out, (uint32_t)area.size());
    ZipPut32(out, Get32(base, base.size() - 8));
    // The sum goes last because it covers all that precedes it, the two trailer fields just
    // written included.
    ZipPut32(out, PkgByteSum(out.data(), out.size()));
    return out;
}

// Encodes an extra-file area: a 32-bit count, then for each file its name with a NUL, a 32-bit
// size and the contents. One file "a.txt" holding "alpha" takes 4 + (6 + 4 + 5) = 19 bytes. Empty
// contents give size 0, which the unpacking takes as an order to delete the file.
std::vector<uint8_t> Area(const std::vector<std::pair<std::string, std::string>> &files) {
    std::vector<uint8_t> a;
    ZipPut32(a, (uint32_t)files.size());
    for (const auto &f : files) {
        a.insert(a.end(), f.first.begin(), f.first.end());
        a.push_back(0);
        ZipPut32(a, (uint32_t)f.second.size());
        a.insert(a.end(), f.second.begin(), f.second.end());
    }
    return a;
}

// Must equal the length of what the fixture writes to Packager.exe: 23 characters of text and two
// raw bytes. The offsets in these tests are counted from it.
const size_t kStub = 25;  // the stand-in program's size

TEST_F(PkgTest, BuiltPackageWithoutExtras) {
    ctx_.lang = 3;
    const auto bytes = BuildGame();
    // Body: language, flags, no previous name, "Kelzamar", the installer,
    // "exe2stub -x" and "Data".
    const size_t body = 4 + 4 + 4 + (4 + 9) + (4 + 12) + (4 + 12) + (4 + 5);
    // A present text takes a 4-byte count and its characters with a NUL, an absent one the count
    // alone; the installer has a count but no NUL. The body is thus 66 bytes and the package 25 +
    // 66 + 12 = 103.
    ASSERT_EQ(bytes.size(), kStub + body + PKG_TRAILER_BYTES);
    // The trailer fields are found from the end of the file: area size at -12, stub size at -8,
    // sum at -4. The sum leaves out its own four bytes.
    EXPECT_EQ(Get32(bytes, bytes.size() - 12), 0u);
    EXPECT_EQ(Get32(bytes, bytes.size() - 8), kStub);
    EXPECT_EQ(Get32(bytes, bytes.size() - 4), PkgByteSum(bytes.data(), bytes.size() - 4));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + kStub), FileBytes("Packager.exe"));

    PkgPackage p;
    ASSERT_TRUE(PkgRead(bytes.data(), bytes.size(), &p));
    EXPECT_EQ(p.body.lang, 3u);
    EXPECT_EQ(p.body.flags, PKG_FLAG_NOWAVCHOP);
    EXPECT_FALSE(p.body.previousGame.present);
    EXPECT_EQ(p.body.game.text, "Kelzamar");
    // The installer is given as an offset and a size, and the offset counts from the start of the
    // package, not of the body.
    EXPECT_EQ(std::string(bytes.begin() + (long)p.body.installerOffset,
                          bytes.begin() + (long)(p.body.installerOffset + p.body.installerSize)),
              "MZ installer");
    EXPECT_EQ(p.body.exe2.text, "exe2stub -x");
    EXPECT_EQ(p.body.dataFolder.text, "Data");
    EXPECT_TRUE(p.extras.empty());
    EXPECT_TRUE(PkgChecksumMatches(bytes.data(), bytes.size()));

    // A later part carries the previous part's name; absent texts stay absent.
    const auto later = BuildGame("Kelzamar", nullptr, nullptr);
    // The same p is read into again, so the two absent texts must replace the values that the
    // first read left there.
    ASSERT_TRUE(PkgRead(later.data(), later.size(), &p));
    EXPECT_EQ(p.body.previousGame.text, "Kelzamar");
    EXPECT_FALSE(p.body.exe2.present);
    EXPECT_FALSE(p.body.dataFolder.present);
}

TEST_F(PkgTest, EveryByteBeforeTheChecksumCounts) {
    auto bytes = BuildGame();
    // The last four bytes are the sum itself and are left out. Writing i + 4 on the left keeps the
    // unsigned comparison from wrapping.
    for (size_t i = 0; i + 4 < bytes.size(); i++) {
        // XOR with a nonzero value is sure to change the byte, and the same XOR afterwards
        // restores it, so exactly one byte is wrong at each check.
        bytes[i] ^= 0x5A;
        EXPECT_FALSE(PkgChecksumMatches(bytes.data(), bytes.size())) << i;
        bytes[i] ^= 0x5A;
    }
    EXPECT_TRUE(PkgChecksumMatches(bytes.data(), bytes.size()));
}

// Each case spoils one of the three files a build needs and leaves the other two usable. All three
// end with code 42 and a single box under the same caption; only the text tells them apart.
TEST_F(PkgTest, BuildFailures) {
    ASSERT_TRUE(ZipWriteFile("setup.exe", Bytes("MZ")));
    const struct {
        const char *name, *own, *input, *output, *text;
    } cases[] = {
        {"no input", "Packager.exe", "none.exe", "out.exe", "Input file none.exe does not exist.\r\n"},
        {"no own file", "gone.exe", "setup.exe", "out.exe", "Exe file gone.exe could not be opened for binary read.\r\n"},
        {"no output", "Packager.exe", "setup.exe", "no/such/out.exe", "Output file no/such/out.exe could not be opened.\r\n"},
    };
    for (const auto &c : cases) {
        ShownBoxes().clear();
        ctx_.ownPath = c.own;
        EXPECT_EQ(PkgBuild(ctx_, c.input, c.output, nullptr, "Kelzamar", 0, nullptr, nullptr), 42) << c.name;
        ASSERT_EQ(ShownBoxes().size(), 1u) << c.name;
        EXPECT_EQ(ShownBoxes()[0].caption, "Missing input file") << c.name;
        EXPECT_EQ(ShownBoxes()[0].text, c.text) << c.name;
    }
    // The output may be the input itself.
    ctx_.ownPath = "Packager.exe";
    // This works only if the installer has been read before the output is opened for writing.
    // Otherwise the file would already be emptied, and the size below would not be the 2 bytes of
    // "MZ".
    EXPECT_EQ(PkgBuild(ctx_, "setup.exe", "setup.exe", nullptr, "Kelzamar", 0, nullptr, nullptr), 0);
    const auto bytes = FileBytes("setup.exe");
    PkgPackage p;
    ASSERT_TRUE(PkgRead(bytes.data(), bytes.size(), &p));
    EXPECT_EQ(p.body.installerSize, 2u);
}

// Takes one package through the tools in turn. Each tool works on the file ctx_.ownPath names and
// writes its result beside it under the edited name, so the path is moved on whenever the next
// step needs the earlier result.
TEST_F(PkgTest, AddListAndRestore) {
    const auto built = BuildGame();
    ASSERT_TRUE(ZipWriteFile("a.txt", Bytes("alpha")));
    ctx_.ownPath = "Game.exe";
    const char *names[] = {"a.txt", "missing.txt"};
    // A name with no file behind it is no error: it becomes an entry of size 0, which the listing
    // marks [DEL].
    ASSERT_EQ(PkgAddExtraFiles(ctx_, 2, names), 0);
    EXPECT_TRUE(ShownBoxes().empty());
    // The own file is never changed.
    EXPECT_EQ(FileBytes("Game.exe"), built);
    const auto added = FileBytes("game_new.exe");
    PkgPackage p;
    ASSERT_TRUE(PkgRead(added.data(), added.size(), &p));
    EXPECT_TRUE(PkgChecksumMatches(added.data(), added.size()));
    ASSERT_EQ(p.extras.size(), 2u);
    EXPECT_EQ(p.extras[0].name, "a.txt");
    EXPECT_EQ(p.extras[0].size, 5u);
    EXPECT_EQ(memcmp(added.data() + p.extras[0].offset, "alpha", 5), 0);
    EXPECT_EQ(p.extras[1].name, "missing.txt");
    EXPECT_EQ(p.extras[1].size, 0u);
    // The count, then name with NUL, size field and contents for a.txt, then name with NUL and
    // size field for missing.txt: 4 + 15 + 16 = 35 bytes.
    EXPECT_EQ(p.trailer.areaSize, 4u + (6 + 4 + 5) + (12 + 4));
    EXPECT_EQ(p.trailer.stubSize, kStub);

    ctx_.ownPath = "game_new.exe";
    EXPECT_EQ(PkgListExtraFiles(ctx_), 0);
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].caption, "Gandrovia");
    EXPECT_EQ(ShownBoxes()[0].text,
              "There are 2 extra files in this package.\nFilenames:\na.txt\nmissing.txt [DEL]\n\r\n");

    // A second -add refuses and writes nothing.
    ShownBoxes().clear();
    // The own file is now game_new.exe, so an output would have been called game_new_new.exe; that
    // is the name checked below.
    EXPECT_EQ(PkgAddExtraFiles(ctx_, 2, names), 3);
    EXPECT_EQ(LastBox(), "Error 3: There are already extra files in this package.\r\n");
    EXPECT_FALSE(PkgFileExists("game_new_new.exe"));

    // -restore gives the package as it was built.
    EXPECT_EQ(PkgRestore(ctx_), 0);
    // The comparison is byte for byte, so the area must be gone and the trailer must again hold
    // the old area size and sum.
    EXPECT_EQ(FileBytes("game_new_new.exe"), built);

    // -add without names: an area of no files.
    ctx_.ownPath = "Game.exe";
    ASSERT_EQ(PkgAddExtraFiles(ctx_, 0, nullptr), 0);
    const auto empty = FileBytes("game_new.exe");
    ASSERT_TRUE(PkgRead(empty.data(), empty.size(), &p));
    // The area is just its count, 4 bytes holding zero. Game.exe has no area at all, size 0, yet
    // both are listed with the same message.
    EXPECT_EQ(p.trailer.areaSize, 4u);
    ShownBoxes().clear();
    ctx_.ownPath = "game_new.exe";
    EXPECT_EQ(PkgListExtraFiles(ctx_), 0);
    EXPECT_EQ(LastBox(), "No extra files in this package.\r\n");
    ctx_.ownPath = "Game.exe";
    EXPECT_EQ(PkgListExtraFiles(ctx_), 0);
    EXPECT_EQ(LastBox(), "No extra files in this package.\r\n");
}

// The whole path is expected in lower case, with its last four characters replaced by "_new.exe"
// whatever they are. A name shorter than four characters leaves nothing in front of the suffix.
TEST_F(PkgTest, EditedName) {
    const struct {
        const char *own, *edited;
    } cases[] = {
        {"C:\\Dl\\Game.exe", "c:\\dl\\game_new.exe"},
        {"\"odd\".EXE", "\"odd\"_new.exe"},
        {"a", "_new.exe"},
    };
    for (const auto &c : cases) EXPECT_EQ(PkgEditedName(c.own), c.edited) << c.own;
}

TEST_F(PkgTest, DamagedPackagesAreRefused) {
    // With a previous name the body is 75 bytes and the package 25 + 75 + 12 = 112. The numbers in
    // the cases below follow from this size.
    const auto good = BuildGame("Kelzamar");
    const size_t size = good.size();
    const size_t body = kStub;
    // Offsets in the body: lang, flags, previous name, game name, installer.
    const size_t previousAt = body + 8, gameAt = previousAt + 4 + 9, installerAt = gameAt + 4 + 9;
    // The cases patched with Put32 keep the old sum, while those made by WithArea have a matching
    // trailer and only a bad area. Their strings are given with a length because they contain
    // NULs, which would otherwise end them early.
    const struct {
        const char *name;
        std::function<std::vector<uint8_t>()> make;
    } cases[] = {
        {"stub size beyond the file",
         [&] {
             auto b = good;
             Put32(b, size - 8, (uint32_t)size);
             return b;
         }},
        {"stub size leaving no room for the trailer",
         [&] {
             auto b = good;
             // 112 - 11 = 101 leaves 11 bytes behind the stub, one fewer than the trailer needs.
             Put32(b, size - 8, (uint32_t)size - 11);
             return b;
         }},
        {"area beyond the file",
         [&] {
             auto b = good;
             Put32(b, size - 12, (uint32_t)size);
             return b;
         }},
        {"area reaching into the stub",
         [&] {
             auto b = good;
             // 112 - 12 - 25 + 1 = 76, one byte more than lies between the stub and the trailer,
             // so the area would start on the stub's last byte.
             Put32(b, size - 12, (uint32_t)(size - 12 - kStub + 1));
             return b;
         }},
        {"counted string beyond the body",
         [&] {
             auto b = good;
             // The count is still positive as a signed 32-bit number, so a test for negative
             // lengths alone would let it through.
             Put32(b, gameAt, 0x7FFFFFF0u);
             return b;
         }},
        {"counted string without its NUL",
         [&] {
             auto b = good;
             // The previous name's count is at 33 and its characters at 37 to 44, so this
             // overwrites the NUL at 45 while the count stays right.
             b[previousAt + 4 + 8] = 'x';
             return b;
         }},
        {"installer size beyond the file",
         [&] {
             auto b = good;
             // The installer's bytes start at 63, and 63 + 0xFFFFFFFF wraps to 62 in 32 bits. A
             // bound checked with such a sum would seem to hold.
             Put32(b, installerAt, 0xFFFFFFFFu);
             return b;
         }},
        {"body cut by the trailer", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + (long)kStub + 6); }},
        {"fewer bytes than a trailer", [&] { return Bytes("12345678901"); }},
        {"a name without a NUL", [&] { return WithArea(good, Bytes(std::string("\x01\0\0\0abc", 7))); }},
        {"a size without its bytes", [&] { return WithArea(good, Bytes(std::string("\x01\0\0\0a\0\x09\0\0\0xy", 12))); }},
        {"a huge file count", [&] { return WithArea(good, Bytes(std::string("\xff\xff\xff\xff" "a\0\0\0\0\0", 10))); }},
        {"an area smaller than its count", [&] { return WithArea(good, Bytes(std::string("\x01\0", 2))); }},
    };
    for (const auto &c : cases) {
        // Exactly the damaged bytes, so the sanitizers see any read past them.
        const std::vector<uint8_t> bad = c.make();
        std::vector<uint8_t> exact(bad);
        exact.shrink_to_fit();
        PkgPackage p;
        EXPECT_FALSE(PkgRead(exact.data(), exact.size(), &p)) << c.name;

        ASSERT_TRUE(ZipWriteFile("Bad.exe", bad));
        ctx_.ownPath = "Bad.exe";
        using Tool = std::function<int()>;
        // Each lambda has a type of its own, so they are wrapped in Tool to let the braces form
        // one list. They read ctx_ when called and thus see the path set above.
        for (const Tool &tool : {Tool([&] { return PkgListExtraFiles(ctx_); }), Tool([&] { return PkgRestore(ctx_); }),
                                 Tool([&] { return PkgAddExtraFiles(ctx_, 0, nullptr); })}) {
            ShownBoxes().clear();
            EXPECT_EQ(tool(), 42) << c.name;
            ASSERT_EQ(ShownBoxes().size(), 1u) << c.name;
            // Finding the text at position 0 checks only how the message begins; what follows is
            // left open.
            EXPECT_EQ(ShownBoxes()[0].text.find("0045: File Bad.exe is corrupt."), 0u) << c.name;
            EXPECT_FALSE(PkgFileExists("bad_new.exe")) << c.name;
        }
    }
    // The tools do not require the checksum.
    auto unsummed = good;
    // Flips one bit in the last byte of the stored sum, so the contents are intact and only the
    // sum is wrong. The path still names Bad.exe from the loop.
    unsummed.back() ^= 1;
    ASSERT_TRUE(ZipWriteFile("Bad.exe", unsummed));
    EXPECT_EQ(PkgListExtraFiles(ctx_), 0);
}

TEST_F(PkgTest, UnsafeExtraNames) {
    BuildGame();
    ctx_.ownPath = "Game.exe";
    ASSERT_TRUE(ZipWriteFile("a.txt", Bytes("alpha")));
    // Names that leave the install folder, and devices.
    for (const char *bad : {"..\\evil.txt", "...\\x", "COM1", "sub\\nul.txt", "lpt1\\x"}) {
        // The good name comes first, so a refusal at the second one must still leave no output
        // with a.txt in it.
        const char *names[] = {"a.txt", bad};
        EXPECT_EQ(PkgAddExtraFiles(ctx_, 2, names), 42) << bad;
        EXPECT_EQ(LastBox().find(std::string("Invalid: ") + bad + ". Arguments must be from the following:"), 0u)
            << bad;
        EXPECT_FALSE(PkgFileExists("game_new.exe")) << bad;
    }
}

TEST_F(PkgTest, UnpackingStopsAtADeviceName) {
    const auto base = BuildGame();
    // The area is put together by hand because PkgAddExtraFiles refuses such a name. PkgRead
    // accepts it, since the entry is well formed; the refusal comes only when the file is to be
    // unpacked.
    const auto bytes = WithArea(base, Area({{"a.txt", "alpha"}, {"COM1", "to the port"}, {"after.txt", "never"}}));
    PkgPackage p;
    ASSERT_TRUE(PkgRead(bytes.data(), bytes.size(), &p));
    EXPECT_FALSE(PkgUnpackExtraFiles(bytes.data(), p));
    // Files unpacked before the bad name stay; nothing is rolled back.
    EXPECT_EQ(ZipReadFile("a.txt"), "alpha");
#ifndef _WIN32
    // On Windows the name is the port itself, which always exists.
    EXPECT_FALSE(PkgFileExists("COM1"));
#endif
    EXPECT_FALSE(PkgFileExists("after.txt"));
    EXPECT_EQ(LastBox(), "0050: Error extracting file COM1.\r\n");
}

TEST_F(PkgTest, UnpackingWritesDeletesAndStopsAtABadName) {
    const auto base = BuildGame();
    ASSERT_TRUE(ZipWriteFile("old.txt", Bytes("old")));
    ASSERT_TRUE(ZipWriteFile("keep.txt", Bytes("keep")));
    std::filesystem::create_directory("sub");
    const auto bytes = WithArea(base, Area({{"a.txt", "alpha"},
                                            {"old.txt", ""},
                                            {"sub/b.txt", "beta"},
                                            {"../evil.txt", "evil"},
                                            {"after.txt", "never"}}));
    PkgPackage p;
    ASSERT_TRUE(PkgRead(bytes.data(), bytes.size(), &p));
    EXPECT_FALSE(PkgUnpackExtraFiles(bytes.data(), p));
    EXPECT_EQ(ZipReadFile("a.txt"), "alpha");
    EXPECT_FALSE(PkgFileExists("old.txt"));
    EXPECT_EQ(ZipReadFile("sub/b.txt"), "beta");
    EXPECT_FALSE(PkgFileExists("../evil.txt"));
    EXPECT_FALSE(PkgFileExists("after.txt"));
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_EQ(ShownBoxes()[0].text, "0050: Error extracting file ../evil.txt.\r\n");

    // A file in a folder that does not exist cannot be created: 0050, stop.
    ShownBoxes().clear();
    // The deletion of keep.txt stands after the entry that fails, so the file's survival shows
    // that the unpacking stopped there.
    const auto missing = WithArea(base, Area({{"none/c.txt", "c"}, {"keep.txt", ""}}));
    ASSERT_TRUE(PkgRead(missing.data(), missing.size(), &p));
    EXPECT_FALSE(PkgUnpackExtraFiles(missing.data(), p));
    EXPECT_EQ(LastBox(), "0050: Error extracting file none/c.txt.\r\n");
    EXPECT_TRUE(PkgFileExists("keep.txt"));

    // Every file written and deleted: the unpacking succeeds.
    ShownBoxes().clear();
    // a.txt is still there from the first unpacking, so this also checks that an existing file is
    // replaced.
    const auto good = WithArea(base, Area({{"a.txt", "alpha 2"}, {"keep.txt", ""}}));
    ASSERT_TRUE(PkgRead(good.data(), good.size(), &p));
    EXPECT_TRUE(PkgUnpackExtraFiles(good.data(), p));
    EXPECT_EQ(ZipReadFile("a.txt"), "alpha 2");
    EXPECT_FALSE(PkgFileExists("keep.txt"));
    EXPECT_TRUE(ShownBoxes().empty());
}

#ifndef _WIN32
// A drive that fills: the file opens, but its bytes are refused, at the
// latest when they are flushed. The partly written file goes, message 0050
// names it, and the unpacking stops there as failed.
TEST_F(PkgTest, UnpackingStopsAtAFileTheDriveRefuses) {
    const auto base = BuildGame();
    std::filesystem::create_symlink("/dev/full", "full.bin");
    // A single byte can wait in a stream's buffer until the flush or close, while 300000 bytes are
    // likely to overrun it and fail during the write itself. Both must end the same way.
    for (size_t size : {size_t{1}, size_t{300000}}) {
        SCOPED_TRACE(size);
        ShownBoxes().clear();
        // A round that passes removes the link, so the second one has to make it again.
        if (!std::filesystem::is_symlink("full.bin")) std::filesystem::create_symlink("/dev/full", "full.bin");
        const auto bytes = WithArea(base, Area({{"a.txt", "alpha"}, {"full.bin", std::string(size, 'f')},
                                                {"after.txt", "never"}}));
        PkgPackage p;
        ASSERT_TRUE(PkgRead(bytes.data(), bytes.size(), &p));
        EXPECT_FALSE(PkgUnpackExtraFiles(bytes.data(), p));
        EXPECT_EQ(ZipReadFile("a.txt"), "alpha");
        // is_symlink looks at the link itself. An existence check would follow it to the device,
        // which is there either way.
        EXPECT_FALSE(std::filesystem::is_symlink("full.bin"));
        EXPECT_FALSE(PkgFileExists("after.txt"));
        ASSERT_EQ(ShownBoxes().size(), 1u);
        EXPECT_EQ(ShownBoxes()[0].text, "0050: Error extracting file full.bin.\r\n");
    }
}
#endif

TEST_F(PkgTest, LongListingsStayInTheBuffer) {
    const auto base = BuildGame();
    std::vector<std::pair<std::string, std::string>> files;
    // Ten names of 201 characters and ninety of 202 make 20190 characters before line ends and
    // [DEL] marks. The number at the end keeps names with the same letter apart.
    for (int i = 0; i < 100; i++) files.push_back({std::string(200, (char)('a' + i % 26)) + std::to_string(i), ""});
    ASSERT_TRUE(ZipWriteFile("Long.exe", WithArea(base, Area(files))));
    ctx_.ownPath = "Long.exe";
    EXPECT_EQ(PkgListExtraFiles(ctx_), 0);
    const std::string text = LastBox();
    // The text fills the buffer except for its closing NUL. With the heading and the final line
    // end both intact, the cut must fall within the names.
    EXPECT_EQ(text.size(), (size_t)PKG_TEXT_BUFFER - 1);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find("There are 100 extra files in this package.\nFilenames:\n"), 0u);
}

}  // namespace
