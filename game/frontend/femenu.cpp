// The main menu, the game mode and the court and character selections.
#include "femenu.h"

#include <cstring>

#include "feloop.h"
#include "fescreens.h"
#include "fetables.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "gamefiles.h"
#include "match.h"
#include "player.h"
#include "soundcues.h"
#include "spritetext.h"

// Index of the player now choosing: 0 until the first character is confirmed, then 1.
RwUInt8 FeChoosingPlayer = 0;
// The pictures come in pairs, one shown and one hidden, and courtFront and front[] tell which is
// shown. A handle of -1 means nothing is held.
FeSelectState FeSelect = {{-1, -1}, {-1, -1}, {-1, -1}, 0, {{-1, -1}, {-1, -1}}, {{-1, -1}, {-1, -1}},
                          {0, 0}, -1, -1, -1, -1};
// The rows are 0.083 apart, so item i stands at 0.717 - 0.083 * i; item 3 is at 0.468.
const RwReal FeMenuRowY[7] = {0.717f, 0.634f, 0.551f, 0.468f, 0.385f, 0.302f, 0.219f};

namespace {

constexpr RwUInt8 kPass = 1;
constexpr RwUInt8 kArrowLayer = 3;
constexpr RwUInt8 kTextLayer = 4;
constexpr RwUInt8 kPictureLayer = 4;
constexpr RwUInt8 kEmblemLayer = 5;
constexpr RwUInt8 kCourtBehindLayer = 6;
constexpr RwUInt8 kArrowGlyph = 137;
constexpr RwUInt8 kCueConfirm = 1, kCueMove = 2, kCueBack = 3, kCueMenu = 4;
// kLegendGoto is kLegendSelect without its top bit (0xe7 becomes 0x67); it goes with the go-to
// entries, which confirm does not accept.
constexpr RwUInt8 kLegendAll = 0xff, kLegendItem = 0xf9, kLegendSelect = 0xe7, kLegendGoto = 0x67;
constexpr RwUInt8 kCountdownSeconds = 10;
constexpr RwReal kSlide = 0.5f;

// Main-menu texts: 0 title, 1..7 items, 8 player count.
constexpr RwUInt32 kMenuTexts = 9;
const RwUInt16 kMenuEntries[7] = {14, 15, 16, 18, 19, 20, 3};
// Indexed by menu item in step with kMenuEntries, so the two tables must be reordered together.
// Item 0 leads to state 10 and item 1 to state 9.
const RwUInt8 kMenuNext[7] = {10, 9, 14, 16, 17, 18, 23};
// Court screen: 0 title, 1 subtitle, 2 court name.
constexpr RwUInt32 kCourtTexts = 3;
// Character screen: 0 title, 1 subtitle, 2 and 3 labels, 4 and 5 names,
// 6 court name.
constexpr RwUInt32 kCharacterTexts = 7;

// A language out of range falls back to the first one; the entry number is not checked, so callers
// must pass a valid one.
const RwChar *langText(RwUInt32 entry) { return LangTextTable[FeLanguage < LANGCOUNT ? FeLanguage : 0][entry]; }

RwInt32 text(const RwChar *s, RwReal height, RwReal width, RwReal x, RwReal y, RwUInt8 colour) {
    return TextCreate(s, height, width, x, y, 0, 1, colour, kPass, kTextLayer);
}

// The old text goes before its slot is overwritten, since the slot holds the only handle kept
// here.
void replaceText(RwUInt32 slot, const RwChar *s, RwReal height, RwReal width, RwReal x, RwReal y, RwUInt8 colour) {
    TextDestroy(&FeTexts[slot]);
    FeTexts[slot] = text(s, height, width, x, y, colour);
}

// Frees slots 0 to count - 1, so a screen that gains a text must raise its count constant too.
void freeTexts(RwUInt32 count) {
    for (RwUInt32 i = 0; i < count; i++) TextDestroy(&FeTexts[i]);
}

// A name of the catalogue, terminated even when it fills its field.
struct Name {
    RwChar text[DATANAMESIZE + 1];
    explicit Name(const RwChar *field) {
        std::memcpy(text, field, DATANAMESIZE);
        text[DATANAMESIZE] = '\0';
    }
};

// The arrow is a glyph of the font drawn as a sprite; one glyph serves both sides, mirrored for
// the right.
GWSprId arrow(RwReal x, RwReal y, RwBool right) {
    GWSprId sprite = GWSprCreate(TextFontTexture, x, y, 0.05f, 0.07f, kPass, kArrowLayer, 1);
    TextSetGlyph(sprite, kArrowGlyph);
    GWSprSetRGB(sprite, 255, 0, 0);
    if (right) GWSprFlipU(sprite);
    return sprite;
}

// Side 0 is left and side 1 is right, the same numbering as the input loops pass to pulseArrow.
void arrows(RwReal x0, RwReal x1, RwReal y) {
    FeSelect.arrows[0] = arrow(x0, y, FALSE);
    FeSelect.arrows[1] = arrow(x1, y, TRUE);
}

// The pulse starts large and white and ends at the size and red that arrow() gives, so the arrow
// is back at rest when it is over.
void pulseArrow(RwUInt32 side, RwReal seconds) {
    GWSprId sprite = FeSelect.arrows[side];
    GWSprResizeTo(sprite, 0.1f, 0.12f, 0.05f, 0.07f, seconds);
    GWSprFade(sprite, 255, 255, 255, 255, 255, 0, 0, 255, seconds);
}

void freeArrows(void) {
    GWSprRelease(&FeSelect.arrows[0]);
    GWSprRelease(&FeSelect.arrows[1]);
}

// Resetting the handle to -1 makes a second call harmless and marks the slot as empty for the next
// load.
void dropTexture(GWTexId *texture) {
    if (*texture >= 0) GWTexDestroy(*texture);
    *texture = -1;
}

// Loads the named picture into `sprite`; shown opaque when it loaded.
GWTexId loadPicture(GWSprId sprite, const RwChar *field, RwUInt32 size) {
    RwChar name[DATANAMESIZE + 1] = {0};
    // The copy stops at DATANAMESIZE bytes, so the last byte of the zeroed buffer stays 0 and ends
    // the name.
    std::memcpy(name, field, size < DATANAMESIZE ? size : DATANAMESIZE);
    GWTexId texture = GWTexLoad(name);
    // When the load fails the sprite keeps its texture and alpha. The slides set alpha to 0
    // beforehand, so a missing picture stays invisible there.
    if (texture >= 0) {
        GWSprSetTexture(sprite, texture);
        GWSprSetAlpha(sprite, 255);
    }
    return texture;
}

// Leaving a screen towards `next` through the closing wipe.
void leave(RwUInt8 next, RwUInt8 cue) {
    FeNextState = next;
    // Sub-state 2 stops input from the next pass on, so nothing can replace FeNextState while the
    // wipe closes; screen() waits there for FeWipeDone.
    FeSubState = 2;
    FeWipeClose();
    SndCue(cue, 0);
}

// Sub-state 0 makes the next state build its screen on its first pass. The old screen must be
// released before this, as screen() does.
void handOver(void) {
    FeSubState = 0;
    FeState = FeNextState;
    FeSelectorFree();
}

// Reading a flag also clears it, so one press acts once. A flag that no one takes stays set for
// later passes.
RwBool take(RwUInt8 flag) {
    if (!MenuInput[flag]) return FALSE;
    MenuInput[flag] = 0;
    return TRUE;
}

// ---- Main menu ----------------------------------------------------------------------

void playerCount(void) {
    // FeTwoPlayers is 1 for two human players and 0 for one against the computer; menuInput flips
    // it with an exclusive or, so it must hold no other value.
    CpuControlled[1] = FeTwoPlayers == 1 ? 0 : 1;
    replaceText(8, langText(FeTwoPlayers == 1 ? 106 : 91), 0.04f, 0.23f, 0.75f, FeMenuRowY[0], 1);
}

// Switching off runs the same colour and size change backwards, so the item that loses the
// highlight must be switched off before FeMenuItem changes. Slot 0 is the title, hence the 1 +
// item.
void highlight(RwUInt8 item, RwBool on) {
    RwInt32 handle = FeTexts[1 + item];
    if (on) {
        TextFadeColour(handle, 1, 2, 0.5f);
        TextPulse(handle, 1.0f, 1.2f, 1.0f);
    } else {
        TextFadeColour(handle, 2, 1, 0.5f);
        TextPulse(handle, 1.2f, 1.0f, 0.5f);
    }
}

void menuSelector(RwBool move) {
    RwReal y = FeMenuRowY[FeMenuItem] - 0.04f;
    RwReal x0 = 0.01f, x1 = 0.92f;
    RwUInt8 legend = kLegendAll;
    // Item 0 has the player count and its arrows beside it, so its selector has fixed, wide ends.
    // The other items fit theirs to the text: a width of 0.2 gives 0.3 and 0.65.
    if (FeMenuItem != 0) {
        RwReal w = TextGetWidth(FeTexts[1 + FeMenuItem]);
        x0 = 0.4f - w / 2;
        x1 = 0.55f + w / 2;
        legend = kLegendItem;
    }
    if (move) {
        FeSelectorMove(x0, x1, y);
    } else {
        FeSelectorCreate(x0, x1, y);
    }
    FeLegend(FELEGEND_UPDATE, legend);
}

// The item texts must exist before highlight() and menuSelector(), which work on their handles,
// and FeMenuItem must be 0 before the selector is placed.
void menuBuild(void) {
    FeTexts[0] = text(langText(13), 0.07f, 0.8f, 0.5f, 0.93f, 0);
    for (RwUInt8 i = 0; i < 7; i++) FeTexts[1 + i] = text(langText(kMenuEntries[i]), 0.04f, 0.7f, 0.5f, FeMenuRowY[i], 1);
    arrows(0.6f, 0.9f, FeMenuRowY[0]);
    playerCount();
    FeMenuItem = 0;
    highlight(0, TRUE);
    menuSelector(FALSE);
    FeWipeOpen();
}

void menuInput(void) {
    // Back is tested first, so it wins when confirm is pending in the same pass.
    if (take(MENU_BACK)) {
        leave(5, kCueBack);
        return;
    }
    // Left and right wait, set, until the player-count item is highlighted.
    if (FeMenuItem == 0) {
        for (RwUInt32 side = 0; side < 2; side++) {
            if (!take(side == 0 ? MENU_LEFT : MENU_RIGHT)) continue;
            pulseArrow(side, 0.25f);
            FeTwoPlayers ^= 1;
            playerCount();
            SndCue(kCueMenu, 0);
        }
    }
    // Both flags are taken before either is used. If both are set the two moves cancel out, also
    // at the ends: from item 6, down gives 0 and up gives 6 again.
    RwBool down = take(MENU_DOWN), up = take(MENU_UP);
    if (down || up) {
        highlight(FeMenuItem, FALSE);
        if (down) FeMenuItem = FeMenuItem >= 6 ? 0 : (RwUInt8)(FeMenuItem + 1);
        if (up) FeMenuItem = FeMenuItem == 0 ? 6 : (RwUInt8)(FeMenuItem - 1);
        highlight(FeMenuItem, TRUE);
        menuSelector(TRUE);
        SndCue(kCueMenu, 0);
    }
    // Confirm comes after the move, so with both pending it applies to the item just reached.
    if (take(MENU_CONFIRM)) {
        RwUInt8 item = FeMenuItem <= 6 ? FeMenuItem : 0;
        // The court list has to be ready before state 13 builds its screen, which only reads
        // FeCourtList and FeCourtCount. Items 0 and 1 each use their own builder.
        if (item == 0) StoryBuildCourtList2();
        if (item == 1) StoryBuildCourtList();
        leave(kMenuNext[item], kCueConfirm);
    }
}

// ---- Court selection ------------------------------------------------------------------

const CourtEntry *shownCourt(void) { return FeCourtIndex < FeCourtCount ? &FeCourtList[FeCourtIndex] : nullptr; }

// The old name is removed even when there is no court to show, so an empty list leaves no stale
// name on the screen.
void courtName(void) {
    const CourtEntry *court = shownCourt();
    TextDestroy(&FeTexts[2]);
    if (court != nullptr) FeTexts[2] = text(Name(court->courtName).text, 0.05f, 0.6f, 0.5f, 0.8f, 4);
}

void courtBuild(void) {
    FeTexts[0] = text(langText(GameMode == 0 ? 15 : 14), 0.07f, 0.9f, 0.5f, 0.93f, 0);
    FeTexts[1] = text(langText(28), 0.05f, 0.6f, 0.5f, 0.136f, 1);
    FeCourtIndex = 0;
    arrows(0.2f, 0.8f, 0.5f);
    // Both sprites start without a texture and fully transparent; only the first gets a picture
    // now, the second waits for the first slide.
    for (GWSprId &sprite : FeSelect.courtPictures) {
        sprite = GWSprCreate(-1, 0.5f, 0.5f, 0.5f, 0.5f, kPass, kPictureLayer, 1);
        GWSprSetAlpha(sprite, 0);
    }
    FeSelect.courtFront = 0;
    if (const CourtEntry *court = shownCourt()) {
        FeSelect.courtTextures[0] = loadPicture(FeSelect.courtPictures[0], court->pictureTexture, DATANAMESIZE);
    }
    courtName();
    FeLegend(FELEGEND_UPDATE, kLegendSelect);
    FeCountdown(FECOUNT_CREATE, 0);
    FeCountdown(FECOUNT_SET, kCountdownSeconds);
    FeWipeOpen();
    // The first input pass moves left: the last open court shows first.
    // Set once the screen opens, which starts it with no key pending.
    MenuInput[MENU_LEFT] = 1;
}

// Slides the shown court out and the one at FeCourtIndex in.
void courtSlide(RwBool left) {
    // The front index flips between 0 and 1: with 0 in front, sprite 0 slides out, sprite 1 slides
    // in and 1 becomes the front.
    RwUInt8 out = FeSelect.courtFront, in = (RwUInt8)(out ^ 1);
    GWSprId leaving = FeSelect.courtPictures[out], coming = FeSelect.courtPictures[in];
    GWSprMoveXTo(leaving, 0.5f, left ? 0.9f : 0.1f, kSlide);
    GWSprRotateTo(leaving, 0.0f, left ? -180.0f : 180.0f, kSlide);
    GWSprMoveXTo(coming, left ? 0.1f : 0.9f, 0.5f, kSlide);
    GWSprRotateTo(coming, left ? 180.0f : -180.0f, 0.0f, kSlide);
    FeSelect.courtFront = in;
    // Only the hidden sprite's texture is replaced. The leaving picture still needs its own for
    // the fade, so at most two court textures are held.
    dropTexture(&FeSelect.courtTextures[in]);
    // This cannot be null here: courtInput returns early on an empty list and wraps the index
    // below FeCourtCount before it calls.
    const CourtEntry *court = shownCourt();
    GWSprSetAlpha(coming, 0);
    FeSelect.courtTextures[in] = loadPicture(coming, court->pictureTexture, DATANAMESIZE);
    // The fade starts from the present alpha, so a picture still fading in, or one that never
    // loaded, does not flash up to full strength.
    GWSprFade(leaving, 255, 255, 255, GWSprGetAlpha(leaving), 255, 255, 255, 0, kSlide);
    if (FeSelect.courtTextures[in] >= 0) GWSprFade(coming, 255, 255, 255, 0, 255, 255, 255, 255, kSlide);
    courtName();
    FeLegend(FELEGEND_UPDATE, court->number == DATAGOTOCOURT ? kLegendGoto : kLegendSelect);
    SndCue(kCueMove, 0);
    FeCountdown(FECOUNT_SET, kCountdownSeconds);
}

void courtInput(void) {
    if (take(MENU_BACK)) {
        leave(6, kCueBack);
        return;
    }
    // With no open court there is nothing to show or choose: only back.
    if (FeCourtCount == 0) {
        // The flags are dropped, including the left move that courtBuild sets, so none is still
        // pending later. Returning here also keeps the countdown from confirming a court that does
        // not exist.
        MenuInput[MENU_LEFT] = MenuInput[MENU_RIGHT] = MenuInput[MENU_CONFIRM] = 0;
        return;
    }
    for (RwUInt32 side = 0; side < 2; side++) {
        RwBool left = side == 0;
        if (!take(left ? MENU_LEFT : MENU_RIGHT)) continue;
        pulseArrow(side, 0.5f);
        if (left) {
            // The index wraps round the list: with 5 courts, left from 0 gives 4 and right from 4
            // gives 0. An index beyond the list also goes to the last court.
            FeCourtIndex = FeCourtIndex == 0 || FeCourtIndex >= FeCourtCount ? (RwUInt8)(FeCourtCount - 1)
                                                                            : (RwUInt8)(FeCourtIndex - 1);
        } else {
            FeCourtIndex = FeCourtIndex + 1 >= FeCourtCount ? 0 : (RwUInt8)(FeCourtIndex + 1);
        }
        courtSlide(left);
    }
    // A countdown at 0 counts as confirm. On the DATAGOTOCOURT entry neither leaves the screen;
    // the player has to move to another entry.
    if (take(MENU_CONFIRM) || FeCountdown(FECOUNT_QUERY, 0) == 0) {
        if (shownCourt()->number != DATAGOTOCOURT) {
            leave(12, kCueConfirm);
            DataLoadCourt();
        }
    }
}

// Undoes courtBuild once the wipe has closed. Each sprite is released before the texture it shows.
void courtFree(void) {
    freeTexts(kCourtTexts);
    for (int i = 0; i < 2; i++) {
        GWSprRelease(&FeSelect.courtPictures[i]);
        dropTexture(&FeSelect.courtTextures[i]);
    }
    freeArrows();
}

// ---- Character selection ---------------------------------------------------------------

RwBool story(void) { return GameMode == 0; }

// Player 1's character in the story: a catalogue index, not a list index.
RwBool fromCatalogue(RwUInt8 player) { return player == 1 && story(); }

// This, characterName and shownCharacter pick their entry by the same rule and must stay in step,
// or the face, the name and the chosen number would belong to different characters.
const RwChar *pictureName(RwUInt8 player) {
    RwUInt16 index = FeCharIndex[player];
    if (fromCatalogue(player)) return index < DATAMAXCHARACTERS ? CharacterCatalogue[index].faceTexture : "";
    return index < CharacterAvailableCount ? FeCharacterList[index].faceTexture : "";
}

const RwChar *characterName(RwUInt8 player) {
    RwUInt16 index = FeCharIndex[player];
    if (fromCatalogue(player)) return index < DATAMAXCHARACTERS ? CharacterCatalogue[index].displayName : "";
    return index < CharacterAvailableCount ? FeCharacterList[index].displayName : "";
}

// Gives the character's number, which is what PlayerRecord stores, not its index in the list; an
// index out of range gives 0.
RwUInt16 shownCharacter(RwUInt8 player) {
    RwUInt16 index = FeCharIndex[player];
    if (fromCatalogue(player)) return index < DATAMAXCHARACTERS ? CharacterCatalogue[index].number : 0;
    return index < CharacterAvailableCount ? FeCharacterList[index].number : 0;
}

// Player 0's name is in slot 4 at x 0.25 and player 1's in slot 5 at x 0.75, under the player's
// picture.
void nameText(RwUInt8 player) {
    replaceText(4u + player, Name(characterName(player)).text, 0.02f, 0.4f, 0.25f + 0.5f * player, 0.302f, 4);
}

GWTexId loadCharacter(RwUInt8 player, GWSprId sprite) {
    // The sizeof only measures the field; no CharacterEntry is constructed.
    return loadPicture(sprite, pictureName(player), sizeof CharacterEntry().faceTexture);
}

void characterBuild(void) {
    FeTexts[0] = text(langText(story() ? 15 : 14), 0.07f, 0.9f, 0.5f, 0.93f, 0);
    FeTexts[1] = text(langText(27), 0.03f, 0.4f, 0.5f, 0.136f, 1);
    FeTexts[2] = text(langText(29), 0.02f, 0.4f, 0.25f, 0.717f, 1);
    FeTexts[3] = text(story() ? "COMP" : langText(30), 0.02f, 0.4f, 0.75f, 0.717f, 1);
    CpuControlled[0] = 0;
    // In the story the second player is the computer even if two players were set in the main
    // menu.
    CpuControlled[1] = story() || FeTwoPlayers != 1 ? 1 : 0;
    FeChoosingPlayer = 0;
    FeCharIndex[0] = 0;
    FeCharIndex[1] = 0;
    if (story()) {
        // The opponent follows from the story status of the selected court; a court number outside
        // the story's range gives entry 0. This has to be settled before the loop below loads the
        // pictures and names.
        RwUInt16 number = FeCourtIndex < FeCourtCount ? FeCourtList[FeCourtIndex].number : 0;
        FeCharIndex[1] = number < STORYCOURTS ? StoryUnlockEntry(StoryStatus[number]) : 0;
    }
    arrows(0.1f, 0.4f, 0.5f);
    for (RwUInt8 p = 0; p < 2; p++) {
        for (GWSprId &sprite : FeSelect.pictures[p]) {
            sprite = GWSprCreate(-1, 0.25f + 0.5f * p, 0.5f, 0.3f, 0.3f, kPass, kPictureLayer, 1);
            GWSprSetAlpha(sprite, 0);
        }
        FeSelect.front[p] = 0;
        FeSelect.pictureTextures[p][0] = loadCharacter(p, FeSelect.pictures[p][0]);
        nameText(p);
    }
    // The second player's picture stays at half brightness until it is that player's turn to
    // choose.
    GWSprSetRGB(FeSelect.pictures[1][0], 128, 128, 128);
    FeSelect.courtBehind = GWSprCreate(-1, 0.5f, 0.5f, 0.5f, 0.5f, kPass, kCourtBehindLayer, 1);
    if (FeCourtIndex < FeCourtCount) {
        const CourtEntry &court = FeCourtList[FeCourtIndex];
        FeSelect.courtBehindTexture = loadPicture(FeSelect.courtBehind, court.pictureTexture, DATANAMESIZE);
        FeTexts[6] = text(Name(court.courtName).text, 0.05f, 0.6f, 0.5f, 0.8f, 4);
    }
    GWSprSetRGB(FeSelect.courtBehind, 128, 128, 128);
    // This must follow loadPicture, which sets the alpha to 255 on success; the court behind is
    // meant to be half transparent.
    GWSprSetAlpha(FeSelect.courtBehind, 128);
    FeLegend(FELEGEND_UPDATE, kLegendSelect);
    FeSelect.emblemTexture = GWTexLoad("FE_VS");
    // The emblem is created with no size, then grows to 0.15 by 0.2 while it turns round twice.
    FeSelect.emblem = GWSprCreate(FeSelect.emblemTexture, 0.5f, 0.5f, 0.0f, 0.0f, kPass, kEmblemLayer, 1);
    GWSprResizeTo(FeSelect.emblem, 0.0f, 0.0f, 0.15f, 0.2f, 0.33f);
    GWSprRotateTo(FeSelect.emblem, 0.0f, 720.0f, 0.3f);
    GWSprSetCornerRGB(FeSelect.emblem, 255, 255, 0, GWSPRCORNER2 | GWSPRCORNER3);
    GWSprSetCornerRGB(FeSelect.emblem, 255, 0, 0, GWSPRCORNER0 | GWSPRCORNER1);
    FeCountdown(FECOUNT_CREATE, 0);
    FeCountdown(FECOUNT_SET, kCountdownSeconds);
    FeWipeOpen();
}

void characterSlide(RwUInt8 p, RwBool left) {
    // Each slide stays in the player's own half. For player 0, moving left, the old picture goes
    // from 0.25 to 0.5 and the new one comes from 0 to 0.25; for player 1 everything is 0.5
    // further right.
    RwReal centre = 0.25f + 0.5f * p;
    RwUInt8 out = FeSelect.front[p], in = (RwUInt8)(out ^ 1);
    GWSprId leaving = FeSelect.pictures[p][out], coming = FeSelect.pictures[p][in];
    GWSprMoveXTo(leaving, centre, left ? 0.5f + 0.5f * p : 0.5f * p, kSlide);
    GWSprRotateTo(leaving, 0.0f, left ? -180.0f : 180.0f, kSlide);
    GWSprMoveXTo(coming, left ? 0.5f * p : 0.5f + 0.5f * p, centre, kSlide);
    GWSprRotateTo(coming, left ? 180.0f : -180.0f, 0.0f, kSlide);
    FeSelect.front[p] = in;
    dropTexture(&FeSelect.pictureTextures[p][in]);
    GWSprSetAlpha(coming, 0);
    FeSelect.pictureTextures[p][in] = loadCharacter(p, coming);
    GWSprFade(leaving, 255, 255, 255, GWSprGetAlpha(leaving), 255, 255, 255, 0, kSlide);
    if (FeSelect.pictureTextures[p][in] >= 0) GWSprFade(coming, 255, 255, 255, 0, 255, 255, 255, 255, kSlide);
    nameText(p);
    FeLegend(FELEGEND_UPDATE, shownCharacter(p) == DATAGOTOCHARACTER ? kLegendGoto : kLegendSelect);
    SndCue(kCueMove, 0);
    // Each move gives the player the full ten seconds again.
    FeCountdown(FECOUNT_SET, kCountdownSeconds);
}

// Takes both arrows from one player's half to the other's with one full turn; the caller passes
// the start positions, which must match where the arrows stand.
void moveArrows(RwReal from0, RwReal to0, RwReal from1, RwReal to1) {
    GWSprMoveXTo(FeSelect.arrows[0], from0, to0, kSlide);
    GWSprMoveXTo(FeSelect.arrows[1], from1, to1, kSlide);
    GWSprRotateTo(FeSelect.arrows[0], 0.0f, 360.0f, kSlide);
    GWSprRotateTo(FeSelect.arrows[1], 0.0f, 360.0f, kSlide);
}

GWSprId frontPicture(RwUInt8 p) { return FeSelect.pictures[p][FeSelect.front[p]]; }

void characterInput(void) {
    // The mask keeps the index within the two-element arrays below.
    RwUInt8 p = FeChoosingPlayer & 1;
    if (take(MENU_BACK)) {
        if (p == 0) {
            leave(13, kCueBack);
            return;
        }
        // Back on the second player's turn does not leave the screen: it undoes the brightness
        // change and the arrow move made when the first player confirmed.
        GWSprFade(frontPicture(1), 255, 255, 255, 255, 128, 128, 128, 255, kSlide);
        GWSprFade(frontPicture(0), 128, 128, 128, 255, 255, 255, 255, 255, kSlide);
        FeChoosingPlayer = 0;
        moveArrows(0.6f, 0.1f, 0.9f, 0.4f);
        return;
    }
    RwUInt16 count = CharacterAvailableCount <= DATAMAXCHARACTERS ? CharacterAvailableCount : DATAMAXCHARACTERS;
    if (count == 0) return;
    // The go-to item moves on by itself before the time runs out.
    if (FeCountdown(FECOUNT_QUERY, 0) == 1 && shownCharacter(p) == DATAGOTOCHARACTER) MenuInput[MENU_LEFT] = 1;
    for (RwUInt32 side = 0; side < 2; side++) {
        RwBool left = side == 0;
        if (!take(left ? MENU_LEFT : MENU_RIGHT)) continue;
        pulseArrow(side, 0.5f);
        // A reference, so the new index is already in FeCharIndex when characterSlide looks up the
        // picture, name and number.
        RwUInt16 &index = FeCharIndex[p];
        if (left) {
            index = index == 0 || index >= count ? (RwUInt16)(count - 1) : (RwUInt16)(index - 1);
        } else {
            index = index + 1 >= count ? 0 : (RwUInt16)(index + 1);
        }
        characterSlide(p, left);
    }
    // Confirm is taken first and so is used up even when the entry turns out to be the go-to one;
    // time running out acts as confirm.
    if (!take(MENU_CONFIRM) && FeCountdown(FECOUNT_QUERY, 0) != 0) return;
    RwUInt16 chosen = shownCharacter(p);
    if (chosen == DATAGOTOCHARACTER) return;
    PlayerRecord[p].charId = chosen;
    if (p == 1) {
        leave(22, kCueConfirm);
        return;
    }
    FeChoosingPlayer = 1;
    SndCue(kCueConfirm, 0);
    FeCountdown(FECOUNT_SET, kCountdownSeconds);
    if (story()) {
        // The story's opponent was fixed in characterBuild, so there is no second turn and both
        // records are complete here.
        PlayerRecord[1].charId = shownCharacter(1);
        // The steps of leave() without its cue, because the confirm cue has already been started
        // above.
        FeNextState = 22;
        FeSubState = 2;
        FeWipeClose();
        return;
    }
    // The first player's picture dims and settles back to its normal size while the second one
    // brightens; the arrows cross over to mark whose turn it is.
    GWSprFade(frontPicture(0), 255, 255, 255, 255, 128, 128, 128, 255, kSlide);
    GWSprResizeTo(frontPicture(0), 0.4f, 0.4f, 0.3f, 0.3f, kSlide);
    GWSprFade(frontPicture(1), 128, 128, 128, 255, 255, 255, 255, 255, kSlide);
    moveArrows(0.1f, 0.6f, 0.4f, 0.9f);
}

// Each texture handle ends as -1, which the next characterBuild relies on for the hidden pictures,
// as it loads only the front ones.
void characterFree(void) {
    freeTexts(kCharacterTexts);
    for (int p = 0; p < 2; p++) {
        for (int b = 0; b < 2; b++) {
            GWSprRelease(&FeSelect.pictures[p][b]);
            dropTexture(&FeSelect.pictureTextures[p][b]);
        }
    }
    GWSprRelease(&FeSelect.courtBehind);
    dropTexture(&FeSelect.courtBehindTexture);
    GWSprRelease(&FeSelect.emblem);
    dropTexture(&FeSelect.emblemTexture);
    freeArrows();
}

// One screen's step: build, input, and the hand-over once the wipe is done.
void screen(void (*build)(void), void (*input)(void), void (*release)(void)) {
    switch (FeSubState) {
    case 0:
        build();
        FeSubState = 1;
        break;
    case 1:
        input();
        break;
    default:
        // The screen stays intact behind the closing wipe. Its release comes before handOver(),
        // because the next screen uses the same FeTexts slots and arrows.
        if (FeWipeDone != 1) break;
        release();
        handOver();
        break;
    }
}

void menuFree(void) {
    freeTexts(kMenuTexts);
    freeArrows();
}

// For the screens whose build creates a countdown, which has to go together with the rest of the
// screen.
void countedFree(void (*release)(void)) {
    release();
    FeCountdown(FECOUNT_FREE, 0);
}

}  // namespace

void FeState6(void) { screen(menuBuild, menuInput, menuFree); }

namespace {

// The game mode is fixed and the court selection follows.
void gameMode(RwUInt8 mode) {
    // These states show nothing and last one pass: sub-state 0 lets state 13 build its screen on
    // the next pass.
    GameMode = mode;
    FeSubState = 0;
    FeNextState = 13;
    FeState = 13;
}

}  // namespace

// The mode is not the menu item's number: item 1 comes through state 9 to mode 0, the story, and
// item 0 through state 10 to mode 1.
void FeState9(void) { gameMode(0); }
void FeState10(void) { gameMode(1); }
void FeState11(void) { gameMode(2); }

void FeState13(void) {
    // The tick comes before the input, so a countdown that reaches 0 is acted on in the same pass.
    FeCountdown(FECOUNT_TICK, 0);
    screen(courtBuild, courtInput, [] { countedFree(courtFree); });
}

void FeState12(void) {
    FeCountdown(FECOUNT_TICK, 0);
    // A lambda that captures nothing converts to the plain function pointer that screen() takes.
    screen(characterBuild, characterInput, [] { countedFree(characterFree); });
}
