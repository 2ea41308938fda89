// The court loader and its layout file on arbitrary bytes: the first byte
// says where the court file ends, the rest after it becomes the layout
// file that the court's layout number names. Captions must stay terminated
// within their fields and the flags within their values.
#include <cstdlib>
#include <cstring>

#include "frontend.h"
#include "fuzzdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    size_t split = size > 0 ? data[0] : 0;
    const uint8_t *court = size > 0 ? data + 1 : data;
    size_t courtSize = size > 0 ? size - 1 : 0;
    if (split > courtSize) split = courtSize;
    fuzzdata::writeFile("C07.TAD", court, split);
    // The layout number as the loader reads it: bytes past the end are zero.
    unsigned layout = (split > 67 ? (unsigned)court[67] * 256 : 0) + (split > 68 ? court[68] : 0);
    if (layout < 1000) {
        char name[16];
        std::snprintf(name, sizeof name, "AD%03u.DAT", layout);
        fuzzdata::writeFile(name, court + split, courtSize - split);
    }
    std::memset(&AdLayout, 'x', sizeof AdLayout);
    CourtParams.layoutNumber = 0;
    FeCourtList[0].number = 7;
    FeCourtIndex = 0;
    DataLoadCourt();
    if (CourtParams.storyFlag > 1) std::abort();
    for (const AdTextItem &text : AdLayout.texts) {
        // Without a layout file (a number of four digits) nothing is read.
        if (layout < 1000 && !fuzzdata::terminated(text.text, sizeof text.text)) std::abort();
    }
    const RwReal(*paths)[2][6] = CourtCamTable.closeUp[0];
    for (int i = 0; i < 4; i++) {
        if (paths[i][1][0] != -paths[i][0][0] || paths[i][1][4] != paths[i][0][4]) std::abort();
    }
    return 0;
}
