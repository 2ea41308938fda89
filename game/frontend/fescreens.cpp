// The match options, the controls and the credits.
#include "fescreens.h"

#include <cstring>

#include "feloop.h"
#include "fetables.h"
#include "fewidgets.h"
#include "gamedata.h"
#include "gameutil.h"
#include "match.h"
#include "player.h"
#include "soundcues.h"
#include "spritetext.h"

RwUInt8 FeMenuItem = 0;
FeOptionsState FeOptions = {{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
FeControlsState FeControls = {0, 0, 0, 0, {-1, -1}};
FeCreditsState FeCredits = {0, 0, 0.0f, 0, {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                             {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}}};

const RwUInt16 FeClockSeconds[10] = {30, 60, 90, 120, 150, 180, 240, 300, 360, 480};
const RwUInt8 FeGamesToWin[4] = {1, 3, 5, 7};

const FeCreditLine FeCreditPages[FECREDITPAGES][FECREDITLINES] = {
    {{1, 68, 0.7f}, {2, 0, 0.62f}, {1, 71, 0.5f}, {2, 1, 0.42f}},
    {{1, 73, 0.7f}, {2, 5, 0.62f}, {2, 2, 0.54f}, {1, 75, 0.42f}, {2, 3, 0.34f}},
    {{1, 86, 0.7f}, {2, 1, 0.62f}, {2, 4, 0.54f}, {1, 85, 0.42f}, {2, 1, 0.34f}},
    {{1, 152, 0.7f}, {2, 6, 0.62f}, {1, 153, 0.5f}, {2, 7, 0.42f}, {1, 154, 0.3f}, {2, 8, 0.22f}},
};

const RwChar FeCreditNames[9][20] = {
    "ODILE MARCHAND", "TOMAS VRBA",     "INGRID SALO",   "RAFAEL OKONJO", "MEI TANAKA",
    "BRUNO ESTEVES",  "HANNE LUNDQVIST", "PAVEL KORSAK", "NADIA FERREIRA",
};

namespace {

// The legend each screen shows, not the menu line's it came from: the
// options take every arrow but no confirm, the controls every key, the
// credits only back.
constexpr RwUInt8 kLegendOptions = 0x7F, kLegendControls = 0xFF, kLegendCredits = 0x41;

constexpr RwUInt8 kPass = 1;
constexpr RwUInt8 kSpriteLayer = 3;
constexpr RwUInt8 kTextLayer = 4;
constexpr RwUInt8 kArrowGlyph = 137;
constexpr RwUInt8 kNoLimitGlyph = 136;
constexpr RwUInt8 kReturnKey = 44;

RwUInt8 languageIndex(void) { return FeLanguage < LANGCOUNT ? FeLanguage : 0; }
const RwChar *langText(RwUInt32 entry) { return LangTextTable[languageIndex()][entry]; }

RwInt32 text(const RwChar *s, RwReal height, RwReal width, RwReal x, RwReal y, RwUInt8 colour) {
    return TextCreate(s, height, width, x, y, 0, 1, colour, kPass, kTextLayer);
}

void freeTexts(RwUInt32 count) {
    for (RwUInt32 i = 0; i < count && i < FETEXTS; i++) TextDestroy(&FeTexts[i]);
}

// A red arrow glyph centred on (x, y); the right one mirrored.
GWSprId arrow(RwReal x, RwReal y, RwBool right) {
    GWSprId sprite = GWSprCreate(TextFontTexture, x, y, 0.07f, 0.09f, kPass, kSpriteLayer, 1);
    TextSetGlyph(sprite, kArrowGlyph);
    GWSprSetRGB(sprite, 255, 0, 0);
    if (right) GWSprFlipU(sprite);
    return sprite;
}

void pulseArrow(GWSprId sprite) {
    GWSprResizeTo(sprite, 0.1f, 0.12f, 0.07f, 0.09f, 0.5f);
    GWSprFade(sprite, 255, 255, 255, 255, 255, 0, 0, 255, 0.5f);
}

// Leaving a screen: back to the main menu through the closing wipe.
void leave(RwUInt8 cue) {
    FeNextState = 6;
    FeSubState = 2;
    FeWipeClose();
    SndCue(cue, 0);
}

// The wipe is done: the screen is freed and the next state takes over.
void handOver(void) {
    FeSubState = 0;
    FeState = FeNextState;
    FeSelectorFree();
}

// Down first, then up, both wrapping within 0..last.
RwBool moveRow(RwUInt8 last) {
    RwBool moved = FALSE;
    if (MenuInput[MENU_DOWN]) {
        MenuInput[MENU_DOWN] = 0;
        FeMenuItem = FeMenuItem >= last ? 0 : (RwUInt8)(FeMenuItem + 1);
        moved = TRUE;
    }
    if (MenuInput[MENU_UP]) {
        MenuInput[MENU_UP] = 0;
        FeMenuItem = FeMenuItem == 0 ? last : (RwUInt8)(FeMenuItem - 1);
        moved = TRUE;
    }
    return moved;
}

// ---- Options --------------------------------------------------------------------

const RwReal kOptionRowY[4] = {0.64f, 0.54f, 0.44f, 0.34f};
const RwUInt8 kOptionMax[4] = {10, 3, 2, 2};

// FeTexts: 0 title, 1-4 labels, 5-8 values.
RwUInt8 optionValue(RwUInt8 row) {
    switch (row) {
    case 0:
        return (RwUInt8)FeClockOption;
    case 1:
        return FeGamesOption;
    case 2:
        return FePaceOption;
    default:
        return FeHandicapOption;
    }
}

void setOptionValue(RwUInt8 row, RwUInt8 value) {
    switch (row) {
    case 0:
        FeClockOption = value;
        break;
    case 1:
        FeGamesOption = value;
        break;
    case 2:
        FePaceOption = value;
        break;
    default:
        FeHandicapOption = value;
        break;
    }
}

void optionText(RwUInt8 row, RwUInt8 colour) {
    RwChar buffer[12] = {0};
    const RwChar *shown = buffer;
    RwUInt8 value = optionValue(row);
    if (row == 0) {
        if (value >= 10) {
            buffer[0] = (RwChar)kNoLimitGlyph;
        } else {
            UtilIntToText((RwInt16)FeClockSeconds[value], buffer, 10);
        }
    } else if (row == 1) {
        UtilIntToText(FeGamesToWin[value], buffer, 10);
    } else {
        shown = langText(39u + value);
    }
    TextDestroy(&FeTexts[5 + row]);
    FeTexts[5 + row] = text(shown, 0.04f, 0.27f, 0.7f, kOptionRowY[row], colour);
}

void optionsBuild(void) {
    FeTexts[0] = text(langText(18), 0.07f, 0.9f, 0.5f, 0.93f, 0);
    static const RwUInt8 kLabels[4] = {33, 37, 46, 42};
    for (RwUInt8 row = 0; row < 4; row++) {
        FeTexts[1 + row] = text(langText(kLabels[row]), 0.04f, 0.4f, 0.3f, kOptionRowY[row], 5);
    }
    if (FeClockOption > 10) FeClockOption = 2;
    if (FeGamesOption > 3) FeGamesOption = 1;
    if (FePaceOption > 2) FePaceOption = 1;
    if (FeHandicapOption > 2) FeHandicapOption = 1;
    for (RwUInt8 row = 0; row < 4; row++) {
        optionText(row, 9);
        FeOptions.arrows[row][0] = arrow(0.55f, kOptionRowY[row] + 0.005f, FALSE);
        FeOptions.arrows[row][1] = arrow(0.85f, kOptionRowY[row] + 0.005f, TRUE);
    }
    FeMenuItem = 0;
    FeSelectorCreate(0.01f, 0.93f, kOptionRowY[0] - 0.018f);
    FeLegend(FELEGEND_UPDATE, kLegendOptions);
    FeWipeOpen();
}

void optionsInput(void) {
    if (MenuInput[MENU_BACK]) {
        MenuInput[MENU_BACK] = 0;
        leave(3);
        return;
    }
    RwUInt8 row = FeMenuItem < 4 ? FeMenuItem : 0;
    for (RwUInt8 side = 0; side < 2; side++) {
        RwUInt8 flag = side == 0 ? MENU_LEFT : MENU_RIGHT;
        if (!MenuInput[flag]) continue;
        MenuInput[flag] = 0;
        pulseArrow(FeOptions.arrows[row][side]);
        RwUInt8 value = optionValue(row);
        if (side == 0) {
            value = value == 0 ? kOptionMax[row] : (RwUInt8)(value - 1);
        } else {
            value = value >= kOptionMax[row] ? 0 : (RwUInt8)(value + 1);
        }
        setOptionValue(row, value);
        optionText(row, 3);
        TextFadeColour(FeTexts[5 + row], 3, 9, 0.25f);
        TextPulse(FeTexts[5 + row], 1.4f, 1.0f, 0.25f);
        SndCue(4, 0);
    }
    if (moveRow(3)) {
        FeSelectorMove(0.01f, 0.93f, kOptionRowY[FeMenuItem] - 0.018f);
        SndCue(4, 0);
    }
}

void optionsFree(void) {
    freeTexts(11);
    for (auto &pair : FeOptions.arrows) {
        GWSprRelease(&pair[0]);
        GWSprRelease(&pair[1]);
    }
}

// ---- Controls -------------------------------------------------------------------

const RwReal kControlRowY[6] = {0.57f, 0.49f, 0.41f, 0.33f, 0.25f, 0.17f};
const RwReal kControlSelectorY[6] = {0.54f, 0.46f, 0.38f, 0.3f, 0.22f, 0.14f};

// FeTexts: 0 title, 1 player label, 2-7 labels, 8-13 leaders, 14-19 key names.
void keyNames(void) {
    RwUInt8 player = FeControls.player & 1;
    for (RwUInt8 row = 0; row < 6; row++) {
        TextDestroy(&FeTexts[14 + row]);
        RwUInt8 key = PlayerRecord[player].keys.keys[row];
        RwChar name[sizeof FeKeyNames[0].name + 1] = {0};
        std::memcpy(name, FeKeyNames[key].name, sizeof FeKeyNames[0].name);
        FeTexts[14 + row] = text(name, 0.04f, 0.3f, 0.8f, kControlRowY[row], 8);
    }
}

void playerLabel(void) {
    TextDestroy(&FeTexts[1]);
    FeTexts[1] = text(langText(FeControls.player ? 54 : 53), 0.05f, 0.4f, 0.5f, 0.735f, 1);
}

void controlsSelector(void) {
    if (FeMenuItem == 0) {
        FeSelectorMove(0.15f, 0.8f, 0.7f);
    } else {
        FeSelectorMove(0.01f, 0.93f, kControlSelectorY[FeMenuItem - 1]);
    }
}

void controlsBuild(void) {
    FeControls.player = FeControls.previousPlayer = 0;
    FeControls.waiting = 0;
    FeControls.redraw = 0;
    FeTexts[0] = text(langText(19), 0.07f, 0.9f, 0.5f, 0.9f, 0);
    playerLabel();
    for (RwUInt8 row = 0; row < 6; row++) {
        FeTexts[2 + row] = text(langText(47u + row), 0.04f, 0.27f, 0.2f, kControlRowY[row], 5);
        FeTexts[8 + row] = text("..........", 0.05f, 0.27f, 0.5f, kControlRowY[row], 4);
    }
    keyNames();
    FeControls.arrows[0] = arrow(0.26f, 0.735f, FALSE);
    FeControls.arrows[1] = arrow(0.74f, 0.735f, TRUE);
    FeMenuItem = 0;
    FeSelectorCreate(0.15f, 0.8f, 0.7f);
    FeLegend(FELEGEND_UPDATE, kLegendControls);
    FeWipeOpen();
}

void controlsInput(void) {
    if (MenuInput[MENU_BACK]) {
        MenuInput[MENU_BACK] = 0;
        FeLastKey = 0;
        leave(3);
        return;
    }
    if (FeLastKey != 0) {
        if (FeLastKey == kReturnKey && !FeControls.waiting) {
            if (FeMenuItem >= 1 && FeMenuItem <= 6) {
                RwInt32 name = FeTexts[14 + FeMenuItem - 1];
                TextFadeColour(name, 8, 3, 0.25f);
                TextPulse(name, 1.0f, 1.3f, 0.25f);
                FeControls.waiting = 1;
            }
            SndCue(3, 0);
        } else if (FeControls.waiting) {
            FeControls.waiting = 0;
            if (FeMenuItem >= 1 && FeMenuItem <= 6) {
                PlayerRecord[FeControls.player & 1].keys.keys[FeMenuItem - 1] = FeLastKey;
            }
            FeControls.redraw = 1;
            SndCue(3, 0);
        }
        FeLastKey = 0;
    }
    if (FeMenuItem == 0) {
        for (RwUInt8 side = 0; side < 2; side++) {
            RwUInt8 flag = side == 0 ? MENU_LEFT : MENU_RIGHT;
            if (!MenuInput[flag]) continue;
            MenuInput[flag] = 0;
            pulseArrow(FeControls.arrows[side]);
            FeControls.player ^= 1;
            SndCue(4, 0);
        }
        if (FeControls.player != FeControls.previousPlayer) {
            playerLabel();
            FeControls.redraw = 1;
            FeControls.previousPlayer = FeControls.player;
        }
    }
    if (moveRow(6)) {
        controlsSelector();
        SndCue(4, 0);
    }
    if (FeControls.redraw) {
        FeControls.redraw = 0;
        keyNames();
    }
}

void controlsFree(void) {
    freeTexts(20);
    GWSprRelease(&FeControls.arrows[0]);
    GWSprRelease(&FeControls.arrows[1]);
}

// ---- Credits --------------------------------------------------------------------

void creditsPage(RwUInt8 set, RwReal x) {
    const FeCreditLine *lines = FeCreditPages[FeCredits.page & 3];
    for (RwUInt8 i = 0; i < FECREDITLINES; i++) {
        if (lines[i].kind == 0) break;
        const RwChar *s = lines[i].kind == 1 ? langText(lines[i].index) : FeCreditNames[lines[i].index % 9];
        RwUInt8 colour = lines[i].kind == 1 ? 6 : 4;
        TextDestroy(&FeCredits.sets[set][i]);
        FeCredits.sets[set][i] = text(s, 0.04f, 0.8f, x, lines[i].y, colour);
    }
}

void creditsBuild(void) {
    FeTexts[0] = text(langText(20), 0.07f, 0.9f, 0.5f, 0.93f, 0);
    FeCredits.page = 0;
    FeCredits.front = 0;
    FeCredits.timer = 0.0f;
    creditsPage(0, 0.5f);
    FeLegend(FELEGEND_UPDATE, kLegendCredits);
    FeWipeOpen();
    FeBouncerInit();
}

void creditsFreeSets(void) {
    for (auto &set : FeCredits.sets) {
        for (RwInt32 &handle : set) TextDestroy(&handle);
    }
}

void creditsPass(void) {
    FeBouncerUpdate();
    FeCredits.timer += FrameTime;
    if (FeCredits.timer > 3.0f) {
        FeCredits.timer = 0.0f;
        FeCredits.front ^= 1;
        FeCredits.page = (RwUInt8)((FeCredits.page + 1) & 3);
        RwUInt8 front = FeCredits.front;
        for (RwInt32 &handle : FeCredits.sets[front]) TextDestroy(&handle);
        creditsPage(front, front == 1 ? 1.5f : -0.5f);
        RwUInt8 back = front ^ 1;
        RwReal inFrom = front == 1 ? 1.5f : -0.5f;
        RwReal outTo = front == 1 ? -0.5f : 1.5f;
        for (RwInt32 handle : FeCredits.sets[front]) TextSlide(handle, inFrom, 0.5f, 0.5f);
        for (RwInt32 handle : FeCredits.sets[back]) TextSlide(handle, 0.5f, outTo, 0.5f);
        SndCue(4, 0);
    }
}

}  // namespace

void FeState16(void) {
    switch (FeSubState) {
    case 0:
        optionsBuild();
        FeSubState = 1;
        break;
    case 1:
        optionsInput();
        break;
    default:
        if (FeWipeDone != 1) break;
        optionsFree();
        handOver();
        break;
    }
}

void FeState17(void) {
    switch (FeSubState) {
    case 0:
        controlsBuild();
        FeSubState = 1;
        break;
    case 1:
        controlsInput();
        break;
    default:
        if (FeWipeDone != 1) break;
        controlsFree();
        handOver();
        break;
    }
}

void FeState18(void) {
    switch (FeSubState) {
    case 0:
        creditsBuild();
        FeSubState = 1;
        break;
    case 1:
        creditsPass();
        if (MenuInput[MENU_BACK]) {
            MenuInput[MENU_BACK] = 0;
            leave(3);
        }
        break;
    default:
        if (FeWipeDone != 1) break;
        creditsFreeSets();
        TextDestroy(&FeTexts[0]);
        FeBouncerFreeAll();
        handOver();
        break;
    }
}
