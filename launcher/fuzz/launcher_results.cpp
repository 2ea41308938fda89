// Reads any bytes as a saved-progress file, as the launcher does, and again
// after giving them the right size and checksum, so that every field
// reaches the rows and the address. Checks what must hold for any record:
// each listed row maps back to its entry, the scrambled tail holds only
// alphabet characters and undoes to the plain text, which ends in "~END".
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "launcher.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void exercise(const ProgressRecord &record, int32_t userid, int32_t lang) {
    ResultsView view;
    ResultsBuild(&record, &view);
    ResultsRow rows[kProgressEntryCount];
    const int32_t count = ResultsListRows(&record, &view, rows);
    check(count == (view.beatenCount == 0 ? 1 : view.beatenCount));
    for (int32_t row = 0; row < view.beatenCount; ++row) {
        const int32_t k = ResultsEntryForRow(&view, row);
        check(k >= 0 && view.rowMap[k] == row && record.entries[k].bestTime != 0.0f);
        check(std::strlen(rows[row]) <= kProgressNameSize);
        ResultsRow details[kResultsDetailRows];
        const int32_t n = ResultsDetailRows(&record, k, details);
        check(n == (record.entries[k].hasLastTime != 0 ? 4 : 3));
        ResultsDetailPortrait(&record, k);
    }
    ResultsRow totals[kResultsTotalRows];
    ResultsTotalRows(&record, &view, totals);

    static HiscoreText text, address;
    const HiscoreSettings settings = {"http://scores.test/grab.pl?", "http://scores.test/hiscores", userid, lang};
    const size_t prefix = HiscoreBuildText(&settings, &record, &view, &text);
    check(text.length >= prefix + 4 && std::memcmp(text.text + text.length - 4, "~END", 4) == 0);
    int bad = 0;
    HiscoreScramble(&text, prefix, &address, [](char, void *data) { ++*static_cast<int *>(data); }, &bad);
    check(bad == 0 && address.length == text.length);
    check(std::memcmp(address.text, text.text, prefix) == 0);
    for (size_t i = prefix; i < address.length; ++i) {
        const char *at = std::strchr(kHiscoreAlphabet, address.text[i]);
        check(at != nullptr && address.text[i] != '\0');
        const int c = (unsigned char)address.text[i - 1];
        const int j = (((int)(at - kHiscoreAlphabet) - c) % 64 + 64) % 64;
        check(kHiscoreAlphabet[j] == text.text[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ProgressRecord record;
    if (ProgressDecode(data, size, &record)) exercise(record, -1, 0);

    uint8_t fixed[kProgressFileSize] = {};
    std::memcpy(fixed, data, size < kProgressRecordSize ? size : kProgressRecordSize);
    const uint32_t sum = ProgressChecksumBytes(fixed);
    for (int i = 0; i < 4; ++i) fixed[kProgressRecordSize + i] = (uint8_t)(sum >> (8 * i));
    check(ProgressDecode(fixed, sizeof fixed, &record));
    // Bytes past the record choose the user id and language.
    int32_t userid = -1, lang = 0;
    if (size >= kProgressRecordSize + 8) {
        std::memcpy(&userid, data + kProgressRecordSize, 4);
        std::memcpy(&lang, data + kProgressRecordSize + 4, 4);
    }
    exercise(record, userid, lang);
    return 0;
}
