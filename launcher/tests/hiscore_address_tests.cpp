// The hi-score address: its plain prefix, the tail's fields and byte sum,
// escaping, and the chained scrambling (checked by undoing it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "launcher_test_util.h"

namespace {

// Checks the hi-score address from its plain text to its scrambled form. `build` makes both from
// one record, and `unscramble` turns the scrambled tail back so that it can be compared with the
// plain one. Expected byte sums come from signedByteSum, which does not use the launcher's own
// HiscoreByteSum. The fixture record, its settings and its address are shared by several tests,
// which change a copy of the record where they need odd values.
std::string appendEscaped(const char *piece, bool escape) {
    HiscoreText t;
    HiscoreClear(&t);
    HiscoreAppendEscaped(&t, piece, escape);
    return t.text;
}

// A width of 0 asks for no padding.
std::string appendNumber(int32_t value, int32_t width) {
    HiscoreText t;
    HiscoreClear(&t);
    HiscoreAppendNumber(&t, value, width);
    return t.text;
}

// The inverse of the chain: the plain tail of an address whose prefix has
// `prefixLength` characters. Characters outside the alphabet give '?'.
std::string unscramble(const std::string &address, size_t prefixLength) {
    std::string plain;
    for (size_t i = prefixLength; i < address.size(); ++i) {
        const char *at = std::strchr(kHiscoreAlphabet, address[i]);
        // strchr also finds the terminator, so a zero byte needs its own test.
        if (at == nullptr || address[i] == '\0') {
            plain += '?';
            continue;
        }
        const int k = (int)(at - kHiscoreAlphabet);
        // The shift is the code of the preceding address character, still scrambled. The first one
        // comes from the prefix, so the prefix cannot be empty.
        const int c = (unsigned char)address[i - 1];
        // The remainder of a negative number is negative in C++. With k = 5 and c = 38, -33 % 64
        // is -33, and adding 64 gives index 31.
        plain += kHiscoreAlphabet[((k - c) % 64 + 64) % 64];
    }
    return plain;
}

int32_t signedByteSum(const std::string &s) {
    int32_t sum = 0;
    // The cast fixes the sign whatever plain char is on the platform: byte 0x80 counts as -128.
    for (char c : s) sum += (signed char)c;
    return sum;
}

// `prefix` is the length of the unscrambled start, which is the same in `text` and `address`.
struct Built {
    std::string text, address;
    size_t prefix;
};

Built build(const HiscoreSettings &settings, const ProgressRecord &record) {
    ResultsView view;
    ResultsBuild(&record, &view);
    // Reused by each call; the results are copied into strings, so a test can hold two builds side
    // by side.
    static HiscoreText text, address;
    Built b;
    b.prefix = HiscoreBuildText(&settings, &record, &view, &text);
    b.text = text.text;
    HiscoreBuildAddress(&settings, &record, &view, &address, nullptr, nullptr);
    b.address = address.text;
    return b;
}

HiscoreSettings defaults() { return HiscoreSettings{HiscoreDefaultBase(), HiscoreDefaultTp(), -1, 0}; }

TEST(HiscoreAddress, PrefixWithoutSettings) {
    // An all-zero record has no beaten entry. The default user id -1 appears as "%2D1", its minus
    // sign escaped.
    const Built b = build(defaults(), ProgressRecord{});
    const std::string prefix = std::string(HiscoreDefaultBase()) + "WOPL-001&%2D1&" + HiscoreDefaultTp() + "&";
    EXPECT_EQ(b.address.substr(0, b.prefix), prefix);
    EXPECT_EQ(b.prefix, prefix.size());
    // Compares just the endings; 40 and 9 are the lengths of the expected texts.
    EXPECT_EQ(std::string(HiscoreDefaultBase()).substr(std::strlen(HiscoreDefaultBase()) - 40),
              "/cgi-bin/Gandrovia/hiscores/grabData.pl?");
    EXPECT_EQ(std::string(HiscoreDefaultTp()).substr(std::strlen(HiscoreDefaultTp()) - 9), "/hiscores");
}

TEST(HiscoreAddress, TheChainTurnsZeroTildeIntoCY) {
    HiscoreText text, address;
    HiscoreClear(&text);
    HiscoreAppendText(&text, "x&0~");
    // The prefix "x&" passes through unchanged. '0' is shifted by the code of '&', 38, and '~' by
    // the code of the resulting 'c', 99, not by that of '0'.
    HiscoreScramble(&text, 2, &address, nullptr, nullptr);
    EXPECT_STREQ(address.text, "x&cY");
    EXPECT_EQ(unscramble(address.text, 2), "0~");
}

TEST(HiscoreAddress, FieldsOfOneBeatenEntry) {
    const Built b = build(fixtureSettings(), fixtureRecord());
    // Anna is entry 1 but is sent with id 3. Time, both score halves, and the victor's id and name
    // follow. The leading '~' keeps the id from matching the end of a longer number.
    EXPECT_NE(b.text.find("~3~Anna~12345~6~3~0~Max%20Power~"), std::string::npos) << b.text;
    EXPECT_NE(b.text.find("~20~Bartholomew%2DCrux~750708~6~0~0~Max%20Power~"), std::string::npos) << b.text;
    EXPECT_NE(b.text.find("~12~Lyra~99~6~9~20~Bartholomew%2DCrux~"), std::string::npos) << b.text;
}

TEST(HiscoreAddress, TailWithNoEntryBeaten) {
    ProgressRecord record{};
    record.totalPlayTime = 4567.9f;
    HiscoreSettings settings = defaults();
    settings.lang = 2;
    const Built b = build(settings, record);
    // Language, total time, story time and beaten count; 4567.9 is floored to 4567.
    const std::string fields = "2~4567~0~0~";
    const std::string tail = fields + std::to_string(signedByteSum(fields)) + "~END";
    EXPECT_EQ(b.text.substr(b.prefix), tail);
    EXPECT_EQ(unscramble(b.address, b.prefix), tail);
}

TEST(HiscoreAddress, TheFixtureGivesTheCommittedAddress) {
    const Built b = build(fixtureSettings(), fixtureRecord());
    // Compares the complete address, so a change to any field, the escaping or the chain shows up
    // here.
    EXPECT_EQ(b.address, fixtureAddress());
}

// Undoes the chain on the committed address and checks each field against
// the fixture and the byte sum against the fields.
TEST(HiscoreAddress, UnscrambledFixtureAddressCarriesTheFixturesFields) {
    const std::string address = fixtureAddress();
    const std::string prefix = "http://scores.test/grab.pl?WOPL-001&77&http://scores.test/hiscores&";
    ASSERT_EQ(address.substr(0, prefix.size()), prefix);
    // The four entry times add up to 808830, yet the story time is 808831: the times are summed
    // with their fractions and floored once.
    const std::string fields =
        "0~12345678~808831~4~"
        "0~Max%20Power~45678~4~2~3~Anna~"
        "3~Anna~12345~6~3~0~Max%20Power~"
        "20~Bartholomew%2DCrux~750708~6~0~0~Max%20Power~"
        "12~Lyra~99~6~9~20~Bartholomew%2DCrux~";
    EXPECT_EQ(unscramble(address, prefix.size()), fields + std::to_string(signedByteSum(fields)) + "~END");
}

TEST(HiscoreAddress, AfterThePrefixOnlyAlphabetCharacters) {
    ProgressRecord record = fixtureRecord();
    // Names with bytes outside ASCII and times beyond the integers.
    std::memcpy(record.entries[1].characterName, "\x80\xff\x01 -~%&?", 9);
    // Infinity is clamped to 2147483647 and the total of -3.0e12 to -2147483648, the two values
    // looked for below.
    record.entries[3].bestTime = std::numeric_limits<float>::infinity();
    record.totalPlayTime = -3.0e12f;
    const Built b = build(fixtureSettings(), record);
    for (size_t i = b.prefix; i < b.address.size(); ++i)
        EXPECT_NE(std::strchr(kHiscoreAlphabet, b.address[i]), nullptr) << i;
    EXPECT_EQ(unscramble(b.address, b.prefix), b.text.substr(b.prefix));
    EXPECT_NE(b.text.find("~%2D2147483648~"), std::string::npos);
    EXPECT_NE(b.text.find("~2147483647~"), std::string::npos);
}

TEST(HiscoreAddress, NaNTimesSubmitZero) {
    ProgressRecord record = fixtureRecord();
    record.totalPlayTime = std::nanf("");
    record.entries[1].bestTime = std::nanf("");  // not 0, so still listed
    const Built b = build(fixtureSettings(), record);
    // The tail starts at the prefix length, so these four characters are its first two fields.
    EXPECT_EQ(b.text.substr(b.prefix, 4), "0~0~");  // language, total time
    EXPECT_NE(b.text.find("~3~Anna~0~6~3~"), std::string::npos);
}

TEST(HiscoreAddress, TheByteSumCoversTheTailOnly) {
    ProgressRecord record{};
    HiscoreSettings settings = defaults();
    const Built plain = build(settings, record);
    settings.base = "http://other.test/zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz?";
    const Built other = build(settings, record);
    // Different bases give equal tails, byte sum included, so the prefix does not enter the sum.
    EXPECT_EQ(plain.text.substr(plain.prefix), other.text.substr(other.prefix));
    EXPECT_EQ(plain.text.substr(plain.prefix), "0~0~0~0~" + std::to_string(signedByteSum("0~0~0~0~")) + "~END");
}

TEST(HiscoreAddress, ByteSumTakesSignedBytes) {
    HiscoreText t;
    HiscoreClear(&t);
    HiscoreAppendText(&t, "ab\x80\x01");
    // The second argument is the start index: from 2 the sum is -127, from 0 it is 97 + 98 - 127 =
    // 68.
    EXPECT_EQ(HiscoreByteSum(&t, 2), -128 + 1);
    EXPECT_EQ(HiscoreByteSum(&t, 0), 'a' + 'b' - 128 + 1);
}

TEST(HiscoreAddress, EscapingAndNumbers) {
    struct Case {
        std::string got, want;
    };
    // Bytes above 0x7F are sign-extended to 32 bits before they are written in hex, so 0x80
    // becomes "%FFFFFF80". The width of a number includes its minus sign: -5 at width 3 is "-05",
    // escaped to "%2D05".
    const Case cases[] = {
        {appendEscaped("Max Power", true), "Max%20Power"},
        {appendEscaped("a-b", true), "a%2Db"},
        {appendEscaped("\x80", true), "%FFFFFF80"},
        {appendEscaped("\xff~", true), "%FFFFFFFF%7E"},
        {appendEscaped("A-z 9", false), "A-z 9"},
        {appendNumber(1, 3), "001"},
        {appendNumber(-1, 0), "%2D1"},
        {appendNumber(-5, 3), "%2D05"},
        {appendNumber(INT32_MIN, 0), "%2D2147483648"},
        {appendNumber(1234, 0), "1234"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(HiscoreAddress, CharactersOutsideTheAlphabetAreReportedAndStillScrambled) {
    HiscoreText text, address;
    HiscoreClear(&text);
    HiscoreAppendText(&text, "p&0 ~!");
    std::string seen;
    // The last argument comes back to the callback as `data`, which collects the reported
    // characters in order.
    HiscoreScramble(&text, 2, &address,
                    [](char c, void *data) { *static_cast<std::string *>(data) += c; }, &seen);
    EXPECT_EQ(seen, " !");
    EXPECT_EQ(address.length, text.length);
    for (size_t i = 2; i < address.length; ++i) EXPECT_NE(std::strchr(kHiscoreAlphabet, address.text[i]), nullptr);
    // The box's character counts as index -1: one step back from the chain.
    EXPECT_EQ(unscramble(address.text, 2), "0%~%");
}

TEST(HiscoreAddress, BeatenByOutsideTheEntriesSubmitsAnEmptyNameAndIdMinusOne) {
    ProgressRecord record = fixtureRecord();
    record.entries[1].beatenBy = 25;
    record.entries[4].beatenBy = -1;
    const Built b = build(fixtureSettings(), record);
    // "%2D1" is the escaped id -1, and the two tildes after it enclose the empty name.
    EXPECT_NE(b.text.find("~3~Anna~12345~6~3~%2D1~~"), std::string::npos) << b.text;
    EXPECT_NE(b.text.find("~12~Lyra~99~6~9~%2D1~~"), std::string::npos) << b.text;
}

TEST(HiscoreAddress, LongSettingsFitTheBuffers) {
    // The longest settings that still leave room for a terminator.
    const std::string base(kHiscoreBaseSize - 1, 'b'), tp(kHiscoreTpSize - 1, 't');
    ProgressRecord record{};
    for (size_t k = 0; k < kProgressEntryCount; ++k) {
        ResultEntry &e = record.entries[k];
        e.characterId = INT32_MIN;
        e.bestTime = -3.0e12f;
        // Each entry is beaten by itself, so the long name goes out twice per entry.
        e.beatenBy = (int32_t)k;
        e.bestScore = 0xFFFF;
        // Fills the name with no terminator, and each byte escapes to nine characters.
        std::memset(e.characterName, 0x80, sizeof e.characterName);
    }
    HiscoreSettings settings{base.c_str(), tp.c_str(), INT32_MIN, INT32_MIN};
    const Built b = build(settings, record);
    ASSERT_GE(b.text.size(), 4u);
    // The end marker is written last, so finding it shows that the text was not cut off.
    EXPECT_EQ(b.text.substr(b.text.size() - 4), "~END");
    EXPECT_EQ(unscramble(b.address, b.prefix), b.text.substr(b.prefix));
}

}  // namespace
