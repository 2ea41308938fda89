// Loading and release of the match assets, headless, with the engine's
// file interface recorded.
#include <set>
#include <string>
#include <vector>

#include "assets.h"
#include "gamedata.h"
#include "gametest.h"
#include "player.h"

namespace {

using gametest::EngineFileLog;

// Checks which asset files the loaders open, in what order, and that releasing them empties the
// engine's tables again. Each test writes the files it needs into the test folder, sets the court
// number or character ids, runs a loader and compares the names in EngineFileLog with a list built
// by the helpers here. Game names use backslashes, which hostName turns into slashes so the files
// can be written on the host. Several tests also release twice with a newly loaded model in
// between, to show that old handles are not released again.
std::string hostName(const std::string &gameName) {
    std::string name = gameName;
    for (char &c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

// Lists a court's 27 models (3 + 11 + 1 + 12) in loading order. Order and the case of the
// extension both matter, because CourtLoadsInFiveSteps compares the list with the log as it
// stands.
std::vector<std::string> courtModelNames(const char *nn) {
    std::vector<std::string> names;
    char name[40];
    for (int i = 1; i <= 3; i++) {
        std::snprintf(name, sizeof name, "models\\C%sNET0%d.dff", nn, i);
        names.push_back(name);
    }
    for (int i = 1; i <= 11; i++) {
        std::snprintf(name, sizeof name, "models\\C%s_CD%02d.dff", nn, i);
        names.push_back(name);
    }
    std::snprintf(name, sizeof name, "models\\C%sBNS01.dff", nn);
    names.push_back(name);
    for (int i = 1; i <= 12; i++) {
        std::snprintf(name, sizeof name, "models\\C%scnn%02d.DFF", nn, i);
        names.push_back(name);
    }
    return names;
}

// Lists a character's 18 models: one SM, eight ST, eight SE and one IG. Two players make the 36
// slots counted further down.
std::vector<std::string> characterModelNames(const char *ddd) {
    std::vector<std::string> names;
    char name[40];
    std::snprintf(name, sizeof name, "models\\P%sSM01.dff", ddd);
    names.push_back(name);
    for (const char *part : {"ST", "SE"}) {
        for (int i = 1; i <= 8; i++) {
            std::snprintf(name, sizeof name, "models\\P%s%s%02d.dff", ddd, part, i);
            names.push_back(name);
        }
    }
    std::snprintf(name, sizeof name, "models\\P%sIG.dff", ddd);
    names.push_back(name);
    return names;
}

// A slot counts as used while it holds a clump, so this shows leaks whatever handles the game
// keeps.
RwInt32 usedModelSlots() {
    RwInt32 used = 0;
    for (const GWModel &m : GWModelTable) used += m.clump != nullptr ? 1 : 0;
    return used;
}

// Taken relative to the world's origin, so the expected coordinates hold wherever the world lies.
// The handle must name an existing camera and a world must be loaded.
RwV3d cameraPosition(GWCamId camera) {
    RwV3d pos = *RwMatrixGetPos(RwFrameGetMatrix(RwCameraGetFrame(GWCameraTable[camera].camera)));
    const RwV3d *origin = RpWorldGetOrigin(GWWorld);
    RwV3dSub(&pos, &pos, origin);
    return pos;
}

class Assets : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the set-up would go on without a working engine.
        if (HasFatalFailure()) return;
        GW2DInit();
        // The engine library's tables start empty with every program start;
        // so do the handles kept here.
        CourtCamera = -1;
        CourtBonusClump = nullptr;
    }
    void WriteModels(const std::vector<std::string> &names) {
        // All models get the same bytes, so the tests tell them apart by name and handle, not by
        // content.
        for (const std::string &name : names) Folder()->Write(hostName(name), gametest::ClumpFileBytes());
    }
    void WriteWorld(const std::string &name) { Folder()->Write(hostName(name), gametest::WorldFileBytes()); }
    // Runs all five steps of the court in CourtParams; the answers.
    static std::vector<RwReal> LoadCourt() {
        std::vector<RwReal> answers;
        for (int step = 0; step < 5; step++) answers.push_back(AssetLoadCourt());
        return answers;
    }
};

TEST_F(Assets, MatchModelsOpenTheirTableInOrder) {
    const std::vector<std::string> expected = {
        "models\\IGSHAD01.dff", "models\\IGBALL01.dff", "models\\IGBALL02.dff", "models\\IGBALL03.dff",
        "models\\IGBALL04.dff", "models\\IGBALL05.dff", "models\\IGBALL10.dff", "models\\IGBALL10.dff",
        "models\\IGBALL11.dff", "models\\IGBALL12.dff", "models\\IGSHAD03.dff", "models\\IGPLR01.dff",
        "models\\IGSHAD03.dff", "models\\IGPLR02.dff", "models\\IG_AIMER.dff", "models\\IGSHAD02.dff",
        "models\\IG_GHOST.dff", "models\\PU000001.dff", "models\\PU000002.dff", "models\\PU000003.dff",
        "models\\PU000004.dff", "models\\PU000005.dff", "models\\PU000005.dff", "models\\PU000006.dff",
        "models\\PU000007.dff", "models\\S008TW01.dff", "models\\PU000008.dff", "models\\PU000009.dff",
        "models\\PU000010.dff", "models\\PU000011.dff", "models\\PU000012.dff", "models\\IG000013.dff",
        "models\\IG000011.dff", "models\\IG000010.dff", "models\\IG000007.dff", "models\\IG000001.dff",
        "models\\IG000003.dff", "models\\IG000002.dff", "models\\IG000008.dff", "models\\IG000004.dff",
        "models\\IG000005.dff", "models\\IG000009.dff", "models\\IG000012.dff", "models\\IG000006.dff",
        "models\\IG000014.dff", "models\\V001FB01.dff", "models\\V001FB02.dff", "models\\V001FB02.dff",
        "models\\S007SM01.dff", "models\\S007SM02.dff", "models\\S007SM03.dff", "models\\S007SM04.dff",
        "models\\S007SM05.dff", "models\\S007SM06.dff", "models\\S007SM07.dff", "models\\S007SM08.dff",
        "models\\IG_BFZ01.dff", "models\\IG_BFZ02.dff", "models\\S003MR01.dff", "models\\S003MR02.dff",
        "models\\S003MR03.dff", "models\\S003MR04.dff", "models\\S003MR05.dff", "models\\S003MR06.dff",
        "models\\S003MR07.dff", "models\\S003MR08.dff", "models\\S003MR09.dff", "models\\S003MR10.dff",
        "models\\S003MR11.dff", "models\\S003MR12.dff", "models\\S003MR13.dff", "models\\S003MR14.dff",
        "models\\S003MR14.dff", "models\\S003MR14.dff", "models\\Z002RG01.dff", "models\\Z002RG02.dff",
        "models\\Z002RG03.dff", "models\\Z002RG04.dff", "models\\Z002RG05.dff", "models\\Z002RG06.dff",
        "models\\Z002RG07.dff", "models\\Z002RG08.dff", "models\\Z002RG09.dff", "models\\Z002RG10.dff",
        "models\\Z002RG11.dff", "models\\Z002RG12.dff", "models\\Z002RG13.dff", "models\\Z002RG14.dff",
        "models\\Z002RG15.dff", "models\\Z002RG16.dff", "models\\S004FH01.dff", "models\\S004FH02.dff",
        "models\\S004FH03.dff", "models\\S004FH04.dff", "models\\S005FH01.dff", "models\\S005FH02.dff",
        "models\\IGBALL09.dff", "models\\IGBALL08.dff", "models\\IGBALL07.dff", "models\\IGBALL06.dff",
        "models\\S006WK01.dff", "models\\IG_BLLHT.dff", "models\\G_SPdG3.DFF", "models\\G_SPdG2.DFF",
        "models\\G_SPdG1.DFF", "models\\G_SPdG0.DFF", "models\\G_SPdR3.DFF", "models\\G_SPdR2.DFF",
        "models\\G_SPdR1.DFF", "models\\G_SPdR0.DFF", "models\\S009PD01.DFF", "models\\S009PD02.DFF",
        "models\\S009PD03.DFF", "models\\S009PD04.DFF", "models\\S009PD05.DFF", "models\\S009PD06.DFF",
        "models\\S009PD07.DFF", "models\\S009PD08.DFF", "models\\S009PD09.DFF", "models\\S009PD10.DFF",
        "models\\S009PD11.DFF", "models\\S009PD12.DFF", "models\\S010PZ01.DFF", "models\\S010PZ02.DFF",
        "models\\S010PZ03.DFF", "models\\S010PZ04.DFF", "models\\S010PZ05.DFF", "models\\S010PZ06.DFF",
        "models\\S010PZ07.DFF", "models\\S010PZ08.DFF", "models\\S010PZ09.DFF", "models\\S010PZ10.DFF",
        "models\\IG_WEGHT.DFF",
    };
    // Guards the list itself before anything is loaded. Six entries are repeats: IGBALL10,
    // IGSHAD03, PU000005 and V001FB02 once each and S003MR14 twice, so 133 - 6 = 127 names differ.
    ASSERT_EQ(expected.size(), 133u);
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 127u);
    WriteModels(expected);
    // Created just before the load, so that what it records belongs to the loader under test.
    EngineFileLog log;
    AssetLoadMatchModels();
    EXPECT_EQ(log.Opened(), expected);
    // Repeated names take a slot of their own, hence 133 and not 127.
    EXPECT_EQ(usedModelSlots(), 133);
    EXPECT_GE(MdlWeight, 0);
    EXPECT_NE(MdlBall[5], MdlBall[6]);  // the same file twice is two models

    // Released in the same order; a second release releases nothing.
    AssetFreeMatchModels();
    EXPECT_EQ(usedModelSlots(), 0);
    EXPECT_EQ(MdlBallShadow, -1);
    EXPECT_EQ(MdlSpots[1][3], -1);
    // The table is empty now, so this model can land in a slot that a released handle once named.
    // If the second release still used old handles, it could take this clump away.
    GWModelId other = GWModelLoad("models\\IGSHAD01.dff");
    ASSERT_GE(other, 0);
    AssetFreeMatchModels();
    EXPECT_NE(GWModelGetClump(other), nullptr);
}

// Covers a complete load: file order, the answer of each step, the handles, and the camera set up
// for the court.
TEST_F(Assets, CourtLoadsInFiveSteps) {
    std::vector<std::string> models = courtModelNames("07");
    WriteModels(models);
    WriteWorld("models\\C07Court.bsp");
    CourtParams.courtNumber = 7;
    EngineFileLog log;
    std::vector<RwReal> answers = LoadCourt();
    std::vector<std::string> expected = models;
    // The world is expected last, after all 27 models.
    expected.push_back("models\\C07Court.bsp");
    EXPECT_EQ(log.Opened(), expected);
    // The answers tell the share of the work still to do, falling by a fifth per step.
    const RwReal steps[5] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    for (int i = 0; i < 5; i++) EXPECT_NEAR(answers[i], steps[i], 1e-6) << "step " << i;
    // Checked again without tolerance: the final answer must be exactly zero, not merely close to
    // it.
    EXPECT_EQ(answers[4], 0.0f);
    EXPECT_GE(MdlNet[2], 0);
    EXPECT_GE(MdlCourtCnn[11], 0);
    // World handle 0 means loaded; the tests without a court world expect -1.
    EXPECT_EQ(MdlCourtWorld, 0);
    EXPECT_NE(CourtBonusClump, nullptr);
    ASSERT_GE(CourtCamera, 0);
    EXPECT_EQ(GWCamGetCurrent(), CourtCamera);
    RwV3d pos = cameraPosition(CourtCamera);
    EXPECT_NEAR(pos.x, 0, 1e-4);
    EXPECT_NEAR(pos.y, 60, 1e-4);
    EXPECT_NEAR(pos.z, 85, 1e-4);
    AssetFreeCourt();  // the animated clump's sequences go with its release
}

// The names have room for two digits, so court 100 must open nothing rather than the files of some
// shortened number.
TEST_F(Assets, CourtNumbersThatDoNotFitLoadNoModel) {
    CourtParams.courtNumber = 100;
    EngineFileLog log;
    LoadCourt();
    EXPECT_TRUE(log.Opened().empty());
    EXPECT_EQ(MdlNet[0], -1);
    EXPECT_EQ(MdlCourtWorld, -1);
}

TEST_F(Assets, ReleasedCourtLeavesTheBlankWorldAndItsCamera) {
    WriteModels(courtModelNames("02"));
    WriteWorld("models\\C02Court.bsp");
    WriteWorld("models\\blank.bsp");
    CourtParams.courtNumber = 2;
    LoadCourt();
    // Kept from before the release, to tell afterwards whether the world and camera were replaced.
    GWCamId courtCamera = CourtCamera;
    RpWorld *courtWorld = GWWorld;
    EngineFileLog log;
    AssetFreeCourt();
    // The release opens a single file, the blank world that takes the court's place.
    EXPECT_EQ(log.Opened(), std::vector<std::string>{"models\\blank.bsp"});
    EXPECT_NE(GWWorld, courtWorld);
    EXPECT_EQ(MdlCourtWorld, 0);
    EXPECT_EQ(usedModelSlots(), 0);
    EXPECT_EQ(CourtBonusClump, nullptr);
    EXPECT_EQ(GWAnimClumpCount(), 0);
    ASSERT_GE(CourtCamera, 0);
    EXPECT_EQ(GWCamGetCurrent(), CourtCamera);
    // The new camera may or may not reuse the old id. If it does, the slot must be occupied; if
    // not, the old slot must be empty. Comparing the two conditions covers both cases.
    EXPECT_EQ(GWCameraTable[courtCamera].camera == nullptr, CourtCamera != courtCamera);
    // The blank world's camera stands at 0, 0, 80, unlike the court's at 0, 60, 85, so a camera
    // left over from the court would show here.
    RwV3d pos = cameraPosition(CourtCamera);
    EXPECT_NEAR(pos.x, 0, 1e-4);
    EXPECT_NEAR(pos.y, 0, 1e-4);
    EXPECT_NEAR(pos.z, 80, 1e-4);
    EXPECT_FLOAT_EQ(GWCamGetViewWindow(), 0.4f);

    // A second release releases nothing: a model loaded since keeps its clump.
    GWModelId other = GWModelLoad("models\\C02NET01.dff");
    ASSERT_GE(other, 0);
    AssetFreeCourt();
    EXPECT_NE(GWModelGetClump(other), nullptr);
}

TEST_F(Assets, MissingCourtWorldKeepsThePreviousWorld) {
    WriteWorld("models\\blank.bsp");
    // Releasing first puts the blank world and its camera in place, which gives the failed load
    // something to keep.
    AssetFreeCourt();
    RpWorld *blank = GWWorld;
    GWCamId before = CourtCamera;
    CourtParams.courtNumber = 9;  // no files at all
    LoadCourt();
    EXPECT_EQ(GWWorld, blank);
    EXPECT_EQ(MdlCourtWorld, -1);
    // Even without a court world there must be a valid current camera. The check on the old slot
    // below allows for a reused id, as in the test above.
    EXPECT_NE(CourtCamera, -1);
    EXPECT_EQ(GWCamGetCurrent(), CourtCamera);
    EXPECT_EQ(GWCameraTable[before].camera == nullptr, before != CourtCamera);
}

TEST_F(Assets, FullCameraTableKeepsThePreviousCamera) {
    WriteWorld("models\\blank.bsp");
    WriteWorld("models\\C03Court.bsp");
    AssetFreeCourt();
    GWCamId before = CourtCamera;
    // Must stop the test here, since the handle is used as an index into the camera table below.
    ASSERT_GE(before, 0);
    std::vector<GWCamId> others;
    // Together with the court's own camera these fill the table; the failing GWCamCreate after the
    // loop proves it.
    for (int i = 0; i < GWMAXCAMERAS - 1; i++) others.push_back(GWCamCreate());
    EXPECT_EQ(GWCamCreate(), -1);
    CourtParams.courtNumber = 3;
    LoadCourt();
    // With no slot for a new camera, the load must go on using the old one and must not release it
    // first.
    EXPECT_EQ(CourtCamera, before);
    EXPECT_EQ(GWCamGetCurrent(), before);
    EXPECT_NE(GWCameraTable[before].camera, nullptr);
    // Releasing the court faces the same full table and has to keep the camera as well.
    AssetFreeCourt();
    EXPECT_EQ(CourtCamera, before);
    EXPECT_EQ(GWCamGetCurrent(), before);
    EXPECT_NE(GWCameraTable[before].camera, nullptr);
}

// Ids 5 and 12 also check the padding to three digits, as 005 and 012.
TEST_F(Assets, CharacterModelsAndFaceByTheCharacterId) {
    WriteModels(characterModelNames("005"));
    WriteModels(characterModelNames("012"));
    PlayerRecord[0].charId = 5;
    PlayerRecord[1].charId = 12;
    EngineFileLog log;
    EXPECT_EQ(AssetLoadCharacterModels(), 1u);
    std::vector<std::string> models;
    for (const std::string &name : log.Opened()) {
        // The log may hold other files too, so only names ending in .dff are kept. The length test
        // comes first because size() - 4 would wrap around for a shorter name.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dff") == 0) models.push_back(name);
    }
    std::vector<std::string> expected = characterModelNames("005");
    // All of player 0's models come before player 1's.
    for (const std::string &name : characterModelNames("012")) expected.push_back(name);
    EXPECT_EQ(models, expected);
    bool faceSought = false;
    // No face picture is written to the folder, so the test looks for the name among those sought
    // rather than expecting a loaded texture.
    for (const std::string &name : log.Names()) faceSought |= name.find("P005FECC") != std::string::npos;
    EXPECT_TRUE(faceSought);
    EXPECT_GE(PlayerRecord[0].specialModel, 0);
    EXPECT_GE(PlayerRecord[1].impactModels[7], 0);
    EXPECT_GE(MdlPlayerSet[1][0], 0);
    // Two characters with 18 models each.
    EXPECT_EQ(usedModelSlots(), 36);

    AssetFreeCharacterModels();
    EXPECT_EQ(usedModelSlots(), 0);
    EXPECT_EQ(PlayerRecord[0].trailModels[3], -1);
    EXPECT_EQ(MdlPlayerSet[0][0], -1);
    // Loaded into the emptied table so that a second release through old handles would be noticed.
    GWModelId other = GWModelLoad("models\\P005SM01.dff");
    AssetFreeCharacterModels();
    EXPECT_NE(GWModelGetClump(other), nullptr);

    // An id of four digits names no file.
    PlayerRecord[0].charId = 1005;
    // Drops the earlier names, so the search below sees just those of the load with id 1005.
    log.Clear();
    AssetLoadCharacterModels();
    for (const std::string &name : log.Names()) EXPECT_EQ(name.find("P1005"), std::string::npos) << name;
    // The handle must be -1 as well, not one left over from the earlier load.
    EXPECT_EQ(PlayerRecord[0].specialModel, -1);
}

TEST_F(Assets, ManyMatchesLeaveTheTablesAsTheyWere) {
    WriteModels(courtModelNames("04"));
    WriteModels(characterModelNames("001"));
    WriteModels(characterModelNames("002"));
    WriteWorld("models\\C04Court.bsp");
    WriteWorld("models\\blank.bsp");
    // Brings in the blank world and its camera before the baseline is counted. They stay after
    // each later release, so counting earlier would make them look like a leak.
    AssetFreeCourt();
    RwInt32 slots = usedModelSlots(), clumps = gametest::LiveClumps();
    RwInt32 cameras = 0;
    for (const GWCamera &c : GWCameraTable) cameras += c.camera != nullptr ? 1 : 0;
    // Twenty rounds let a slot or clump lost per match add up, where a single round might hide it.
    for (int match = 0; match < 20; match++) {
        CourtParams.courtNumber = 4;
        PlayerRecord[0].charId = 1;
        PlayerRecord[1].charId = 2;
        LoadCourt();
        AssetLoadCharacterModels();
        // 27 court models and 36 character models on top of the baseline. The assertion ends the
        // test at the first wrong match instead of repeating the failure.
        ASSERT_EQ(usedModelSlots(), slots + 27 + 36) << "match " << match;
        AssetFreeCharacterModels();
        AssetFreeCourt();
        EXPECT_EQ(usedModelSlots(), slots) << "match " << match;
        EXPECT_EQ(gametest::LiveClumps(), clumps) << "match " << match;
    }
    RwInt32 camerasAfter = 0;
    for (const GWCamera &c : GWCameraTable) camerasAfter += c.camera != nullptr ? 1 : 0;
    // Cameras are compared once after all rounds; one camera lost per match would show as twenty.
    EXPECT_EQ(camerasAfter, cameras);
    EXPECT_EQ(GWAnimClumpCount(), 0);
}

TEST_F(Assets, TitleLogoAndAtMostTwoBillboards) {
    struct Case {
        RwUInt8 count;
        // A count of 3 still expects two billboards, the most that are loaded. Pictures 7 and 120
        // become BB0007 and BB0120, padded to four digits.
        std::vector<std::string> names;
    } cases[] = {{0, {"KZ-logo"}}, {1, {"KZ-logo", "BB0007"}}, {3, {"KZ-logo", "BB0007", "BB0120"}}};
    for (const Case &c : cases) {
        AdLayout.billboardCount = c.count;
        // Both pictures are set whatever the count, so the cases with 0 and 1 show that the count
        // decides what is loaded.
        AdLayout.billboards[0].picture = 7;
        AdLayout.billboards[1].picture = 120;
        EngineFileLog log;
        AssetLoadTitleLogo();
        std::vector<std::string> sought;
        for (const std::string &name : log.Names()) {
            for (const std::string &want : {std::string("KZ-logo"), std::string("BB0")}) {
                size_t at = name.find(want);
                if (at == std::string::npos) continue;
                // Cuts the name down to its stem, 7 characters for the logo and 6 for a billboard,
                // dropping folder and extension.
                std::string stem = name.substr(at, want == "KZ-logo" ? 7 : 6);
                // One picture may be sought under several names in a row; these count once.
                if (sought.empty() || sought.back() != stem) sought.push_back(stem);
            }
        }
        EXPECT_EQ(sought, c.names) << "count " << (int)c.count;
        // Released within the loop so that each case starts without textures from the one before.
        AssetFreeTitleLogo();
        EXPECT_EQ(TexTitleLogo, -1);
    }
}

TEST_F(Assets, TexturesAndLogoLettersByName) {
    EngineFileLog log;
    AssetLoadTextures();
    AssetLoadLogoLetters();
    std::vector<std::string> wanted = {"black", "white", "FE_BOX", "FE_RIM", "FE_Lock", "FE_VS", "FE_Ball",
                                       "KZWipe24", "SPBAR", "SPBARBAL", "IG_TAPE1", "IG_TAPE2", "IG_STAR",
                                       "IG_NRG01", "IG_SNOW1", "IG_SNOW2", "FE_GOTO", "FE_LBAR", "white", "FL001",
                                       "R002", "Z001", "O002", "O001", "Z002", "V001", "V002", "R001", "LGWORD1",
                                       "LGWORD2", "LGSIGN"};
    // Walks the log once and moves on when the next wanted name appears, so order is checked while
    // repeats and other names in between are allowed. A missing name stops the walk there and
    // fails the test.
    size_t next = 0;
    for (const std::string &name : log.Names()) {
        if (next < wanted.size() && name.find(wanted[next]) != std::string::npos) next++;
    }
    // The message gives the name at which the walk stopped; its own range check avoids reading
    // past the list when all were found.
    EXPECT_EQ(next, wanted.size()) << "sought up to " << (next < wanted.size() ? wanted[next] : "");
    AssetFreeLogoLetters();
    EXPECT_EQ(TexLogoFlash, -1);
    EXPECT_EQ(TexLogoWords[2], -1);
}

}  // namespace
