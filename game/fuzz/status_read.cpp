// The status reader on arbitrary bytes as "data\STATUS.TAD", then the story
// rules on the status read: the court list and the unlocks stay in bounds,
// and every value read survives a write and a read.
#include "fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    fuzzdata::writeFile("STATUS.TAD", data, size);
    StatusRead();
    if (!fuzzfiles::statusRoundTrips()) std::abort();
    fuzzfiles::playStory(data, size);
    return 0;
}
