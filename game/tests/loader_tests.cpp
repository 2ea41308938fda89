// The character, court and text loaders on files the data writer made from
// the fixture description, and on files cut or patched to show each rule.
#include <cstring>
#include <string>
#include <vector>

#include "frontend.h"
#include "gamedata.h"
#include "gametest.h"
#include "player.h"

namespace {

using gametest::DataBytes;
using gametest::DataTest;
using gametest::FixtureDescription;

// Fills a data folder from the fixture description, picks a character, court or layout through the
// game's global records, runs a loader and compares what it left in those records with known
// numbers. CharacterLoad covers PlayerRecord, CourtLoad covers CourtParams, CourtCamTable and
// AdLayout, and TextLoad covers LangTextTable. The records are global, so SetUp clears them, and a
// test must choose its character id or court number before it loads. Some tests rewrite a few
// bytes of a file, or shorten it, to show one rule of the format. A FileOpenLog collects the names
// a loader asks for, whether or not the file exists.
struct Expect {
    const char *what;
    const RwReal *value;
    RwReal expected;
};

// The table holds pointers, so the fields are read when this runs, not copied into the table. The
// tolerance takes up float rounding in values such as 0.85. The name e.what is needed in the
// message because a failure is reported at this one line for the whole table.
void checkAll(const std::vector<Expect> &table) {
    for (const Expect &e : table) EXPECT_NEAR(*e.value, e.expected, 1e-4) << e.what;
}

// SetUp leaves charId at 0 in the cleared records, so a test sets it before calling
// DataLoadCharacter. The court defaults matter here too, because a character load multiplies its
// flight times by CourtParams.shotFactor; tests that check those times set their own factor
// afterwards.
class CharacterLoad : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        Folder()->WriteData(FixtureDescription());
        std::memset(PlayerRecord, 0, sizeof PlayerRecord);
        DataCourtDefaults();
    }
};

TEST_F(CharacterLoad, EveryFieldOfTheFileReachesItsPlace) {
    PlayerRecordType &p = PlayerRecord[0];
    p.charId = 1;
    // Both fields start at 3 so that the zeros expected at the end of the table show that a load
    // resets them.
    p.hitStart = 3.0f;
    p.swingLength = 3.0f;
    DataLoadCharacter(0);
    // A box is x low, x high, y low, y high, z low, z high. Row 1 is row 0 seen from the other
    // end: x and z change sign and their low and high change places, while y stays. So forehand x
    // high 6.5 comes back as mirror x low -6.5, and overhead z low -3.5 as mirror z high 3.5.
    checkAll({
        {"baseSpeed up", &p.baseSpeed[0], 32}, {"baseSpeed down", &p.baseSpeed[1], 30},
        {"baseSpeed left", &p.baseSpeed[2], 28}, {"baseSpeed right", &p.baseSpeed[3], 28},
        {"effect2Factor", &p.effect2Factor, 1.5f}, {"effect1Factor", &p.effect1Factor, 0.5f},
        {"shot 0 0", &p.shotMatrix[0][0], 1.2f}, {"shot 0 2", &p.shotMatrix[0][2], 0.8f},
        {"shot 1 0", &p.shotMatrix[1][0], 1.1f}, {"shot 1 2", &p.shotMatrix[1][2], 0.9f},
        {"shot 2 1", &p.shotMatrix[2][1], 0.95f}, {"shot 2 2", &p.shotMatrix[2][2], 0.9f},
        {"spare", &p.spare, 0.3f}, {"width", &p.width, 4.0f},
        {"forehand x high", &p.forehandBox[0][1], 6.5f}, {"forehand z high", &p.forehandBox[0][5], 4.25f},
        {"forehand mirror x low", &p.forehandBox[1][0], -6.5f}, {"forehand mirror x high", &p.forehandBox[1][1], 0},
        {"forehand mirror y high", &p.forehandBox[1][3], 8}, {"forehand mirror z low", &p.forehandBox[1][4], -4.25f},
        {"forehand mirror z high", &p.forehandBox[1][5], 4},
        {"backhand x low", &p.backhandBox[0][0], -6}, {"backhand mirror x high", &p.backhandBox[1][1], 6},
        {"overhead y low", &p.overheadBox[0][2], 5}, {"overhead y high", &p.overheadBox[0][3], 12},
        {"overhead z low", &p.overheadBox[0][4], -3.5f}, {"overhead mirror z low", &p.overheadBox[1][4], -3},
        {"overhead mirror z high", &p.overheadBox[1][5], 3.5f},
        {"meterFillTime", &p.meterFillTime, 6.0f}, {"meterDrainTime", &p.meterDrainTime, 3.5f},
        {"specialSpeed", &p.specialSpeed, 40}, {"specialHitHalfX", &p.specialHitHalfX, 1.5f},
        {"specialHitHalfZ", &p.specialHitHalfZ, 2.5f}, {"specialHeight", &p.specialHeight, 3.0f},
        {"specialTrailOffset", &p.specialTrailOffset, 1.2f}, {"specialLifetime", &p.specialLifetime, 4.0f},
        {"specialTurnRate", &p.specialTurnRate, 90}, {"hitStart", &p.hitStart, 0}, {"swingLength", &p.swingLength, 0},
    });
    const RwUInt16 stats[7] = {210, 20, 5, 8, 9, 10, 25};
    for (int i = 0; i < 7; i++) EXPECT_EQ(p.stats[i], stats[i]) << "stat " << i;
    EXPECT_EQ(p.specialPattern, 3);
    EXPECT_EQ(p.cpuBase, 200);
    for (int i = 0; i < 13; i++) EXPECT_EQ(p.cpuWeights[i], 10 * (i + 1)) << "weight " << i;
}

TEST_F(CharacterLoad, HitBoxFromItsBytesAndItsMirror) {
    std::vector<uint8_t> bytes = DataBytes(FixtureDescription(), "P0001.TAD");
    // A coordinate is stored as 100 times its value plus 10000, high byte first, which lets an
    // unsigned number hold negatives: 10100 gives (10100 - 10000) / 100 = 1 and 9900 gives -1. The
    // six numbers of the forehand box start at byte 102.
    const RwUInt16 stored[6] = {10000, 10100, 10000, 10200, 9900, 10100};
    for (int i = 0; i < 6; i++) {
        bytes[102 + 2 * i] = (uint8_t)(stored[i] >> 8);
        bytes[103 + 2 * i] = (uint8_t)stored[i];
    }
    Folder()->Write("data/P0001.TAD", bytes);
    PlayerRecord[0].charId = 1;
    DataLoadCharacter(0);
    // The x range 0 to 1 mirrors to -1 to 0. The z range -1 to 1 mirrors onto itself, so in this
    // box only x shows the swap of low and high.
    const RwReal box[6] = {0, 1, 0, 2, -1, 1}, mirror[6] = {-1, 0, 0, 2, -1, 1};
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(PlayerRecord[0].forehandBox[0][i], box[i], 1e-5) << i;
        EXPECT_NEAR(PlayerRecord[0].forehandBox[1][i], mirror[i], 1e-5) << i;
    }
}

TEST_F(CharacterLoad, ShotTargetsOfTheTwoEnds) {
    // The nine targets form a grid of x and z, with x at -18, 0 and 18 and depths of 7, 17 and 34.
    // Player 1's grid is player 0's turned by half a circle, so entry i pairs with entry 8 - i
    // with both signs changed: player 1's entry 0, (-18, 7), is the negative of player 0's entry
    // 8, (18, -7).
    const RwReal player0[9][2] = {{-18, -34}, {0, -34}, {18, -34}, {-18, -17}, {0, -17},
                                  {18, -17},  {-18, -7}, {0, -7},  {18, -7}};
    const RwReal player1[9][2] = {{-18, 7}, {0, 7}, {18, 7}, {-18, 17}, {0, 17}, {18, 17}, {-18, 34}, {0, 34}, {18, 34}};
    PlayerRecord[0].charId = 1;
    PlayerRecord[1].charId = 2;
    DataLoadCharacter(0);
    DataLoadCharacter(1);
    for (int i = 0; i < 9; i++) {
        for (int c = 0; c < 2; c++) {
            EXPECT_EQ(PlayerRecord[0].shotTargets[i][c], player0[i][c]) << i;
            EXPECT_EQ(PlayerRecord[1].shotTargets[i][c], player1[i][c]) << i;
            EXPECT_EQ(PlayerRecord[1].shotTargets[i][c], -player0[8 - i][c]) << i;
        }
    }
}

// T[i][j][k] = M[0][j / 3] * M[1][c] * M[2][i / 3] * shot factor, with
// c = k / 3 for player 0 and 2 - k / 3 for player 1.
TEST_F(CharacterLoad, FlightTimesFromTheMatrixAndTheCourtFactor) {
    // For i = j = k = 0, player 0 uses column 0 of the middle row and gets 1.2 * 1.1 * 1.0 * 0.85
    // = 1.122. Player 1 uses column 2 for the same indices and gets 1.2 * 0.9 * 1.0 * 0.85 =
    // 0.918.
    const RwReal m[3][3] = {{1.2f, 1.0f, 0.8f}, {1.1f, 1.0f, 0.9f}, {1.0f, 0.95f, 0.9f}};
    struct Case {
        int player, i, j, k;
    } cases[] = {{0, 0, 0, 0}, {0, 8, 0, 2}, {0, 4, 7, 8}, {0, 2, 5, 3}, {1, 0, 0, 0},
                 {1, 8, 0, 2}, {1, 4, 7, 8}, {1, 2, 5, 3}};
    PlayerRecord[0].charId = 1;
    PlayerRecord[1].charId = 1;
    // The factor has to be in place before the characters load, since the tables are worked out
    // during the load and not when they are read.
    CourtParams.shotFactor = 0.85f;
    DataLoadCharacter(0);
    DataLoadCharacter(1);
    for (const Case &t : cases) {
        int c = t.player == 0 ? t.k / 3 : 2 - t.k / 3;
        RwReal expected = m[0][t.j / 3] * m[1][c] * m[2][t.i / 3] * 0.85f;
        EXPECT_NEAR(PlayerRecord[t.player].flightTime[t.i][t.j][t.k], expected, 1e-5)
            << "player " << t.player << " " << t.i << t.j << t.k;
    }
    // The two players' tables differ only in the direction's column.
    EXPECT_NEAR(PlayerRecord[1].flightTime[3][3][0], PlayerRecord[0].flightTime[3][3][8], 1e-6);
    // For k = 0 the direction factor is 0.9 for player 1 and 1.1 for player 0, so equal indices
    // must give different times.
    EXPECT_NE(PlayerRecord[1].flightTime[3][3][0], PlayerRecord[0].flightTime[3][3][0]);
}

TEST_F(CharacterLoad, MissingFileKeepsTheValuesAndRebuildsTheTables) {
    PlayerRecordType &p = PlayerRecord[1];
    p.charId = 3;  // no P0003.TAD
    p.stats[0] = 123;
    p.width = 7.5f;
    // These factors come from memory, not from a file. They show that the tables are built from
    // whatever the record holds, even when there was nothing to read.
    p.shotMatrix[0][0] = p.shotMatrix[1][0] = p.shotMatrix[2][0] = 2.0f;
    CourtParams.shotFactor = 0.5f;
    DataLoadCharacter(1);
    EXPECT_EQ(p.stats[0], 123);
    EXPECT_EQ(p.width, 7.5f);
    EXPECT_FLOAT_EQ(p.flightTime[0][0][8], 4.0f);  // 2 * 2 * 2 * 0.5, column 2 - 2 = 0
    EXPECT_EQ(p.shotTargets[0][1], 7.0f);
}

TEST_F(CharacterLoad, FileNameFromTheCharacterNumber) {
    struct Case {
        RwUInt16 id;
        const char *opened;  // null: nothing opened
    } cases[] = {{12, "data\\P0012.TAD"}, {7, "data\\P0007.TAD"}, {999, "data\\P0999.TAD"}, {0, "data\\P0000.TAD"},
                 {1000, nullptr}, {65535, nullptr}};
    for (const Case &c : cases) {
        // The log lives for one case only, so the single name in it belongs to this load. An
        // attempt is logged even if the file is missing, which is why ids need no file of their
        // own here.
        gametest::FileOpenLog log;
        PlayerRecord[0].charId = c.id;
        DataLoadCharacter(0);
        if (c.opened == nullptr) {
            EXPECT_TRUE(log.Names().empty()) << c.id;
        } else {
            ASSERT_EQ(log.Names().size(), 1u) << c.id;
            EXPECT_EQ(log.Names()[0], c.opened);
        }
    }
    // A number over three digits reads no file, not even one by a wrapped name.
    Folder()->Write("data/P0000.TAD", DataBytes(FixtureDescription(), "P0001.TAD"));
    // The file just written would set stats[0] to 210. Cutting 1000 to its last three digits would
    // find it under P0000.TAD and the 77 would be lost.
    PlayerRecord[0].stats[0] = 77;
    PlayerRecord[0].charId = 1000;
    DataLoadCharacter(0);
    EXPECT_EQ(PlayerRecord[0].stats[0], 77);
}

TEST_F(CharacterLoad, ShortFileReadsZeroPastItsEnd) {
    std::vector<uint8_t> bytes = DataBytes(FixtureDescription(), "P0001.TAD");
    bytes.resize(80);  // ends inside the stats
    Folder()->Write("data/P0001.TAD", bytes);
    PlayerRecordType &p = PlayerRecord[0];
    p.charId = 1;
    // These marks sit in fields past byte 80, so the zeros expected below must have been written
    // by the load and are not left from SetUp.
    p.stats[6] = 99;
    p.width = 9;
    p.cpuWeights[12] = 5;
    DataLoadCharacter(0);
    EXPECT_EQ(p.baseSpeed[0], 32);
    EXPECT_EQ(p.stats[4], 9);  // byte 79, the last one there
    EXPECT_EQ(p.stats[5], 0);
    EXPECT_EQ(p.stats[6], 0);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.cpuWeights[12], 0);
    // A zero read does not always give a zero field. It makes cpuBase 255, and a box coordinate
    // becomes (0 - 10000) / 100 = -100.
    EXPECT_EQ(p.cpuBase, 255);
    EXPECT_FLOAT_EQ(p.forehandBox[0][0], -100.0f);
}

// ---- Court and layout ------------------------------------------------------------

class CourtLoad : public DataTest {
protected:
    // With the three records cleared, a nonzero value after a load comes from the defaults or from
    // the files. Court 1 stays selected unless a test picks another.
    void SetUp() override {
        DataTest::SetUp();
        Folder()->WriteData(FixtureDescription());
        std::memset(&CourtParams, 0, sizeof CourtParams);
        std::memset(&CourtCamTable, 0, sizeof CourtCamTable);
        std::memset(&AdLayout, 0, sizeof AdLayout);
        SelectCourt(1);
    }
    // The loader reaches its court number through FeCourtList[FeCourtIndex]. Entry 3 keeps index
    // and number apart: for court 1, a loader that took the index for the number would ask for
    // C03.TAD.
    static void SelectCourt(RwUInt16 number) {
        FeCourtList[3].number = number;
        FeCourtIndex = 3;
    }
};

TEST_F(CourtLoad, EveryFieldOfTheFileReachesItsPlace) {
    DataLoadCourt();
    const CourtParamsType &c = CourtParams;
    EXPECT_EQ(c.courtNumber, 1);
    EXPECT_STREQ(c.courtName, "HARBOUR");
    // The first component sits in the low byte, the second eight bits up and the third sixteen
    // bits up; the top byte stays 0.
    EXPECT_EQ(c.clearColour, 40u | 90u << 8 | 160u << 16);
    EXPECT_EQ(c.ambientColour, 128u | 128u << 8 | 140u << 16);
    // SetUp cleared the record, so the 0.3 in band 2 cannot be left from before: it is a default
    // that DataLoadCourt puts in and the file does not replace.
    checkAll({
        {"gravity", &c.gravity, 160}, {"bounceSpeed", &c.bounceSpeed, 60}, {"shotFactor", &c.shotFactor, 0.85f},
        {"netRebound", &c.netRebound, 0.4f}, {"edgeRebound", &c.edgeRebound, 0.1f},
        {"netHalfWidth", &c.netHalfWidth, 24},
        {"band 1", &c.netBands[1][0], 3.5f}, {"band 2", &c.netBands[2][0], 3.7f},
        {"band 3", &c.netBands[3][0], 4.2f}, {"band 4", &c.netBands[4][0], 4.9f},
        {"band 0 kept", &c.netBands[0][0], 0}, {"band 2 second value kept", &c.netBands[2][1], 0.3f},
        {"cannonTime", &c.cannonTime, 10}, {"cannon 0 x", &c.cannonPoints[0][0], -28},
        {"cannon 0 y", &c.cannonPoints[0][1], 13}, {"cannon 1 x", &c.cannonPoints[1][0], 28},
        {"cannon 1 z", &c.cannonPoints[1][2], 0}, {"pickupInterval", &c.pickupInterval, 2.0f},
        {"bonus x", &c.bonusPoint[0], 0}, {"bonus y", &c.bonusPoint[1], 20}, {"bonus z", &c.bonusPoint[2], -40.5f},
        {"bonusTime", &c.bonusTime, 20},
        {"x min", &c.xMin, -31}, {"z max", &c.zMax, 48}, {"damping", &c.dampingZ, 0.6f},
        {"constant", &c.unusedConstants[1], -12}, {"throw gravity", &c.bonusValues[1], 100},
        {"throw time", &c.bonusValues[2], 2.0f},
    });
    EXPECT_EQ(c.pickupEnergy, 15);
    // The three ranges include both their ends and meet without a gap, so a byte from 0 to 255
    // falls in exactly one of them: 10 is in the first and 11 in the second.
    const RwUInt8 bands[3][2] = {{0, 10}, {11, 210}, {211, 255}};
    EXPECT_EQ(std::memcmp(c.pickupBands, bands, sizeof bands), 0);
    EXPECT_EQ(c.bonusCount, 10);
    EXPECT_EQ(c.layoutNumber, 1);
    EXPECT_EQ(c.nextCourt, 2);
    EXPECT_EQ(c.storyFlag, 1u);
    EXPECT_EQ(c.unlockTable[0], 2);
    EXPECT_EQ(c.unlockTable[9], 0);

    const CourtCamTableType &cam = CourtCamTable;
    checkAll({{"play y", &cam.playOffset[1], 60}, {"play z", &cam.playOffset[2], 85},
              {"bonus pos x", &cam.bonusPos[0], 10}, {"bonus pos z", &cam.bonusPos[2], -60},
              {"look y", &cam.bonusLookAt[1], 10}, {"look z", &cam.bonusLookAt[2], -40}});
    // Memory order mode 3 end 0, mode 3 end 1, mode 2 end 0, mode 2 end 1;
    // alternate 1 is the mirror (x negated) of alternate 0.
    const RwReal paths[4][6] = {{-10, 8, 40, 10, 6, 30}, {-10, 8, -40, 10, 6, -30}, {20, 12, 50, -5, 4, 20},
                                {20, 12, -50, -5, 4, -20}};
    // The table is walked as one run of 48 values: four paths of 12, each made of alternate 0 and
    // then alternate 1 with six values apiece. Values 0 and 3 are the x of the path's two points.
    // For path 1 and v = 3, flat[15] is 10 and its mirror flat[21] is -10.
    const RwReal *flat = &cam.closeUp[0][0][0][0];
    for (int path = 0; path < 4; path++) {
        for (int v = 0; v < 6; v++) {
            RwReal mirrored = (v == 0 || v == 3) ? -paths[path][v] : paths[path][v];
            EXPECT_EQ(flat[path * 12 + v], paths[path][v]) << "path " << path << " value " << v;
            EXPECT_EQ(flat[path * 12 + 6 + v], mirrored) << "mirror " << path << " value " << v;
        }
    }
}

TEST_F(CourtLoad, LayoutPlacementsCaptionsAndBillboards) {
    DataLoadCourt();
    const AdLayoutType &l = AdLayout;
    struct Text {
        const char *caption;
        RwReal x, y, width, size;
    } texts[3] = {{"HARBOUR OPEN", 0.5f, 0.8f, 0.9f, 0.08f},
                  {"FIRST TO THREE", 0.5f, 0.2f, 0.6f, 0.05f},
                  {"SPONSORED", 0.5f, 0.5f, 0.5f, 0.04f}};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(l.texts[i].text, texts[i].caption) << i;
        // Placements are bytes in 256ths, so rounding moves a value by half a step at most: 0.8 *
        // 256 = 204.8 is stored as 205 and read back as about 0.8008.
        EXPECT_NEAR(l.texts[i].x, texts[i].x, 0.5 / 256) << i;
        EXPECT_NEAR(l.texts[i].y, texts[i].y, 0.5 / 256) << i;
        EXPECT_NEAR(l.texts[i].maxWidth, texts[i].width, 0.5 / 256) << i;
        EXPECT_NEAR(l.texts[i].size, texts[i].size, 0.5 / 256) << i;
    }
    EXPECT_EQ(l.billboardCount, 2);
    EXPECT_EQ(l.billboards[0].picture, 7);
    EXPECT_EQ(l.billboards[1].picture, 12);
    EXPECT_NEAR(l.billboards[0].x, 0.1, 0.5 / 256);
    EXPECT_NEAR(l.billboards[1].x, 0.65, 0.5 / 256);
    EXPECT_NEAR(l.billboards[1].height, 0.2, 0.5 / 256);
}

TEST_F(CourtLoad, StoryFlagOnlyForThirtyFour) {
    std::vector<uint8_t> bytes = DataBytes(FixtureDescription(), "C01.TAD");
    // The order has a use: 35 comes right after 34, so the flag must be cleared again by a load
    // and not just set.
    for (int value : {33, 34, 35, 0, 255}) {
        bytes[71] = (uint8_t)value;
        Folder()->Write("data/C01.TAD", bytes);
        DataLoadCourt();
        EXPECT_EQ(CourtParams.storyFlag, value == 34 ? 1u : 0u) << value;
    }
}

TEST_F(CourtLoad, FileNamesFromTheCourtAndLayoutNumbers) {
    std::vector<uint8_t> court = DataBytes(FixtureDescription(), "C02.TAD");
    // Bytes 67 and 68 hold the layout number, high byte first, so 0 and 7 give layout 7.
    court[67] = 0;
    court[68] = 7;  // layout 7
    Folder()->Write("data/C05.TAD", court);
    struct Case {
        RwUInt16 court;
        std::vector<std::string> opened;
    } cases[] = {
        {5, {"data\\C05.TAD", "data\\AD007.DAT"}},
        {1, {"data\\C01.TAD", "data\\AD001.DAT"}},
        // Missing court file: the layout number held before.
        {4, {"data\\C04.TAD", "data\\AD001.DAT"}},
        // Three digits do not fit the court's two: no court file is opened.
        {100, {"data\\AD001.DAT"}},
    };
    // The order of the cases matters. The layout number survives a load that reads no court file,
    // so courts 4 and 100 show the 1 left by court 1, not the 7 that court 5 set before it.
    for (const Case &c : cases) {
        gametest::FileOpenLog log;
        SelectCourt(c.court);
        DataLoadCourt();
        EXPECT_EQ(log.Names(), c.opened) << "court " << c.court;
    }
    SelectCourt(5);
    DataLoadCourt();
    EXPECT_STREQ(CourtParams.courtName, "GLACIER");
    EXPECT_EQ(CourtParams.layoutNumber, 7);
}

TEST_F(CourtLoad, MissingCourtKeepsDefaultsAndTheFileOnlyValues) {
    DataLoadCourt();
    // Court 1's own gravity is 160 as well, so without this change the check below could not tell
    // a restored default from a value left in place.
    CourtParams.gravity = 1;
    SelectCourt(9);
    DataLoadCourt();
    // The number comes from the court list, with or without a file. After a missing file the
    // record therefore pairs the new number with the name and next court of the court loaded
    // before.
    EXPECT_EQ(CourtParams.courtNumber, 9);
    EXPECT_EQ(CourtParams.gravity, 160);         // default again
    EXPECT_STREQ(CourtParams.courtName, "HARBOUR");  // the previous court's
    EXPECT_EQ(CourtParams.nextCourt, 2);
}

TEST_F(CourtLoad, LayoutNumberOverThreeDigitsOpensNothing) {
    std::vector<uint8_t> court = DataBytes(FixtureDescription(), "C01.TAD");
    // The two bytes are 3 and 232, and 3 * 256 + 232 = 1000. The court file itself is read as
    // usual; the layout is what gets skipped.
    court[67] = 1000 >> 8;
    court[68] = 1000 & 0xFF;
    Folder()->Write("data/C01.TAD", court);
    gametest::FileOpenLog log;
    DataLoadCourt();
    EXPECT_EQ(log.Names(), std::vector<std::string>{"data\\C01.TAD"});
}

TEST_F(CourtLoad, CaptionsAreTerminatedWithinTheirField) {
    const std::string thirty(30, 'W');
    std::string description = "layout 1\n text1 0.5 0.5 0.5 0.1 \"" + thirty + "\"\n text3 0 0 0 0 \"AB\"\nend\n";
    Folder()->WriteData(description);
    // Filling the record with letters makes a missing terminator visible, because a caption
    // without its own zero would run on into them.
    std::memset(&AdLayout, 'x', sizeof AdLayout);
    DataLoadCourt();
    EXPECT_EQ(std::string(AdLayout.texts[0].text), thirty);
    EXPECT_EQ(AdLayout.texts[0].text[30], '\0');
    EXPECT_STREQ(AdLayout.texts[2].text, "AB");
    EXPECT_STREQ(AdLayout.texts[1].text, "");

    // Thirty bytes and more without a zero: the caption stops at 30, and
    // the next placement begins right after them.
    std::vector<uint8_t> bytes(17, 0);
    bytes.push_back(128);
    bytes.insert(bytes.end(), 3, 0);
    // Of the 40 letters, 30 fill caption 0. The next four are the placement bytes of entry 2,
    // which follows entry 0 in the file, so its x is 65 / 256. The last six are its caption, which
    // ends with the file.
    bytes.insert(bytes.end(), 40, 'A');
    Folder()->Write("data/AD001.DAT", bytes);
    DataLoadCourt();
    EXPECT_EQ(std::string(AdLayout.texts[0].text), std::string(30, 'A'));
    EXPECT_NEAR(AdLayout.texts[2].x, 65.0 / 256, 1e-6);
    EXPECT_EQ(std::string(AdLayout.texts[2].text), std::string(6, 'A'));
}

TEST_F(CourtLoad, ShortFilesReadZeroPastTheirEnd) {
    std::vector<uint8_t> court = DataBytes(FixtureDescription(), "C01.TAD");
    court.resize(30);  // ends after the gravity
    Folder()->Write("data/C01.TAD", court);
    // The court file is cut before its layout number, which then reads as 0, so this is the layout
    // the load goes on to.
    Folder()->Write("data/AD000.DAT", std::vector<uint8_t>(20, 0));
    std::memset(&CourtCamTable, 0x55, sizeof CourtCamTable);
    std::memset(&AdLayout, 'x', sizeof AdLayout);
    DataLoadCourt();
    EXPECT_EQ(CourtParams.gravity, 160);
    // A file that opens but ends early is not treated like a missing one: fields past the end are
    // set from zeros, while a missing file leaves the defaults standing, as with court 9 above.
    EXPECT_EQ(CourtParams.bounceSpeed, 0);
    EXPECT_EQ(CourtParams.shotFactor, 0);
    EXPECT_EQ(CourtParams.layoutNumber, 0);
    EXPECT_FLOAT_EQ(CourtParams.cannonPoints[1][2], -100.0f);
    EXPECT_EQ(CourtCamTable.closeUp[1][1][1][5], 0.0f);
    for (const AdTextItem &text : AdLayout.texts) EXPECT_STREQ(text.text, "");
    EXPECT_EQ(AdLayout.billboardCount, 0);
}

// ---- Texts ----------------------------------------------------------------------

class TextLoad : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        std::memset(LangTextTable, 0, sizeof LangTextTable);
    }
};

TEST_F(TextLoad, TextsOfEveryLanguage) {
    Folder()->WriteData(FixtureDescription());
    DataLoadLanguage();
    // An escape such as \xC4 takes in as many hex digits as follow it. It ends correctly here
    // because H and R are not hex digits; before a letter from A to F the literal would have to be
    // split.
    struct Case {
        int entry, language;
        const char *text;
    } cases[] = {{0, 0, "PLAY"}, {0, 5, "SPELEN"}, {6, 1, "PLATZ W\xC4HLEN"}, {105, 4, "PR\xD3RROGA"},
                 {154, 3, "FINE"}, {2, 0, ""}, {155, 0, ""}, {159, 5, ""}};
    for (const Case &c : cases) EXPECT_STREQ(LangTextTable[c.language][c.entry], c.text) << c.entry;
}

TEST_F(TextLoad, LongTextsAreCutAtFiftyEight) {
    std::string file;
    const std::string t58(58, 'A');
    std::string t60 = std::string(58, 'B') + "CD";
    // Slots are filled language by language within one entry, so the first four texts land in
    // languages 0 to 3 of entry 0. After 58 characters the loader drops one byte, whatever it is.
    // For the first text that is the 0xFE separator; for the second it is the C, which leaves D to
    // be read as the next text.
    file += t58 + "\xFE" + t60 + "\xFE" + "NEXT\xFE";
    Folder()->Write("data/Language.TAD", file);
    DataLoadLanguage();
    EXPECT_EQ(std::string(LangTextTable[0][0]), t58);
    EXPECT_EQ(std::string(LangTextTable[1][0]), std::string(58, 'B'));  // its 59th, "C", is dropped
    EXPECT_STREQ(LangTextTable[2][0], "D");  // its 60th begins the next slot
    EXPECT_STREQ(LangTextTable[3][0], "NEXT");
    EXPECT_STREQ(LangTextTable[4][0], "");
}

TEST_F(TextLoad, WithoutTheFileEveryTextStaysEmpty) {
    _gwFileReset();  // the loader makes the file layer ready itself
    gametest::FileOpenLog log;
    DataLoadLanguage();
    EXPECT_EQ(log.Names(), std::vector<std::string>{"data\\Language.TAD"});
    for (int language = 0; language < LANGCOUNT; language++) {
        for (int entry = 0; entry < LANGENTRIES; entry++) EXPECT_EQ(LangTextTable[language][entry][0], 0);
    }
}

}  // namespace
