// Reads any bytes as a pending-work file, as the second stage does after a
// restart; an accepted file's texts all lie inside what was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "setup.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetupPending p;
    if (SetupPendingParse(data, size, &p) == 0) return 0;
    check(p.pendingList.size() < size && p.programCommand.size() < size);
    const char *begin = p.pool.data();
    for (const char *t : {p.strings.program, p.strings.fileList, p.strings.restartLater, p.strings.diskList})
        check(t >= begin && t < begin + p.pool.size());
    for (uint32_t l = 0; l < kSetupShortcutLists; ++l) check(p.strings.shortcuts[l].size() == p.settings.shortcutCount[l]);
    for (const std::string &pair : SetupSplitList(p.pendingList.c_str())) check(pair.find('|') == std::string::npos);
    std::string lines(p.registryLines.begin(), p.registryLines.end());
    for (const std::string &line : SetupSplitList(lines.c_str())) {
        SetupRegLine r;
        SetupParseRegLine(line, &r);
    }
    return 0;
}
