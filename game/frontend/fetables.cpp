// The selection lists and the key names.
#include <cstring>

#include "fetables.h"

FeCharacterItem FeCharacterList[DATAMAXCHARACTERS];
FeKeyName FeKeyNames[FEKEYNAMES];

// ---- Selection lists ----------------------------------------------------------

namespace {

// Moves the filled records of `slots` down in index order until `count`
// are in place or the slots run out; every record moved out of a slot
// leaves it cleared. `moved` sees each record at its new place. The
// number of records in place.
template <typename Entry, typename Visit>
RwUInt32 compact(Entry *slots, RwUInt32 size, RwUInt32 count, Visit moved) {
    RwUInt32 placed = 0;
    for (RwUInt32 i = 0; i < size && placed < count; i++) {
        if (slots[i].number == 0) continue;
        if (i != placed) {
            slots[placed] = slots[i];
            std::memset(&slots[i], 0, sizeof slots[i]);
        }
        moved(slots[placed]);
        placed++;
    }
    return placed;
}

}  // namespace

void FeBuildCharacterList(void) {
    RwUInt16 listed = 0;
    RwUInt32 placed = compact(CharacterCatalogueCopy, DATAMAXCHARACTERS, CharacterFileCount,
                              [&listed](const CharacterEntry &entry) {
                                  if (entry.locked != 0) return;
                                  FeCharacterItem &item = FeCharacterList[listed++];
                                  item.number = entry.number;
                                  std::memcpy(item.displayName, entry.displayName, DATANAMESIZE);
                                  std::memset(item.faceTexture, 0, sizeof item.faceTexture);
                                  std::memcpy(item.faceTexture, entry.faceTexture, sizeof entry.faceTexture);
                              });
    CharacterFileCount = (RwUInt16)placed;
    CharacterAvailableCount = listed;
}

void FeBuildCourtList(void) {
    CourtFileCount = (RwUInt8)compact(CourtCatalogueCopy, DATAMAXCOURTS, CourtFileCount, [](const CourtEntry &) {});
}

// ---- Key names ----------------------------------------------------------------

namespace {

struct NamedKey {
    RwUInt8 code;
    const char *name;
};

// Player 2's default keys ",", ".", "/" and "'" are spelt out: as single
// marks they read as specks on the controls screen.
const NamedKey kNamedKeys[] = {
    {1, "LEFT"},    {2, "RIGHT"},   {3, "UP"},      {4, "DOWN"},    {5, "START"},   {6, "SELECT"},
    {7, "BUT1"},    {8, "BUT2"},    {18, "1"},      {19, "2"},      {20, "3"},      {21, "4"},
    {22, "5"},      {23, "6"},      {24, "7"},      {25, "8"},      {26, "9"},      {27, "0"},
    {28, "-"},      {29, "="},      {31, "TAB"},    {32, "Q"},      {33, "W"},      {34, "E"},
    {35, "R"},      {36, "T"},      {37, "Y"},      {38, "U"},      {39, "I"},      {40, "O"},
    {41, "P"},      {42, "("},      {43, ")"},      {44, "ENTER"},  {45, "LCTRL"},  {46, "A"},
    {47, "S"},      {48, "D"},      {49, "F"},      {50, "G"},      {51, "H"},      {52, "J"},
    {53, "K"},      {54, "L"},      {55, ";"},      {56, "QUOTE"},  {57, "#"},      {58, "LSHIFT"},
    {59, "\\"},     {60, "Z"},      {61, "X"},      {62, "C"},      {63, "V"},      {64, "B"},
    {65, "N"},      {66, "M"},      {67, "COMMA"},  {68, "PERIOD"}, {69, "SLASH"},  {70, "RSHIFT"},
    {71, "*"},      {72, "LALT"},   {73, "SPACE"},  {87, "NUMPD7"}, {88, "NUMPD8"}, {89, "NUMPD9"},
    {90, "NUMPD-"}, {91, "NUMPD4"}, {92, "NUMPD5"}, {93, "NUMPD6"}, {94, "NUMPD+"}, {95, "NUMPD1"},
    {96, "NUMPD2"}, {97, "NUMPD3"}, {98, "NUMPD0"}, {99, "NUMPD."}, {100, "NUMPD="}, {101, "NUMENT"},
    {102, "RCTRL"}, {103, "NUMPD/"}, {104, "RALT"}, {105, "HOME"},  {106, "PGUP"},  {107, "END"},
    {108, "PGDN"},  {109, "INSERT"}, {110, "DELETE"}, {111, "LWIN"}, {112, "RWIN"}, {113, "PAD1L"},
};

bool isLetterOrDigit(RwUInt32 code) {
    return (code >= 18 && code <= 27) || (code >= 32 && code <= 41) || (code >= 46 && code <= 54) ||
           (code >= 60 && code <= 66);
}

// The names as the program holds them: blank-padded to 8 characters.
void fillKeyNames(void) {
    for (RwUInt32 code = 0; code < FEKEYNAMES; code++) {
        std::memset(FeKeyNames[code].name, ' ', sizeof FeKeyNames[code].name);
        FeKeyNames[code].letter = isLetterOrDigit(code) ? 1 : 0;
    }
    for (const NamedKey &key : kNamedKeys) {
        std::memcpy(FeKeyNames[key.code].name, key.name, std::strlen(key.name));
    }
}

struct KeyNameLoader {
    KeyNameLoader() { fillKeyNames(); }
} keyNameLoader;

}  // namespace

void FePadNames(void) {
    for (FeKeyName &entry : FeKeyNames) {
        for (RwChar &c : entry.name) {
            if (c == ' ') c = '\0';
        }
    }
}

RwUInt8 FeNameLength(const RwChar *name) {
    for (RwUInt8 i = 1; i < DATANAMESIZE; i++) {
        if (name[i] == '\0') return i;
    }
    return DATANAMESIZE;
}
