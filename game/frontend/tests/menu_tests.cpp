// The main menu, the game mode passes and the court and character
// selections, driven pass by pass on the headless overlay with lists the
// tests fill.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "feloop.h"
#include "femenu.h"
#include "fescreens.h"
#include "fetables.h"
#include "fetest.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "gamefiles.h"
#include "gametest.h"
#include "match.h"
#include "player.h"
#include "soundcues.h"
#include "spritetext.h"

namespace {

// Fixture for tests that drive the front end through its globals: a test raises flags in
// MenuInput, runs passes and reads the resulting state, indices and records. Because those globals
// outlive a test, SetUp puts the ones used here back to known values, with three courts, three
// characters and game mode 1.
class Menu : public fetest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        std::memset(CpuControlled, 0, sizeof CpuControlled);
        std::memset(PlayerRecord, 0, sizeof PlayerRecord);
        // -1 marks a slot without a text, which the test with no open courts relies on.
        for (RwInt32 &t : FeTexts) t = -1;
        FeLanguage = 0;
        for (int entry = 0; entry < LANGENTRIES; entry++) {
            std::snprintf(LangTextTable[0][entry], LANGSLOTSIZE, "E%d", entry);
        }
        FeTwoPlayers = 1;
        GameMode = 1;
        courts({3, 5, 8});
        characters({4, 6, 990});
    }
    // Replaces the whole court list. Number 3 gives the name "Court3" and the texture "C03_FE"; an
    // empty list leaves the count at 0.
    static void courts(std::initializer_list<RwUInt16> numbers) {
        std::memset(FeCourtList, 0, sizeof FeCourtList);
        FeCourtCount = 0;
        for (RwUInt16 n : numbers) {
            CourtEntry &c = FeCourtList[FeCourtCount++];
            c.number = n;
            std::snprintf(c.courtName, sizeof c.courtName, "Court%d", n);
            std::snprintf(c.pictureTexture, sizeof c.pictureTexture, "C%02d_FE", n);
        }
    }
    // Entries past the new count keep their old contents, so only the count bounds the list.
    static void characters(std::initializer_list<RwUInt16> numbers) {
        CharacterAvailableCount = 0;
        for (RwUInt16 n : numbers) {
            FeCharacterItem &item = FeCharacterList[CharacterAvailableCount++];
            item.number = n;
            std::snprintf(item.displayName, sizeof item.displayName, "Char%d", n);
        }
    }
    // One pass of the current state, the wipe first as the loop runs it.
    static void pass() {
        FeWipeUpdate();
        FeRunState();
    }
    // Raises the flag and leaves clearing it to the state that acts on it. A flag no state takes
    // stays set for later passes.
    static void press(RwUInt8 flag) {
        MenuInput[flag] = 1;
        pass();
    }
    // Sub-state 0 is the set-up step, and one pass must bring the screen to 1, where it takes
    // input.
    static void enter(RwUInt8 state) {
        FeState = state;
        FeSubState = 0;
        pass();
        ASSERT_EQ(FeSubState, 1);
    }
    // Passes until the closing wipe hands over to the next state.
    static void finishLeaving() {
        ASSERT_EQ(FeSubState, 2);
        // The limit makes a wipe that never ends fail the assertion below instead of hanging the
        // run.
        for (int n = 0; n < 1000 && FeSubState == 2; n++) pass();
        ASSERT_EQ(FeSubState, 0);
    }
    static void setCountdown(RwReal seconds) { FeCountdownData.value = seconds; }
};

// ---- Main menu ------------------------------------------------------------------------------

TEST_F(Menu, ItemsLeadToTheirStates) {
    const RwUInt8 next[7] = {10, 9, 14, 16, 17, 18, 23};
    for (RwUInt8 item = 0; item < 7; item++) {
        enter(6);
        // Each entry starts at item 0 again, so item 2 takes two presses and must lead to state
        // 14.
        for (RwUInt8 i = 0; i < item; i++) press(MENU_DOWN);
        EXPECT_EQ(FeMenuItem, item);
        press(MENU_CONFIRM);
        EXPECT_EQ(FeNextState, next[item]) << (int)item;
        finishLeaving();
        EXPECT_EQ(FeState, next[item]);
    }
    // Up from item 0 wraps round to the last item, 6.
    enter(6);
    press(MENU_UP);
    EXPECT_EQ(FeMenuItem, 6);
    press(MENU_BACK);
    finishLeaving();
    EXPECT_EQ(FeState, 5);
}

TEST_F(Menu, LeftAndRightWaitUntilThePlayerCountIsHighlighted) {
    enter(6);
    press(MENU_DOWN);
    // Item 1 is highlighted here, so the flag must survive this pass and the move down to item 2.
    MenuInput[MENU_RIGHT] = 1;
    pass();
    press(MENU_DOWN);
    EXPECT_EQ(MenuInput[MENU_RIGHT], 1);
    EXPECT_EQ(FeTwoPlayers, 1);
    // Back to item 0: up, up, and the waiting flag acts on the next pass.
    press(MENU_UP);
    press(MENU_UP);
    EXPECT_EQ(FeMenuItem, 0);
    EXPECT_EQ(MenuInput[MENU_RIGHT], 1);
    pass();
    EXPECT_EQ(MenuInput[MENU_RIGHT], 0);
    EXPECT_EQ(FeTwoPlayers, 0);
}

TEST_F(Menu, ThePlayerCountTogglesOnlyPlayerOnesComputerFlagAndItsText) {
    enter(6);
    EXPECT_EQ(CpuControlled[1], 0);
    // Comparing the slot's value shows that the text was replaced, without depending on its
    // wording.
    RwInt32 before = FeTexts[8];
    press(MENU_LEFT);
    EXPECT_EQ(FeTwoPlayers, 0);
    EXPECT_EQ(CpuControlled[0], 0);
    EXPECT_EQ(CpuControlled[1], 1);
    EXPECT_NE(FeTexts[8], before);
    EXPECT_EQ(FeState, 6);
    EXPECT_EQ(FeSubState, 1);
    // Right undoes what left did: both directions toggle the same setting.
    press(MENU_RIGHT);
    EXPECT_EQ(CpuControlled[1], 0);
    // Item 0 leads to the free match whatever the count.
    press(MENU_LEFT);
    press(MENU_CONFIRM);
    EXPECT_EQ(FeNextState, 10);
}

TEST_F(Menu, TheGameModePassesGoOnToTheCourtsInTheSamePass) {
    const RwUInt8 modes[3] = {0, 1, 2};
    for (RwUInt8 state = 9; state <= 11; state++) {
        FeState = state;
        FeSubState = 0;
        // Called directly because a single run already ends in state 13 with sub-state 0, which
        // the check in enter() would reject.
        FeRunState();
        EXPECT_EQ(GameMode, modes[state - 9]);
        EXPECT_EQ(FeState, 13);
        EXPECT_EQ(FeSubState, 0);
    }
}

// ---- Court selection --------------------------------------------------------------------

TEST_F(Menu, TheCourtScreenShowsTheLastOpenCourtFirstAndSlides) {
    enter(13);
    // Entering the screen raises left by itself. The next pass takes it and steps from index 0
    // back round to 2, the last court.
    EXPECT_EQ(MenuInput[MENU_LEFT], 1);
    pass();
    EXPECT_EQ(FeCourtIndex, 2);
    EXPECT_EQ(FeSelect.courtFront, 1);
    press(MENU_RIGHT);
    EXPECT_EQ(FeCourtIndex, 0);
    press(MENU_LEFT);
    EXPECT_EQ(FeCourtIndex, 2);
    press(MENU_CONFIRM);
    EXPECT_EQ(FeNextState, 12);
    // Index 2 holds court 8; the parameters carry the court's number, not its index.
    EXPECT_EQ(CourtParams.courtNumber, 8);
}

TEST_F(Menu, WithOneOpenCourtLeftAndRightSlideToTheSameCourt) {
    courts({4});
    enter(13);
    pass();
    EXPECT_EQ(FeCourtIndex, 0);
    // With one court both steps wrap to index 0, so the index can't show a slide. The swapped
    // front picture does, as long as it isn't already resting at 0.5.
    for (RwUInt8 flag : {MENU_RIGHT, MENU_LEFT}) {
        RwUInt8 front = FeSelect.courtFront;
        press(flag);
        EXPECT_EQ(FeCourtIndex, 0);
        EXPECT_NE(FeSelect.courtFront, front);
        EXPECT_TRUE(GWSprGet(FeSelect.courtPictures[FeSelect.courtFront])->moving ||
                    GWSprGetX(FeSelect.courtPictures[FeSelect.courtFront]) != 0.5f);
    }
}

TEST_F(Menu, WithNoOpenCourtNothingIsShownAndOnlyBackWorks) {
    courts({});
    enter(13);
    EXPECT_EQ(FeTexts[2], -1);
    // Right, confirm and then a countdown below one second must all leave the screen waiting in
    // sub-state 1.
    MenuInput[MENU_RIGHT] = MenuInput[MENU_CONFIRM] = 1;
    pass();
    setCountdown(0.5f);
    pass();
    EXPECT_EQ(FeCourtIndex, 0);
    EXPECT_EQ(FeSubState, 1);
    press(MENU_BACK);
    finishLeaving();
    EXPECT_EQ(FeState, 6);
}

TEST_F(Menu, TheShownCourtIsChosenBelowOneSecondButNeverTheGoToCourt) {
    courts({3, 99});
    enter(13);
    pass();  // the forced left shows the go-to court
    EXPECT_EQ(FeCourtList[FeCourtIndex].number, 99);
    // Neither confirm nor the expiring countdown may choose entry 99.
    press(MENU_CONFIRM);
    setCountdown(0.5f);
    pass();
    EXPECT_EQ(FeSubState, 1);
    press(MENU_LEFT);
    // Court 3 is shown now. Staying in sub-state 1 at 1.5 seconds also proves that the earlier
    // confirm isn't still pending.
    setCountdown(1.5f);
    pass();
    EXPECT_EQ(FeSubState, 1);
    setCountdown(0.5f);
    pass();
    EXPECT_EQ(FeSubState, 2);
    EXPECT_EQ(FeNextState, 12);
}

// ---- Character selection ------------------------------------------------------------------

TEST_F(Menu, InAFreeMatchBothPlayersChooseInTurn) {
    // This makes player 1 computer controlled, yet its character is still picked by hand after
    // player 0's.
    FeTwoPlayers = 0;
    enter(12);
    EXPECT_EQ(CpuControlled[1], 1);
    press(MENU_RIGHT);
    press(MENU_CONFIRM);
    EXPECT_EQ(PlayerRecord[0].charId, 6);
    EXPECT_EQ(FeChoosingPlayer, 1);
    EXPECT_EQ(FeSubState, 1);
    press(MENU_BACK);  // player 1 hands back to player 0
    EXPECT_EQ(FeChoosingPlayer, 0);
    EXPECT_EQ(FeSubState, 1);
    // The first confirm settles player 0 again, the second takes player 1's own highlight,
    // character 4 at index 0.
    press(MENU_CONFIRM);
    press(MENU_CONFIRM);
    EXPECT_EQ(PlayerRecord[1].charId, 4);
    EXPECT_EQ(FeNextState, 22);
    finishLeaving();
    EXPECT_EQ(FeState, 22);
}

TEST_F(Menu, TheGoToCharacterMovesOnAndIsNeverChosen) {
    enter(12);
    press(MENU_LEFT);  // to the go-to item, last in the list
    EXPECT_EQ(FeCharIndex[0], 2);
    press(MENU_CONFIRM);
    EXPECT_EQ(FeChoosingPlayer, 0);
    // Above one second the highlight already leaves the go-to item, from index 2 to 1, so the
    // choice made below one second lands on character 6.
    setCountdown(1.5f);
    pass();
    EXPECT_EQ(FeCharIndex[0], 1);
    setCountdown(0.5f);
    pass();
    EXPECT_EQ(PlayerRecord[0].charId, 6);
    EXPECT_EQ(FeChoosingPlayer, 1);
}

TEST_F(Menu, InTheStoryPlayerOneIsTheCourtsOpponentForItsWinCount) {
    GameMode = 0;
    std::memset(StoryStatus, STORYLOCKED, sizeof StoryStatus);
    // Court 5's status of 2 selects unlockTable[2], which names catalogue entry 12. The character
    // list has only three entries, so using 12 as a list index would be caught.
    StoryStatus[5] = 2;
    FeCourtIndex = 1;  // court 5
    std::memset(&CourtParams, 0, sizeof CourtParams);
    CourtParams.courtNumber = 5;
    CourtParams.unlockTable[2] = 12;  // a catalogue index, not a list index
    std::memset(CharacterCatalogue, 0, sizeof CharacterCatalogue);
    CharacterCatalogue[12].number = 12;
    enter(12);
    EXPECT_EQ(FeCharIndex[1], 12);
    // SetUp left FeTwoPlayers at 1, so the story mode sets this flag regardless of the player
    // count.
    EXPECT_EQ(CpuControlled[1], 1);
    // One confirm finishes the screen, since the opponent is already fixed.
    press(MENU_CONFIRM);
    EXPECT_EQ(PlayerRecord[0].charId, 4);
    EXPECT_EQ(PlayerRecord[1].charId, 12);
    EXPECT_EQ(FeNextState, 22);
    finishLeaving();
    EXPECT_EQ(FeState, 22);
}

}  // namespace
