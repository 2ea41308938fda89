// The game's own data files in the folder `data`: the catalogues of
// characters and courts found there, the records that the character, court
// and text loaders fill, and the small readers with which every data file
// is read (big-endian numbers, bounded strings, one current file).
//
// Files in `data` are untrusted: every read past the end of a file gives
// zero bytes, every name built from a number fits its digits or opens
// nothing, and every string kept here is terminated within its field.
#pragma once

#include "gwcore.h"

// ---- Catalogues ---------------------------------------------------------------

#define DATAMAXCHARACTERS 1000
#define DATAMAXCOURTS 100
#define DATANAMESIZE 16  // names and texts of the catalogues: a 16-character one has no terminator

// The go-to items at the ends of the selection lists.
#define DATAGOTOCHARACTER 990
#define DATAGOTOCOURT 99

typedef struct CharacterEntry {
    RwUInt16 number;   // 0 = no character in this slot
    RwUInt32 locked;   // 0 available, 1 locked
    RwChar displayName[DATANAMESIZE];
    RwChar secondText[DATANAMESIZE];
    RwChar thirdText[DATANAMESIZE];
    RwUInt16 values[4];  // the gallery shows the last three
    RwChar faceTexture[9];  // "P007FECC" for character 7
    RwUInt32 colour;   // red, green, blue in bits 0-7, 8-15, 16-23
} CharacterEntry;

typedef struct CourtEntry {
    RwUInt16 number;   // byte 4 of the court file; 0 = no court in this slot
    RwChar pictureTexture[DATANAMESIZE];  // "C05_FE" for court 5
    RwChar courtName[DATANAMESIZE];
    RwUInt8 flag;
} CourtEntry;

// The catalogues, indexed by the number in the file name, and the copies
// from which the front end builds its selection lists.
extern CharacterEntry CharacterCatalogue[DATAMAXCHARACTERS];
extern CharacterEntry CharacterCatalogueCopy[DATAMAXCHARACTERS];
extern CourtEntry CourtCatalogue[DATAMAXCOURTS];
extern CourtEntry CourtCatalogueCopy[DATAMAXCOURTS];

// Character files read plus one, available characters plus one, court files read.
extern RwUInt16 CharacterFileCount;
extern RwUInt16 CharacterAvailableCount;
extern RwUInt8 CourtFileCount;

// Scans "data\P*.TAD" into the character catalogue and its copy; slots no
// file fills keep what earlier scans left. Resets FeCharIndex (player 1's
// only outside the story).
void DataScanCharacters(void);
// Scans "data\C*.TAD" into the emptied court catalogue and its copy;
// resets FeCourtIndex.
void DataScanCourts(void);

// ---- Readers ------------------------------------------------------------------

// The one data file open for reading or writing; -1 when none is.
extern GWFileHandle DataCurrentFile;

// Each reads from DataCurrentFile; a byte that cannot be read is 0.
RwUInt8 DataReadU8(void);
RwInt8 DataReadS8(void);
RwUInt16 DataReadU16(void);  // big-endian
RwUInt32 DataReadU24(void);  // b0 in bits 0-7, b1 in 8-15, b2 in 16-23
// Reads into `destination` (DATASTRINGSIZE bytes) up to a zero byte or 30
// bytes, and always terminates it.
#define DATASTRINGMAX 30
#define DATASTRINGSIZE (DATASTRINGMAX + 1)
void DataReadString(RwChar *destination);
// Reads `count` bytes into `destination` as they stand (names of the files).
void DataReadBytes(RwChar *destination, RwUInt32 count);

// Writes `first` followed by `second` and a terminator into `destination`
// of `size` bytes: TRUE, or FALSE with an empty destination when they do
// not fit.
RwBool UtilJoin(RwChar *destination, RwUInt32 size, const RwChar *first, const RwChar *second);

// Writes `number` as exactly `digits` decimal digits over `at` (no
// terminator): FALSE, nothing written, when it needs more digits.
RwBool DataPutDigits(RwChar *at, RwUInt32 number, RwInt32 digits);

// Calls `visit` with each file name in the folder `folder` (the game's
// spelling, "data") that matches `pattern` ("P*.TAD": "*" any run, "?" one
// character, letters without regard to case), in the platform's order.
typedef void (*DataFileVisitor)(const RwChar *name, void *context);
void DataFindFiles(const RwChar *folder, const RwChar *pattern, DataFileVisitor visit, void *context);

// ---- Court, layout and texts --------------------------------------------------

typedef struct CourtParamsType {
    RwUInt16 courtNumber;
    RwChar courtName[DATANAMESIZE];
    RwUInt32 clearColour;    // red, green, blue in bits 0-7, 8-15, 16-23
    RwUInt32 ambientColour;
    RwReal xMin, xMax, zMin, zMax;  // -31, 31, -48, 48
    RwReal dampingX, dampingZ;      // 0.6, 0.6
    RwReal gravity;                 // 160
    RwReal bounceSpeed;             // 60
    RwReal shotFactor;              // 0.85
    RwReal netRebound;              // 0.4
    RwReal edgeRebound;             // 0.1
    RwReal netHalfWidth;            // 24
    RwReal netBands[5][3];          // row 0 never comes from the file
    RwReal unusedConstants[4];      // 0.05, -12, 10, 1
    RwReal bonusTime;
    RwReal bonusPoint[3];
    RwUInt8 pickupEnergy;           // 15
    RwUInt8 pickupBands[3][2];      // kinds 1, 2, 3: low and high end of the draw 0..255
    RwReal pickupInterval;          // 2.0
    RwUInt8 bonusCount;             // 10
    RwReal bonusValues[3];          // 0.1, 100 (throw gravity), 2.0 (throw time)
    RwReal cannonTime;              // 10
    RwReal cannonPoints[2][3];      // (-28, 13, 0), (28, 13, 0)
    RwUInt16 layoutNumber;          // keeps the last value loaded
    RwUInt8 nextCourt;
    RwUInt32 storyFlag;             // 1 when byte 71 is 34
    RwUInt16 unlockTable[10];       // character opened by a count of wins; 0 = none
    RwUInt16 clockLength;           // set by the match from the options
    RwUInt8 gamesToWin;
} CourtParamsType;

extern CourtParamsType CourtParams;

// Camera modes and ends of the close-up paths.
#define COURTCAM_MODES 2   // index 0 = camera mode 3, 1 = camera mode 2
typedef struct CourtCamTableType {
    RwReal playOffset[3];
    RwReal bonusPos[3];
    RwReal bonusLookAt[3];
    // [mode 3, mode 2][court end 0, 1][alternate 0, 1]: from x, y, z, to x, y, z
    RwReal closeUp[COURTCAM_MODES][2][2][6];
} CourtCamTableType;

extern CourtCamTableType CourtCamTable;

typedef struct AdTextItem {
    RwReal x, y, maxWidth, size;  // centre, maximum width, glyph size
    RwChar text[DATASTRINGSIZE];
    RwInt32 textHandle;           // owned by the pre-match screen
} AdTextItem;

typedef struct AdBillboard {
    RwUInt8 picture;              // texture "BB0000" with the number as four digits
    RwReal x, y, width, height;
    RwInt32 texture;              // owned by the pre-match screen
    RwInt32 sprite;
} AdBillboard;

typedef struct AdLayoutType {
    AdTextItem texts[3];          // texts 1, 2 and 3
    RwUInt8 billboardCount;       // at most 2 are used
    AdBillboard billboards[2];
} AdLayoutType;

extern AdLayoutType AdLayout;

#define LANGCOUNT 6
#define LANGENTRIES 160
#define LANGFILEENTRIES 155
#define LANGSLOTSIZE 60
#define LANGTEXTMAX 58

// [language][entry]: zero-terminated bytes of the game's 8-bit set.
extern RwChar LangTextTable[LANGCOUNT][LANGENTRIES][LANGSLOTSIZE];

// Loads "data\P0nnn.TAD" of the player's character into its PlayerRecord
// and rebuilds its shot target and flight-time tables (also when the file
// is missing or the id has more than three digits).
void DataLoadCharacter(RwUInt8 player);
// Sets the CourtParams defaults, reads "data\Cnn.TAD" of the court in
// FeCourtList[FeCourtIndex], then "data\ADnnn.DAT" into AdLayout.
void DataLoadCourt(void);
// Reads "data\Language.TAD" into LangTextTable.
void DataLoadLanguage(void);

// The CourtParams defaults that every court load starts from (the number
// and name are left alone).
void DataCourtDefaults(void);
