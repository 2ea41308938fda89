// Parses "user.dat" from the fuzzer's bytes: every field is read within
// them, and the language picks a table entry only through its slot.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "pkg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.shrink_to_fit();
    const PkgUserDat u = PkgParseUserDat(bytes.data(), bytes.size());
    if (u.firstName.size() + u.lastName.size() > size) abort();
    if (PkgLanguageSlot((uint32_t)u.lang) >= PKG_LANGUAGES) abort();
    if (PkgLanguageName((uint32_t)u.lang) == nullptr || PkgRunMessage(46, (uint32_t)u.lang) == nullptr) abort();
    return 0;
}
