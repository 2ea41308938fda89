// The court's presentation, the versus screen with the court's loading,
// the match and the story's bookkeeping after a win.
#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "feloop.h"
#include "festory.h"
#include "fetables.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "gamefiles.h"
#include "match.h"
#include "soundcues.h"
#include "spritetext.h"

FeMatchStartState FeMatchStart = {-1, -1, -1, -1, {-1, -1}, {-1, -1}, {-1, -1}, 0, 0, -1, -1, -1, -1, 0, -1};
RwUInt8 FeStep = 0;

namespace {

constexpr RwUInt8 kPass = 1;
constexpr RwUInt8 kLayer = 3;
constexpr RwUInt8 kTextLayer = 4;

GWSprId centred(GWTexId texture, RwReal x, RwReal y, RwReal width, RwReal height, RwUInt8 layer = kLayer) {
    return GWSprCreate(texture, x, y, width, height, kPass, layer, 1);
}

void loadingBar(void) { FeMatchStart.bar = centred(TexListBar, 0.5f, 0.01f, 1.0f, 0.02f); }

void dropTexture(GWTexId *texture) {
    if (*texture >= 0) GWTexDestroy(*texture);
    *texture = -1;
}

// A catalogue name, terminated even when it fills its field.
void copyName(RwChar *out, const RwChar *name) {
    std::memcpy(out, name, DATANAMESIZE);
    out[DATANAMESIZE] = 0;
}

GWTexId loadTexture(const RwChar *name, RwUInt32 size) {
    RwChar copy[DATANAMESIZE + 1] = {0};
    std::memcpy(copy, name, size < DATANAMESIZE ? size : DATANAMESIZE);
    return GWTexLoad(copy);
}

RwUInt16 listIndex(RwUInt8 player) { return FeCharIndex[player] < DATAMAXCHARACTERS ? FeCharIndex[player] : 0; }

RwUInt16 catalogueIndex(RwUInt16 character) { return character < DATAMAXCHARACTERS ? character : 0; }

// ---- State 22 ------------------------------------------------------------------

void captions(RwUInt8 from, RwUInt8 to) {
    for (RwUInt8 i = from; i < to; i++) {
        AdTextItem &t = AdLayout.texts[i];
        t.textHandle = TextCreate(t.text, t.size, t.maxWidth, t.x, t.y, 0, 1, 4, kPass, kTextLayer);
    }
}

void billboard(RwUInt8 i) {
    AdBillboard &b = AdLayout.billboards[i];
    b.sprite = centred(b.texture, b.x, b.y, b.width, b.height);
}

RwBool twoBillboards(void) { return AdLayout.billboardCount == 2; }

}  // namespace

void FeState22(void) {
    FeMatchStartState &m = FeMatchStart;
    switch (FeSubState) {
    case 0: {
        FeLegend(FELEGEND_FREE, 0);
        AssetLoadTitleLogo();
        m.logoModel = GWModelLoad("models\\KZ_lgo02.dff");
        m.logoObject = GWObjCreate(m.logoModel);
        RwV3d at = {0.0f, 24.0f, -20.0f};
        GWObjSetPos(m.logoObject, &at);
        billboard(0);
        captions(0, 2);
        if (twoBillboards()) {
            captions(2, 3);
            billboard(1);
        } else {
            AdLayout.texts[2].textHandle = -1;
            AdLayout.billboards[1].sprite = -1;
        }
        loadingBar();
        FeWipeOpen();
        FeScreenTimer = 5.0f;
        FeSubState = 1;
        break;
    }
    case 1:
        FeScreenTimer -= FrameTime;
        GWSprSetWidth(m.bar, FeScreenTimer / 5.0f);
        if (FeScreenTimer < 0.0f) {
            FeNextState = 19;
            FeSubState = 2;
            FeWipeClose();
            SndCue(4, 0);
        }
        break;
    default:
        if (FeWipeDone != 1) break;
        FeState = 19;
        FeSubState = 0;
        UtilRemoveClump(&m.logoObject);
        UtilDestroyClump(&m.logoModel);
        GWSprRelease(&m.bar);
        GWSprRelease(&AdLayout.billboards[0].sprite);
        TextDestroy(&AdLayout.texts[0].textHandle);
        TextDestroy(&AdLayout.texts[1].textHandle);
        if (twoBillboards()) {
            GWSprRelease(&AdLayout.billboards[1].sprite);
            TextDestroy(&AdLayout.texts[2].textHandle);
        }
        AssetFreeTitleLogo();
        break;
    }
}

void FeState19(void) {
    FeMatchStartState &m = FeMatchStart;
    switch (FeSubState) {
    case 0: {
        const FeCharacterItem &own = FeCharacterList[listIndex(0)];
        m.pictureTextures[0] = loadTexture(own.faceTexture, sizeof own.faceTexture);
        RwChar names[2][DATANAMESIZE + 1];
        copyName(names[0], own.displayName);
        if (GameMode == 0) {
            const CharacterEntry &rival = CharacterCatalogue[catalogueIndex(PlayerRecord[1].charId)];
            m.pictureTextures[1] = loadTexture(rival.faceTexture, sizeof rival.faceTexture);
            copyName(names[1], rival.displayName);
        } else {
            const FeCharacterItem &rival = FeCharacterList[listIndex(1)];
            m.pictureTextures[1] = loadTexture(rival.faceTexture, sizeof rival.faceTexture);
            copyName(names[1], rival.displayName);
        }
        m.pictures[0] = centred(m.pictureTextures[0], -1.0f, 0.0f, 0.4f, 0.6f);
        m.pictures[1] = centred(m.pictureTextures[1], 2.0f, 0.0f, 0.4f, 0.6f);
        GWSprFlipU(m.pictures[1]);
        m.emblem = centred(TexFeVs, 0.5f, 0.6f, 0.0f, 0.0f);
        GWSprResizeTo(m.emblem, 0.0f, 0.0f, 0.3f, 0.3f, 0.5f);
        GWSprRotateTo(m.emblem, 0.0f, 720.0f, 0.5f);
        GWSprSetCornerRGB(m.emblem, 255, 255, 0, 0x0C);
        GWSprSetCornerRGB(m.emblem, 255, 0, 0, 0x03);
        GWSprMoveTo(m.pictures[0], -0.8f, 0.0f, 0.2f, 0.6f, 0.5f);
        GWSprRotateTo(m.pictures[0], 0.0f, 360.0f, 0.5f);
        GWSprMoveTo(m.pictures[1], 1.2f, 0.0f, 0.8f, 0.6f, 0.5f);
        GWSprRotateTo(m.pictures[1], 360.0f, 0.0f, 0.5f);
        for (int p = 0; p < 2; p++) {
            m.names[p] = TextCreate(names[p], 0.04f, 0.4f, p == 0 ? 0.2f : 0.8f, 0.25f, 0, 1, 9, kPass, kTextLayer);
            TextPulse(m.names[p], 0.0f, 1.0f, 0.5f);
        }
        loadingBar();
        FeWipeOpen();
        FeSubState = 1;
        FeScreenTimer = 2.0f;
        break;
    }
    case 1:
        FeScreenTimer -= FrameTime;
        if (FeScreenTimer < 0.0f) {
            FeSubState = 2;
            SndStopMusic();
        }
        break;
    case 2: {
        RwReal left = AssetLoadCourt();
        GWSprSetWidth(m.bar, left);
        if (left <= 0.25f) {
            FeNextState = 20;
            FeSubState = 3;
        }
        break;
    }
    default:
        FeState = 20;
        FeSubState = 0;
        GWSprRelease(&m.emblem);
        GWSprRelease(&m.pictures[0]);
        GWSprRelease(&m.pictures[1]);
        GWSprRelease(&m.bar);
        dropTexture(&m.pictureTextures[0]);
        dropTexture(&m.pictureTextures[1]);
        TextDestroy(&m.names[0]);
        TextDestroy(&m.names[1]);
        break;
    }
}

void FeState20(void) {
    if (FeSubState == 0) FeSubState = 1;
    AssetLoadCourt();
    FeInputMode = 0;
    FeBackdropFree();
    GWLightRemoveFromWorld(FeLight);
    GWLightDestroy(FeLight);
    FeLight = -1;
    // Test hook: the computer plays player 0 too, in a free or a story match.
    const char *cpu0 = std::getenv("KZ_TEST_CPU0");
    if (cpu0 != nullptr && std::strcmp(cpu0, "1") == 0) CpuControlled[0] = 1;
    FeMatchStart.result = MatchRun();
    FeCameraSetup();
    FeBackdropLoad();
    FeLegend(FELEGEND_CREATE, 0);
    FeInputMode = 1;
    SndPlayFeMusic();
    FeState = FeMatchStart.result == 1 && GameMode == 0 ? 21 : 6;
    FeSubState = 0;
}

// ---- State 21 ------------------------------------------------------------------

namespace {

// The wins of the court loaded for the match, as the story's rules read them.
RwUInt8 currentWins(void) {
    RwUInt16 court = CourtParams.courtNumber;
    return court < STORYCOURTS ? StoryStatus[court] : 0;
}

RwBool storyComplete(void) {
    for (const CourtEntry &court : CourtCatalogue) {
        if (court.number != 0 && court.number == CourtParams.nextCourt) return FALSE;
    }
    return TRUE;
}

void bookkeeping(void) {
    FeMatchStartState &m = FeMatchStart;
    m.beaten = StoryUnlockEntry(currentWins());
    const CharacterEntry &beaten = CharacterCatalogue[m.beaten];
    RwChar name[DATANAMESIZE + 1];
    copyName(name, beaten.displayName);
    if (StoryUnlockCharacter() == 1) {
        m.freedTexture = loadTexture(beaten.faceTexture, sizeof beaten.faceTexture);
        m.freedPicture = centred(m.freedTexture, 0.5f, 0.5f, 0.7f, 0.7f);
        m.lockPicture = centred(TexFeLock, 0.5f, 0.5f, 0.7f, 0.7f, 2);
        // A face alone does not say who was freed: the name stands over it
        // where the other screens have their titles.
        m.freedName = TextCreate(name, 0.06f, 0.9f, 0.5f, 0.93f, 0, 1, 0, kPass, kTextLayer);
        FeLegend(FELEGEND_UPDATE, 0x81);
        FeWipeOpen();
        FeScreenTimer = 2.0f;
        FeStep = 1;
    } else {
        FeSubState = 3;
        FeStep = 0;
    }
    FeRecordResult(m.beaten, name, FeCharacterList[listIndex(0)].number, HudGetWon(0), HudGetWon(1),
                   ClockGetTotalTime());
    SaveWrite(0);
}

}  // namespace

void FeState21(void) {
    FeMatchStartState &m = FeMatchStart;
    if (FeSubState == 0 || FeSubState == 1) {
        FeStep = 0;
        FeSubState = 2;
    }
    if (FeSubState == 2) {
        switch (FeStep) {
        case 0:
            bookkeeping();
            break;
        case 1:
            FeScreenTimer -= FrameTime;
            if (FeScreenTimer < 0.0f) {
                FeStep = 2;
                GWSprResizeTo(m.lockPicture, 0.7f, 0.7f, 2.0f, 2.0f, 4.0f * FrameTime);
                GWSprFade(m.lockPicture, 255, 255, 255, 255, 255, 255, 255, 0, 5.0f * FrameTime);
            }
            break;
        case 2:
            if (MenuInput[MENU_CONFIRM]) {
                MenuInput[MENU_CONFIRM] = 0;
                FeStep = 3;
                FeWipeClose();
                SndCue(3, 0);
            }
            break;
        default:
            if (FeWipeDone != 1) break;
            FeStep = 0;
            FeSubState = 3;
            GWSprRelease(&m.freedPicture);
            GWSprRelease(&m.lockPicture);
            TextDestroy(&m.freedName);
            dropTexture(&m.freedTexture);
            break;
        }
        return;
    }
    if (FeSubState == 3) {
        switch (FeStep) {
        case 0:
            if (StoryNextWinUnlocks() == 1) {
                m.nextState = 12;
                FeSubState = 4;
            } else {
                m.nextState = 13;
                if (storyComplete()) {
                    m.gotoPicture = centred(TexGoto, 0.5f, 0.5f, 0.6f, 0.6f);
                    FeLegend(FELEGEND_UPDATE, 0x81);
                    FeWipeOpen();
                    FeStep = 1;
                } else {
                    FeSubState = 4;
                }
            }
            break;
        case 1:
            if (MenuInput[MENU_CONFIRM]) {
                MenuInput[MENU_CONFIRM] = 0;
                FeStep = 2;
                FeWipeClose();
            }
            break;
        default:
            if (FeWipeDone != 1) break;
            FeStep = 0;
            FeSubState = 4;
            GWSprRelease(&m.gotoPicture);
            break;
        }
        return;
    }
    StoryCountWin();
    DataScanCharacters();
    FeBuildCharacterList();
    StatusWrite();
    FeState = m.nextState;
    FeSubState = 0;
}
