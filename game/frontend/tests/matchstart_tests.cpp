// From the court's presentation through the versus screen into a match
// between two computer players and back to the main menu, and the story's
// bookkeeping after a win, on a generated game folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets.h"
#include "feloop.h"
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

#ifdef KZ_CONTENT_MAKE

namespace {

// The content tool's game folder, written once for these tests.
std::string gameFolder() {
    static std::string made;
    if (!made.empty()) return made;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kzmatchstart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    if (std::system((std::string(KZ_CONTENT_MAKE) + " " + dir.string() + " > /dev/null").c_str()) != 0) return "";
    made = dir.string();
    return made;
}

RwInt32 startHeadless(void *, void *, RwChar *commandLine, RwInt32) {
    GWHeadlessConfig config = GWHeadlessDefaultConfig();
    config.frameWorkMs = 20;
    GWHeadlessStart(&config, commandLine);
    GWFileInit();
    return 0;
}
RwInt32 stopHeadless(void) {
    GWHeadlessStop();
    return 0;
}
void noCursor(RwBool) {}

class MatchStart : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!gameFolder().empty()) std::filesystem::remove_all(gameFolder(), ignored);
    }
    void SetUp() override {
        std::string content = gameFolder();
        ASSERT_FALSE(content.empty()) << "the content tool failed";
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
        FeShutDown();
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
        FeCourtList[0] = CourtCatalogueCopy[0];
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

private:
    gametest::ScratchFolder *folder_ = nullptr;
};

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
    // The whole match in the next pass.
    RwReal playedBefore = SaveRecord.totalPlayTime;
    FeLoopPass();
    EXPECT_GT(SaveRecord.totalPlayTime, playedBefore);
    EXPECT_EQ(FeState, 6);
    EXPECT_EQ(FeSubState, 0);
    EXPECT_EQ(FeInputMode, 1);
    EXPECT_GE(FeLight, 0);
    EXPECT_EQ(CpuControlled[0], 1);
}

}  // namespace

#endif  // KZ_CONTENT_MAKE
