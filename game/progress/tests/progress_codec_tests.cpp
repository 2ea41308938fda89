// The saved-progress codec against the committed fixture and the file
// rules both programs rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "progress_fixture.h"

namespace {

// Holds the codec to a committed file in both directions, then checks the checksum rule, the
// refusal of damaged files and the reading of names. The committed bytes and ProgressFixtureRecord
// describe the same record, so a change to the layout or to the fixture has to be made in both. An
// unreadable file arrives here as an empty vector, which is why the tests that index into it
// assert the size first.
std::vector<uint8_t> fixtureBytes() { return ProgressReadFile(ProgressFixtureDir() + "/VXLData.tad"); }

TEST(ProgressCodec, EncodingTheFixtureRecordGivesTheCommittedFile) {
    ProgressRecord record;
    ProgressFixtureRecord(&record);
    uint8_t bytes[kProgressFileSize];
    ProgressEncode(&record, bytes);
    const std::vector<uint8_t> committed = fixtureBytes();
    // ASSERT rather than EXPECT: memcmp would read past the end of a shorter vector.
    ASSERT_EQ(committed.size(), kProgressFileSize);
    EXPECT_EQ(0, std::memcmp(bytes, committed.data(), kProgressFileSize));
}

TEST(ProgressCodec, TheCommittedFileHoldsItsFieldsAtTheirOffsets) {
    const std::vector<uint8_t> b = fixtureBytes();
    ASSERT_EQ(b.size(), kProgressFileSize);
    // totalPlayTime 12345678.0f = 0x4B3C614E, entryCount 5.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), (std::vector<uint8_t>{0x4E, 0x61, 0x3C, 0x4B}));
    // Only the low byte of entryCount is looked at; little-endian order puts it first.
    EXPECT_EQ(b[12], 5);
    // Entry 1 (Anna): characterId 3, bestScore 0x0603, beatenBy 0, name at +32.
    const uint8_t *anna = b.data() + 16 + 48;
    EXPECT_EQ(anna[0], 3);
    // The low byte of 0x0603 comes first, so 0x03 sits at +12 and 0x06 at +13.
    EXPECT_EQ(anna[12], 0x03);
    EXPECT_EQ(anna[13], 0x06);
    // Comparing five bytes also checks the zero that follows the name.
    EXPECT_EQ(0, std::memcmp(anna + 32, "Anna\0", 5));
    // Entry 3's 16-character name runs up to entry 4's characterId.
    const uint8_t *crux = b.data() + 16 + 3 * 48;
    EXPECT_EQ(0, std::memcmp(crux + 32, "Bartholomew-Crux", 16));
    EXPECT_EQ(crux[48], 12);
    // The gap entry is all zero.
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(b[16 + 2 * 48 + i], 0) << i;
}

TEST(ProgressCodec, DecodingTheCommittedFileGivesTheFixtureRecord) {
    const std::vector<uint8_t> b = fixtureBytes();
    ProgressRecord read, expected;
    ASSERT_TRUE(ProgressDecode(b.data(), b.size(), &read));
    ProgressFixtureRecord(&expected);
    // A bytewise comparison works because both records were zeroed in full before their fields
    // were set.
    EXPECT_EQ(0, std::memcmp(&read, &expected, sizeof read));
}

TEST(ProgressCodec, ChecksumOfAnEmptyRecordIsTheXorConstant) {
    ProgressRecord record;
    std::memset(&record, 0, sizeof record);
    // A zeroed record sums to 0, and 0 XOR the constant is the constant itself; its low byte 0xC4
    // therefore lands at 1216 and its high byte 0xC0 at 1219.
    EXPECT_EQ(SaveChecksum(&record), 0xC0C0C0C4u);
    uint8_t bytes[kProgressFileSize];
    ProgressEncode(&record, bytes);
    EXPECT_EQ(bytes[1216], 0xC4);
    EXPECT_EQ(bytes[1219], 0xC0);
}

TEST(ProgressCodec, ChecksumAddsBytesAsUnsignedValues) {
    ProgressRecord record;
    std::memset(&record, 0, sizeof record);
    // This is byte 1215, the last one the checksum covers, so the test also fails if the sum stops
    // short.
    record.entries[24].characterName[15] = (char)0xFF;
    record.entryCount = 0x80;
    // The sum is 0x17F and the result 0xC0C0C1BB; bytes added as signed values would count as -1
    // and -128 instead.
    EXPECT_EQ(SaveChecksum(&record), (0xFFu + 0x80u) ^ 0xC0C0C0C4u);
}

// Every refused file leaves the record zeroed.
TEST(ProgressCodec, RefusesFilesOfAnotherSizeOrWithAWrongChecksum) {
    const std::vector<uint8_t> good = fixtureBytes();
    ASSERT_EQ(good.size(), kProgressFileSize);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"1219 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"1221 bytes", longer});
    // A 1221-byte file whose first 1220 bytes are valid is refused too.
    for (size_t at : {size_t(0), size_t(12), size_t(16 + 48 + 35), size_t(1215)}) {
        std::vector<uint8_t> changed = good;
        changed[at] ^= 0x01;
        cases.push_back({"one changed byte", changed});
    }
    std::vector<uint8_t> sum = good;
    // Here the image stays intact and only the stored checksum is altered.
    sum[1218] ^= 0x40;
    cases.push_back({"changed checksum", sum});
    cases.push_back({"empty", {}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgressRecord record;
        // The non-zero fill shows that the zeros found afterwards were written by ProgressDecode.
        std::memset(&record, 0x5A, sizeof record);
        EXPECT_FALSE(ProgressDecode(c.bytes.data(), c.bytes.size(), &record));
        const ProgressRecord zero{};
        EXPECT_EQ(0, std::memcmp(&record, &zero, sizeof record));
    }
}

TEST(ProgressCodec, NamesAreReadToAtMostSixteenCharacters) {
    ResultEntry e{};
    // Fills the whole array, leaving no terminator for the reader to find.
    std::memcpy(e.characterName, "Bartholomew-Crux", 16);
    char name[kProgressNameSize + 1];
    ProgressEntryName(&e, name);
    EXPECT_STREQ(name, "Bartholomew-Crux");
    std::memset(e.characterName, 0, sizeof e.characterName);
    std::memcpy(e.characterName, "Max Power", 9);
    e.characterName[12] = 'x';  // bytes after the terminator are not part of the name
    ProgressEntryName(&e, name);
    EXPECT_STREQ(name, "Max Power");
}

}  // namespace
