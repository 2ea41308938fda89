// The game program headless on a generated game folder: its start-up, the
// opening screens, the title and the closing splash, the loop's frame
// clock and its end, and the shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "feloop.h"
#include "fetest.h"
#include "femenu.h"
#include "fetables.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "gamefiles.h"
#include "gametest.h"
#include "match.h"
#include "progress.h"
#include "soundcues.h"
#include "spritetext.h"

namespace {

#ifdef KZ_GAME_FOLDER

const std::string &contentFolder() {
    static const std::string folder = KZ_GAME_FOLDER;
    return folder;
}

// What the headless host saw.
struct HostRecord {
    std::vector<RwBool> cursor;
    RwInt32 destroyAnswer = 0;
    RwInt32 destroyed = 0;
    RwUInt32 frameWorkMs = 100;
    // The test host makes the file layer ready, as the tests' own hosts
    // do; the program's own host does not.
    bool fileLayer = true;
} host;

RwInt32 hostStart(void *, void *, RwChar *commandLine, RwInt32) {
    GWHeadlessConfig config = GWHeadlessDefaultConfig();
    config.frameWorkMs = host.frameWorkMs;
    GWHeadlessStart(&config, commandLine);
    if (host.fileLayer) GWFileInit();
    return 0;
}

RwInt32 hostDestroy(void) {
    host.destroyed++;
    GWHeadlessStop();
    return host.destroyAnswer;
}

void hostCursor(RwBool show) { host.cursor.push_back(show); }

std::vector<std::string> steps;
void recordStep(const RwChar *step) { steps.push_back(step); }

// A scratch folder holding the game folder, with the recording host in
// place.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string &content = contentFolder();
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(content) / "data")) << content;
        folder_ = new gametest::ScratchFolder();
        for (const char *sub : {"models", "textures", "sfx", "music"}) {
            std::filesystem::create_directory_symlink(std::filesystem::path(content) / sub, sub);
        }
        // The data files are copied: the game writes its own files there.
        std::filesystem::copy(std::filesystem::path(content) / "data", "data");
        host = HostRecord{};
        FeHost = FeHostTable{hostStart, hostDestroy, hostCursor};
        steps.clear();
        FeStepHook = recordStep;
    }
    void TearDown() override {
        FeStepHook = nullptr;
        if (host.destroyed == 0 && GWWorld != nullptr) GWHeadlessStop();
        FeHost = FeDefaultHost();
        delete folder_;
    }
    // Starts the program and runs passes up to the first one that ends in
    // `state` (sub-state `sub`); the passes it made.
    static int start() {
        FeProgramReset();
        return FeStartUp(nullptr, nullptr, nullptr, 1) ? 0 : -1;
    }
    static int runUntil(RwUInt8 state, RwUInt8 sub, int limit = 2000) {
        for (int pass = 1; pass <= limit; pass++) {
            FeLoopPass();
            if (FeState == state && FeSubState == sub) return pass;
        }
        return -1;
    }
    // One pass of the state alone with a frame time of `seconds`.
    static void step(RwReal seconds) {
        FrameTime = seconds;
        FeWipeUpdate();
        FeRunState();
    }

private:
    gametest::ScratchFolder *folder_ = nullptr;
};

TEST_F(Program, StartUpRunsItsStepsInOrder) {
    ASSERT_EQ(start(), 0);
    const std::vector<std::string> expected = {
        "RsInitInstance", "GWUSRISetCallback", "SndInit",      "FePadNames",       "GWModelLoad",
        "GWCamCreate",    "FeCameraSetup",     "GW2DInit",     "TextInit",         "AssetLoadTextures",
        "FeWipeInit",     "RsFramePump",       "FeSetDefaultKeys", "sprites",      "RsFramePump",
        "characters",     "samples",           "ShowCursor",   "SaveRead"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(host.cursor, std::vector<RwBool>{FALSE});
    EXPECT_EQ(GWUSRI.callback, FeInputCallback);
    EXPECT_EQ(GWUSRI.rate, 60);
    EXPECT_EQ(FeWorldHandle, 0);
    ASSERT_GE(FeCameraHandle, 0);
    EXPECT_EQ(FeCameraHandle, FeNewCameraHandle);
    EXPECT_EQ(GWCamGetCurrent(), FeCameraHandle);
    EXPECT_EQ(CourtCamera, FeCameraHandle);
    EXPECT_GE(FeLight, 0);
    EXPECT_GE(FeWipe.picture, 0);
    EXPECT_GE(TextFontTexture, 0);
    EXPECT_EQ(PlayerRecord[1].keys.keys[0], 52);  // J
    EXPECT_EQ(FeMenuKeys[MENU_BACK], 30);
    EXPECT_EQ(PlayerRecord[0].charId, 1);
    EXPECT_EQ(CourtParams.courtNumber, 3);
    EXPECT_EQ(FeCourtIndex, 2);
    EXPECT_EQ(FeKeyNames[1].name[4], '\0');  // padded
    EXPECT_EQ(FeState, 0);
}

TEST_F(Program, StartUpReadsTheSavedProgressWithoutAFileLayerMadeReadyBefore) {
    // The file layer is first made ready by the opening's text table, long
    // after the start-up has read the saved progress.
    ProgressRecord saved = {};
    saved.totalPlayTime = 4500.0f;
    saved.longestRun = 3000.0f;
    saved.entryCount = 1;
    saved.entries[0].characterId = 3;
    saved.entries[0].bestTime = 2800.0f;
    uint8_t bytes[kProgressFileSize];
    ProgressEncode(&saved, bytes);
    std::FILE *file = std::fopen("data/VXLData.tad", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, file), sizeof bytes);
    std::fclose(file);
    _gwFileReset();
    host.fileLayer = false;
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(SaveRecord.totalPlayTime, 4500.0f);
    EXPECT_EQ(SaveRecord.runPlayTime, 4500.0f);
    EXPECT_EQ(SaveRecord.longestRun, 3000.0f);
    EXPECT_EQ(SaveRecord.entryCount, 1u);
    EXPECT_EQ(SaveRecord.entries[0].characterId, 3);
}

TEST_F(Program, OpeningScreensRunInOrderOneStepAPass) {
    ASSERT_EQ(start(), 0);
    std::vector<std::pair<int, int>> seen;
    std::vector<int> passOf;
    std::vector<RwReal> timeOf;  // frame time summed up to that pass
    RwReal clock = 0.0f;
    for (int pass = 1; pass <= 3000 && !(FeState == 5 && FeSubState == 1); pass++) {
        FeLoopPass();
        clock += FrameTime;
        std::pair<int, int> now(FeState, FeSubState);
        if (seen.empty() || seen.back() != now) {
            seen.push_back(now);
            passOf.push_back(pass);
            timeOf.push_back(clock);
        }
    }
    const std::vector<std::pair<int, int>> expected = {
        {0, 1}, {1, 0}, {1, 1}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0},
        {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {5, 0}, {5, 1}};
    ASSERT_EQ(seen, expected);
    // State 0 waits for five measured frames.
    EXPECT_EQ(passOf[1], 5);
    // Each screen step that follows a build or a one-pass step comes one pass later.
    for (size_t i : {2u, 6u, 7u, 10u, 12u, 14u, 15u, 16u}) EXPECT_EQ(passOf[i], passOf[i - 1] + 1) << i;
    // The picture waits 1 s, shows 4 s and fades 3 s; the logo lasts 5 s,
    // the title logo 5 s: each ends in the first pass past its time.
    const struct {
        size_t from, to;
        RwReal seconds;
    } timings[] = {{2, 3, 1.0f}, {3, 4, 4.0f}, {4, 5, 3.0f}, {7, 8, 5.0f}, {10, 11, 5.0f}};
    for (const auto &t : timings) {
        RwReal took = timeOf[t.to] - timeOf[t.from];
        EXPECT_GE(took, t.seconds - 1e-3f) << t.to;
        EXPECT_LT(took, t.seconds + FrameTime + 1e-3f) << t.to;
    }
    // The loading pass loaded everything the title and the match need.
    for (const FeFlagModel &flag : FeOpening.flags) {
        EXPECT_GE(flag.model, 0);
        EXPECT_NE(flag.clump, nullptr);
    }
    EXPECT_NE(FeOpening.com[1].clump, nullptr);
    EXPECT_GE(FeOpening.backdropObject, 0);
    EXPECT_GE(MdlBall[0], 0);
    EXPECT_EQ(CourtCatalogueCopy[0].number, 1);  // compacted
    EXPECT_GT(CharacterAvailableCount, 0);
    EXPECT_EQ(TexLogoLetters[0], -1);  // freed the pass after
    EXPECT_GE(FeTexts[0], 0);
    EXPECT_GE(FeTexts[1], 0);
    EXPECT_GE(FeOpening.flagObject, 0);
    EXPECT_EQ(FeLegendData.created, 1u);
    EXPECT_EQ(FeLegendData.previousMask, 0xC7);
    EXPECT_EQ(SndMusicLoaded[0], 1);
}

TEST_F(Program, LogoStepsFollowTheirThresholdsOneAPass) {
    ASSERT_EQ(start(), 0);
    FeState = 2;
    FeSubState = 0;
    step(0.0f);
    for (GWSprId s : FeOpening.logo) {
        ASSERT_GE(s, 0);
        EXPECT_EQ(GWSprGetAlpha(s), 0);
    }
    EXPECT_FLOAT_EQ(GWSprGetX(FeOpening.logo[9]), 0.595493f);
    step(0.0f);
    EXPECT_EQ(FeSubState, 2);
    EXPECT_EQ(FeOpening.step, 0);
    // One tick a pass: each step runs on the pass after its threshold.
    std::vector<int> stepTicks;
    for (int pass = 1; pass <= 210 && FeSubState == 2; pass++) {
        RwUInt8 before = FeOpening.step;
        step(0.025f);
        if (FeOpening.step != before) stepTicks.push_back((int)std::lround(FeOpening.ticks));
    }
    EXPECT_EQ(stepTicks, (std::vector<int>{1, 6, 11, 16, 61, 66, 71, 76, 86}));
    EXPECT_EQ(FeSubState, 3);
    EXPECT_GT(FeOpening.ticks, 200.0f);
    EXPECT_LT(FeOpening.ticks, 201.5f);
    EXPECT_EQ(FeWipe.mode, 1);
    const GWSprite *w1 = GWSprGet(FeOpening.logo[9]);
    EXPECT_FLOAT_EQ(w1->moveFromX, 0.619403f);
    EXPECT_FLOAT_EQ(w1->moveToX, 0.595493f);
    const GWSprite *l1 = GWSprGet(FeOpening.logo[0]);
    EXPECT_FLOAT_EQ(l1->resizeFromHeight, 1.42578f);
    EXPECT_FLOAT_EQ(l1->resizeRate, 1.0f / (50.0f * 0.025f));
    // A slow frame: 20 ticks a pass jumps thresholds, yet one step a pass.
    FeSubState = 0;
    for (GWSprId &s : FeOpening.logo) GWSprRelease(&s);
    step(0.0f);
    step(0.0f);
    std::vector<int> steps;
    for (int pass = 1; pass <= 20 && FeSubState == 2; pass++) {
        step(0.5f);
        steps.push_back(FeOpening.step);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}));
    EXPECT_EQ(FeSubState, 3);
    // The wipe closes; then everything of states 1 and 2 goes.
    for (int pass = 0; pass < 100 && FeState == 2; pass++) step(0.1f);
    EXPECT_EQ(FeState, 3);
    EXPECT_EQ(FeSubState, 0);
    for (GWSprId s : FeOpening.logo) EXPECT_EQ(s, -1);
}

TEST_F(Program, ConfirmSkipsTheTitleLogoOnlyAfterItsFirstSecond) {
    ASSERT_EQ(start(), 0);
    struct Case {
        RwReal pressAfter;  // seconds of the logo when confirm is pressed
        RwReal leavesAfter; // seconds when it goes to the wipe
    } cases[] = {{0.2f, 1.0f}, {2.0f, 2.0f}, {9.0f, 5.0f}};
    for (const Case &c : cases) {
        FeState = 3;
        FeSubState = 0;
        step(0.0f);
        ASSERT_EQ(FeSubState, 1);
        RwReal elapsed = 0.0f;
        while (FeSubState == 1 && elapsed < 20.0f) {
            if (elapsed >= c.pressAfter - 1e-4f && elapsed < c.pressAfter + 0.05f) MenuInput[MENU_CONFIRM] = 1;
            step(0.1f);
            elapsed += 0.1f;
        }
        EXPECT_NEAR(elapsed, c.leavesAfter + 0.1f, 0.11f) << c.pressAfter;
        EXPECT_EQ(MenuInput[MENU_CONFIRM], 0);
        step(0.1f);
        EXPECT_EQ(FeSubState, 3);
        for (int pass = 0; pass < 100 && FeState == 3; pass++) step(0.1f);
        EXPECT_EQ(FeState, 4);
        for (GWObjId o : FeOpening.titleObjects) EXPECT_EQ(o, -1);
    }
}

// Runs to the title screen.
class Title : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(start(), 0);
        ASSERT_GT(runUntil(5, 1), 0);
    }
};

TEST_F(Title, LeftAndRightChangeTheLanguageAroundItsEnds) {
    struct Case {
        RwUInt8 from;
        bool left, right;
        RwUInt8 to;
    } cases[] = {{0, true, false, 5}, {5, false, true, 0}, {2, true, false, 1}, {3, false, true, 4},
                 {4, true, true, 4}};
    for (const Case &c : cases) {
        FeLanguage = c.from;
        RwInt32 textBefore = FeTexts[0];
        GWObjId flagBefore = FeOpening.flagObject;
        SndCueSlots[4].pending = 0;
        MenuInput[MENU_LEFT] = c.left;
        MenuInput[MENU_RIGHT] = c.right;
        step(0.01f);
        EXPECT_EQ(FeLanguage, c.to) << (int)c.from;
        EXPECT_EQ(MenuInput[MENU_LEFT] | MenuInput[MENU_RIGHT], 0);
        // The texts, the flag and the arrows' animations are made again,
        // also when both keys cancel out.
        EXPECT_NE(FeTexts[0], textBefore) << (int)c.from;
        EXPECT_GE(FeTexts[1], 0);
        EXPECT_NE(FeOpening.flagObject, -1);
        EXPECT_EQ(GWObjGetClump(flagBefore) == nullptr || FeOpening.flagObject == flagBefore, true);
        EXPECT_EQ(SndCueSlots[4].pending, 1u);
        EXPECT_EQ(GWSprGet(FeOpening.arrows[0])->resizing, c.left ? 1u : 0u) << (int)c.from;
        EXPECT_EQ(GWSprGet(FeOpening.arrows[1])->resizing, c.right ? 1u : 0u) << (int)c.from;
        for (GWSprId a : FeOpening.arrows) GWSprStopResize(a);
        EXPECT_EQ(FeState, 5);
    }
}

// The legend's lines as `language` writes them.
std::vector<std::string> legendLinesIn(RwUInt8 language) {
    static const RwReal y[2] = {0.065f, 0.025f};
    std::vector<std::string> lines;
    for (int line = 0; line < 2; line++) {
        RwInt32 text = TextCreate(LangTextTable[language][139 + line], 0.025f, 0.55f, 0.62f, y[line], 0, 1, 4, 1, 3);
        lines.push_back(fetest::Shown(text));
        TextDestroy(&text);
    }
    return lines;
}

TEST_F(Title, TheLegendFollowsTheLanguageShown) {
    RwUInt8 before = FeLanguage;
    for (bool right : {true, true, false, false, false}) {
        MenuInput[right ? MENU_RIGHT : MENU_LEFT] = 1;
        step(0.01f);
        ASSERT_NE(FeLanguage, before);
        SCOPED_TRACE((int)FeLanguage);
        std::vector<std::string> shown = {fetest::Shown(FeLegendData.texts[0]), fetest::Shown(FeLegendData.texts[1])};
        EXPECT_EQ(shown, legendLinesIn(FeLanguage));
        // The title's own mask: its glyphs stay as they are.
        EXPECT_EQ(FeLegendData.previousMask, 0xC7);
        before = FeLanguage;
    }
    // The check means something only when languages write the legend differently.
    EXPECT_NE(legendLinesIn(0), legendLinesIn(2));
}

TEST_F(Title, ConfirmLeadsToTheMainMenu) {
    MenuInput[MENU_CONFIRM] = 1;
    MenuInput[MENU_BACK] = 1;  // cleared by the closing wipe in the same pass
    step(0.01f);
    EXPECT_EQ(FeSubState, 2);
    EXPECT_EQ(FeNextState, 6);
    EXPECT_EQ(MenuInput[MENU_BACK], 0);
    EXPECT_EQ(SndCueSlots[1].pending, 1u);
    int passes = runUntil(6, 0);
    EXPECT_GT(passes, 0);
    EXPECT_EQ(FeTexts[0], -1);
    EXPECT_EQ(FeOpening.flagObject, -1);
    EXPECT_EQ(FeOpening.arrows[0], -1);
    // The next pass builds the main menu.
    FeLoopPass();
    EXPECT_EQ(FeState, 6);
    EXPECT_EQ(FeSubState, 1);
}

// Presses `flag` for one pass of the state and runs passes until the
// state `next` is built (sub-state 1) or handed over to (0).
void walk(RwUInt8 flag, RwUInt8 next, RwUInt8 sub = 1) {
    MenuInput[flag] = 1;
    FeWipeUpdate();
    FeRunState();
    int passes = 0;
    while (!(FeState == next && FeSubState == sub) && passes++ < 2000) FeLoopPass();
    ASSERT_EQ(FeState, next) << "after " << passes << " passes";
}

TEST_F(Title, AFreeMatchIsChosenFromTheTitleThroughBothCharacters) {
    walk(MENU_CONFIRM, 6);
    walk(MENU_CONFIRM, 13);  // item 0, the free match, through state 10
    EXPECT_EQ(GameMode, 1);
    ASSERT_GT(FeCourtCount, 0);
    // The forced left has shown the last open court; the go-to court is
    // passed over.
    while (FeCourtList[FeCourtIndex].number == DATAGOTOCOURT) walk(MENU_LEFT, 13);
    RwUInt16 court = FeCourtList[FeCourtIndex].number;
    walk(MENU_CONFIRM, 12);
    EXPECT_EQ(CourtParams.courtNumber, court);
    MenuInput[MENU_CONFIRM] = 1;
    step(0.01f);
    EXPECT_EQ(FeChoosingPlayer, 1);
    walk(MENU_CONFIRM, 22, 0);
    EXPECT_EQ(PlayerRecord[0].charId, FeCharacterList[0].number);
    EXPECT_EQ(PlayerRecord[1].charId, FeCharacterList[0].number);
}

TEST_F(Title, TheStoryIsChosenFromTheMenuAgainstTheCourtsOpponent) {
    walk(MENU_CONFIRM, 6);
    MenuInput[MENU_DOWN] = 1;
    step(0.01f);
    walk(MENU_CONFIRM, 13);  // item 1, the story, through state 9
    EXPECT_EQ(GameMode, 0);
    ASSERT_GT(FeCourtCount, 0);
    walk(MENU_CONFIRM, 12);
    RwUInt16 opponent = StoryUnlockEntry(StoryStatus[CourtParams.courtNumber]);
    ASSERT_NE(opponent, 0);
    EXPECT_EQ(FeCharIndex[1], opponent);
    walk(MENU_CONFIRM, 22, 0);
    EXPECT_EQ(PlayerRecord[1].charId, CharacterCatalogue[opponent].number);
    EXPECT_EQ(CpuControlled[1], 1);
}

TEST_F(Title, AHeldPassIsDrawnAsTheNextPassDrawsIt) {
    // A sprite moving, resizing, turning and fading, as the screens' own
    // do, advanced by a pass; the held pass's drawing moves each as the
    // next pass's drawing would, and that pass moves none of them again,
    // so that the game goes on as it would without the hold.
    const GWSprId sprite = GWSprCreate(TextFontTexture, 0.2f, 0.2f, 0.1f, 0.1f, 1, 3, 1);
    ASSERT_GE(sprite, 0);
    GWSprMoveTo(sprite, 0.2f, 0.2f, 0.8f, 0.6f, 5.0f);
    GWSprResizeTo(sprite, 0.1f, 0.1f, 0.3f, 0.2f, 5.0f);
    GWSprRotateTo(sprite, 0.0f, 360.0f, 5.0f);
    GWSprFade(sprite, 255, 255, 255, 0, 0, 0, 0, 255, 5.0f);
    FeLoopPass();
    ASSERT_GT(GWTimeGetFrameMs(), 0u);
    const GWSprite before = *GWSprGet(sprite);
    ASSERT_GT(before.moveProgress, 0.0f);
    const std::string plan = (std::filesystem::current_path() / "plan.txt").string();
    {
        std::ofstream file(plan);
        file << "1 state 5\n";
    }
    FeHoldOpen(plan.c_str());
    // The hold waits for its answer's removal; a pass that does not hold
    // has returned, and the thread stops looking.
    std::atomic<bool> passed{false};
    std::string answer;
    std::thread letGo([&] {
        while (!passed) {
            std::ifstream held(plan + ".held");
            if (held && std::getline(held, answer) && !held.eof()) {
                held.close();
                std::filesystem::remove(plan + ".held");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    FeHoldPass("pass 1 state 5 sub 1", 1);
    passed = true;
    letGo.join();
    FeHoldClose();
    ASSERT_EQ(answer, "held 0 1") << "the game did not hold on its plan's pass";
    std::ifstream picture(plan + ".picture");
    std::string head;
    std::getline(picture, head);
    EXPECT_EQ(head, "picture 640 480") << "the held pass was not drawn";
    const GWSprite held = *GWSprGet(sprite);
    EXPECT_GT(held.moveProgress, before.moveProgress);
    FeLoopPass();
    const GWSprite &after = *GWSprGet(sprite);
    EXPECT_EQ(after.moveProgress, held.moveProgress);
    EXPECT_EQ(after.x, held.x);
    EXPECT_EQ(after.resizeProgress, held.resizeProgress);
    EXPECT_EQ(after.width, held.width);
    EXPECT_EQ(after.rotateProgress, held.rotateProgress);
    EXPECT_EQ(after.angle, held.angle);
    for (int corner = 0; corner < 4; corner++) {
        EXPECT_EQ(after.fade[corner].progress, held.fade[corner].progress) << corner;
        EXPECT_EQ(after.colour[corner].alpha, held.colour[corner].alpha) << corner;
    }
    GWSprFree(sprite);
}

TEST_F(Title, BackLeadsThroughTheSplashToTheShutdown) {
    struct Case {
        RwUInt8 language;
        const char *splash;
    } cases[] = {{3, "Splash04"}, {9, "Splash01"}};
    for (const Case &c : cases) {
        gametest::EngineFileLog files;
        FeState = 5;
        FeSubState = 1;
        FeLanguage = c.language;
        MenuInput[MENU_BACK] = 1;
        ASSERT_GT(runUntil(23, 1), 0);
        EXPECT_EQ(FeLegendData.created, 0u);
        bool opened = false;
        for (const std::string &name : files.Opened()) opened |= name.find(c.splash) != std::string::npos;
        EXPECT_TRUE(opened) << c.splash;
        // Confirm in the splash's first second waits for it to pass.
        FeScreenTimer = 9.5f;
        MenuInput[MENU_CONFIRM] = 1;
        step(0.3f);
        EXPECT_EQ(FeSubState, 1);
        EXPECT_EQ(MenuInput[MENU_CONFIRM], 1);
        step(0.3f);
        EXPECT_EQ(FeSubState, 2);
        ASSERT_GT(runUntil(23, 0), 0);
        EXPECT_EQ(FeRunFlag, 0);
        for (GWSprId s : FeOpening.splashSprites) EXPECT_EQ(s, -1);
        for (GWTexId t : FeOpening.splashTextures) EXPECT_EQ(t, -1);
        FeRunFlag = 1;
        FeLegend(FELEGEND_CREATE, 0);
    }
    steps.clear();
    host.destroyAnswer = 7;
    EXPECT_EQ(FeShutDown(), 7);
    const std::vector<std::string> expected = {
        "ShowCursor", "SaveWrite",      "RsFramePump", "FeDataWrite",  "FeWipeFree",
        "TextDestroy", "FeSelectorFree", "AssetFreeMatchModels", "SndStopMusic", "GWLightDestroy",
        "FeInputMode", "GWTexDestroyAll", "SndShutdown", "GWWorldDestroy", "RsWindowDestroy"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(host.cursor, (std::vector<RwBool>{FALSE, TRUE}));
    EXPECT_EQ(FeInputMode, 0);
    for (RwInt32 t : FeTexts) EXPECT_EQ(t, -1);
}

TEST_F(Program, TheTitleActsOnlyOnABackspacePressedWhileItShows) {
    // Backspace on the title ends the game. One pressed on the logo before
    // it, read after the front end's loads, or read on the title's build
    // pass or on the first pass after it was pressed before the title was
    // on view: the title stays. One pressed once it was drawn leads to the
    // closing splash.
    const struct {
        const char *when;
        RwUInt8 state, sub;  // up to the first pass that ends here,
        int passes;          // then this many more; Backspace is down
        int turn;            // in this pump turn from there
        RwUInt8 leadsTo;
    } cases[] = {
        {"on the logo", 3, 1, 10, 0, 5},
        {"read after the front end's loads", 4, 0, 0, 1, 5},
        {"read on the title's build pass", 5, 0, 0, 0, 5},
        {"read on the first pass after its build", 5, 0, 0, 1, 5},
        {"pressed once the title was drawn", 5, 1, 2, 0, 23},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        host = HostRecord{};
        ASSERT_EQ(start(), 0);
        ASSERT_GT(runUntil(c.state, c.sub), 0);
        for (int pass = 0; pass < c.passes; pass++) FeLoopPass();
        std::vector<GWHeadlessFrame> script((size_t)c.turn + 2);
        script[(size_t)c.turn].keys[0x0E] = 0x80;
        GWHeadlessSetScript(script.data(), (RwInt32)script.size());
        ASSERT_GT(runUntil(c.leadsTo, 1), 0);
        for (int pass = 0; pass < 100; pass++) FeLoopPass();
        EXPECT_EQ(FeState, c.leadsTo);
        FeShutDown();
    }
}

TEST_F(Program, FrameClockAndTheLoopsEnd) {
    ASSERT_EQ(start(), 0);
    FeLoopPass();
    RwReal sample = (RwReal)GWTimeGetFrameMs();
    ASSERT_GT(sample, 0.0f);
    EXPECT_EQ(FrameTime, sample / 5.0f / 1000.0f);
    EXPECT_EQ(FrameRate, 1.0f / FrameTime);
    // A pump that answers 0 lets the pass's step finish; the loop then ends.
    ASSERT_GT(runUntil(4, 0), 0);
    RsGlobal.quit = 1;
    FeLoopPass();
    EXPECT_EQ(FeLoopAlive, 0);
    EXPECT_EQ(FeSubState, 1);  // the loading step ran
    EXPECT_GE(FeOpening.backdropObject, 0);
    RsGlobal.quit = 0;
}

TEST_F(Program, GameMainRunsToTheTitleAndLeavesTwentyTimes) {
    // Backspace pressed every fourth frame from the loop's start: it leaves
    // the title screen; the splash then runs its ten seconds.
    FeStepHook = [](const RwChar *step) {
        if (std::string(step) != "SaveRead") return;
        std::vector<GWHeadlessFrame> script(600);
        for (size_t i = 0; i < script.size(); i += 4) script[i].keys[0x0E] = 0x80;
        GWHeadlessSetScript(script.data(), (RwInt32)script.size());
    };
    std::string trace = (std::filesystem::current_path() / "trace.txt").string();
    ASSERT_EQ(setenv("KZ_TRACE", trace.c_str(), 1), 0);
    for (int run = 0; run < 20; run++) {
        host = HostRecord{};
        host.destroyAnswer = run;
        EXPECT_EQ(GameMain(nullptr, nullptr, nullptr, 1), run);
        EXPECT_EQ(host.destroyed, 1);
        EXPECT_EQ(FeState, 23);
        EXPECT_EQ(FeRunFlag, 0);
    }
    unsetenv("KZ_TRACE");
    // Every run's passes are in the trace, numbered from 1, through the
    // title (state 5) and the splash (state 23).
    FILE *file = std::fopen(trace.c_str(), "r");
    ASSERT_NE(file, nullptr);
    unsigned pass, state = 0, sub, previous = 0;
    int runs = 0, titles = 0, lines = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        ASSERT_EQ(std::sscanf(line, "pass %u state %u sub %u", &pass, &state, &sub), 3) << line;
        lines++;
        if (pass == 1) runs++;
        else EXPECT_EQ(pass, previous + 1);
        if (state == 5 && sub == 1) titles++;
        previous = pass;
    }
    std::fclose(file);
    EXPECT_EQ(runs, 20);
    EXPECT_GE(titles, 20);
    EXPECT_GT(lines, 20 * 200);
    EXPECT_EQ(state, 23u);
}

TEST_F(Program, TheTestClockGivesTheSplashTheSamePassesHoweverSlowTheFrames) {
    // Backspace on the title, then the splash's ten seconds: with every
    // pass counting 20 ms that is 500 passes, whether a frame's work takes
    // 0 or 60 ms; a setting that is no number from 1 to 1000 keeps the
    // measured time, and slow frames (the work and the scripted keyboard's
    // reads) then end the splash in far fewer passes.
    // The title acts only on a press made while it shows, and the splash on
    // none but Return: Backspace is pressed every fourth frame until well
    // past the title's arrival.
    FeStepHook = [](const RwChar *step) {
        if (std::string(step) != "SaveRead") return;
        std::vector<GWHeadlessFrame> script(2400);
        for (size_t i = 4; i + 1 < script.size(); i += 4) script[i].keys[0x0E] = 0x80;
        GWHeadlessSetScript(script.data(), (RwInt32)script.size());
    };
    struct Case {
        const char *setting;
        RwUInt32 workMs;
        int minPasses, maxPasses;
    };
    const Case cases[] = {
        {"20", 0, 499, 502}, {"20", 60, 499, 502}, {"", 60, 50, 200},
        {"0", 60, 50, 200}, {"1001", 60, 50, 200}, {"20ms", 60, 50, 200},
    };
    std::string trace = (std::filesystem::current_path() / "clock-trace.txt").string();
    for (const Case &c : cases) {
        std::remove(trace.c_str());
        host = HostRecord{};
        ASSERT_EQ(setenv("KZ_TRACE", trace.c_str(), 1), 0);
        ASSERT_EQ(setenv("KZ_FRAME_MS", c.setting, 1), 0);
        GWHeadlessSetFrameWork(c.workMs);
        EXPECT_EQ(GameMain(nullptr, nullptr, nullptr, 1), 0);
        unsetenv("KZ_FRAME_MS");
        unsetenv("KZ_TRACE");
        FILE *file = std::fopen(trace.c_str(), "r");
        ASSERT_NE(file, nullptr);
        unsigned pass, state, sub;
        int splash = 0;  // passes of the splash's timed step, its wipes aside
        char line[256];
        while (std::fgets(line, sizeof line, file) != nullptr) {
            if (std::sscanf(line, "pass %u state %u sub %u", &pass, &state, &sub) == 3 && state == 23 && sub == 1) {
                splash++;
            }
        }
        std::fclose(file);
        EXPECT_GE(splash, c.minPasses) << "KZ_FRAME_MS \"" << c.setting << "\" work " << c.workMs;
        EXPECT_LE(splash, c.maxPasses) << "KZ_FRAME_MS \"" << c.setting << "\" work " << c.workMs;
    }
    std::remove(trace.c_str());
    GWHeadlessSetFrameWork(0);
}

// The game on the title, left by Backspace, then the splash's ten seconds
// on a 20 ms test clock, run on a thread of its own with KZ_HOLD naming
// `plan`: onHeld gets each ".held" answer once the game writes it (the
// game then stands still) and its removal lets the game go on. Answers
// GameMain's result and the trace's lines.
std::vector<std::string> runWithHold(const std::string &plan, const std::function<void(const std::string &)> &onHeld,
                                     RwInt32 *result) {
    FeStepHook = [](const RwChar *step) {
        if (std::string(step) != "SaveRead") return;
        static std::vector<GWHeadlessFrame> script(2400);
        for (size_t i = 4; i + 1 < script.size(); i += 4) script[i].keys[0x0E] = 0x80;
        GWHeadlessSetScript(script.data(), (RwInt32)script.size());
    };
    const std::string trace = (std::filesystem::current_path() / "hold-trace.txt").string();
    const std::string held = plan + ".held";
    std::remove(trace.c_str());
    std::remove(held.c_str());
    host = HostRecord{};
    setenv("KZ_TRACE", trace.c_str(), 1);
    setenv("KZ_FRAME_MS", "20", 1);
    setenv("KZ_HOLD", plan.c_str(), 1);
    std::atomic<bool> done{false};
    std::thread game([&] {
        *result = GameMain(nullptr, nullptr, nullptr, 1);
        done = true;
    });
    while (!done) {
        std::ifstream file(held);
        std::string answer;
        if (file && std::getline(file, answer) && file.eof() == false) {
            file.close();
            onHeld(answer);
            std::remove(held.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    game.join();
    // An answer written as the game ended (a refusal does not wait).
    std::ifstream last(held);
    std::string answer;
    if (last && std::getline(last, answer) && !last.eof()) onHeld(answer);
    last.close();
    std::remove(held.c_str());
    std::remove((plan + ".picture").c_str());
    std::remove((plan + ".keys").c_str());
    unsetenv("KZ_HOLD");
    unsetenv("KZ_FRAME_MS");
    unsetenv("KZ_TRACE");
    std::vector<std::string> lines;
    std::ifstream file(trace);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    std::remove(trace.c_str());
    return lines;
}

// The game writes a hold's keys file in its first turn of waiting, a few
// milliseconds; the limit only tells a game that never writes it from a
// slow one.
constexpr auto kKeysWritten = std::chrono::seconds(30);

// The two lines of a held game's keys file `name` once it holds both
// whole, then removed, so that the next hold's are its own; none when
// they have not come within kKeysWritten.
std::vector<std::string> heldKeys(const std::string &name) {
    const auto end = std::chrono::steady_clock::now() + kKeysWritten;
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < end) {
        lines.clear();
        std::ifstream file(name);
        for (std::string line; file && std::getline(file, line) && !file.eof();) lines.push_back(line);
        if (lines.size() == 2) {
            file.close();
            std::remove(name.c_str());
            return lines;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

TEST_F(Program, TheHoldStopsTheGameOnThePassesItsPlanNamesUntilLetGo) {
    // Two holds in the splash's one run, the second by an alternative whose
    // first never shows; a third request whose lines never come holds
    // nothing and the game ends as ever.
    const std::string plan = (std::filesystem::current_path() / "plan.txt").string();
    {
        std::ofstream file(plan);
        file << "# plan 1\n40 state 23, sub 1\n\n200  state 99 |state 23,sub   1\n1 state 99\n";
    }
    const std::string trace = (std::filesystem::current_path() / "hold-trace.txt").string();
    struct Held {
        std::string answer;
        std::string lastLine;
        bool stood;  // the trace did not grow while held
    };
    std::vector<Held> holds;
    RwInt32 result = -1;
    const std::vector<std::string> lines = runWithHold(plan, [&](const std::string &answer) {
        auto traced = [&] {
            std::ifstream file(trace);
            std::string line, last;
            while (std::getline(file, line)) last = line;
            return last;
        };
        const std::string before = traced();
        std::ifstream picture(plan + ".picture");
        std::string head, line;
        std::getline(picture, head);
        int points = 0;
        while (std::getline(picture, line)) {
            int x, y;
            unsigned r, g, b;
            if (std::sscanf(line.c_str(), "%d %d %u %u %u", &x, &y, &r, &g, &b) == 5 && x >= 0 && x < 640 && y >= 0 &&
                y < 480 && r < 256 && g < 256 && b < 256) {
                points++;
            }
        }
        // The held pass's picture is there by the time the answer is: a
        // grid of the camera raster's pixels.
        EXPECT_EQ(head, "picture 640 480") << answer;
        EXPECT_EQ(points, 16 * 12) << answer;
        // While it stands still, the keys down as the held pass's poll read
        // them and as the keyboard has them: the same, the script's frame
        // having stayed. The game writes them as it waits, so by then its
        // trace must have stood.
        const std::vector<std::string> keys = heldKeys(plan + ".keys");
        ASSERT_EQ(keys.size(), 2u) << "no keys written while held on " << answer;
        const std::string &polled = keys[0], &now = keys[1];
        EXPECT_EQ(polled.rfind("polled", 0), 0u) << polled;
        EXPECT_EQ(now.rfind("now", 0), 0u) << now;
        EXPECT_EQ(polled.substr(6), now.substr(3)) << answer;
        holds.push_back({answer, before, traced() == before});
    }, &result);
    EXPECT_EQ(result, 0);
    // The lines of the splash's timed step.
    std::vector<std::string> splash;
    for (const std::string &line : lines) {
        unsigned pass, state, sub;
        if (std::sscanf(line.c_str(), "pass %u state %u sub %u", &pass, &state, &sub) == 3 && state == 23 && sub == 1) {
            splash.push_back(line);
        }
    }
    ASSERT_GE(splash.size(), 499u);
    ASSERT_EQ(holds.size(), 2u);
    for (size_t i = 0; i < holds.size(); i++) {
        const size_t nth = i == 0 ? 40 : 200;
        const std::string pass = splash[nth - 1].substr(5, splash[nth - 1].find(' ', 5) - 5);
        EXPECT_EQ(holds[i].answer, "held " + std::to_string(i) + " " + pass);
        EXPECT_EQ(holds[i].lastLine, splash[nth - 1]);
        EXPECT_TRUE(holds[i].stood) << holds[i].answer;
    }
    std::remove(plan.c_str());
}

TEST_F(Program, APlanWithALineThatIsNoRequestHoldsNothingAndIsAnsweredRefused) {
    struct Case {
        const char *text;
        const char *answer;
    };
    const Case cases[] = {
        {"0 state 23\n", "refused 1"},         {"state 23\n", "refused 1"},
        {"5\n", "refused 1"},                  {"5 state 23,\n", "refused 1"},
        {"5 | state 23\n", "refused 1"},       {"5 state 23,, sub 1\n", "refused 1"},
        {"# a note\n5 state 23\n5 state 23 |\n", "refused 3"}, {"-5 state 23\n", "refused 1"},
        {"99999999999 state 23\n", "refused 1"}, {"5state 23\n", "refused 1"},
        {"5 state 23, !\n", "refused 1"},        {"5 ! quiet\n", "refused 1"},
    };
    const std::string plan = (std::filesystem::current_path() / "plan.txt").string();
    for (const Case &c : cases) {
        {
            std::ofstream file(plan);
            file << c.text;
        }
        std::vector<std::string> answers;
        RwInt32 result = -1;
        runWithHold(plan, [&](const std::string &answer) { answers.push_back(answer); }, &result);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.text;
    }
    // Seventeen requests are more than a plan holds (the seventeenth is
    // refused); a plan of 5 KB is refused whole.
    for (const std::string &text : {[] {
                                        std::string many;
                                        for (int i = 0; i < 17; i++) many += "1 state 99\n";
                                        return many;
                                    }(),
                                    "1 state 99 " + std::string(5000, 'x') + "\n"}) {
        {
            std::ofstream file(plan);
            file << text;
        }
        std::vector<std::string> answers;
        RwInt32 result = -1;
        runWithHold(plan, [&](const std::string &answer) { answers.push_back(answer); }, &result);
        EXPECT_EQ(answers, std::vector<std::string>{text.size() > 4096 ? "refused 1" : "refused 17"}) << text.size();
    }
    std::remove(plan.c_str());
}

// The answers of the game's holds while step() runs on the plan `text`,
// one a line: a hold waits for its answer's removal, which a thread does.
std::string holdAnswers(const std::string &text, const std::function<void()> &step) {
    const std::string plan = (std::filesystem::current_path() / "plan.txt").string();
    const std::string held = plan + ".held";
    {
        std::ofstream file(plan);
        file << text;
    }
    std::remove(held.c_str());
    FeHoldOpen(plan.c_str());
    std::atomic<bool> stop{false};
    std::string answers;
    std::thread releaser([&] {
        while (!stop) {
            std::ifstream file(held);
            std::string answer;
            if (file && std::getline(file, answer) && !file.eof()) {
                file.close();
                std::remove(held.c_str());
                answers += (answers.empty() ? "" : "\n") + answer;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    step();
    stop = true;
    releaser.join();
    FeHoldClose();
    std::remove(plan.c_str());
    std::remove(held.c_str());
    return answers;
}

TEST_F(Program, AHoldsGroupsStandInTheTracedLineAsWholeWords) {
    struct Case {
        const char *line;
        const char *groups;
        bool holds;
    };
    const char *won = "pass 9 state 20 sub 1 phase 6 3 word 102 p0 1.00 6 3 energy 5 won 2";
    const Case cases[] = {
        {"pass 9 state 6 sub 1 item 1 players 2", "state 6, sub 1, item 1", true},
        {"pass 9 state 6 sub 1 item 11 players 2", "state 6, sub 1, item 1", false},
        {"pass 9 state 6 sub 10 item 1 players 2", "state 6, sub 1", false},
        {"pass 9 state 16 sub 1", "state 6, sub 1", false},
        {"pass 6 state 9 sub 1", "state 6", false},
        {won, "state 20, phase 6 3, word 102", true},
        {won, "state 20, phase 6 3, word 101", false},
        {won, "phase 6 5 | state 20, phase 6 4 | word 102", true},
        {won, "phase 6 5 | state 21, phase 6 3", false},
        {won, "phase 6", true},
        {"pass 9 state 13 sub 1 court 2 quiet", "state 13, sub 1, !quiet", false},
        {"pass 9 state 13 sub 1 court 2", "state 13, sub 1, !quiet", true},
        {"pass 9 state 13 sub 1 court 2", "state 13, !court 2", false},
        {"pass 9 state 13 sub 1 court 3", "state 13, !court 2 | state 12", true},
        // "6 3" stands in the line, but not after "phase".
        {"pass 9 state 20 sub 1 phase 1 0 p0 1.00 6 3 energy 5", "phase 6 3", false},
    };
    for (const Case &c : cases) {
        const std::string answer = holdAnswers(std::string("1 ") + c.groups + "\n", [&] { FeHoldPass(c.line, 9); });
        EXPECT_EQ(answer, c.holds ? "held 0 9" : "") << c.line << " / " << c.groups;
    }
}

TEST_F(Program, AHoldBetweenPassesStandsOnlyForTheNextRequestAndCountsNoPass) {
    // Passes 9 and 10 of the match's last screen with the match's loaded
    // court (FeHoldMoment) between them.
    const char *before = "pass 9 state 20 sub 0", *after = "pass 10 state 20 sub 0";
    struct Case {
        const char *plan;
        bool passes;  // the two passes around the moment, or the moment alone
        const char *answer;
    };
    const Case cases[] = {
        {"1 match loaded\n", false, "held 0 9"},
        {"1 match loaded\n", true, "held 0 9"},
        {"2 match loaded\n", false, ""},
        {"1 state 20\n1 match loaded\n", false, ""},
        {"1 state 20, sub 0, !phase | match loaded\n", false, "held 0 9"},
        {"2 state 20, sub 0\n", true, "held 0 10"},
        {"1 state 20, sub 0\n1 match loaded\n", true, "held 0 9\nheld 1 9"},
    };
    for (const Case &c : cases) {
        const std::string answers = holdAnswers(c.plan, [&] {
            if (c.passes) FeHoldPass(before, 9);
            FeHoldMoment("match loaded", 9);
            if (c.passes) FeHoldPass(after, 10);
        });
        EXPECT_EQ(answers, c.answer) << c.plan << (c.passes ? " around two passes" : " alone");
    }
}

TEST_F(Program, AWindowClosedBeforeTheSettingsAreReadKeepsTheSettingsFile) {
    // The player's file: another language, clock, keys and names than the
    // start-up values.
    FeSettings saved = {};
    saved.language = 3;
    saved.clockOption = 7;
    saved.gamesOption = 1;
    saved.paceOption = 2;
    saved.option9 = 250;
    for (int k = 0; k < 6; k++) saved.keys[0][k] = (RwUInt8)(40 + k), saved.keys[1][k] = (RwUInt8)(60 + k);
    std::snprintf(saved.names[0], FENAMESIZE, "%s", "Oriane");
    std::snprintf(saved.names[1], FENAMESIZE, "%s", "Tobiah");
    std::vector<uint8_t> bytes(FESETTINGSSIZE);
    FeSettingsEncode(&saved, bytes.data());
    auto readBack = []() {
        std::vector<uint8_t> got(FESETTINGSSIZE + 1);
        std::FILE *file = std::fopen("data/FEDATA.TAD", "rb");
        if (file == nullptr) return std::vector<uint8_t>{};
        got.resize(std::fread(got.data(), 1, got.size(), file));
        std::fclose(file);
        return got;
    };
    // The window closes in the pass that runs this state's step; from the
    // title on, the settings were read and the language changed since is
    // written.
    const struct {
        RwUInt8 state;
        bool written;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {5, true}};
    for (const auto &c : cases) {
        std::FILE *file = std::fopen("data/FEDATA.TAD", "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        host = HostRecord{};
        ASSERT_EQ(start(), 0);
        if (c.state > 0) {
            ASSERT_GT(runUntil(c.state, 0), 0) << (int)c.state;
        }
        if (c.written) FeLanguage = 1;
        RsGlobal.quit = 1;
        FeLoopPass();
        RsGlobal.quit = 0;
        EXPECT_EQ(FeLoopAlive, 0);
        FeShutDown();
        std::vector<uint8_t> expected = bytes;
        if (c.written) expected[0] = 1;
        EXPECT_EQ(readBack(), expected) << "closed in state " << (int)c.state;
    }
}

TEST_F(Program, AStartThatFailsSaysWhichStepInTheErrorLogAndEndsWithOne) {
    // A device dialog refused, or answered with a mode the engine has not:
    // the log names the step, then the end.
    const struct {
        RwInt32 refuseMode, videoMode;
        const char *step;
    } cases[] = {
        {1, -1, "start failed: device and mode dialog\n"},
        {0, 999, "start failed: video mode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        std::remove("ERRORLOG.LOG");
        static RwInt32 refuse, mode;
        refuse = c.refuseMode;
        mode = c.videoMode;
        FeHost.initInstance = [](void *, void *, RwChar *commandLine, RwInt32) -> RwInt32 {
            GWHeadlessConfig config = GWHeadlessDefaultConfig();
            config.refuseMode = refuse;
            config.videoMode = mode;
            GWHeadlessStart(&config, commandLine);
            return 0;
        };
        EXPECT_EQ(GameMain(nullptr, nullptr, nullptr, 1), 1);
        GWHeadlessStop();
        std::string log;
        if (std::FILE *file = std::fopen("ERRORLOG.LOG", "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, file) != nullptr) log += line;
            std::fclose(file);
        }
        EXPECT_NE(log.find(c.step), std::string::npos) << log;
        EXPECT_NE(log.find("start failed: no window, graphics engine or scene: the game ends with exit code 1\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(host.destroyed, 0);
    }
}

TEST_F(Program, NoSceneEndsAtOnce) {
    FeHost.initInstance = [](void *, void *, RwChar *, RwInt32) -> RwInt32 { return 0; };
    EXPECT_EQ(GameMain(nullptr, nullptr, nullptr, 1), 1);
    EXPECT_EQ(steps, std::vector<std::string>{"RsInitInstance"});
    EXPECT_EQ(host.destroyed, 0);
}

#endif  // KZ_GAME_FOLDER

}  // namespace
