// The loaders of a character file into its player's record, of a court
// file and its pre-match layout, and of the text table.
#include <cstring>

#include "frontend.h"
#include "gamedata.h"
#include "player.h"

// Loads the files a match needs into global records: a character into one player's record, a court
// with its layout, and the text table. Each loader builds the file name from a number, opens it
// into the shared DataCurrentFile, reads the fields strictly in file order and closes it. A file
// that cannot be opened leaves the earlier or default values standing. The shot tables of a player
// also use the court's shotFactor, so the court has to be loaded before the characters.
CourtParamsType CourtParams;
// The camera values a match uses before any court file is read.
CourtCamTableType CourtCamTable = {{0, 60, 80}, {0, 30, 80}, {0, 10, 0}, {}};
AdLayoutType AdLayout;
// Indexed by language first, although the file stores all languages of one entry together.
RwChar LangTextTable[LANGCOUNT][LANGENTRIES][LANGSLOTSIZE];
PlayerRecordType PlayerRecord[2];

namespace {

// Handles of the records name nothing until the match or the loaders fill them.
const bool playerHandlesCleared = [] {
    for (PlayerRecordType &p : PlayerRecord) {
        p.modelObj = p.shadowObj = -1;
        p.faceTexture = -1;
        p.faceSprite = -1;
        p.light = -1;
        p.specialModel = -1;
        for (GWModelId &m : p.trailModels) m = -1;
        for (GWModelId &m : p.impactModels) m = -1;
    }
    return true;
}();

// One byte in tenths covers 0 to 25.5.
RwReal tenths(void) { return (RwReal)DataReadU8() / 10.0f; }
// Unsigned hundredths shifted by 100, so that negative positions fit: 0 gives -100, 10000 gives 0
// and 12550 gives 25.5.
RwReal hundredthsOffset(void) { return (RwReal)DataReadU16() / 100.0f - 100.0f; }
// The largest byte gives 255 / 256, so the result stays below 1.
RwReal fraction256(void) { return (RwReal)DataReadU8() / 256.0f; }

bool openFile(const RwChar *name) {
    DataCurrentFile = GWFileOpen(0, 0, name);
    return DataCurrentFile != -1;
}

void closeFile(void) {
    GWFileClose(DataCurrentFile);
    DataCurrentFile = -1;
}

// Reads a hit box and stores its mirror, the box seen from the other end.
void readBox(RwReal box[2][6]) {
    for (RwInt32 i = 0; i < 6; i++) box[0][i] = hundredthsOffset();
    // Negating a range also swaps its ends, which keeps the lower bound first: 1 to 4 becomes -4
    // to -1. The middle pair, the height, is the same from both ends.
    box[1][0] = -box[0][1];
    box[1][1] = -box[0][0];
    box[1][2] = box[0][2];
    box[1][3] = box[0][3];
    box[1][4] = -box[0][5];
    box[1][5] = -box[0][4];
}

void readCharacterFile(PlayerRecordType &p) {
    // The skipped bytes include the part that the character scan reads for its catalogue.
    for (RwInt32 i = 0; i < 69; i++) DataReadU8();
    for (RwReal &speed : p.baseSpeed) speed = (RwReal)DataReadU8();
    p.effect2Factor = tenths();
    p.effect1Factor = tenths();
    for (RwUInt16 &stat : p.stats) stat = DataReadU8();
    for (auto &row : p.shotMatrix) {
        for (RwReal &value : row) value = (RwReal)DataReadU16() / 100.0f;
    }
    p.spare = tenths();
    p.width = tenths();
    readBox(p.forehandBox);
    readBox(p.backhandBox);
    readBox(p.overheadBox);
    p.meterFillTime = tenths();
    p.meterDrainTime = tenths();
    p.specialSpeed = (RwReal)DataReadU8();
    p.specialHitHalfX = tenths();
    p.specialHitHalfZ = tenths();
    p.specialHeight = tenths();
    p.specialTrailOffset = tenths();
    p.specialPattern = DataReadU8();
    // Stored inverted: a file byte of 255 gives 0, and 0 gives 255.
    p.cpuBase = (RwUInt8)(255 - DataReadU8());
    for (RwUInt8 &weight : p.cpuWeights) weight = DataReadU8();
    p.specialLifetime = tenths();
    p.specialTurnRate = (RwReal)DataReadU8();
    p.hitStart = 0.0f;
    p.swingLength = 0.0f;
}

const RwReal kShotTargets[9][2] = {{-18, -34}, {0, -34}, {18, -34}, {-18, -17}, {0, -17},
                                   {18, -17},  {-18, -7}, {0, -7},  {18, -7}};

void buildShotTables(RwUInt8 player, PlayerRecordType &p) {
    for (RwInt32 i = 0; i < 9; i++) {
        for (RwInt32 c = 0; c < 2; c++) {
            // Player 1 gets the table reversed and negated, which turns it half round the court's
            // centre. Target 0 is (-18, -34) for player 0 and (-18, 7) for player 1, so in both
            // tables x rises within a row and z rises from row to row.
            p.shotTargets[i][c] = player == 0 ? kShotTargets[i][c] : -kShotTargets[8 - i][c];
        }
    }
    for (RwInt32 i = 0; i < 9; i++) {
        for (RwInt32 j = 0; j < 9; j++) {
            for (RwInt32 k = 0; k < 9; k++) {
                // Dividing an index by 3 gives its row of the nine cells, and player 1 counts the
                // rows of k from the other end. For player 1 with i = 4, j = 7, k = 2 the factors
                // are shotMatrix[0][2], shotMatrix[1][2] and shotMatrix[2][1].
                RwInt32 c = player == 0 ? k / 3 : 2 - k / 3;
                p.flightTime[i][j][k] =
                    p.shotMatrix[0][j / 3] * p.shotMatrix[1][c] * p.shotMatrix[2][i / 3] * CourtParams.shotFactor;
            }
        }
    }
}

void readCourtFile(void) {
    CourtParamsType &c = CourtParams;
    for (RwInt32 i = 0; i < 5; i++) DataReadU8();
    DataReadBytes(c.courtName, DATANAMESIZE);
    c.clearColour = DataReadU24();
    c.ambientColour = DataReadU24();
    DataReadU8();
    c.gravity = (RwReal)DataReadU16();
    c.bounceSpeed = (RwReal)DataReadU16();
    c.shotFactor = (RwReal)DataReadU16() / 1000.0f;
    c.netRebound = (RwReal)DataReadU8() / 100.0f;
    c.edgeRebound = (RwReal)DataReadU8() / 100.0f;
    c.netHalfWidth = (RwReal)DataReadU8();
    RwReal t = tenths();
    static const RwReal kBandRaise[4] = {0.0f, 0.2f, 0.7f, 1.4f};
    // Sets only the heights of bands 1 to 4; band 0 and the other columns keep the values of
    // DataCourtDefaults. A file value of 3.5 gives 3.5, 3.7, 4.2 and 4.9.
    for (RwInt32 row = 1; row <= 4; row++) c.netBands[row][0] = t + kBandRaise[row - 1];
    c.cannonTime = tenths();
    for (auto &point : c.cannonPoints) {
        for (RwReal &value : point) value = hundredthsOffset();
    }
    c.pickupEnergy = DataReadU8();
    for (auto &band : c.pickupBands) {
        band[0] = DataReadU8();
        band[1] = DataReadU8();
    }
    c.pickupInterval = tenths();
    c.bonusCount = DataReadU8();
    for (RwReal &value : c.bonusPoint) value = hundredthsOffset();
    c.bonusTime = tenths();
    c.layoutNumber = DataReadU16();
    DataReadU8();
    c.nextCourt = DataReadU8();
    c.storyFlag = DataReadU8() == 34 ? 1 : 0;
    for (RwUInt16 &unlock : c.unlockTable) unlock = DataReadU16();

    CourtCamTableType &cam = CourtCamTable;
    for (RwReal &value : cam.playOffset) value = (RwReal)DataReadS8();
    for (RwReal &value : cam.bonusPos) value = (RwReal)DataReadS8();
    for (RwReal &value : cam.bonusLookAt) value = (RwReal)DataReadS8();
    // The file holds mode 2 end 1, mode 2 end 0, mode 3 end 1, mode 3 end 0.
    static const RwInt32 kOrder[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (const auto &at : kOrder) {
        RwReal(&path)[2][6] = cam.closeUp[at[0]][at[1]];
        for (RwReal &value : path[0]) value = (RwReal)DataReadS8();
        // The second path is the first mirrored in x: both x components, 0 and 3, change sign and
        // the rest is copied.
        path[1][0] = -path[0][0];
        path[1][1] = path[0][1];
        path[1][2] = path[0][2];
        path[1][3] = -path[0][3];
        path[1][4] = path[0][4];
        path[1][5] = path[0][5];
    }
}

void readPlacement(AdTextItem &item) {
    item.x = fraction256();
    item.y = fraction256();
    item.maxWidth = fraction256();
    item.size = fraction256();
}

void readLayoutFile(void) {
    AdLayoutType &layout = AdLayout;
    for (RwInt32 i = 0; i < 17; i++) DataReadU8();
    // Texts in the file's order: 1, 3, 2.
    static const RwInt32 kOrder[3] = {0, 2, 1};
    for (RwInt32 index : kOrder) {
        readPlacement(layout.texts[index]);
        DataReadString(layout.texts[index].text);
    }
    layout.billboardCount = DataReadU8();
    for (AdBillboard &board : layout.billboards) {
        board.picture = DataReadU8();
        board.x = fraction256();
        board.y = fraction256();
        board.width = fraction256();
        board.height = fraction256();
    }
}

}  // namespace

void DataLoadCharacter(RwUInt8 player) {
    if (player > 1) return;
    PlayerRecordType &p = PlayerRecord[player];
    // Only the last three of the four digits are replaced, so character 12 opens P0012.TAD.
    RwChar name[] = "data\\P0001.TAD";
    if (DataPutDigits(name + 7, p.charId, 3) && openFile(name)) {
        readCharacterFile(p);
        closeFile();
    }
    // Runs even when no file was read, from the shotMatrix already in the record. The tables hold
    // products, so a later change of shotFactor does not reach them.
    buildShotTables(player, p);
}

// Must run before the court file is read: the file replaces some of these values, while others,
// such as the court limits and the damping, are set only here.
void DataCourtDefaults(void) {
    CourtParamsType &c = CourtParams;
    c.xMin = -31.0f;
    c.xMax = 31.0f;
    c.zMin = -48.0f;
    c.zMax = 48.0f;
    c.dampingX = 0.6f;
    c.dampingZ = 0.6f;
    c.gravity = 160.0f;
    c.bounceSpeed = 60.0f;
    c.shotFactor = 0.85f;
    c.netRebound = 0.4f;
    c.edgeRebound = 0.1f;
    c.netHalfWidth = 24.0f;
    static const RwReal kBands[5][3] = {
        {0.0f, -0.5f, 0.0f}, {3.5f, -0.7f, 0.0f}, {3.7f, 0.3f, 1.1f}, {4.0f, 0.6f, 0.8f}, {4.2f, 1.0f, 0.7f}};
    std::memcpy(c.netBands, kBands, sizeof kBands);
    static const RwReal kUnused[4] = {0.05f, -12.0f, 10.0f, 1.0f};
    std::memcpy(c.unusedConstants, kUnused, sizeof kUnused);
    c.pickupEnergy = 15;
    static const RwUInt8 kBandsOfKinds[3][2] = {{0, 10}, {11, 210}, {211, 255}};
    std::memcpy(c.pickupBands, kBandsOfKinds, sizeof kBandsOfKinds);
    c.pickupInterval = 2.0f;
    c.bonusCount = 10;
    c.bonusValues[0] = 0.1f;
    c.bonusValues[1] = 100.0f;
    c.bonusValues[2] = 2.0f;
    c.cannonTime = 10.0f;
    static const RwReal kCannons[2][3] = {{-28.0f, 13.0f, 0.0f}, {28.0f, 13.0f, 0.0f}};
    std::memcpy(c.cannonPoints, kCannons, sizeof kCannons);
}

void DataLoadCourt(void) {
    // With an index outside the list the court number of the last load stays in use.
    if (FeCourtIndex < DATAMAXCOURTS) CourtParams.courtNumber = FeCourtList[FeCourtIndex].number;
    DataCourtDefaults();
    RwChar courtName[] = "data\\C01.TAD";
    if (DataPutDigits(courtName + 6, CourtParams.courtNumber, 2) && openFile(courtName)) {
        readCourtFile();
        closeFile();
    }
    RwChar layoutName[] = "data\\AD001.DAT";
    // layoutNumber comes from the court file, so the layout can only be opened after it. Without a
    // court file the previous number is used.
    if (DataPutDigits(layoutName + 7, CourtParams.layoutNumber, 3) && openFile(layoutName)) {
        readLayoutFile();
        closeFile();
    }
}

void DataLoadLanguage(void) {
    GWFileInit();
    if (!openFile("data\\Language.TAD")) return;
    for (RwInt32 entry = 0; entry < LANGFILEENTRIES; entry++) {
        for (RwInt32 language = 0; language < LANGCOUNT; language++) {
            RwChar *slot = LangTextTable[language][entry];
            RwInt32 count = 0;
            for (;;) {
                RwUInt8 byte = DataReadU8();
                slot[count++] = (RwChar)byte;
                // A text ends at 0xFE or after LANGTEXTMAX + 1 bytes. The second limit also ends
                // the loop in a short file, where the reads give 0 and 0xFE never comes.
                if (byte == 0xFE || count == LANGTEXTMAX + 1) break;
            }
            // Overwrites the last byte stored, normally the 0xFE: two letters and 0xFE make count
            // 3, and the terminator goes to index 2.
            slot[count - 1] = '\0';
        }
    }
    closeFile();
}
