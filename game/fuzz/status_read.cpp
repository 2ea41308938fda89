// The status reader on arbitrary bytes as "data\STATUS.TAD", then the story
// rules on the status read: every value stays open (0..9) or locked.
#include "fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    fuzzdata::writeFile("STATUS.TAD", data, size);
    StatusRead();
    if (!fuzzfiles::statusValid()) std::abort();
    fuzzfiles::playStory(data, size);
    return 0;
}
