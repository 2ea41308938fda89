// The text loader on arbitrary bytes as "data\Language.TAD": every slot
// ends within its 60 bytes and holds at most 58 characters.
#include <cstdlib>
#include <cstring>

#include "fuzzdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    // An empty input stands for a missing file.
    if (size > 0) fuzzdata::writeFile("Language.TAD", data, size);
    std::memset(LangTextTable, 'x', sizeof LangTextTable);
    DataLoadLanguage();
    for (int language = 0; language < LANGCOUNT; language++) {
        for (int entry = 0; entry < LANGFILEENTRIES; entry++) {
            const RwChar *slot = LangTextTable[language][entry];
            if (size == 0) {
                if (slot[0] != 'x') std::abort();  // no file: nothing changes
                continue;
            }
            if (std::strlen(slot) > LANGTEXTMAX) std::abort();
        }
    }
    return 0;
}
