// Reads any bytes as a setup script; a script that is accepted has every
// pool text inside the pool, goes through the file-list, shortcut and
// registry-line parsers and the icon check, and survives the pending-work
// file unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "setup.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool inPool(const SetupScript &s, const char *t) {
    const char *begin = s.pool.data();
    return t >= begin && t < begin + s.pool.size() && strlen(t) < static_cast<size_t>(begin + s.pool.size() - t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetupScript s;
    if (SetupScriptParse(data, size, &s) == 0) return 0;
    const SetupStrings &t = s.strings;
    for (const char *p : {t.program, t.fileList, t.product, t.caption[19], t.text[19], t.selfRegister, t.diskList})
        check(inPool(s, p));
    for (uint32_t l = 0; l < kSetupShortcutLists; ++l) {
        check(t.shortcuts[l].size() == s.settings.shortcutCount[l]);
        SetupShortcut inherit, out;
        SetupShortcutReset(&inherit);
        for (const char *e : t.shortcuts[l]) {
            check(inPool(s, e));
            SetupParseShortcut(e, &inherit, &out);
        }
    }
    check(t.cabinets.size() == s.settings.cabinetCount);
    for (const std::string &e : SetupSplitList(t.fileList)) {
        SetupFileEntry fe;
        if (SetupParseFileEntry(e, kSetupOsNt, &fe) == 1) check(fe.isFolder || !fe.target.empty());
    }
    std::string lines(s.block[5].begin(), s.block[5].end());
    for (const std::string &line : SetupSplitList(lines.c_str())) {
        SetupRegLine r;
        if (SetupParseRegLine(line, &r) == 1 && r.type == kRegMultiString)
            check(r.data.size() >= 2 && r.data[r.data.size() - 1] == 0 && r.data[r.data.size() - 2] == 0);
    }
    SetupIconLayout icon;
    if (SetupIconCheck(s.block[2].data(), s.block[2].size(), &icon))
        check(icon.size <= s.block[2].size() && icon.width >= 1 && icon.height >= 1);
    for (int m = 0; m < kSetupMessageCount; ++m)
        check(SetupFormatMessage(t.text[m], "C:\\arg").size() <= kSetupMessageTextMax);

    std::vector<uint8_t> file = SetupPendingBuild(s, "a;b|", "", "", "", "", s.settings.defaultFolder);
    SetupPending p;
    check(SetupPendingParse(file.data(), file.size(), &p) == 1);
    check(p.pool == s.pool);
    // The default folder goes back as its text alone; every other byte of
    // the record as it was read.
    check(strcmp(p.settings.defaultFolder, s.settings.defaultFolder) == 0);
    memcpy(s.settings.defaultFolder, p.settings.defaultFolder, sizeof s.settings.defaultFolder);
    uint8_t a[kSetupRecordSize], b[kSetupRecordSize];
    SetupSettingsWrite(s.settings, a);
    SetupSettingsWrite(p.settings, b);
    check(memcmp(a, b, sizeof a) == 0);
    return 0;
}
