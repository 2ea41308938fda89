// From the court's presentation through the versus screen into a match
// between two computer players and back to the main menu, and the story's
// bookkeeping after a win, on a generated game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "assets.h"
#include "feloop.h"
#include "femenu.h"
#include "fescreens.h"
#include "festory.h"
#include "fetables.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "gamefiles.h"
#include "gametest.h"
#include "match.h"
#include "soundcues.h"
#include "spritetext.h"

#ifdef KZ_GAME_FOLDER

namespace {

// The build's game folder.
std::string gameFolder() { return KZ_GAME_FOLDER; }

// The files the program opened through the file layer and the engine's
// file interface from its start to its end, and those it wrote.
struct OpenedFiles {
    std::vector<std::string> opened, written, failed;
};
OpenedFiles programFiles;
gametest::FileOpenLog *fileLayerLog = nullptr;
gametest::EngineFileLog *engineFileLog = nullptr;

RwInt32 startHeadless(void *, void *, RwChar *commandLine, RwInt32) {
    GWHeadlessConfig config = GWHeadlessDefaultConfig();
    config.frameWorkMs = 100;
    GWHeadlessStart(&config, commandLine);
    GWFileInit();
    programFiles = OpenedFiles{};
    fileLayerLog = new gametest::FileOpenLog();
    engineFileLog = new gametest::EngineFileLog();
    return 0;
}
RwInt32 stopHeadless(void) {
    if (fileLayerLog != nullptr) {
        programFiles.opened = fileLayerLog->Names();
        programFiles.written = fileLayerLog->Written();
        programFiles.failed = fileLayerLog->Failed();
        for (const std::string &name : engineFileLog->Opened()) programFiles.opened.push_back(name);
        for (const std::string &name : engineFileLog->Written()) programFiles.written.push_back(name);
        for (const std::string &name : engineFileLog->Failed()) programFiles.failed.push_back(name);
        delete engineFileLog;
        delete fileLayerLog;
        engineFileLog = nullptr;
        fileLayerLog = nullptr;
    }
    GWHeadlessStop();
    return 0;
}
void noCursor(RwBool) {}

class MatchStart : public ::testing::Test {
protected:
    void SetUp() override {
        std::string content = gameFolder();
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(content) / "data")) << content;
        folder_ = new gametest::ScratchFolder();
        for (const char *sub : {"models", "textures", "sfx", "music"}) {
            std::filesystem::create_directory_symlink(std::filesystem::path(content) / sub, sub);
        }
        std::filesystem::copy(std::filesystem::path(content) / "data", "data");
        FeHost = FeHostTable{startHeadless, stopHeadless, noCursor};
        FeProgramReset();
        ASSERT_TRUE(FeStartUp(nullptr, nullptr, nullptr, 1));
        // The title's way to the menu has built the front end's scene.
        ASSERT_GT(runUntil(5, 1, 3000), 0);
        FeClockOption = 0;
        FeGamesOption = 0;
    }
    void TearDown() override {
        unsetenv("KZ_TEST_CPU0");
        if (!shutDown_) FeShutDown();
        FeHost = FeDefaultHost();
        delete folder_;
    }
    static int runUntil(RwUInt8 state, RwUInt8 sub, int limit) {
        for (int pass = 1; pass <= limit; pass++) {
            FeLoopPass();
            if (FeState == state && FeSubState == sub) return pass;
        }
        return -1;
    }
    // What the court and character selections leave: the first court,
    // characters from the list for both players, the mode.
    static void select(RwUInt8 mode) {
        GameMode = mode;
        DataScanCourts();
        for (const CourtEntry &court : CourtCatalogueCopy) {
            if (court.number == 0) continue;
            FeCourtList[0] = court;
            break;
        }
        FeCourtIndex = 0;
        DataLoadCourt();
        DataScanCharacters();
        FeBuildCharacterList();
        FeCharIndex[0] = 0;
        FeCharIndex[1] = 1;
        PlayerRecord[0].charId = FeCharacterList[0].number;
        PlayerRecord[1].charId = FeCharacterList[1].number;
        CpuControlled[1] = 1;
        FeState = 22;
        FeSubState = 0;
    }

    // Presses `flag` for one pass, then runs passes until `state` reaches
    // sub-state `sub`.
    static void walk(RwUInt8 flag, RwUInt8 state, RwUInt8 sub = 1) {
        MenuInput[flag] = 1;
        FeLoopPass();
        ASSERT_GT(runUntil(state, sub, 3000), 0) << "to state " << (int)state;
    }
    bool shutDown_ = false;

private:
    gametest::ScratchFolder *folder_ = nullptr;
};

std::vector<uint8_t> fileBytes(const std::string &name);

// A file of the data folder by its name in any case.
std::vector<uint8_t> dataFile(const std::string &name) {
    for (const auto &entry : std::filesystem::directory_iterator("data")) {
        std::string found = entry.path().filename().string();
        if (found.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size(); i++) same = same && std::toupper(found[i]) == std::toupper(name[i]);
        if (same) return fileBytes(entry.path().string());
    }
    return {};
}

TEST_F(MatchStart, PresentationVersusAndAComputerMatchLeadBackToTheMenu) {
    select(1);
    setenv("KZ_TEST_CPU0", "1", 1);
    FeLoopPass();
    ASSERT_EQ(FeSubState, 1);
    EXPECT_GE(AdLayout.billboards[0].sprite, 0);
    EXPECT_EQ(AdLayout.texts[2].textHandle >= 0, AdLayout.billboardCount == 2);
    // Five seconds of presentation, then the closing wipe.
    RwReal seconds = 0.0f;
    while (FeState == 22 && FeSubState == 1 && seconds < 60.0f) {
        FeLoopPass();
        seconds += FrameTime;
    }
    ASSERT_EQ(FeSubState, 2);
    EXPECT_GE(seconds, 5.0f);
    EXPECT_LT(seconds, 5.0f + 2.0f * FrameTime);
    EXPECT_EQ(FeNextState, 19);
    ASSERT_GT(runUntil(19, 0, 500), 0);
    EXPECT_EQ(FeMatchStart.logoObject, -1);
    // The versus screen: two seconds, four loading passes, no wipe.
    ASSERT_GT(runUntil(19, 2, 1000), 0);
    int loading = 0;
    while (FeSubState == 2 && loading < 10) {
        FeLoopPass();
        loading++;
    }
    EXPECT_EQ(loading, 4);
    EXPECT_EQ(FeSubState, 3);
    EXPECT_EQ(FeWipe.mode == 1, false);
    FeLoopPass();
    ASSERT_EQ(FeState, 20);
    EXPECT_EQ(FeMatchStart.pictures[0], -1);
    EXPECT_EQ(FeMatchStart.names[1], -1);
    // The whole match in the next pass; the trace has a line for each of
    // its frames, with the phase.
    std::string traceName =
        testing::TempDir() + "kzfrontend-match-trace-" + std::to_string(std::random_device{}()) + ".txt";
    std::remove(traceName.c_str());
    setenv("KZ_TRACE", traceName.c_str(), 1);
    FeTraceOpen();
    unsetenv("KZ_TRACE");
    RwUInt32 passesBefore = FePassCount;
    RwReal playedBefore = SaveRecord.totalPlayTime;
    FeLoopPass();
    FeTraceClose();
    EXPECT_GT(SaveRecord.totalPlayTime, playedBefore);
    std::vector<int> phases;  // each phase as it begins
    int lines = 0, matchFrames = 0, loserWord = -1;
    if (std::FILE *trace = std::fopen(traceName.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, trace) != nullptr) {
            lines++;
            const char *at = std::strstr(line, " phase ");
            if (at == nullptr) continue;
            EXPECT_NE(std::strstr(line, " state 20 "), nullptr) << line;
            EXPECT_NE(std::strstr(line, " p0 "), nullptr) << line;
            matchFrames++;
            int phase = std::atoi(at + 7);
            if (phases.empty() || phases.back() != phase) phases.push_back(phase);
            const char *word = std::strstr(line, " word ");
            if (std::strstr(line, " phase 6 3 ") != nullptr && word != nullptr) loserWord = std::atoi(word + 6);
        }
        std::fclose(trace);
    }
    std::remove(traceName.c_str());
    EXPECT_GT(matchFrames, 100);
    // The match's frames, its last frame (the run flag down) and the front
    // end's own pass.
    EXPECT_EQ(lines, matchFrames + 2);
    EXPECT_EQ(FePassCount - passesBefore, (RwUInt32)lines);
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(phases.front(), 0);
    EXPECT_EQ(phases[1], 1);
    EXPECT_EQ(phases.back(), 6);
    // The word over the loser's close-up names no winner.
    EXPECT_EQ(loserWord, 102);
    for (int phase : phases) EXPECT_TRUE(phase == 0 || phase == 1 || phase == 4 || phase == 5 || phase == 6) << phase;
    EXPECT_EQ(FeState, 6);
    EXPECT_EQ(FeSubState, 0);
    EXPECT_EQ(FeInputMode, 1);
    EXPECT_GE(FeLight, 0);
    EXPECT_EQ(CpuControlled[0], 1);
}

// What the engine library and the engine hold.
struct Tables {
    int models = 0, objects = 0, cameras = 0, lights = 0, textures = 0, sprites = 0, clumps = 0, animated = 0;
    bool operator==(const Tables &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Tables &t) {
    return out << "models " << t.models << " objects " << t.objects << " cameras " << t.cameras << " lights "
               << t.lights << " textures " << t.textures << " sprites " << t.sprites << " clumps " << t.clumps
               << " animated " << t.animated;
}

Tables tables() {
    Tables t;
    for (const GWModel &m : GWModelTable) t.models += m.clump != nullptr;
    for (const GWObject &o : GWObjectTable) t.objects += o.clump != nullptr;
    for (const GWCamera &c : GWCameraTable) t.cameras += c.camera != nullptr;
    for (const GWLight &l : GWLightTable) t.lights += l.light != nullptr;
    for (GWTexId i = 0; i < GWTEXMAX; i++) t.textures += GWTexGet(i) != nullptr;
    for (GWSprId i = 0; i < GWSPRMAX; i++) t.sprites += GWSprGet(i) != nullptr;
    t.clumps = gametest::LiveClumps();
    t.animated = GWAnimClumpCount();
    return t;
}

// Passes of state 21 alone, confirming whenever a picture waits, until it
// hands over; the pictures it showed.
struct Bookkeeping {
    int freedPictures = 0;
    int gotoPictures = 0;
    size_t freedNameGlyphs = 0;  // of the name shown over the freed picture
};

Bookkeeping runBookkeeping() {
    Bookkeeping seen;
    FeState = 21;
    FeSubState = 0;
    for (int pass = 0; pass < 2000 && FeState == 21; pass++) {
        FrameTime = 0.05f;
        FeWipeUpdate();
        FeState21();
        if (FeMatchStart.freedPicture >= 0 && FeStep == 2) {
            seen.freedPictures++;
            if (const TextObject *name = TextGet(FeMatchStart.freedName)) {
                for (const TextGlyph &glyph : name->glyphs) seen.freedNameGlyphs += glyph.sprite >= 0;
            }
            MenuInput[MENU_CONFIRM] = 1;
        }
        if (FeMatchStart.gotoPicture >= 0 && FeSubState == 3 && FeStep == 1) {
            seen.gotoPictures++;
            MenuInput[MENU_CONFIRM] = 1;
        }
    }
    return seen;
}

std::vector<uint8_t> fileBytes(const std::string &name) {
    std::FILE *f = std::fopen(name.c_str(), "rb");
    std::vector<uint8_t> bytes;
    if (f == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
    std::fclose(f);
    return bytes;
}

std::string characterFile(RwUInt16 index) {
    char name[32];
    std::snprintf(name, sizeof name, "data/P%04u.TAD", index);
    return name;
}

// A name the program opened (relative to the current folder, which stands
// for the game folder), relative to the game folder with '/' between folders.
std::string folderName(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string here = std::filesystem::current_path().string() + "/";
    if (name.compare(0, here.size(), here) == 0) name.erase(0, here.size());
    return std::filesystem::path(name).lexically_normal().generic_string();
}

// Names compare as the game's file system does, in any case.
std::string lowerCase(std::string name) {
    for (char &c : name) c = (char)std::tolower((unsigned char)c);
    return name;
}

// The name without its extension.
std::string stem(const std::string &name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && name.find('/', dot) == std::string::npos ? name.substr(0, dot) : name;
}

// The lower-case names `kzcontent-make --check` lists for the game folder
// (textures by name alone, in whichever picture format they come); the
// check's exit status in `status`.
std::set<std::string> checkedNames(int *status) {
    std::set<std::string> names;
    const std::string command = std::string(KZ_CONTENT_MAKE) + " --check " + gameFolder() + " 2>/dev/null";
    std::FILE *out = popen(command.c_str(), "r");
    if (out == nullptr) {
        *status = -1;
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        std::string name = line;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        names.insert(lowerCase(name));
    }
    *status = pclose(out);
    return names;
}

TEST_F(MatchStart, TheWholeFrontEndFromTheTitleToTheEnd) {
    setenv("KZ_TEST_CPU0", "1", 1);
    std::vector<uint8_t> saveBefore = dataFile("VXLData.tad");
    ProgressRecord before = {};
    ProgressDecode(saveBefore.data(), saveBefore.size(), &before);
    walk(MENU_CONFIRM, 6);
    // One player against the computer, then the free match.
    walk(MENU_LEFT, 6);
    walk(MENU_CONFIRM, 13);
    while (FeCourtList[FeCourtIndex].number == DATAGOTOCOURT) walk(MENU_LEFT, 13);
    walk(MENU_CONFIRM, 12);
    for (int press = 0; press < 4 && FeState == 12; press++) {
        MenuInput[MENU_CONFIRM] = 1;
        for (int pass = 0; pass < 200 && FeState == 12; pass++) FeLoopPass();
    }
    ASSERT_EQ(FeState, 22);
    ASSERT_GT(runUntil(20, 0, 3000), 0);
    FeLoopPass();
    EXPECT_EQ(CpuControlled[0], 1);
    EXPECT_EQ(CpuControlled[1], 1);
    RwReal matchTime = ClockGetTotalTime();
    ASSERT_EQ(FeState, 6);
    ASSERT_GT(runUntil(6, 1, 3000), 0);
    // Gallery, options with the clock changed, controls with a key rebound,
    // credits; each back to the menu.
    // The menu comes back on its first item.
    auto open = [](int item, RwUInt8 state, RwUInt8 sub = 1) {
        for (int i = 0; i < item; i++) walk(MENU_DOWN, 6);
        EXPECT_EQ(FeMenuItem, item);
        walk(MENU_CONFIRM, state, sub);
    };
    open(2, 14);
    walk(MENU_BACK, 6);
    open(3, 16);
    RwUInt16 clock = FeClockOption;
    walk(MENU_RIGHT, 16);
    RwUInt16 changed = FeClockOption;
    EXPECT_NE(changed, clock);
    walk(MENU_BACK, 6);
    open(4, 17);
    walk(MENU_DOWN, 17);
    FeLastKey = 44;
    FeLoopPass();
    FeLastKey = 30;
    FeLoopPass();
    EXPECT_EQ(PlayerRecord[0].keys.keys[0], 30);
    walk(MENU_BACK, 6);
    open(5, 18);
    walk(MENU_BACK, 6);
    open(6, 23, 0);
    for (int pass = 0; pass < 3000 && FeRunFlag == 1; pass++) FeLoopPass();
    ASSERT_EQ(FeRunFlag, 0);
    FeShutDown();
    shutDown_ = true;

    std::vector<uint8_t> settings = dataFile("FEDATA.TAD");
    ASSERT_GT(settings.size(), 20u);
    EXPECT_EQ(settings[6] | (settings[7] << 8), changed);
    EXPECT_EQ(settings[14], 30);
    ProgressRecord after = {};
    std::vector<uint8_t> saveAfter = dataFile("VXLData.tad");
    ASSERT_TRUE(ProgressDecode(saveAfter.data(), saveAfter.size(), &after));
    EXPECT_GT(matchTime, 0.0f);
    EXPECT_NEAR(after.totalPlayTime, before.totalPlayTime + matchTime, 1.0f);

    // Every file the game opened is one the check lists and the game folder
    // holds. The files it writes (settings, status and saved progress,
    // through temporary files of the same names) are its own.
    int status = 0;
    const std::set<std::string> listed = checkedNames(&status);
    EXPECT_EQ(status, 0);
    ASSERT_GT(listed.size(), 500u);
    std::set<std::string> own;
    for (const std::string &name : programFiles.written) own.insert(lowerCase(stem(folderName(name))));
    EXPECT_EQ(own, (std::set<std::string>{"data/fedata", "data/status", "data/vxldata"}));
    // Opens that worked less failed ones, by name in any case, and a spelling.
    std::map<std::string, std::pair<int, std::string>> opens;
    for (const std::string &name : programFiles.opened) {
        auto &entry = opens[lowerCase(folderName(name))];
        entry.first++;
        entry.second = folderName(name);
    }
    for (const std::string &name : programFiles.failed) opens[lowerCase(folderName(name))].first--;
    std::set<std::string> foundStems;
    int found = 0;
    for (const auto &[file, opened] : opens) {
        if (opened.first <= 0 || own.count(stem(file)) != 0) continue;
        found++;
        foundStems.insert(stem(file));
        EXPECT_TRUE(listed.count(file) != 0 || listed.count(stem(file)) != 0)
            << "the game opened " << opened.second << ", which the check does not list";
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(gameFolder()) / opened.second))
            << opened.second << " is not in the game folder";
    }
    // A name that did not open is a picture tried under another extension
    // first, or a missing file.
    for (const auto &[file, opened] : opens) {
        if (opened.first > 0 || own.count(stem(file)) != 0) continue;
        EXPECT_EQ(foundStems.count(stem(file)), 1u) << "the game could not open " << file;
    }
    // The walk reaches the front end's, a court's and the characters' files.
    EXPECT_GT(found, 100);
}

// The story match's loser: each game in play ends at once with its energy
// at 1, and the won match's last screens are left by player 1's button.
RwUInt8 storyLoser = 1;
void decideStoryMatch(void) {
    if (Match.now.phase == 1) HudEnergy(4, storyLoser, 1);
    if (Match.now.phase == 6 && Match.now.subPhase >= 4) PlayerRecord[1].input[4] = 1;
}

TEST_F(MatchStart, AStoryMatchWonByPlayerZeroHandsOverToTheWinAndALostOneRecordsNothing) {
    for (RwUInt8 loser : {0, 1}) {
        SCOPED_TRACE(loser == 1 ? "player 0 wins" : "player 0 loses");
        select(0);
        RwUInt8 court = (RwUInt8)CourtParams.courtNumber;
        ASSERT_LT(court, STORYCOURTS);
        StoryStatus[court] = 0;
        std::memset(&SaveRecord, 0, sizeof SaveRecord);
        ASSERT_GT(runUntil(20, 0, 5000), 0);
        storyLoser = loser;
        MatchFrameHook = decideStoryMatch;
        FeLoopPass();  // the whole match
        MatchFrameHook = nullptr;
        EXPECT_EQ(HudGetWon(loser ^ 1), 3);
        if (loser == 1) {
            ASSERT_EQ(FeState, 21);
            runBookkeeping();
            EXPECT_EQ(SaveRecord.entryCount, 1u);
            EXPECT_GT(SaveRecord.entries[0].bestTime, 0.0f);
            EXPECT_EQ(StoryStatus[court], StoryUnlockEntry(1) != 0 ? 1 : 0);
        } else {
            EXPECT_EQ(FeState, 6);
            EXPECT_EQ(SaveRecord.entryCount, 0u);
            EXPECT_EQ(StoryStatus[court], 0);
            ASSERT_GT(runUntil(6, 1, 5000), 0);
        }
    }
}

// A key pressed once, through the input devices, from the next pump turn.
void pressKey(RwUInt8 scanCode) {
    GWHeadlessFrame frames[2] = {};
    frames[0].keys[scanCode] = 0x80;
    GWHeadlessSetScript(frames, 2);
}

constexpr RwUInt8 kReturn = 0x1C, kBackspace = 0x0E, kEscape = 0x01;
// keyInTurns' last turn of a key held on to the script's end.
constexpr int kHeldOn = 8;

// The match's games end at once; a key is pressed once its play has begun.
RwUInt8 keyInPlay = 0;
void pressInPlayAndDecide(void) {
    if (Match.now.phase == 1 && keyInPlay != 0) {
        pressKey(keyInPlay);
        keyInPlay = 0;
        return;
    }
    decideStoryMatch();
}

TEST_F(MatchStart, TheMenuAfterAMatchActsOnNoKeyPressedBeforeItsEnd) {
    // Return while the match is played, Return, Backspace or Escape on the
    // versus screen before it: the menu that follows the match shows and
    // waits.
    const struct {
        const char *when;
        RwUInt8 key;
        bool inPlay;
    } cases[] = {
        {"Return in play", kReturn, true},
        {"Return on the versus screen", kReturn, false},
        {"Backspace on the versus screen", kBackspace, false},
        {"Escape on the versus screen", kEscape, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        select(1);
        storyLoser = 1;
        ASSERT_GT(runUntil(19, 1, 5000), 0);
        if (!c.inPlay) pressKey(c.key);
        ASSERT_GT(runUntil(20, 0, 5000), 0);
        keyInPlay = c.inPlay ? c.key : 0;
        MatchFrameHook = pressInPlayAndDecide;
        FeLoopPass();  // the whole match
        MatchFrameHook = nullptr;
        EXPECT_EQ(keyInPlay, 0);
        EXPECT_GT(HudGetWon(0), HudGetWon(1));
        ASSERT_EQ(FeState, 6);
        // Ten seconds of the menu without a key.
        for (int pass = 0; pass < 100; pass++) FeLoopPass();
        EXPECT_EQ(FeState, 6);
        EXPECT_EQ(FeSubState, 1);
        EXPECT_EQ(FeMenuItem, 0);
        for (RwUInt8 flag : MenuInput) EXPECT_EQ(flag, 0);
    }
}

TEST_F(MatchStart, AKeyPressedAsACountdownChoosesIsNotTheNextScreens) {
    // Backspace pressed as the court selection's countdown chooses reaches
    // the game while the court screen closes: the character selection
    // opens and stays.
    walk(MENU_CONFIRM, 6);
    walk(MENU_CONFIRM, 13);
    while (FeCourtList[FeCourtIndex].number == DATAGOTOCOURT) walk(MENU_LEFT, 13);
    ASSERT_GT(runUntil(13, 2, 1000), 0);
    EXPECT_EQ(FeNextState, 12);
    pressKey(kBackspace);
    ASSERT_GT(runUntil(12, 1, 1000), 0);
    for (int pass = 0; pass < 50; pass++) FeLoopPass();
    EXPECT_EQ(FeState, 12);
    EXPECT_EQ(FeChoosingPlayer, 0);
}

// One key in the pump turns from the next one on: down in the turns from
// `first` to `last` (counted from 0), up in the others; held on when
// `last` is the script's end.
void keyInTurns(RwUInt8 scanCode, int first, int last) {
    std::vector<GWHeadlessFrame> frames((size_t)std::max(first, last) + 2);
    for (int turn = first; turn <= last; turn++) frames[(size_t)turn].keys[scanCode] = 0x80;
    if (last == kHeldOn) frames.back().keys[scanCode] = 0x80;
    GWHeadlessSetScript(frames.data(), (RwInt32)frames.size());
}

TEST_F(MatchStart, TheMenuAfterAMatchTakesOnlyPressesMadeOnceItWasDrawn) {
    // The pass that ends a match loads the front end's scene and music;
    // the menu is built on the next pass and drawn first on the one after.
    // A press read on its build pass or on the first pass after it was made
    // before the player could see the menu, and a key held since then needs
    // a new press. A press read on the pass after those is the menu's.
    const struct {
        const char *when;
        RwUInt8 key;
        int first, last;  // turns from the menu's build pass, keyInTurns'
        RwUInt8 leadsTo;  // 6: the menu stays
    } cases[] = {
        {"Return read on the build pass", kReturn, 0, 0, 6},
        {"Backspace read on the build pass", kBackspace, 0, 0, 6},
        {"Return read on the first pass after it", kReturn, 1, 1, 6},
        {"Backspace read on the first pass after it", kBackspace, 1, 1, 6},
        {"Return held from the build pass on", kReturn, 0, kHeldOn, 6},
        {"Backspace held from the first pass after it on", kBackspace, 1, kHeldOn, 6},
        {"Backspace pressed once the menu was drawn", kBackspace, 2, 2, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        select(1);
        storyLoser = 1;
        ASSERT_GT(runUntil(20, 0, 5000), 0);
        MatchFrameHook = decideStoryMatch;
        FeLoopPass();  // the whole match and the front end's loads
        MatchFrameHook = nullptr;
        ASSERT_EQ(FeState, 6);
        ASSERT_EQ(FeSubState, 0);
        keyInTurns(c.key, c.first, c.last);
        for (int pass = 0; pass < 100; pass++) FeLoopPass();
        EXPECT_EQ(FeState, c.leadsTo);
        EXPECT_EQ(FeSubState, 1);
        if (c.leadsTo != 6) continue;
        EXPECT_EQ(FeMenuItem, 0);
        for (RwUInt8 flag : MenuInput) EXPECT_EQ(flag, 0);
    }
}

// The match's frame in which its pause menu or its overlay opened (which
// ends it here: nothing would close them), 0 while neither did; the pump
// turn of its first frame; and whether the game read the watched key from
// the pass into the match on.
int matchFrames = 0, matchPausedIn = 0, firstFrameTurn = -1;
RwUInt8 watchedKey = 0;
bool keyRead = false;
void watchPauseAndDecide(void) {
    if (matchFrames++ == 0) firstFrameTurn = GWHeadlessTurns();
    keyRead = keyRead || FeKeyEdgesSeen[GWUSRIKeyFromCode(watchedKey)] == 1;
    if (Match.now.phase == 2 || Match.now.phase == 3 || Match.paused != 0 || Match.overlay != 0) {
        matchPausedIn = matchFrames;
        Match.runFlag = 0;
        return;
    }
    decideStoryMatch();
}

TEST_F(MatchStart, TheMatchTakesOnlyPressesMadeOnceItsFirstFrameWasOnView) {
    // The pass into the match pumps once (turn 0) before its loads; the
    // frame that settles its clock after its court, players and music were
    // loaded reads turn 1, its first frame turn 2. Escape (the pause menu)
    // or P (the overlay) read by either was pressed before the court was
    // on view, and so may one read by the first poll after its first frame
    // was drawn; a key held since then needs a new press. The match plays
    // through unpaused. A press read by its second frame is the match's.
    constexpr RwUInt8 kOverlayKey = 0x19;
    const struct {
        const char *when;
        RwUInt8 key;
        int first, last;    // keyInTurns' turns from the pass into the match
        int pausedIn;       // the frame whose key opened the menu, 0: none
    } cases[] = {
        {"Escape read as the match settles its clock", kEscape, 1, 1, 0},
        {"Escape read by its first frame", kEscape, 2, 2, 0},
        {"P read by its first frame", kOverlayKey, 2, 2, 0},
        {"Escape held from its load on", kEscape, 1, kHeldOn, 0},
        {"Escape held from its first frame on", kEscape, 2, kHeldOn, 0},
        {"Escape read by its second frame", kEscape, 3, 3, 2},
        {"P read by its second frame", kOverlayKey, 3, 3, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        select(1);
        storyLoser = 1;
        ASSERT_GT(runUntil(20, 0, 5000), 0);
        const RwInt32 turnsBefore = GWHeadlessTurns();
        keyInTurns(c.key, c.first, c.last);
        std::memset(FeKeyEdgesSeen, 0, sizeof FeKeyEdgesSeen);
        matchFrames = matchPausedIn = 0;
        // A case before may have ended its match here with the overlay
        // open, which no game's match can: the overlay stands still until
        // its key closes it.
        Match.overlay = 0;
        firstFrameTurn = -1;
        watchedKey = c.key;
        keyRead = false;
        MatchFrameHook = watchPauseAndDecide;
        FeLoopPass();
        MatchFrameHook = nullptr;
        EXPECT_EQ(firstFrameTurn - turnsBefore - 1, 2) << "the match's first frame is not turn 2";
        EXPECT_TRUE(keyRead) << "the game never read the key";
        EXPECT_EQ(matchPausedIn, c.pausedIn);
        if (c.pausedIn == 0) {
            EXPECT_GT(HudGetWon(0), HudGetWon(1));
        }
        EXPECT_EQ(FeState, 6);
        ASSERT_GT(runUntil(6, 1, 5000), 0);
    }
}

TEST_F(MatchStart, TheComputerSeamPlaysPlayerZeroInAStoryMatch) {
    setenv("KZ_TEST_CPU0", "1", 1);
    select(0);
    ASSERT_GT(runUntil(20, 0, 5000), 0);
    FeLoopPass();
    EXPECT_EQ(CpuControlled[0], 1);
    // The match was played to its end, won by one of the two.
    EXPECT_NE(HudGetWon(0), HudGetWon(1));
}

TEST_F(MatchStart, MatchAfterMatchLeavesNothingBehind) {
    setenv("KZ_TEST_CPU0", "1", 1);
    Tables first;
    for (int match = 0; match < 20; match++) {
        select(1);
        ASSERT_GT(runUntil(6, 0, 20000), 0) << match;
        if (match == 0) first = tables();
        else ASSERT_EQ(tables(), first) << match;
    }
}

TEST_F(MatchStart, StoryWinFreesTheBeatenCharacterRecordsItAndCountsTheWin) {
    select(0);
    RwUInt8 court = (RwUInt8)CourtParams.courtNumber;
    ASSERT_LT(court, STORYCOURTS);
    StoryStatus[court] = 0;
    RwUInt16 beaten = StoryUnlockEntry(0);
    ASSERT_NE(beaten, 0);
    // The beaten character is locked in the game folder.
    CharacterCatalogue[beaten].locked = 1;
    std::vector<uint8_t> before = fileBytes(characterFile(beaten));
    ASSERT_GT(before.size(), 162u);
    before[162] = 'N';
    {
        std::FILE *f = std::fopen(characterFile(beaten).c_str(), "wb");
        std::fwrite(before.data(), 1, before.size(), f);
        std::fclose(f);
    }
    std::memset(&SaveRecord, 0, sizeof SaveRecord);
    RwBool further = StoryUnlockEntry(1) != 0;
    Bookkeeping seen = runBookkeeping();
    EXPECT_EQ(seen.freedPictures, 1);
    EXPECT_EQ(seen.freedNameGlyphs, strnlen(CharacterCatalogue[beaten].displayName, DATANAMESIZE));
    EXPECT_EQ(fileBytes(characterFile(beaten))[162], 'Y');
    EXPECT_EQ(SaveRecord.entryCount, 1u);
    EXPECT_EQ(SaveRecord.entries[0].characterId, beaten);
    EXPECT_EQ(SaveRecord.entries[0].beatenBy, 0);
    EXPECT_EQ(FeState, further ? 12 : 13);
    EXPECT_EQ(FeSubState, 0);
    EXPECT_EQ(FeMatchStart.freedPicture, -1);
    EXPECT_EQ(FeMatchStart.lockPicture, -1);
    EXPECT_EQ(FeMatchStart.freedName, -1);
    // The win is counted and the status written.
    RwUInt8 counted = StoryStatus[court];
    EXPECT_EQ(counted, further ? 1 : 0);
    StatusRead();
    EXPECT_EQ(StoryStatus[court], counted);
}

TEST_F(MatchStart, AnUnwritableCharacterFileShowsNoPictureAndStillRecords) {
    select(0);
    RwUInt8 court = (RwUInt8)CourtParams.courtNumber;
    StoryStatus[court] = 0;
    RwUInt16 beaten = StoryUnlockEntry(0);
    ASSERT_NE(beaten, 0);
    CharacterCatalogue[beaten].locked = 1;
    std::remove(characterFile(beaten).c_str());
    std::memset(&SaveRecord, 0, sizeof SaveRecord);
    Bookkeeping seen = runBookkeeping();
    EXPECT_EQ(seen.freedPictures, 0);
    EXPECT_EQ(SaveRecord.entryCount, 1u);
    EXPECT_EQ(SaveRecord.entries[0].characterId, beaten);
}

// A story match on the story's last court (select(0)) won against its
// last opponent, already free: the bookkeeping shows no freed character
// and then the picture that leads to the courts.
void lastCourtOfTheStory(void) {
    // The last opponent of a court whose next court does not exist.
    for (RwUInt16 &entry : CourtParams.unlockTable) entry = 0;
    CourtParams.unlockTable[0] = 1;
    CourtParams.nextCourt = 98;
    StoryStatus[(RwUInt8)CourtParams.courtNumber] = 0;
    CharacterCatalogue[1].locked = 0;
}

TEST_F(MatchStart, TheLastCourtOfTheStoryWaitsOnItsPictureBeforeTheCourts) {
    select(0);
    lastCourtOfTheStory();
    Bookkeeping seen = runBookkeeping();
    EXPECT_EQ(seen.freedPictures, 0);
    EXPECT_EQ(seen.gotoPictures, 1);
    EXPECT_EQ(FeState, 13);
    EXPECT_EQ(FeMatchStart.gotoPicture, -1);
}

TEST_F(MatchStart, TheLastCourtsPictureTakesOnlyPressesMadeOnceItWasDrawn) {
    // The picture is a screen the bookkeeping's state shows in a later
    // step, not as it starts. A Return read on its build pass or on the
    // first pass after it was pressed before the player could see it: the
    // picture waits. One read on the pass after those is its own.
    const struct {
        const char *when;
        int turn;  // from the picture's build pass
        bool waits;
    } cases[] = {
        {"Return read on the build pass", 0, true},
        {"Return read on the first pass after it", 1, true},
        {"Return pressed once the picture was drawn", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        select(0);
        lastCourtOfTheStory();
        FeState = 21;
        FeSubState = 0;
        FeLoopPass();  // the bookkeeping, with nobody freed
        ASSERT_EQ(FeState, 21);
        ASSERT_EQ(FeSubState, 3);
        ASSERT_EQ(FeStep, 0);
        keyInTurns(kReturn, c.turn, c.turn);
        if (c.waits) {
            for (int pass = 0; pass < 50; pass++) FeLoopPass();
            EXPECT_EQ(FeState, 21);
            EXPECT_EQ(FeStep, 1);
            EXPECT_GE(FeMatchStart.gotoPicture, 0);
            // A confirm now leads on, and frees the picture.
            MenuInput[MENU_CONFIRM] = 1;
        }
        EXPECT_GT(runUntil(13, 1, 100), 0);
        EXPECT_EQ(FeMatchStart.gotoPicture, -1);
    }
}

}  // namespace

#endif  // KZ_GAME_FOLDER
