// The saved-progress reader on arbitrary bytes as "data\VXLData.tad", then
// the story rules and the exit write, whose file must read back.
#include "fuzzfiles.h"
#include "match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    fuzzdata::writeFile("VXLData.tad", data, size);
    SaveRead();
    if (SaveRecord.entryCount > kProgressEntryCount) std::abort();
    for (const ResultEntry &entry : SaveRecord.entries) {
        if (entry.hasLastTime != 0) std::abort();
    }
    std::memset(StoryStatus, STORYLOCKED, sizeof StoryStatus);
    StoryStatus[1] = 0;
    fuzzfiles::playStory(data, size);
    ProgressRecord before = SaveRecord;
    SaveWrite(1);
    uint8_t bytes[kProgressFileSize + 1];
    FILE *f = std::fopen("data/VXLData.tad", "rb");
    if (f == nullptr) std::abort();
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    ProgressRecord stored;
    if (!ProgressDecode(bytes, got, &stored)) std::abort();
    if (stored.entryCount != before.entryCount) std::abort();
    return 0;
}
