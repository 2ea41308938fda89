// The hi-score submission address: a plain prefix and a tail scrambled by
// a keyless chained substitution over a 64-character alphabet.
#include <cstdio>
#include <cstring>

#include "hiscore_config.h"
#include "launcher.h"

// Builds the address in two passes over fixed-size HiscoreText buffers. HiscoreBuildText writes
// the readable form and returns where its prefix ends; HiscoreScramble copies up to that point and
// encodes the rest. The append helpers all end in appendChar, which keeps the length and
// terminator right. Escaping leaves only letters, digits and "%" in a field, so "~" can separate
// fields and the tail stays within this alphabet. A character's position here is its value in the
// scramble: "~" is 0, "0" is 1, "A" is 11, "a" is 37, "%" is 63.
const char kHiscoreAlphabet[65] = "~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz%";

namespace {

bool plainCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

int alphabetIndex(char c) {
    // strchr also matches the terminator, which would give index 64, so a null character is turned
    // away first.
    const char *at = c != '\0' ? std::strchr(kHiscoreAlphabet, c) : nullptr;
    return at != nullptr ? (int)(at - kHiscoreAlphabet) : -1;
}

void appendChar(HiscoreText *text, char c) {
    // One byte stays reserved for the terminator; once the buffer is full, further characters are
    // dropped silently.
    if (text->length + 1 >= sizeof text->text) return;
    text->text[text->length++] = c;
    text->text[text->length] = '\0';
}

// The fields of the entry that entry k names as its victor: id and name,
// or -1 and an empty name when it names none.
void appendVictor(HiscoreText *text, const ProgressRecord *record, int32_t k) {
    const ResultEntry *by = ResultsBeatenBy(record, k);
    char name[kProgressNameSize + 1] = "";
    if (by != nullptr) ProgressEntryName(by, name);
    // Without a victor the group still has both fields, "%2D1~~", so the field count per entry
    // stays constant.
    HiscoreAppendNumber(text, by != nullptr ? by->characterId : -1, 0);
    HiscoreAppendText(text, "~");
    HiscoreAppendEscaped(text, name, true);
    HiscoreAppendText(text, "~");
}

}  // namespace

const char *HiscoreDefaultBase() { return HISCORE_DEFAULT_BASE; }
const char *HiscoreDefaultTp() { return HISCORE_DEFAULT_TP; }

void HiscoreClear(HiscoreText *text) {
    text->length = 0;
    text->text[0] = '\0';
}

void HiscoreAppendText(HiscoreText *text, const char *piece) {
    for (const char *p = piece; *p != '\0'; ++p) appendChar(text, *p);
}

void HiscoreAppendEscaped(HiscoreText *text, const char *piece, bool escape) {
    for (const char *p = piece; *p != '\0'; ++p) {
        if (!escape || plainCharacter(*p)) {
            appendChar(text, *p);
            continue;
        }
        char code[16];
        // A "~" inside a name becomes "%7E" and cannot be mistaken for a separator. The longest
        // code, such as "%FFFFFF80", takes 9 characters plus the terminator.
        std::snprintf(code, sizeof code, "%%%02X", (unsigned)(int)(signed char)*p);
        HiscoreAppendText(text, code);
    }
}

void HiscoreAppendNumber(HiscoreText *text, int32_t value, int32_t width) {
    char digits[32];
    // The width counts characters before escaping: 1 with width 3 gives "001". Capping it at 20
    // keeps the padded number within digits.
    if (width > 0)
        std::snprintf(digits, sizeof digits, "%0*ld", (int)(width < 20 ? width : 20), (long)value);
    else
        std::snprintf(digits, sizeof digits, "%ld", (long)value);
    HiscoreAppendEscaped(text, digits, true);
}

void HiscoreAppendProgress(HiscoreText *text, const ProgressRecord *record, const ResultsView *view) {
    HiscoreAppendNumber(text, LauncherFloorToInt(record->totalPlayTime), 0);
    HiscoreAppendText(text, "~");
    HiscoreAppendNumber(text, LauncherFloorToInt(view->storyTime), 0);
    HiscoreAppendText(text, "~");
    HiscoreAppendNumber(text, view->beatenCount, 0);
    HiscoreAppendText(text, "~");
    for (size_t k = 0; k < kProgressEntryCount; ++k) {
        const ResultEntry &e = record->entries[k];
        // Must skip the same entries as ResultsBuild, or the count written above would not match
        // the groups that follow.
        if (e.bestTime == 0.0f) continue;
        char name[kProgressNameSize + 1];
        ProgressEntryName(&e, name);
        HiscoreAppendNumber(text, e.characterId, 0);
        HiscoreAppendText(text, "~");
        HiscoreAppendEscaped(text, name, true);
        HiscoreAppendText(text, "~");
        HiscoreAppendNumber(text, LauncherFloorToInt(e.bestTime), 0);
        HiscoreAppendText(text, "~");
        // The two low bytes of the score become separate fields, high byte first: 0x0302 is
        // written as "3~2~".
        HiscoreAppendNumber(text, (int32_t)((e.bestScore >> 8) & 0xFF), 0);
        HiscoreAppendText(text, "~");
        HiscoreAppendNumber(text, (int32_t)(e.bestScore & 0xFF), 0);
        HiscoreAppendText(text, "~");
        appendVictor(text, record, (int32_t)k);
    }
}

int32_t HiscoreByteSum(const HiscoreText *text, size_t from) {
    uint32_t sum = 0;  // wraps like the 32-bit sum it stands for
    for (size_t i = from; i < text->length; ++i) sum += (uint32_t)(int32_t)(signed char)text->text[i];
    return (int32_t)sum;
}

size_t HiscoreBuildText(const HiscoreSettings *settings, const ProgressRecord *record, const ResultsView *view,
                        HiscoreText *text) {
    HiscoreClear(text);
    HiscoreAppendText(text, settings->base);
    HiscoreAppendText(text, "WOPL");
    HiscoreAppendText(text, "-");
    HiscoreAppendNumber(text, 1, 3);
    HiscoreAppendText(text, "&");
    HiscoreAppendNumber(text, settings->userid, 0);
    HiscoreAppendText(text, "&");
    HiscoreAppendText(text, settings->tp);
    HiscoreAppendText(text, "&");
    // Everything from here on is summed and later scrambled; the closing "&" still belongs to the
    // prefix.
    const size_t prefix = text->length;
    HiscoreAppendNumber(text, settings->lang, 0);
    HiscoreAppendText(text, "~");
    HiscoreAppendProgress(text, record, view);
    // The sum is computed before its own digits are appended, so it covers the tail up to and
    // including the last "~" but not itself. A tail of "0~" would give 48 + 126 = 174.
    HiscoreAppendNumber(text, HiscoreByteSum(text, prefix), 0);
    HiscoreAppendText(text, "~");
    HiscoreAppendEscaped(text, "END", true);
    return prefix;
}

// The two buffers must be distinct, since address is cleared before text is read.
void HiscoreScramble(const HiscoreText *text, size_t prefixLength, HiscoreText *address, HiscoreBadCharFn badChar,
                     void *data) {
    HiscoreClear(address);
    if (prefixLength > text->length) prefixLength = text->length;
    std::memcpy(address->text, text->text, prefixLength);
    address->length = prefixLength;
    address->text[prefixLength] = '\0';
    for (size_t i = prefixLength; i < text->length; ++i) {
        const int j = alphabetIndex(text->text[i]);
        if (j < 0 && badChar != nullptr) badChar(text->text[i], data);
        // Chains on the previous output character, not the plain one; the first step uses the
        // prefix's last character. After "&" (38), a plain "0" (1) gives index 39, "c"; a
        // following "~" (0) gives 99 % 64 = 35, "Y".
        const int c = i > 0 ? (int)(unsigned char)address->text[i - 1] : 0;
        // A character outside the alphabet counts as -1; keep the index in range.
        appendChar(address, kHiscoreAlphabet[((c + j) % 64 + 64) % 64]);
    }
}

void HiscoreBuildAddress(const HiscoreSettings *settings, const ProgressRecord *record, const ResultsView *view,
                         HiscoreText *address, HiscoreBadCharFn badChar, void *data) {
    // Being static, the buffer is shared between calls, so two calls must not overlap.
    static HiscoreText text;  // too large for the stack of a dialog callback
    const size_t prefix = HiscoreBuildText(settings, record, view, &text);
    HiscoreScramble(&text, prefix, address, badChar, data);
}
