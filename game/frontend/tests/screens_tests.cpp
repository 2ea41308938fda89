// The gallery, the match options, the controls and the credits driven pass
// by pass on the headless overlay.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets.h"
#include "feloop.h"
#include "fescreens.h"
#include "fetables.h"
#include "fetest.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "gametest.h"
#include "match.h"
#include "player.h"
#include "soundcues.h"
#include "spritetext.h"

namespace {

class Screens : public fetest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        FeLanguage = 0;
        for (int entry = 0; entry < LANGENTRIES; entry++) {
            std::snprintf(LangTextTable[0][entry], LANGSLOTSIZE, "T%d", entry);
        }
        for (RwInt32 &t : FeTexts) t = -1;
        FeLastKey = 0;
        FeSetDefaultKeys();
        FePadNames();
    }
    // Runs the state's step once with the flag set.
    static void press(void (*state)(void), RwUInt8 flag) {
        MenuInput[flag] = 1;
        state();
    }
    // Enters the screen: the building pass.
    static void enter(RwUInt8 screen, void (*state)(void)) {
        FeState = screen;
        FeSubState = 0;
        state();
        ASSERT_EQ(FeSubState, 1);
    }
    // Back, then passes until the wipe hands over.
    static void leave(void (*state)(void)) {
        press(state, MENU_BACK);
        ASSERT_EQ(FeSubState, 2);
        for (int pass = 0; pass < 1000 && FeSubState == 2; pass++) {
            FeWipeUpdate();
            state();
        }
        ASSERT_EQ(FeSubState, 0);
        ASSERT_EQ(FeState, 6);
    }
    static RwUInt32 liveTexts() {
        RwUInt32 live = 0;
        for (RwInt32 handle = 0; handle < TEXTMAXOBJECTS; handle++) live += TextGet(handle) != nullptr;
        return live;
    }
    static RwUInt32 liveSprites() {
        RwUInt32 live = 0;
        for (GWSprId sprite = 0; sprite < 2000; sprite++) live += GWSprGet(sprite) != nullptr;
        return live;
    }
    static std::string shown(RwInt32 handle) { return fetest::Shown(handle); }
    static RwBool cued(RwUInt8 cue) {
        RwBool pending = SndCueSlots[cue].pending != 0;
        SndCueSlots[cue].pending = 0;
        return pending;
    }
};

// ---- Options ----------------------------------------------------------------------

TEST_F(Screens, OptionsWrapEachRowAndTheClockShowsTheNoLimitGlyph) {
    FeClockOption = 0;
    FeGamesOption = 1;
    FePaceOption = 1;
    FeHandicapOption = 1;
    enter(16, FeState16);
    EXPECT_EQ(shown(FeTexts[5]), "30");
    press(FeState16, MENU_LEFT);
    EXPECT_EQ(FeClockOption, 10);
    EXPECT_EQ(shown(FeTexts[5]), std::string(1, (char)136));
    EXPECT_TRUE(cued(4));
    press(FeState16, MENU_RIGHT);
    EXPECT_EQ(FeClockOption, 0);
    EXPECT_EQ(shown(FeTexts[5]), "30");

    struct Row {
        RwUInt8 row, before, afterRight, afterLeftFromZero;
        std::string textAfterRight;
    };
    FeGamesOption = 3;
    FePaceOption = 2;
    FeHandicapOption = 0;
    const Row rows[] = {{1, 3, 0, 3, "1"}, {2, 2, 0, 2, "T39"}, {3, 0, 1, 2, "T40"}};
    for (const Row &r : rows) {
        press(FeState16, MENU_DOWN);
        ASSERT_EQ(FeMenuItem, r.row);
        press(FeState16, MENU_RIGHT);
        RwUInt8 now = r.row == 1 ? FeGamesOption : r.row == 2 ? FePaceOption : FeHandicapOption;
        EXPECT_EQ(now, r.afterRight) << (int)r.row;
        EXPECT_EQ(shown(FeTexts[5 + r.row]), r.textAfterRight) << (int)r.row;
    }
    // Down from the last row wraps to the first; up from the first to the last.
    press(FeState16, MENU_DOWN);
    EXPECT_EQ(FeMenuItem, 0);
    press(FeState16, MENU_UP);
    EXPECT_EQ(FeMenuItem, 3);
    // Down before up when both come in one pass.
    MenuInput[MENU_DOWN] = MenuInput[MENU_UP] = 1;
    FeState16();
    EXPECT_EQ(FeMenuItem, 3);
    leave(FeState16);
}

TEST_F(Screens, OptionsOutOfRangeAreSetBackOnEntryAndLeavingFreesAll) {
    RwUInt32 textsBefore = liveTexts(), spritesBefore = liveSprites();
    FeClockOption = 11;
    FeGamesOption = 4;
    FePaceOption = 3;
    FeHandicapOption = 200;
    enter(16, FeState16);
    EXPECT_EQ(FeClockOption, 2);
    EXPECT_EQ(FeGamesOption, 1);
    EXPECT_EQ(FePaceOption, 1);
    EXPECT_EQ(FeHandicapOption, 1);
    EXPECT_EQ(shown(FeTexts[5]), "90");
    EXPECT_EQ(shown(FeTexts[6]), "3");
    // In-range values stay.
    leave(FeState16);
    EXPECT_TRUE(cued(3));
    EXPECT_EQ(liveTexts(), textsBefore);
    EXPECT_EQ(liveSprites(), spritesBefore);
    FeClockOption = 10;
    enter(16, FeState16);
    EXPECT_EQ(FeClockOption, 10);
    leave(FeState16);
}

// ---- Controls ---------------------------------------------------------------------

TEST_F(Screens, ControlsReturnOnThePlayerRowOnlyCuesAndWhileWaitingBindsItself) {
    enter(17, FeState17);
    RwUInt8 upBefore = PlayerRecord[0].keys.keys[0];
    FeLastKey = 44;
    FeState17();
    EXPECT_TRUE(cued(3));
    EXPECT_EQ(FeControls.waiting, 0u);
    EXPECT_EQ(FeLastKey, 0);

    press(FeState17, MENU_DOWN);
    ASSERT_EQ(FeMenuItem, 1);
    FeLastKey = 44;
    FeState17();
    EXPECT_EQ(FeControls.waiting, 1u);
    EXPECT_EQ(PlayerRecord[0].keys.keys[0], upBefore);
    FeLastKey = 44;
    FeState17();
    EXPECT_EQ(FeControls.waiting, 0u);
    EXPECT_EQ(PlayerRecord[0].keys.keys[0], 44);
    EXPECT_TRUE(cued(3));
    leave(FeState17);
}

TEST_F(Screens, ControlsBindTheShownPlayersKeyAndRedrawOnAPlayerChange) {
    RwUInt32 textsBefore = liveTexts(), spritesBefore = liveSprites();
    enter(17, FeState17);
    std::string player0Button = shown(FeTexts[14 + 4]);
    press(FeState17, MENU_RIGHT);
    EXPECT_EQ(FeControls.player, 1);
    EXPECT_EQ(shown(FeTexts[1]), "T54");
    std::string key1 = FeKeyNames[PlayerRecord[1].keys.keys[4]].name;
    EXPECT_EQ(shown(FeTexts[14 + 4]), key1);
    // Row 5 is button 1; the wrap from 0 up goes to row 6.
    press(FeState17, MENU_UP);
    EXPECT_EQ(FeMenuItem, 6);
    press(FeState17, MENU_UP);
    FeLastKey = 44;
    FeState17();
    FeLastKey = 30;
    FeState17();
    EXPECT_EQ(PlayerRecord[1].keys.keys[4], 30);
    EXPECT_EQ(shown(FeTexts[14 + 4]), std::string(FeKeyNames[30].name));
    EXPECT_NE(PlayerRecord[0].keys.keys[4], 30);
    press(FeState17, MENU_DOWN);
    press(FeState17, MENU_DOWN);
    EXPECT_EQ(FeMenuItem, 0);
    press(FeState17, MENU_LEFT);
    EXPECT_EQ(shown(FeTexts[1]), "T53");
    EXPECT_EQ(shown(FeTexts[14 + 4]), player0Button);
    leave(FeState17);
    EXPECT_EQ(liveTexts(), textsBefore);
    EXPECT_EQ(liveSprites(), spritesBefore);
}

// ---- Credits ----------------------------------------------------------------------

TEST_F(Screens, CreditsTurnAPageEveryThreeSecondsAndComeBackToTheFirst) {
    RwUInt32 textsBefore = liveTexts();
    enter(18, FeState18);
    EXPECT_EQ(shown(FeCredits.sets[0][0]), "T68");
    EXPECT_EQ(shown(FeCredits.sets[0][1]), FeCreditNames[0]);
    EXPECT_EQ(FeCredits.sets[0][4], -1);
    FrameTime = 0.5f;
    const RwUInt8 pages[] = {1, 2, 3, 0, 1};
    const int lines[] = {5, 5, 6, 4, 5};
    for (int turn = 0; turn < 5; turn++) {
        for (int pass = 0; pass < 7; pass++) FeState18();
        ASSERT_EQ(FeCredits.page, pages[turn]) << turn;
        EXPECT_TRUE(cued(4));
        RwUInt8 front = FeCredits.front;
        EXPECT_EQ(front, (turn + 1) & 1);
        int count = 0;
        for (RwInt32 handle : FeCredits.sets[front]) count += handle >= 0;
        EXPECT_EQ(count, lines[turn]) << turn;
    }
    EXPECT_EQ(shown(FeCredits.sets[1][0]), "T73");
    leave(FeState18);
    EXPECT_EQ(liveTexts(), textsBefore);
}

TEST_F(Screens, EachScreenShowsTheLegendOfItsOwnKeys) {
    // Entered from a menu line that takes no left and right (0xF9): the
    // options take every arrow but no confirm, the controls every key, the
    // credits back alone (no select line, no arrows lit).
    struct Case {
        RwUInt8 screen;
        void (*state)(void);
        RwUInt8 mask;
    } cases[] = {{16, FeState16, 0x7F}, {17, FeState17, 0xFF}, {18, FeState18, 0x41}};
    FeLegend(FELEGEND_CREATE, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.screen);
        FeLegend(FELEGEND_UPDATE, 0xF9);
        enter(c.screen, c.state);
        EXPECT_EQ(FeLegendData.previousMask, c.mask);
        EXPECT_EQ(FeLegendData.texts[1] >= 0, (c.mask & 0x80) != 0);
        leave(c.state);
    }
}

// ---- Gallery ----------------------------------------------------------------------

// `count` characters numbered 1.. in the copy, then the go-to item; the
// characters in `locked` are locked.
void fillGallery(RwUInt16 count, std::vector<RwUInt16> locked = {}) {
    std::memset(CharacterCatalogueCopy, 0, sizeof CharacterCatalogueCopy);
    for (RwUInt16 i = 0; i < count; i++) {
        CharacterEntry &e = CharacterCatalogueCopy[i];
        e.number = (RwUInt16)(i + 1);
        std::snprintf(e.displayName, sizeof e.displayName, "C%u", i + 1);
        std::snprintf(e.secondText, sizeof e.secondText, "S%u", i + 1);
        std::snprintf(e.thirdText, sizeof e.thirdText, "H%u", i + 1);
        e.values[1] = 11;
        e.values[2] = 22;
        e.values[3] = 33;
        char face[16];
        std::snprintf(face, sizeof face, "P%03uFECC", (i + 1) % 1000u);
        std::memcpy(e.faceTexture, face, 8);
        for (RwUInt16 l : locked) e.locked |= l == i + 1;
    }
    CharacterCatalogueCopy[count].number = DATAGOTOCHARACTER;
    std::snprintf(CharacterCatalogueCopy[count].displayName, DATANAMESIZE, "GOTO");
    CharacterFileCount = (RwUInt16)(count + 1);
    CharacterAvailableCount = (RwUInt16)(count + 1 - locked.size());
    FeCharIndex[0] = 0;
}

TEST_F(Screens, GalleryScrollsByRowsAndStopsAtItsLastRow) {
    struct Case {
        RwUInt16 characters;
        RwUInt8 downArrowAlpha;
        RwUInt16 lastTop;    // after pressing down many times from card 0
        RwUInt8 lastCursor;
        RwUInt8 afterRight;  // right from the last card reached
    };
    // 5: the go-to item on card 5, no scroll, the cursor stops at card 3.
    // 6: the go-to item at copy index 6 lets one row scroll.
    // 20: the last row shows 14 to 19.
    // Right onto card 5 stays undone while copy index top + 6 is empty.
    const Case cases[] = {{5, 0, 0, 4, 4}, {6, 255, 2, 4, 4}, {20, 255, 14, 4, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.characters);
        fillGallery(c.characters);
        enter(14, FeState14);
        EXPECT_EQ(GWSprGetAlpha(FeGallery.downArrow), c.downArrowAlpha);
        EXPECT_EQ(GWSprGetAlpha(FeGallery.upArrow), 0);
        for (int i = 0; i < 20; i++) press(FeState14, MENU_DOWN);
        EXPECT_EQ(FeGallery.top, c.lastTop);
        EXPECT_EQ(FeGallery.cursor, c.lastCursor);
        press(FeState14, MENU_RIGHT);
        EXPECT_EQ(FeGallery.cursor, c.afterRight);
        EXPECT_EQ(FeCharIndex[0], FeGallery.top + FeGallery.cursor);
        // Every card shows the entry of top + card.
        for (RwUInt8 card = 0; card < 6; card++) {
            RwUInt32 index = FeGallery.top + card;
            const CharacterEntry &e = CharacterCatalogueCopy[index];
            if (e.number == 0) {
                EXPECT_EQ(FeGallery.cards[card].name, -1) << (int)card;
            } else {
                EXPECT_EQ(shown(FeGallery.cards[card].name), std::string(e.displayName)) << (int)card;
            }
        }
        for (int i = 0; i < 20; i++) press(FeState14, MENU_UP);
        EXPECT_EQ(FeGallery.top, 0);
        EXPECT_EQ(FeGallery.cursor, c.afterRight & 1);
        leave(FeState14);
        EXPECT_TRUE(cued(3));
    }
}

// The grey of the portrait in front, set at once or where its fade ends.
int portraitShade() {
    const GWSprite *portrait = GWSprGet(FeGallery.portraits[FeGallery.front]);
    if (portrait == nullptr) return -1;
    const GWSprFadeState &fade = portrait->fade[0];
    return fade.running ? fade.start.red + fade.deltaRed : portrait->colour[0].red;
}

// The rectangle a sprite covers at `scale` times its size.
struct Box {
    RwReal left, bottom, right, top;
};
Box spriteBox(GWSprId sprite, RwReal scale) {
    const GWSprite *s = GWSprGet(sprite);
    if (s == nullptr) return {0, 0, 0, 0};
    const RwReal w = s->width * scale, h = s->height * scale;
    const RwReal x = s->anchor == 1 ? s->x - w / 2 : s->x, y = s->anchor == 1 ? s->y - h / 2 : s->y;
    return {x, y, x + w, y + h};
}
bool overlap(const Box &a, const Box &b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

TEST_F(Screens, GalleryArrowsStayClearOfThePortraitAndTheCards) {
    fillGallery(20);
    enter(14, FeState14);
    // Pulsed, an arrow grows from 0.04 to 0.06.
    for (GWSprId arrow : {FeGallery.upArrow, FeGallery.downArrow}) {
        const Box pulsed = spriteBox(arrow, 1.5f), still = spriteBox(arrow, 1.0f);
        for (GWSprId portrait : FeGallery.portraits) EXPECT_FALSE(overlap(pulsed, spriteBox(portrait, 1.0f))) << arrow;
        for (const FeGalleryCard &card : FeGallery.cards) {
            EXPECT_FALSE(overlap(still, spriteBox(card.panel, 1.0f))) << arrow;
        }
    }
    leave(FeState14);
}

TEST_F(Screens, GalleryLockedCharacterIsASilhouetteWithOnlyItsSecondTextAndNumber) {
    fillGallery(4, {2});
    RwUInt32 textsBefore = liveTexts(), spritesBefore = liveSprites();
    enter(14, FeState14);
    const GWSprite *face = GWSprGet(FeGallery.cards[1].face);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GWSprGetAlpha(FeGallery.cards[1].lock), 255);
    EXPECT_EQ(GWSprGetAlpha(FeGallery.cards[0].lock), 0);
    press(FeState14, MENU_RIGHT);
    EXPECT_EQ(FeCharIndex[0], 1);
    EXPECT_TRUE(cued(0));
    // The portrait is the same silhouette as the card.
    EXPECT_EQ(portraitShade(), 0);
    const std::string expected[] = {"S2", "2", " ", " ", " ", " "};
    for (int row = 0; row < 6; row++) {
        std::string s = shown(FeGallery.details[row]);
        if (expected[row] == " ") {
            EXPECT_TRUE(s.empty() || s == " ") << row << ": " << s;
        } else {
            EXPECT_EQ(s, expected[row]) << row;
        }
    }
    press(FeState14, MENU_LEFT);
    EXPECT_EQ(portraitShade(), 255);
    EXPECT_EQ(shown(FeGallery.details[2]), "H1");
    EXPECT_EQ(shown(FeGallery.details[5]), "33");
    // Confirm leaves too, with its own cue.
    press(FeState14, MENU_CONFIRM);
    EXPECT_TRUE(cued(1));
    for (int pass = 0; pass < 1000 && FeSubState == 2; pass++) {
        FeWipeUpdate();
        FeState14();
    }
    EXPECT_EQ(FeState, 6);
    EXPECT_EQ(liveTexts(), textsBefore);
    EXPECT_EQ(liveSprites(), spritesBefore);
}

TEST_F(Screens, GalleryLockLiesOverTheLockedFace) {
    fillGallery(4, {2});
    enter(14, FeState14);
    // Within a layer the later sprite of the list is drawn on top.
    for (RwUInt8 c = 0; c < 4; c++) {
        const FeGalleryCard &card = FeGallery.cards[c];
        bool lockAfterFace = false;
        for (RwInt32 h = GWSprGet(card.face)->next; h >= 0 && !lockAfterFace; h = GWSprGet(h)->next) {
            lockAfterFace = h == card.lock;
        }
        EXPECT_TRUE(lockAfterFace) << (int)c;
    }
    EXPECT_EQ(GWSprGetAlpha(FeGallery.cards[1].lock), 255);
    leave(FeState14);
}

TEST_F(Screens, GalleryOpensOnTheHighlightedCharacter) {
    // The settings' last choice lies elsewhere; the frame stands on card 0.
    fillGallery(4);
    FeCharIndex[0] = 3;
    enter(14, FeState14);
    EXPECT_EQ(FeGallery.cursor, 0);
    EXPECT_EQ(shown(FeGallery.details[0]), "S1");
    EXPECT_EQ(shown(FeGallery.details[2]), "H1");
    leave(FeState14);
}

TEST_F(Screens, GalleryScrollingDownNeverLeavesTheFrameOnTheGoToCard) {
    // Seven characters: copy indices 0..6, the go-to item at 7. Down from
    // card 5 scrolls one row; card 5 would now show the go-to item, so the
    // frame moves up to card 3, the last character.
    fillGallery(7);
    enter(14, FeState14);
    press(FeState14, MENU_DOWN);
    press(FeState14, MENU_DOWN);
    press(FeState14, MENU_RIGHT);
    ASSERT_EQ(FeGallery.cursor, 5);
    press(FeState14, MENU_DOWN);
    EXPECT_EQ(FeGallery.top, 2);
    EXPECT_EQ(FeGallery.cursor, 3);
    EXPECT_EQ(FeCharIndex[0], 5);
    EXPECT_EQ(shown(FeGallery.details[0]), "S6");
    leave(FeState14);
}

// Faces P001FECC.. for `count` characters, 4 x 4 mid grey, in "textures"
// of the current folder, where the overlay reads its textures.
void writeFaces(RwUInt16 count) {
    std::filesystem::create_directories("textures");
    RwImage *image = RwImageCreate(4, 4, 32);
    ASSERT_NE(RwImageAllocatePixels(image), nullptr);
    std::memset(RwImageGetPixels(image), 0x80, 4 * 4 * 4);
    for (RwUInt16 i = 1; i <= count; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "textures/P%03uFECC.bmp", i % 1000u);
        RwImageSetPath("");
        EXPECT_NE(RwImageWriteBMP(image, name), nullptr);
    }
    RwImageDestroy(image);
    RwImageSetPath("./textures/");
}

// One drawing of the overlay's second pass, a hundredth of a second on.
void drawFrame() {
    GWUSRI.frameMs = 10;
    GW2DRenderPass(1);
}

TEST_F(Screens, GalleryPortraitOfALockedCharacterIsDarkFromItsFirstFrame) {
    // From an available character down onto a locked one: card 2 to card
    // 4, and card 4 down again, which scrolls a row onto copy index 6.
    // Whatever the portrait's place shows from the first drawing on is a
    // silhouette, the face fading out included.
    struct Case {
        const char *what;
        int presses;
        std::vector<RwUInt16> locked;
    };
    const Case cases[] = {{"onto a locked card", 2, {5, 6, 7, 8}}, {"scrolled onto a locked card", 3, {6, 7, 8, 9}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gametest::ScratchFolder folder;
        writeFaces(20);
        fillGallery(20, c.locked);
        enter(14, FeState14);
        for (int p = 0; p < c.presses; p++) {
            for (int f = 0; f < 40; f++) drawFrame();
            press(FeState14, MENU_DOWN);
        }
        ASSERT_TRUE(CharacterCatalogueCopy[FeCharIndex[0]].locked);
        ASSERT_EQ(FeGallery.top, c.presses > 2 ? 2 : 0);
        int firstLit = 0, litAlpha = 0;
        for (int f = 1; f <= 30 && firstLit == 0; f++) {
            drawFrame();
            for (GWSprId portrait : FeGallery.portraits) {
                const GWSprite *s = GWSprGet(portrait);
                ASSERT_NE(s, nullptr);
                if (s->colour[0].alpha != 0 && s->colour[0].red != 0) {
                    firstLit = f;
                    litAlpha = s->colour[0].alpha;
                }
            }
        }
        EXPECT_EQ(firstLit, 0) << "a face shows at alpha " << litAlpha;
        leave(FeState14);
    }
}

TEST_F(Screens, GalleryCountsShowZeroAndTheChosenIndexStaysInTheCatalogue) {
    fillGallery(3, {1, 2, 3});
    CharacterAvailableCount = 1;
    enter(14, FeState14);
    EXPECT_EQ(shown(FeTexts[12]), "0");
    EXPECT_EQ(shown(FeTexts[11]), "3");
    leave(FeState14);

    // A settings file's index far past the catalogue with a file counter
    // that counts more files than the catalogue has entries.
    fillGallery(20);
    CharacterFileCount = 1200;
    FeCharIndex[0] = 5000;
    enter(14, FeState14);
    EXPECT_LT(FeCharIndex[0], DATAMAXCHARACTERS);
    leave(FeState14);
}

}  // namespace
