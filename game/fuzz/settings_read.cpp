// The settings reader on arbitrary bytes as "data\FEDATA.TAD", then the
// story rules and the exit write: the options the match indexes with stay
// inside their tables, and the file written is read back as it was.
#include "fuzzfiles.h"
#include "match.h"
#include "player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    fuzzdata::writeFile("FEDATA.TAD", data, size);
    FeSetDefaults();
    FeDataRead();
    if (FeLanguage >= LANGCOUNT || FeClockOption > 10 || FeGamesOption > 3) std::abort();
    std::memset(StoryStatus, STORYLOCKED, sizeof StoryStatus);
    StoryStatus[1] = 0;
    fuzzfiles::playStory(data, size);
    FeDataWrite();
    uint8_t written[FESETTINGSSIZE + 1];
    FILE *f = std::fopen("data/FEDATA.TAD", "rb");
    if (f == nullptr) std::abort();
    size_t got = std::fread(written, 1, sizeof written, f);
    std::fclose(f);
    if (got != FESETTINGSSIZE) std::abort();
    if (size >= FESETTINGSSIZE && std::memcmp(written + 9, data + 9, 5) != 0) std::abort();
    return 0;
}
