// The character loader on arbitrary bytes as "data\P0001.TAD": the boxes'
// mirrors and the derived tables must follow from what was read.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fuzzdata.h"
#include "player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    fuzzdata::writeFile("P0001.TAD", data, size);
    std::memset(&PlayerRecord[1], 0, sizeof PlayerRecord[1]);
    PlayerRecord[1].charId = 1;
    CourtParams.shotFactor = 0.85f;
    DataLoadCharacter(1);
    const PlayerRecordType &p = PlayerRecord[1];
    for (const auto *box : {p.forehandBox, p.backhandBox, p.overheadBox}) {
        if (box[1][0] != -box[0][1] || box[1][5] != -box[0][4] || box[1][2] != box[0][2]) std::abort();
        for (int i = 0; i < 6; i++) {
            if (!(box[0][i] >= -100.0f && box[0][i] <= 555.36f)) std::abort();
        }
    }
    RwReal expected = p.shotMatrix[0][2] * p.shotMatrix[1][0] * p.shotMatrix[2][2] * 0.85f;
    if (p.flightTime[8][8][8] != expected) std::abort();
    return 0;
}
