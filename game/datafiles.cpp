// The readers of the game's data files and the catalogues of characters
// and courts that the scans of "data" fill.
#include <cstring>

#include "frontend.h"
#include "gamedata.h"

// Reads the game's data files byte by byte through one shared handle and fills the two catalogues
// from them. A scan resets its counts, writes one fixed entry, and hands each matching file name
// to a visitor, which opens the file into DataCurrentFile, reads the fields in file order and
// closes it. The readers take no handle, so only one file can be read at a time. Each scan ends by
// copying its whole catalogue.
GWFileHandle DataCurrentFile = -1;

CharacterEntry CharacterCatalogue[DATAMAXCHARACTERS];
CharacterEntry CharacterCatalogueCopy[DATAMAXCHARACTERS];
CourtEntry CourtCatalogue[DATAMAXCOURTS];
CourtEntry CourtCatalogueCopy[DATAMAXCOURTS];
RwUInt16 CharacterFileCount = 0;
RwUInt16 CharacterAvailableCount = 0;
RwUInt8 CourtFileCount = 0;

RwUInt8 GameMode = 0;
CourtEntry FeCourtList[DATAMAXCOURTS];
RwUInt8 FeCourtCount = 0;
RwUInt8 FeCourtIndex = 0;
RwUInt16 FeCharIndex[2] = {0, 0};

// ---- Readers ------------------------------------------------------------------

RwUInt8 DataReadU8(void) {
    // A failed read yields 0, so the missing fields of a short file come out as zeros and not as
    // an error.
    RwUInt8 byte = 0;
    if (GWFileRead(&byte, 1, DataCurrentFile) != 1) byte = 0;
    return byte;
}

RwInt8 DataReadS8(void) { return (RwInt8)DataReadU8(); }

// High byte first: the bytes 1 and 2 give 1 * 256 + 2 = 258. The two reads stand in separate
// statements because their order decides the result.
RwUInt16 DataReadU16(void) {
    RwUInt32 high = DataReadU8();
    RwUInt32 low = DataReadU8();
    return (RwUInt16)(high * 256 + low);
}

// Low byte first, unlike DataReadU16: 0x11, 0x22, 0x33 give 0x332211.
RwUInt32 DataReadU24(void) {
    RwUInt32 b0 = DataReadU8();
    RwUInt32 b1 = DataReadU8();
    RwUInt32 b2 = DataReadU8();
    return b0 | (b1 << 8) | (b2 << 16);
}

// The destination needs DATASTRINGMAX + 1 characters. A text with no zero among its first
// DATASTRINGMAX bytes is cut there, and its rest stays unread in the file.
void DataReadString(RwChar *destination) {
    RwInt32 stored = 0;
    while (stored < DATASTRINGMAX) {
        RwChar byte = (RwChar)DataReadU8();
        destination[stored++] = byte;
        if (byte == '\0') return;
    }
    destination[DATASTRINGMAX] = '\0';
}

void DataReadBytes(RwChar *destination, RwUInt32 count) {
    for (RwUInt32 i = 0; i < count; i++) destination[i] = (RwChar)DataReadU8();
}

// Joins all or nothing: without room for both texts and the terminator the result is empty.
// memmove allows `first` to be the destination itself, which appends in place.
RwBool UtilJoin(RwChar *destination, RwUInt32 size, const RwChar *first, const RwChar *second) {
    if (size == 0) return FALSE;
    size_t a = std::strlen(first), b = std::strlen(second);
    if (a + b + 1 > size) {
        destination[0] = '\0';
        return FALSE;
    }
    std::memmove(destination, first, a);
    std::memmove(destination + a, second, b);
    destination[a + b] = '\0';
    return TRUE;
}

// Fills exactly `digits` characters from the last one back and adds no terminator: 7 in 3 digits
// gives "007". A number that does not fit, such as 1000 in 3 digits, is refused before anything is
// written.
RwBool DataPutDigits(RwChar *at, RwUInt32 number, RwInt32 digits) {
    RwUInt32 limit = 1;
    for (RwInt32 i = 0; i < digits; i++) limit *= 10;
    if (number >= limit) return FALSE;
    for (RwInt32 i = digits - 1; i >= 0; i--) {
        at[i] = (RwChar)('0' + number % 10);
        number /= 10;
    }
    return TRUE;
}

// ---- Scans --------------------------------------------------------------------

namespace {

// Room for "data\" and a file name; longer names are passed over.
constexpr RwUInt32 kScanPathSize = 128;

// The decimal number of at most `digits` characters at `text`, ending at
// the first non-digit; 0 without digits.
RwUInt32 nameNumber(const RwChar *text, RwInt32 digits) {
    RwUInt32 number = 0;
    for (RwInt32 i = 0; i < digits && text[i] >= '0' && text[i] <= '9'; i++) {
        number = number * 10 + (RwUInt32)(text[i] - '0');
    }
    return number;
}

bool openData(const RwChar *name) {
    RwChar path[kScanPathSize];
    if (!UtilJoin(path, sizeof path, "data\\", name)) return false;
    DataCurrentFile = GWFileOpen(0, 0, path);
    return DataCurrentFile != -1;
}

void closeData(void) {
    GWFileClose(DataCurrentFile);
    DataCurrentFile = -1;
}

void readCharacter(const RwChar *name, void *) {
    if (std::strlen(name) < 2) return;
    RwUInt32 n = nameNumber(name + 2, 3);
    if (!openData(name)) return;
    // The slot follows the digits in the file name, so P0012.TAD fills entry 12, whatever number
    // the file itself holds.
    CharacterEntry &entry = CharacterCatalogue[n];
    for (int i = 0; i < 4; i++) DataReadU8();
    entry.number = DataReadU16();
    DataReadBytes(entry.displayName, DATANAMESIZE);
    DataReadBytes(entry.thirdText, DATANAMESIZE);
    DataReadBytes(entry.secondText, DATANAMESIZE);
    for (RwUInt16 &value : entry.values) value = DataReadU16();
    std::memcpy(entry.faceTexture, "P001FECC", 9);
    DataPutDigits(entry.faceTexture + 1, n, 3);
    entry.colour = DataReadU24();
    // Both bounds count, so this passes over 97 bytes.
    for (int i = 65; i <= 161; i++) DataReadU8();
    // A file that ends early reads 0 here and is therefore listed as locked.
    if (DataReadU8() == 'Y') {
        entry.locked = 0;
        CharacterAvailableCount++;
    } else {
        entry.locked = 1;
    }
    closeData();
    CharacterFileCount++;
}

void readCourt(const RwChar *name, void *) {
    if (std::strlen(name) < 1) return;
    RwUInt32 n = nameNumber(name + 1, 2);
    if (!openData(name)) return;
    CourtEntry &entry = CourtCatalogue[n];
    for (int i = 0; i < 4; i++) DataReadU8();
    entry.number = DataReadU8();
    DataReadBytes(entry.courtName, DATANAMESIZE);
    // Cleared first because the six characters copied next bring no terminator.
    std::memset(entry.pictureTexture, 0, sizeof entry.pictureTexture);
    std::memcpy(entry.pictureTexture, "C01_FE", 6);
    DataPutDigits(entry.pictureTexture + 1, n, 2);
    closeData();
    entry.flag = 0;
    CourtFileCount++;
}

}  // namespace

void DataScanCharacters(void) {
    CharacterEntry &go = CharacterCatalogue[DATAGOTOCHARACTER];
    go.number = DATAGOTOCHARACTER;
    std::memset(go.displayName, 0, sizeof go.displayName);
    std::memset(go.faceTexture, 0, sizeof go.faceTexture);
    std::memcpy(go.faceTexture, "fe_pgot", 7);
    go.locked = 0;
    // The fixed entry counts as a character here, whereas the court scan starts its count at 0.
    CharacterFileCount = 1;
    CharacterAvailableCount = 1;
    FeCharIndex[0] = 0;
    if (GameMode != 0) FeCharIndex[1] = 0;
    DataFindFiles("data", "P*.TAD", readCharacter, nullptr);
    std::memcpy(CharacterCatalogueCopy, CharacterCatalogue, sizeof CharacterCatalogue);
}

void DataScanCourts(void) {
    CourtFileCount = 0;
    FeCourtIndex = 0;
    // Wipes the numbers of an earlier scan, so slots without a file read 0.
    for (CourtEntry &entry : CourtCatalogue) entry.number = 0;
    CourtEntry &go = CourtCatalogue[DATAGOTOCOURT];
    go.number = DATAGOTOCOURT;
    std::memset(go.pictureTexture, 0, sizeof go.pictureTexture);
    std::memcpy(go.pictureTexture, "FE_GOTO", 7);
    std::memset(go.courtName, 0, sizeof go.courtName);
    DataFindFiles("data", "C*.TAD", readCourt, nullptr);
    std::memcpy(CourtCatalogueCopy, CourtCatalogue, sizeof CourtCatalogue);
}
