// The script reader and the pending-work file against scripts written by
// the builder, which sets the record by stored offset.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "setup.h"
#include "setup_builder.h"

namespace {

SetupScript parsed(const SetupScriptDraft &draft, int *ok) {
    std::vector<uint8_t> bytes = SetupBuildScript(draft);
    SetupScript s;
    *ok = SetupScriptParse(bytes.data(), bytes.size(), &s);
    return s;
}

TEST(SetupScript, EmptyBlocksAndFullPoolAreValid) {
    SetupScriptDraft draft;
    int ok;
    SetupScript s = parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    for (auto &b : s.block) EXPECT_TRUE(b.empty());
    EXPECT_STREQ(s.strings.product, "Kelzamar");
    EXPECT_STREQ(s.strings.caption[19], "Setup");
    EXPECT_STREQ(s.strings.text[19], "Message 19: %s");
    EXPECT_STREQ(s.strings.restartLater, "Restart later");
    EXPECT_STREQ(s.strings.programsFolder, "");
}

// Cutting the pool anywhere inside its last text, or before any earlier
// one, leaves a text missing.
TEST(SetupScript, ShortPoolIsRefusedAtEveryGroup) {
    SetupScriptDraft draft;
    draft.shortcuts[0] = {";a;b;c;", ";d;e;f;"};
    draft.shortcuts[3] = {";g;h;i;"};
    draft.cabinets = {"one.cab", "two.cab"};
    draft.pool["programsfolder"] = "Kelzamar";
    draft.pool["selfregister"] = "reg.dll|";
    size_t full = SetupBuildPool(draft).size();
    int ok;
    parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    // Every cut from one byte (the last NUL) to the whole pool.
    for (size_t cut = 1; cut <= full; ++cut) {
        draft.poolCut = cut;
        parsed(draft, &ok);
        EXPECT_EQ(ok, 0) << "cut " << cut;
    }
}

// Message 20 follows the cabinet names when the script has it; a script
// that ends before it or within it, or leaves its caption or text empty,
// shows message 4's texts in its place.
TEST(SetupScript, MessageTwentyAfterTheCabinetsOrMessageFour) {
    SetupScriptDraft older;
    older.cabinets = {"one.cab"};
    older.pool["caption4"] = "Kz";
    older.pool["text4"] = "Setup cannot create this folder:";
    SetupScriptDraft newer = older;
    newer.pool["caption20"] = "Kz20";
    newer.pool["text20"] = "Too long:";
    const size_t own = std::strlen("Kz20") + std::strlen("Too long:") + 2;
    // Message 20 without a text or a caption would refuse the folder in
    // silence: message 4 says why instead.
    SetupScriptDraft empty = older, noCaption = newer, noText = newer;
    empty.pool["caption20"] = empty.pool["text20"] = "";
    noCaption.pool["caption20"] = "";
    noText.pool["text20"] = "";
    const struct {
        const SetupScriptDraft *draft;
        size_t cut;
        const char *caption, *text;
    } cases[] = {
        {&newer, 0, "Kz20", "Too long:"},
        {&older, 0, "Kz", "Setup cannot create this folder:"},
        {&newer, 1, "Kz", "Setup cannot create this folder:"},
        {&newer, own, "Kz", "Setup cannot create this folder:"},
        {&empty, 0, "Kz", "Setup cannot create this folder:"},
        {&empty, 1, "Kz", "Setup cannot create this folder:"},
        {&noCaption, 0, "Kz", "Setup cannot create this folder:"},
        {&noText, 0, "Kz", "Setup cannot create this folder:"},
    };
    for (const auto &c : cases) {
        SetupScriptDraft draft = *c.draft;
        draft.poolCut = c.cut;
        int ok;
        SetupScript s = parsed(draft, &ok);
        ASSERT_EQ(ok, 1) << c.cut;
        EXPECT_STREQ(s.strings.cabinets.at(0), "one.cab");
        EXPECT_STREQ(s.strings.caption[kSetupMessageFolderTooLong], c.caption) << c.cut;
        EXPECT_STREQ(s.strings.text[kSetupMessageFolderTooLong], c.text) << c.cut;
    }
    // The pending-work file carries it to the second stage.
    int ok;
    SetupScript s = parsed(newer, &ok);
    std::vector<uint8_t> file = SetupPendingBuild(s, "", "", "", "", "", "C:\\Kz");
    SetupPending p;
    ASSERT_EQ(SetupPendingParse(file.data(), file.size(), &p), 1);
    EXPECT_STREQ(p.strings.text[kSetupMessageFolderTooLong], "Too long:");
}

TEST(SetupScript, CountsBeyondThePoolAreRefused) {
    SetupScriptDraft draft;
    std::vector<uint8_t> bytes = SetupBuildScript(draft);
    size_t record = bytes.size() - SetupBuildPool(draft).size() - kSetupRecordSize;
    for (uint32_t offset : {1784u, 1788u, 1800u, 2592u}) {
        std::vector<uint8_t> b = bytes;
        b[record + offset + 3] = 0x7f;  // a count near 2^31
        SetupScript s;
        EXPECT_EQ(SetupScriptParse(b.data(), b.size(), &s), 0) << offset;
    }
}

TEST(SetupScript, CountsAboveTheBytesLeftBuildNothing) {
    SetupScriptDraft draft;
    std::vector<uint8_t> bytes = SetupBuildScript(draft);
    size_t record = bytes.size() - SetupBuildPool(draft).size() - kSetupRecordSize;
    // 100,000 empty texts after the pool: a count above all that is left is
    // refused before a table is built.
    bytes.resize(bytes.size() + 100000, 0);
    for (uint32_t offset : {1784u, 1792u, 1800u, 2592u}) {
        std::vector<uint8_t> b = bytes;
        uint32_t count = 200000;
        memcpy(&b[record + offset], &count, 4);
        SetupScript s;
        EXPECT_EQ(SetupScriptParse(b.data(), b.size(), &s), 0) << offset;
        EXPECT_EQ(s.strings.cabinets.capacity(), 0u) << offset;
        for (auto &list : s.strings.shortcuts) EXPECT_EQ(list.capacity(), 0u) << offset;
    }
}

TEST(SetupScript, TruncatedBlocksAndShortRecordAreRefused) {
    SetupScriptDraft draft;
    draft.block[0] = {1, 2, 3};
    draft.block[6] = {'d', 'a', 't', 'a'};
    std::vector<uint8_t> bytes = SetupBuildScript(draft);
    // Cut inside block 1, inside block 7's length, inside the record, and
    // just after the record (no pool).
    size_t poolAt = bytes.size() - SetupBuildPool(draft).size();
    for (size_t keep : {size_t{2}, size_t{5}, size_t{28}, poolAt - 1, poolAt - kSetupRecordSize + 10, poolAt}) {
        SetupScript s;
        EXPECT_EQ(SetupScriptParse(bytes.data(), keep, &s), 0) << keep;
    }
    // A length that claims more than the file holds.
    std::vector<uint8_t> b = bytes;
    b[3] = 0xff;
    SetupScript s;
    EXPECT_EQ(SetupScriptParse(b.data(), b.size(), &s), 0);
}

TEST(SetupScript, PictureSizesMustFitBlock4) {
    SetupScriptDraft draft;
    draft.block[3].assign(100, 0);
    struct { uint32_t sizes[4]; int ok; } cases[] = {
        {{40, 30, 20, 10}, 1},
        {{40, 30, 20, 11}, 0},
        {{0xffffffffu, 2, 0, 0}, 0},  // a sum that wraps in 32 bits
        {{0, 0, 101, 0}, 0},
    };
    for (auto &c : cases) {
        for (int i = 0; i < 4; ++i) draft.set32(4 * i, c.sizes[i]);
        int ok;
        parsed(draft, &ok);
        EXPECT_EQ(ok, c.ok) << c.sizes[0] << " " << c.sizes[3];
    }
}

TEST(SetupScript, PageTextsMustFitBlock5) {
    SetupScriptDraft draft;
    draft.set32(1032 + 4 * 1, 1);  // text page, from block 5
    draft.set32(1032 + 4 * 2, 1);  // second text page, from the templates
    draft.set32(1060 + 4 * 2, 1);
    draft.set32(1032 + 4 * 6, 1);  // finish page, from block 5
    draft.pageTexts = {"{\\rtf1 first}", "last"};
    int ok;
    SetupScript s = parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(s.pageTextIndex[1], 0);
    EXPECT_EQ(s.pageTextIndex[2], -1);
    EXPECT_EQ(s.pageTexts.at(s.pageTextIndex[6]), "last");

    // One item too few, and an item longer than the block.
    draft.pageTexts = {"only one"};
    parsed(draft, &ok);
    EXPECT_EQ(ok, 0);
    draft.pageTexts.clear();
    draft.block[4] = {4, 0, 0, 0, 'a', 'b', 'c', 'd', 9, 0, 0, 0, 'x'};
    parsed(draft, &ok);
    EXPECT_EQ(ok, 0);

    // Without block 5 every page takes the templates.
    draft.block[4].clear();
    s = parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    for (int32_t index : s.pageTextIndex) EXPECT_EQ(index, -1);
    EXPECT_TRUE(s.pageTexts.empty());
}

TEST(SetupScript, TextFieldsWithoutNulAreCutAtTheirWidth) {
    SetupScriptDraft draft;
    memset(draft.record + 1252, 'A', 260);  // default folder, full width
    memset(draft.record + 536, 'B', 96);    // title font, runs into the next field
    memset(draft.record + 3184, 'C', 32);   // page font face, runs into 3216
    draft.set32(3216, 0x44444444);
    int ok;
    SetupScript s = parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(strlen(s.settings.defaultFolder), 260u);
    EXPECT_EQ(strlen(s.settings.titleFont1), 96u);
    EXPECT_EQ(std::string(s.settings.pageFont.faceName), std::string(32, 'C'));
}

TEST(SetupScript, BuilderScriptReadsBackAsDescribed) {
    SetupScriptDraft draft;
    std::string error = SetupParseDraft(
        "# a description\n"
        "u32 1512 4\nu32 1516 1\nu32 2600 3\nu32 2616 2\nu32 3236 1\nu32 3172 700\n"
        "text 1252 <ProgramFiles>\\Kelzamar\ntext 3184 Arial\n"
        "pool files a.txt;<InstallFolder>\\a.txt;1;1;0|\n"
        "pool caption16 \npool text7 two{cr}{lf}lines\n"
        "shortcut 1 ;<InstallFolder>\\Game.exe;;Game;\nshortcut 5 ;x;;y;\n"
        "pool programsfolder Kelzamar\n"
        "cabinet data1.cab\ncabinet data2.cab\n"
        "block 6 HKEY_CURRENT_USER\\Software\\K;V;1;DWORD|\n",
        &draft);
    ASSERT_EQ(error, "");
    int ok;
    SetupScript s = parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    const SetupSettings &r = s.settings;
    EXPECT_EQ(r.overwriteMode, 4u);
    EXPECT_EQ(r.readOnlyOverwrite, 1u);
    EXPECT_EQ(r.sourceMode, 3u);
    EXPECT_EQ(r.diskCount, 2u);
    EXPECT_EQ(r.allUsers, 1u);
    EXPECT_EQ(r.pageFont.weight, 700);
    EXPECT_STREQ(r.pageFont.faceName, "Arial");
    EXPECT_STREQ(r.defaultFolder, "<ProgramFiles>\\Kelzamar");
    EXPECT_EQ(r.shortcutCount[0], 1u);
    EXPECT_EQ(r.shortcutCount[4], 1u);
    EXPECT_EQ(r.cabinetCount, 2u);
    EXPECT_STREQ(s.strings.fileList, "a.txt;<InstallFolder>\\a.txt;1;1;0|");
    EXPECT_STREQ(s.strings.caption[16], "");
    EXPECT_STREQ(s.strings.text[7], "two\r\nlines");
    EXPECT_STREQ(s.strings.programsFolder, "Kelzamar");
    ASSERT_EQ(s.strings.shortcuts[0].size(), 1u);
    EXPECT_STREQ(s.strings.shortcuts[4][0], ";x;;y;");
    ASSERT_EQ(s.strings.cabinets.size(), 2u);
    EXPECT_STREQ(s.strings.cabinets[1], "data2.cab");
    EXPECT_EQ(std::string(s.block[5].begin(), s.block[5].end()), "HKEY_CURRENT_USER\\Software\\K;V;1;DWORD|");

    EXPECT_NE(SetupParseDraft("u32 5000 1\n", &draft), "");
    EXPECT_NE(SetupParseDraft("colour red\n", &draft), "");
}

TEST(SetupScript, BuilderFolderOrderListsEveryFileBeneathInNameOrder) {
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("kzsetup_folder_" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sub");
    for (const char *name : {"b.txt", "sub/a.dat", "A.TAD"}) std::ofstream(folder / name) << name;
    SetupScriptDraft draft;
    EXPECT_EQ(SetupParseDraft("folder " + folder.string() + " <InstallFolder>\\Game\n", &draft), "");
    EXPECT_EQ(draft.pool["files"], "A.TAD;<InstallFolder>\\Game\\A.TAD|b.txt;<InstallFolder>\\Game\\b.txt|"
                                   "sub\\a.dat;<InstallFolder>\\Game\\sub\\a.dat|");
    int ok;
    SetupScript s = parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(SetupSplitList(s.strings.fileList).size(), 3u);
    // A folder with no files, or none at all, is a mistake of the description.
    std::filesystem::remove_all(folder);
    EXPECT_NE(SetupParseDraft("folder " + folder.string() + " <InstallFolder>\n", &draft), "");
}

TEST(SetupScript, BuilderKeepOrderGivesMatchingEntriesPerFileMode2) {
    // The keep orders may come before the list they act on.
    SetupScriptDraft draft;
    ASSERT_EQ(SetupParseDraft("keep data\\P0*.TAD\nkeep data\\status.tad\nkeep ?.txt\n"
                              "pool files data\\P0001.TAD;<InstallFolder>\\data\\P0001.TAD|"
                              "data\\p0002.tad;<InstallFolder>\\data\\p0002.tad;1;1;0;x;y;z|"
                              "data\\sub\\P0003.TAD;<InstallFolder>\\data\\sub\\P0003.TAD|"
                              "data\\C01.TAD;<InstallFolder>\\data\\C01.TAD|"
                              "data\\STATUS.TAD;<InstallFolder>\\data\\STATUS.TAD|"
                              "a.txt;<InstallFolder>\\a.txt|ab.txt;<InstallFolder>\\ab.txt|;<InstallFolder>\\logs|\n",
                              &draft),
              "");
    int ok;
    SetupScript s = parsed(draft, &ok);
    ASSERT_EQ(ok, 1);
    const std::vector<std::string> expected = {
        "data\\P0001.TAD;<InstallFolder>\\data\\P0001.TAD;0;0;2",
        "data\\p0002.tad;<InstallFolder>\\data\\p0002.tad;1;1;2;x;y;z",
        "data\\sub\\P0003.TAD;<InstallFolder>\\data\\sub\\P0003.TAD",  // '*' stays within a folder name
        "data\\C01.TAD;<InstallFolder>\\data\\C01.TAD",
        "data\\STATUS.TAD;<InstallFolder>\\data\\STATUS.TAD;0;0;2",
        "a.txt;<InstallFolder>\\a.txt;0;0;2",
        "ab.txt;<InstallFolder>\\ab.txt",
        ";<InstallFolder>\\logs",
    };
    EXPECT_EQ(SetupSplitList(s.strings.fileList), expected);
    // What the program reads from a kept entry: keep an existing file.
    SetupFileEntry e;
    ASSERT_EQ(SetupParseFileEntry(expected[0], kSetupOsNt, &e), 1);
    const SetupFileFacts facts = {false, 0, 1, false};
    int32_t question = -1;
    EXPECT_EQ(SetupOverwriteDecide(0, e.mode, true, false, facts, facts, &question), kSetupKeep);
}

TEST(SetupPending, RoundTripChangesOnlyTheDefaultFolder) {
    SetupScriptDraft draft;
    for (size_t i = 0; i < sizeof draft.record; ++i) draft.record[i] = static_cast<uint8_t>(i * 7 + 1);
    memset(draft.record, 0, 16);            // no pictures
    memset(draft.record + 1032, 0, 28);     // no pages
    draft.setText(1252, "<ProgramFiles>\\Old");
    draft.block[1] = {9, 8, 7};
    draft.block[5] = {'r', 'e', 'g', '|'};
    draft.cabinets = {"a.cab"};
    draft.shortcuts[1] = {";t;;n;"};
    std::vector<uint8_t> script = SetupBuildScript(draft);
    SetupScript s;
    ASSERT_EQ(SetupScriptParse(script.data(), script.size(), &s), 1);
    std::vector<uint8_t> file = SetupPendingBuild(s, "C:\\t\\~qx30\\a.dll;C:\\P\\a.dll|", "C:\\P\\a.dll|", "",
                                                  "C:\\P\\game.exe \"x\"", "C:\\P\\", "C:\\Games\\New");
    SetupPending p;
    ASSERT_EQ(SetupPendingParse(file.data(), file.size(), &p), 1);
    EXPECT_EQ(p.pendingList, "C:\\t\\~qx30\\a.dll;C:\\P\\a.dll|");
    EXPECT_EQ(p.selfRegister, "C:\\P\\a.dll|");
    EXPECT_EQ(p.registryLines, s.block[5]);
    EXPECT_EQ(p.launchCommand, "");
    EXPECT_EQ(p.programCommand, "C:\\P\\game.exe \"x\"");
    EXPECT_EQ(p.programFolder, "C:\\P\\");
    EXPECT_STREQ(p.settings.defaultFolder, "C:\\Games\\New");
    EXPECT_STREQ(p.strings.cabinets[0], "a.cab");
    EXPECT_STREQ(p.strings.shortcuts[1][0], ";t;;n;");
    EXPECT_EQ(std::vector<char>(p.pool), s.pool);
    // The record is the one item without a length: the pool after it is
    // counted, and ends the file.
    size_t poolSize = s.pool.size() - 1;
    size_t recordAt = file.size() - poolSize - 4 - kSetupRecordSize;
    const uint8_t *count = &file[recordAt + kSetupRecordSize];
    EXPECT_EQ(count[0] | count[1] << 8 | count[2] << 16 | static_cast<uint32_t>(count[3]) << 24, poolSize);
    EXPECT_EQ(memcmp(count + 4, s.pool.data(), poolSize), 0);
    // The stored record differs from the script's only in the default folder.
    size_t scriptRecordAt = script.size() - poolSize - kSetupRecordSize;
    for (size_t i = 0; i < kSetupRecordSize; ++i) {
        if (i >= 1252 && i < 1252 + 260) continue;
        ASSERT_EQ(file[recordAt + i], script[scriptRecordAt + i]) << "offset " << i;
    }
    EXPECT_EQ(memcmp(&file[recordAt + 1252], "C:\\Games\\New\0\0", 14), 0);
}

TEST(SetupPending, TruncatedFileIsRefused) {
    SetupScriptDraft draft;
    std::vector<uint8_t> script = SetupBuildScript(draft);
    SetupScript s;
    ASSERT_EQ(SetupScriptParse(script.data(), script.size(), &s), 1);
    std::vector<uint8_t> file = SetupPendingBuild(s, "a;b|", "", "launch", "prog", "dir", "C:\\K");
    SetupPending p;
    for (size_t keep = 0; keep < file.size(); keep += 97) {
        EXPECT_EQ(SetupPendingParse(file.data(), keep, &p), 0) << keep;
    }
    std::vector<uint8_t> wrong = file;
    wrong[1] = 0x40;  // the pending list's length past the file
    EXPECT_EQ(SetupPendingParse(wrong.data(), wrong.size(), &p), 0);
    // The pool's own length bounds it: one byte short cuts its last text.
    size_t poolCountAt = file.size() - (s.pool.size() - 1) - 4;
    wrong = file;
    --wrong[poolCountAt];
    EXPECT_EQ(SetupPendingParse(wrong.data(), wrong.size(), &p), 0);
    wrong = file;
    ++wrong[poolCountAt];
    EXPECT_EQ(SetupPendingParse(wrong.data(), wrong.size(), &p), 0);
    EXPECT_EQ(SetupPendingParse(file.data(), file.size(), &p), 1);
    EXPECT_EQ(p.launchCommand, "launch");
}

}  // namespace
