// The character gallery: the catalogue copy six cards at a time, with the
// chosen character's portrait and values.
#include <cstring>

#include "assets.h"
#include "feloop.h"
#include "fescreens.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "gameutil.h"
#include "match.h"
#include "soundcues.h"
#include "spritetext.h"

FeGalleryState FeGallery;

namespace {

constexpr RwUInt8 kPass = 1;
constexpr RwUInt8 kLayer = 3;
constexpr RwUInt8 kTextLayer = 4;
constexpr RwUInt8 kArrowGlyph = 137;
constexpr RwUInt8 kGalleryTexts = 16;

const RwReal kCardX[2] = {0.02f, 0.335f};
const RwReal kCardY[3] = {0.5967f, 0.3533f, 0.11f};
const RwReal kDetailY[6] = {0.51f, 0.468f, 0.426f, 0.384f, 0.342f, 0.3f};
// The up arrow stands above the portrait (0.3 x 0.3 about (0.81, 0.69)),
// pulsed size included, not on its left edge where the portrait hid half of it.
constexpr RwReal kUpArrowY = 0.87f, kDownArrowY = 0.11f;

RwReal cardX(RwUInt8 card) { return kCardX[card & 1]; }
RwReal cardY(RwUInt8 card) { return kCardY[(card >> 1) % 3]; }

RwUInt8 languageIndex(void) { return FeLanguage < LANGCOUNT ? FeLanguage : 0; }
const RwChar *langText(RwUInt32 entry) { return LangTextTable[languageIndex()][entry]; }

RwInt32 text(const RwChar *s, RwReal height, RwReal width, RwReal x, RwReal y, RwUInt8 colour) {
    return TextCreate(s, height, width, x, y, 0, 1, colour, kPass, kTextLayer);
}

const CharacterEntry &entry(RwUInt32 index) {
    static const CharacterEntry none = {};
    return index < DATAMAXCHARACTERS ? CharacterCatalogueCopy[index] : none;
}
RwBool empty(RwUInt32 index) { return entry(index).number == 0; }
RwBool gotoItem(RwUInt32 index) { return entry(index).number == DATAGOTOCHARACTER; }

// A name of the catalogue, terminated even when it fills its field.
void copyName(RwChar *out, const RwChar *name) {
    std::memcpy(out, name, DATANAMESIZE);
    out[DATANAMESIZE] = 0;
}

GWTexId loadFace(RwUInt32 index) {
    RwChar name[sizeof CharacterEntry().faceTexture + 1] = {0};
    std::memcpy(name, entry(index).faceTexture, sizeof CharacterEntry().faceTexture);
    return GWTexLoad(name);
}

void dropTexture(GWTexId *texture) {
    if (*texture >= 0) GWTexDestroy(*texture);
    *texture = -1;
}

GWSprId arrowSprite(RwReal y, RwReal angle, RwBool flip) {
    GWSprId sprite = GWSprCreate(TextFontTexture, 0.66f, y, 0.04f, 0.04f, kPass, kLayer, 1);
    TextSetGlyph(sprite, kArrowGlyph);
    GWSprSetRotation(sprite, angle);
    if (flip) GWSprFlipV(sprite);
    GWSprSetRGB(sprite, 0, 255, 0);
    return sprite;
}

void arrowPulse(GWSprId sprite) {
    GWSprResizeTo(sprite, 0.06f, 0.06f, 0.04f, 0.04f, 0.5f);
}

// The face, name, number and panel of one card from its copy entry.
void cardContents(RwUInt8 c) {
    FeGalleryCard &card = FeGallery.cards[c];
    RwUInt32 index = FeGallery.top + c;
    TextDestroy(&card.name);
    TextDestroy(&card.number);
    GWSprSetTexture(card.face, card.faceTexture);
    GWSprSetAlpha(card.face, card.faceTexture >= 0 ? 255 : 0);
    if (empty(index)) {
        GWSprSetRGB(card.panel, 150, 150, 150);
        return;
    }
    const CharacterEntry &e = entry(index);
    RwChar name[DATANAMESIZE + 1];
    copyName(name, e.displayName);
    card.name = text(name, 0.02f, 0.275f, cardX(c) + 0.1475f, cardY(c) + 0.025f, 3);
    RwChar number[12] = "   ";
    if (!gotoItem(index)) UtilIntToText((RwInt16)e.number, number, 10);
    card.number = TextCreateColumn(number, 0.06f, 0.15f, cardX(c) + 0.271f, cardY(c) + 0.173f, 1, 3, kPass,
                                   kTextLayer);
    GWSprSetRGB(card.panel, (RwUInt8)(e.colour & 0xFF), (RwUInt8)((e.colour >> 8) & 0xFF),
                (RwUInt8)((e.colour >> 16) & 0xFF));
}

// The tint of a face: black, a silhouette, for a locked entry, white else.
// The portrait shows a locked character as its card does.
RwUInt8 faceShade(RwUInt32 index) { return !empty(index) && entry(index).locked ? 0 : 255; }

// Black face and lock shown for a locked entry, white face and no lock else.
void cardLock(RwUInt8 c) {
    FeGalleryCard &card = FeGallery.cards[c];
    const RwUInt8 shade = faceShade(FeGallery.top + c);
    GWSprSetRGB(card.face, shade, shade, shade);
    GWSprSetAlpha(card.lock, shade == 0 ? 255 : 0);
}

// The six values of copy index `index` beside the labels; `all` shows them
// whatever the lock.
void details(RwUInt32 index, RwBool all) {
    const CharacterEntry &e = entry(index);
    RwChar values[6][DATANAMESIZE + 1];
    std::memset(values, 0, sizeof values);
    copyName(values[0], e.secondText);
    UtilIntToText((RwInt16)e.number, values[1], 10);
    copyName(values[2], e.thirdText);
    for (int v = 0; v < 3; v++) UtilIntToText((RwInt16)e.values[1 + v], values[3 + v], 10);
    for (int row = 0; row < 6; row++) {
        const RwChar *shown = values[row];
        if (!all) {
            if (empty(index) || gotoItem(index)) shown = " ";
            else if (e.locked && row != 0 && row != 1) shown = " ";
        }
        TextDestroy(&FeGallery.details[row]);
        FeGallery.details[row] = text(shown, 0.02f, 0.14f, 0.9f, kDetailY[row], 9);
    }
}

void build(void) {
    FeGalleryState &g = FeGallery;
    if (CharacterFileCount < FeCharIndex[0]) FeCharIndex[0] = CharacterFileCount;
    if (FeCharIndex[0] >= DATAMAXCHARACTERS) FeCharIndex[0] = DATAMAXCHARACTERS - 1;
    g.cursor = g.previousCursor = 0;
    g.top = g.previousTop = 0;
    g.background = GWSprCreate(TexFeBox, 0.0f, 0.09f, 0.65f, 0.75f, kPass, kLayer, 0);
    GWSprSetAlpha(g.background, 80);
    g.sidePanels[0] = GWSprCreate(TexFeBox, 0.675f, 0.27f, 0.15f, 0.265f, kPass, kLayer, 0);
    g.sidePanels[1] = GWSprCreate(TexFeBox, 0.825f, 0.27f, 0.15f, 0.265f, kPass, kLayer, 0);
    GWSprSetAlpha(g.sidePanels[0], 128);
    GWSprSetAlpha(g.sidePanels[1], 128);
    GWSprSetRGB(g.sidePanels[0], 255, 0, 240);
    GWSprSetRGB(g.sidePanels[1], 198, 0, 255);

    // FeTexts: 0-5 labels, 6 the panel's heading, 7-9 count labels,
    // 10-12 counts, 13 title, 14-15 headings.
    for (int row = 0; row < 6; row++) FeTexts[row] = text(langText(56u + row), 0.02f, 0.14f, 0.75f, kDetailY[row], 4);
    FeTexts[6] = text(langText(62), 0.02f, 0.6f, 0.825f, 0.23f, 7);
    static const RwReal kCountY[3] = {0.19f, 0.15f, 0.11f};
    RwChar counts[3][12];
    UtilIntToText(20, counts[0], 10);
    UtilIntToText((RwInt16)(CharacterFileCount - 1), counts[1], 10);
    UtilIntToText((RwInt16)(CharacterAvailableCount - 1), counts[2], 10);
    static const RwUInt8 kCountColour[3] = {8, 4, 4};
    for (int i = 0; i < 3; i++) {
        FeTexts[7 + i] = text(langText(63u + i), 0.02f, 0.18f, 0.77f, kCountY[i], (RwUInt8)(4 + i));
        FeTexts[10 + i] = text(counts[i], 0.02f, 0.18f, 0.9f, kCountY[i], kCountColour[i]);
    }
    for (RwUInt8 c = 0; c < FEGALLERYCARDS; c++) {
        FeGalleryCard &card = g.cards[c];
        card.panel = GWSprCreate(TexFeBox, cardX(c), cardY(c), 0.295f, 0.2233f, kPass, kLayer, 0);
        GWSprSetAlpha(card.panel, 150);
        // The face before its lock: within a layer the later sprite lies on
        // top, and the lock is drawn over a locked character's silhouette.
        card.faceTexture = -1;
        card.face = GWSprCreate(-1, cardX(c) + 0.1175f, cardY(c) + 0.1367f, 0.2f, 0.2f, kPass, kLayer, 1);
        card.lock = GWSprCreate(TexFeLock, cardX(c) + 0.1175f, cardY(c) + 0.1367f, 0.2f, 0.2f, kPass, kLayer, 1);
        GWSprSetAlpha(card.lock, 0);
        card.name = card.number = -1;
    }
    FeTexts[13] = text(langText(16), 0.06f, 0.9f, 0.5f, 0.93f, 0);
    FeTexts[14] = text(langText(31), 0.02f, 0.4f, 0.325f, 0.85f, 7);
    FeTexts[15] = text(langText(34), 0.02f, 0.3f, 0.82f, 0.85f, 7);
    g.frame = GWSprCreate(TexFeRim, cardX(0) - 0.015f, cardY(0) - 0.015f, 0.325f, 0.2533f, kPass, kLayer, 0);
    g.upArrow = arrowSprite(kUpArrowY, -90.0f, TRUE);
    g.downArrow = arrowSprite(kDownArrowY, 90.0f, FALSE);
    GWSprSetAlpha(g.upArrow, 0);
    GWSprSetAlpha(g.downArrow, empty(6) ? 0 : 255);
    // The portrait and the values are those of the highlighted card, the
    // one the frame stands on, until an arrow key chooses another.
    const RwUInt32 highlighted = g.top + g.cursor;
    for (int row = 0; row < 6; row++) g.details[row] = -1;
    details(highlighted, TRUE);
    for (RwUInt8 c = 0; c < FEGALLERYCARDS; c++) {
        GWTexId face = empty(c) ? -1 : loadFace(c);
        g.cards[c].faceTexture = face >= 0 ? face : -1;
        cardContents(c);
        cardLock(c);
    }
    for (int p = 0; p < 2; p++) {
        g.portraits[p] = GWSprCreate(-1, 0.81f, 0.69f, 0.3f, 0.3f, kPass, kLayer, 1);
        GWSprFlipU(g.portraits[p]);
        GWSprSetAlpha(g.portraits[p], 0);
        g.portraitTextures[p] = -1;
    }
    g.front = 0;
    GWTexId face = empty(highlighted) ? -1 : loadFace(highlighted);
    g.portraitTextures[0] = face >= 0 ? face : -1;
    GWSprSetTexture(g.portraits[0], g.portraitTextures[0]);
    const RwUInt8 shade = faceShade(highlighted);
    GWSprSetRGB(g.portraits[0], shade, shade, shade);
    if (g.portraitTextures[0] >= 0) GWSprSetAlpha(g.portraits[0], 255);
    FeLegend(FELEGEND_UPDATE, 0x7F);
    FeWipeOpen();
}

// The faces follow the cards one row up (down 1) or down (down 0).
void scroll(RwBool down) {
    FeGalleryCard *cards = FeGallery.cards;
    if (down) {
        dropTexture(&cards[0].faceTexture);
        dropTexture(&cards[1].faceTexture);
        for (int c = 0; c < 4; c++) cards[c].faceTexture = cards[c + 2].faceTexture;
        for (int c = 4; c < 6; c++) {
            GWTexId face = empty(FeGallery.top + c) ? -1 : loadFace(FeGallery.top + c);
            cards[c].faceTexture = face >= 0 ? face : -1;
        }
    } else {
        dropTexture(&cards[4].faceTexture);
        dropTexture(&cards[5].faceTexture);
        for (int c = 5; c >= 2; c--) cards[c].faceTexture = cards[c - 2].faceTexture;
        for (int c = 0; c < 2; c++) {
            GWTexId face = empty(FeGallery.top + c) ? -1 : loadFace(FeGallery.top + c);
            cards[c].faceTexture = face >= 0 ? face : -1;
        }
    }
    for (RwUInt8 c = 0; c < FEGALLERYCARDS; c++) cardContents(c);
    for (RwUInt8 c = 0; c < FEGALLERYCARDS; c++) cardLock(c);
}

void chosen(void) {
    FeGalleryState &g = FeGallery;
    FeCharIndex[0] = (RwUInt16)(g.top + g.cursor);
    RwUInt8 back = g.front ^ 1;
    dropTexture(&g.portraitTextures[back]);
    RwUInt32 index = FeCharIndex[0];
    if (!empty(index)) {
        GWTexId face = loadFace(index);
        g.portraitTextures[back] = face >= 0 ? face : -1;
    }
    GWSprSetTexture(g.portraits[back], g.portraitTextures[back]);
    // The portrait going out lies in the same place as the one coming in
    // and is the more opaque of the two for most of the fade: when the
    // chosen character is locked it goes out as a silhouette too, else the
    // face of the one before would show where a silhouette belongs.
    const RwUInt8 shade = faceShade(index);
    const GWSprite *old = GWSprGet(g.portraits[g.front]);
    const RwUInt8 oldShade = shade == 0 ? 0 : old != nullptr ? old->colour[0].red : 255;
    GWSprFade(g.portraits[g.front], oldShade, oldShade, oldShade, GWSprGetAlpha(g.portraits[g.front]), oldShade,
              oldShade, oldShade, 0, 0.25f);
    GWSprSetRGB(g.portraits[back], shade, shade, shade);
    if (g.portraitTextures[back] >= 0 && !gotoItem(index)) {
        GWSprFade(g.portraits[back], shade, shade, shade, 0, shade, shade, shade, 255, 0.25f);
    } else {
        // A fade of no time, not a setter: the fade this sprite went out
        // with may still run, and a running fade outlasts any setter.
        GWSprFade(g.portraits[back], shade, shade, shade, 0, shade, shade, shade, 0, 0.0f);
    }
    g.front = back;
    details(index, FALSE);
    GWSprMoveTo(g.frame, cardX(g.previousCursor) - 0.015f, cardY(g.previousCursor) - 0.015f,
                cardX(g.cursor) - 0.015f, cardY(g.cursor) - 0.015f, 0.2f);
    if (g.cursor != g.previousCursor) SndCue(0, 0);
}

void input(void) {
    FeGalleryState &g = FeGallery;
    if (MenuInput[MENU_BACK] || MenuInput[MENU_CONFIRM]) {
        RwUInt8 cue = MenuInput[MENU_BACK] ? 3 : 1;
        MenuInput[MENU_BACK] = MenuInput[MENU_CONFIRM] = 0;
        FeNextState = 6;
        FeSubState = 2;
        FeWipeClose();
        SndCue(cue, 0);
        return;
    }
    g.previousCursor = g.cursor;
    g.previousTop = g.top;
    RwBool acted = FALSE;
    if (MenuInput[MENU_LEFT] || MenuInput[MENU_RIGHT]) {
        MenuInput[MENU_LEFT] = MenuInput[MENU_RIGHT] = 0;
        acted = TRUE;
        RwUInt8 card = g.cursor ^ 1;
        if (!(card == 5 && empty(g.top + 6u))) g.cursor = card;
    }
    if (MenuInput[MENU_UP]) {
        MenuInput[MENU_UP] = 0;
        acted = TRUE;
        if (g.cursor >= 2) {
            g.cursor -= 2;
        } else if (g.top >= 2) {
            SndCue(0, 0);
            GWSprFade(g.downArrow, 0, 255, 0, GWSprGetAlpha(g.downArrow), 0, 255, 0, 255, 0.5f);
            arrowPulse(g.downArrow);
            g.top -= 2;
            if (g.top < 2) {
                GWSprFade(g.upArrow, 0, 255, 0, 255, 0, 255, 0, 0, 0.5f);
            } else {
                arrowPulse(g.upArrow);
            }
        }
    }
    if (MenuInput[MENU_DOWN]) {
        MenuInput[MENU_DOWN] = 0;
        acted = TRUE;
        if (g.cursor <= 3) {
            RwUInt8 card = (RwUInt8)(g.cursor + 2);
            RwBool undo = card == 5 && (empty(g.top + 5u) || gotoItem(g.top + 5u) || gotoItem(g.top + 4u));
            if (!undo) g.cursor = card;
        } else if (g.top < 13 && !empty(g.top + 6u)) {
            SndCue(0, 0);
            if (g.top < 2) GWSprFade(g.upArrow, 0, 255, 0, 0, 0, 255, 0, 255, 0.5f);
            g.top += 2;
            if (g.cursor == 5 && empty(g.top + 6u)) g.cursor = 3;
            if (empty(g.top + 6u) || g.top > 12) {
                GWSprFade(g.downArrow, 0, 255, 0, 255, 0, 255, 0, 0, 0.5f);
            } else {
                arrowPulse(g.downArrow);
            }
        }
    }
    if (g.top != g.previousTop) scroll(g.top > g.previousTop);
    if (acted) chosen();
}

void release(void) {
    FeGalleryState &g = FeGallery;
    for (RwUInt8 i = 0; i < kGalleryTexts; i++) TextDestroy(&FeTexts[i]);
    for (RwInt32 &handle : g.details) TextDestroy(&handle);
    for (FeGalleryCard &card : g.cards) {
        GWSprRelease(&card.panel);
        GWSprRelease(&card.lock);
        GWSprRelease(&card.face);
        dropTexture(&card.faceTexture);
        TextDestroy(&card.name);
        TextDestroy(&card.number);
    }
    for (int p = 0; p < 2; p++) {
        GWSprRelease(&g.portraits[p]);
        dropTexture(&g.portraitTextures[p]);
    }
    GWSprRelease(&g.background);
    GWSprRelease(&g.sidePanels[0]);
    GWSprRelease(&g.sidePanels[1]);
    GWSprRelease(&g.frame);
    GWSprRelease(&g.upArrow);
    GWSprRelease(&g.downArrow);
}

}  // namespace

void FeState14(void) {
    switch (FeSubState) {
    case 0:
        build();
        FeSubState = 1;
        break;
    case 1:
        input();
        break;
    default:
        if (FeWipeDone != 1) break;
        release();
        FeSubState = 0;
        FeState = FeNextState;
        FeSelectorFree();
        break;
    }
}
