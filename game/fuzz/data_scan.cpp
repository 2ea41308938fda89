// The two scans on a folder made from arbitrary bytes: records of a kind
// byte (even: a character file, odd: a court file), a number byte and a
// length byte, then that many bytes of the file. Numbers 200 and above
// give names the scans must take apart: signs, letters, long names. The
// go-to slots (court 99, character 990) are left to the scans alone. The
// front end's list builders then compact the copies the scans made.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fetables.h"
#include "frontend.h"
#include "fuzzdata.h"

namespace {

std::string fileName(bool court, unsigned number) {
    static const char *odd[] = {"-1", "X", "", "1-2", "12345678", "0x1"};
    char text[300];
    if (number >= 200) {
        unsigned pick = number - 200;
        if (pick == 55) return std::string(court ? "C" : "P0") + std::string(240, '7') + ".TAD";
        std::snprintf(text, sizeof text, court ? "C%s.TAD" : "P0%s.TAD", odd[pick % 6]);
    } else {
        std::snprintf(text, sizeof text, court ? "C%02u.TAD" : "P%04u.TAD", court ? number % 99 : number * 4);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzdata::freshDataFolder();
    size_t at = 0;
    for (int files = 0; files < 8 && at + 3 <= size; files++) {
        bool court = (data[at] & 1) != 0;
        unsigned number = data[at + 1];
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at) length = size - at;
        fuzzdata::writeFile(fileName(court, number), data + at, length);
        at += length;
    }
    DataScanCharacters();
    DataScanCourts();
    if (CharacterCatalogue[990].number != 990 || std::strcmp(CharacterCatalogue[990].faceTexture, "fe_pgot") != 0) {
        std::abort();
    }
    if (CourtCatalogue[99].number != 99 || CourtFileCount > 8 || CharacterFileCount > 9) std::abort();
    for (const CharacterEntry &entry : CharacterCatalogue) {
        if (entry.number != 0 && !fuzzdata::terminated(entry.faceTexture, sizeof entry.faceTexture)) std::abort();
    }
    for (const CourtEntry &entry : CourtCatalogue) {
        if (!fuzzdata::terminated(entry.pictureTexture, sizeof entry.pictureTexture)) std::abort();
    }
    FeBuildCourtList();
    FeBuildCharacterList();
    for (RwUInt32 i = 0; i < CourtFileCount; i++) {
        if (CourtCatalogueCopy[i].number == 0) std::abort();
    }
    for (RwUInt32 i = 0; i < CharacterFileCount; i++) {
        if (CharacterCatalogueCopy[i].number == 0) std::abort();
    }
    if (CharacterAvailableCount > CharacterFileCount) std::abort();
    for (RwUInt32 i = 0; i < CharacterAvailableCount; i++) {
        if (FeCharacterList[i].number == 0 || FeCharacterList[i].faceTexture[9] != '\0') std::abort();
    }
    return 0;
}
