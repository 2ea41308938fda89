// The opening screens: settling the frame clock, the picture on white, the
// maker's logo, the title logo, loading, the title screen with its
// language choice, and the closing splash; the front end's camera, light
// and backdrop.
#include <cmath>
#include <initializer_list>

#include "feloop.h"
#include "fetables.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "items.h"
#include "gameutil.h"
#include "match.h"
#include "soundcues.h"
#include "spritetext.h"

// Steps the front end through its opening screens, one function per value of FeState, with
// FeSubState holding the step inside the screen. Substep 0 sets a screen up, later substeps wait
// on FeScreenTimer, menu input or a wipe, and enter() hands over to the next screen. The path runs
// from state 0 to state 5, which goes on to 6 or to the closing splash, 23. Handles live in
// FeOpening because some outlast the screen that made them: state 2 releases sprites made by state
// 1, and state 5 shows flags loaded by state 4.
FeOpeningState FeOpening;

namespace {

constexpr RwUInt8 kPass = 1;
constexpr RwUInt8 kLayer = 3;

// A centred sprite of pass 1, layer 3.
GWSprId screenSprite(GWTexId texture, RwReal x, RwReal y, RwReal width, RwReal height) {
    return GWSprCreate(texture, x, y, width, height, kPass, kLayer, 1);
}

// Nothing is freed here, so a screen must release what it owns before the call. Substep 0 is what
// makes the next screen run its setup.
void enter(RwUInt8 state) {
    FeState = state;
    FeSubState = 0;
}

// Counts the shared timer down: TRUE once it is below zero.
bool timerRunOut(void) {
    // The timer is not rearmed, so a caller that stays in the screen must set it again or the next
    // call reports TRUE as well.
    FeScreenTimer -= FrameTime;
    return FeScreenTimer < 0.0f;
}

// An object of the model at (x, y, z), unturned.
GWObjId placedObject(GWModelId model, RwReal x, RwReal y, RwReal z) {
    GWObjId object = GWObjCreate(model);
    RwV3d at = {x, y, z};
    GWObjSetPos(object, &at);
    return object;
}

// Makes the model's clump animated by its own sequences at `step` and
// plays sequence 0 at once; the clump, or null.
RpClump *animate(GWModelId model, RwReal step) {
    // A null result is stored by the callers as it is; setStep and the code that removes
    // animations test for it.
    RpClump *clump = GWModelGetClump(model);
    if (clump == nullptr) return nullptr;
    clump = GWAnimClumpInit(clump, nullptr, 1);
    if (clump == nullptr) return nullptr;
    GWAnimSetStep(clump, step);
    GWAnimPlay(clump, 0, GWANIMPLAY_CUT);
    return clump;
}

void setStep(RpClump *clump, RwReal step) {
    if (clump != nullptr) GWAnimSetStep(clump, step);
}

// The language as an index of the tables: a value out of range reads as 0.
RwUInt8 languageIndex(void) { return FeLanguage < LANGCOUNT ? FeLanguage : 0; }

}  // namespace

// ---- Camera, light, backdrop ------------------------------------------------------

void FeCameraSetup(void) {
    // The camera stands at z = 80 while the models sit at negative z, so a lower z is further off:
    // the flag at -30 is 110 units away and the backdrop at -70 is 150, behind it.
    GWCamSetX(FeCameraHandle, 0.0f);
    GWCamSetY(FeCameraHandle, 0.0f);
    GWCamSetZ(FeCameraHandle, 80.0f);
    GWCamRotateX(FeCameraHandle, 0.0f);
    GWCamRotateY(FeCameraHandle, 180.0f);
    GWCamRotateZ(FeCameraHandle, 0.0f);
    GWCamSetViewWindow(FeCameraHandle, 0.4f);
    GWCamSetClearColour(20, 189, 255, 0);
    GWLightCreateAmbient();
    GWLightSetAmbientColour(96, 96, 96, 255);
    // The ambient light is coloured without a handle, but the calls below reach the directional
    // one through FeLight, so it has to be stored first.
    FeLight = GWLightCreateDirectional();
    GWLightAddToWorld(FeLight);
    GWLightSetColour(FeLight, 160, 160, 96, 255);
    GWLightRotateY(FeLight, 0.0f);
    GWLightRotateX(FeLight, 90.0f);
    GWLightRotateZ(FeLight, 0.0f);
}

void FeBackdropLoad(void) {
    FeOpening.backdropModel = GWModelLoad("models\\FE_BK001.dff");
    // The animation is set up on the model's clump, not on the placed object.
    FeOpening.backdropClump = animate(FeOpening.backdropModel, 0.008f);
    FeOpening.backdropObject = placedObject(FeOpening.backdropModel, 0.0f, 0.0f, -70.0f);
    GWObjRotateX(FeOpening.backdropObject, -5.0f);
}

void FeBackdropFree(void) {
    // The animation goes first, while the model's clump still exists, then the object, then its
    // model. Clearing the pointer keeps FeForgetAnimations from removing the same animation again.
    if (FeOpening.backdropClump != nullptr) GWAnimClumpRemove(FeOpening.backdropClump);
    UtilRemoveClump(&FeOpening.backdropObject);
    UtilDestroyClump(&FeOpening.backdropModel);
    FeOpening.backdropClump = nullptr;
}

// Removes only the animations of the flags, the com models and the backdrop; their models and
// objects stay loaded. With the pointers null, a repeated call finds nothing to do and setStep
// skips the flag.
void FeForgetAnimations(void) {
    FeOpeningState &o = FeOpening;
    for (FeFlagModel &flag : o.flags) {
        if (flag.clump != nullptr) GWAnimClumpRemove(flag.clump);
        flag.clump = nullptr;
    }
    for (FeFlagModel &com : o.com) {
        if (com.clump != nullptr) GWAnimClumpRemove(com.clump);
        com.clump = nullptr;
    }
    if (o.backdropClump != nullptr) GWAnimClumpRemove(o.backdropClump);
    o.backdropClump = nullptr;
}

// ---- State 0: settle ------------------------------------------------------------

void FeState0(void) {
    // The first call only moves on, so the sample is tested from the second call at the earliest.
    // Waiting for a positive one means a frame time has been measured before any screen starts
    // counting down.
    if (FeSubState == 0) {
        FeSubState = 1;
    } else if (FeSubState == 1 && FrameTimeSamples[0] > 0.0f) {
        enter(1);
    }
}

// ---- State 1: picture on white ------------------------------------------------------

void FeState1(void) {
    FeOpeningState &o = FeOpening;
    switch (FeSubState) {
    case 0:
        // What is set up here outlives this screen: state 2 uses the letters and releases the
        // ball, the white and the picture, and state 4 calls AssetFreeLogoLetters.
        AssetLoadLogoLetters();
        o.ballModel = GWModelLoad("models\\IGBALL01.dff");
        o.ballObject = GWObjCreate(o.ballModel);
        // Centred at 0.5 with a size of 1.1, the white spans -0.05 to 1.05 and so overlaps the
        // screen's edges.
        o.white = screenSprite(TexLogoWhite, 0.5f, 0.5f, 1.1f, 1.1f);
        o.picture = screenSprite(TexLogoFlash, 0.5f, 0.6f, 0.9f, 0.5f);
        GWSprSetAlpha(o.picture, 0);
        FeScreenTimer = 1.0f;
        FeSubState = 1;
        FeWipeOpen();
        break;
    case 1:
        // The timer covers a fade and the hold after it. After 1 second of white, the picture
        // fades in for 2 of the next 4 seconds and stands for 2, then fades out for 2 of the last
        // 3, leaving 1 second of white.
        if (timerRunOut()) {
            FeScreenTimer = 4.0f;
            GWSprFade(o.picture, 255, 255, 255, 0, 255, 255, 255, 255, 2.0f);
            FeSubState = 3;
        }
        break;
    case 3:
        if (timerRunOut()) {
            FeScreenTimer = 3.0f;
            GWSprFade(o.picture, 255, 255, 255, 255, 255, 255, 255, 0, 2.0f);
            FeSubState = 4;
        }
        break;
    case 4:
        if (timerRunOut()) enter(2);
        break;
    default:
        break;
    }
}

// ---- State 2: the maker's logo ------------------------------------------------------

namespace {

// The logo is timed in ticks, 200 to 5 seconds. kTickRate turns seconds into ticks (40 a second)
// and kTick turns ticks into seconds (0.025 each), so 50 ticks last 1.25 seconds.
constexpr RwReal kLogoSeconds = 5.0f;
constexpr RwReal kTickRate = 200.0f / kLogoSeconds;
constexpr RwReal kTick = kLogoSeconds / 200.0f;

// The place and size a sprite is created with. For the letters and the two words these are also
// the final values; T starts at its y of 0.68 and is moved up by logoStep.
struct LogoSprite {
    RwInt32 texture;  // 0..7 a letter of TexLogoLetters, 8..10 a word of TexLogoWords
    RwReal x, y, width, height;
};

// L1-L4, M1-M4, T, W1, W2.
const LogoSprite kLogo[11] = {
    {1, 0.247463f, 0.607038f, 0.0651042f, 0.142578f}, {3, 0.372836f, 0.551385f, 0.0807292f, 0.123047f},
    {5, 0.468358f, 0.577077f, 0.0872396f, 0.173828f}, {7, 0.575642f, 0.577077f, 0.0846354f, 0.185547f},
    {0, 0.275224f, 0.543462f, 0.0911458f, 0.253906f}, {2, 0.382687f, 0.561538f, 0.0703125f, 0.128906f},
    {4, 0.474328f, 0.574231f, 0.0546875f, 0.150391f}, {6, 0.561493f, 0.569346f, 0.078125f, 0.140625f},
    {10, 0.631881f, 0.68f, 0.0182292f, 0.0175781f},   {8, 0.595493f, 0.443846f, 0.308594f, 0.046875f},
    {9, 0.68806f, 0.391077f, 0.134115f, 0.0449219f},
};
// Indexes into kLogo and FeOpening.logo, which share one order. They must follow the table if its
// rows are moved.
enum { kT = 8, kW1 = 9, kW2 = 10 };

// The start of one letter's entrance; the size it ends at comes from the kLogo row of the same
// index.
struct LogoStep {
    RwReal threshold;  // ticks; step 0 runs on the first pass
    RwReal fromWidth, fromHeight;
    RwReal resizeTicks, fadeTicks;
};
// Rows 0 to 3 start at the final width but ten times the final height (1.42578 down to 0.142578),
// rows 4 to 7 at 1.1 times both. Thresholds must rise, because logoStep looks only at the current
// row.
const LogoStep kSteps[8] = {
    {0.0f, 0.0651042f, 1.42578f, 50.0f, 55.0f},   {5.0f, 0.0807292f, 1.23047f, 50.0f, 55.0f},
    {10.0f, 0.0872396f, 1.73828f, 50.0f, 55.0f},  {15.0f, 0.0846354f, 1.85547f, 50.0f, 55.0f},
    {60.0f, 0.10026f, 0.279297f, 15.0f, 15.0f},   {65.0f, 0.0773438f, 0.141797f, 15.0f, 15.0f},
    {70.0f, 0.0601563f, 0.16543f, 15.0f, 15.0f},  {75.0f, 0.0859375f, 0.154688f, 15.0f, 15.0f},
};
constexpr RwReal kWordsThreshold = 85.0f;

void fadeIn(GWSprId sprite, RwReal ticks) { GWSprFade(sprite, 255, 255, 255, 0, 255, 255, 255, 255, ticks * kTick); }

// Starts at most one step a call, so after a long frame the overdue steps follow on later calls,
// still in order. Steps 0 to 7 bring in a letter each, step 8 brings in W1, W2 and T together, and
// from step 9 on nothing happens.
void logoStep(void) {
    FeOpeningState &o = FeOpening;
    if (o.step < 8) {
        const LogoStep &s = kSteps[o.step];
        if (o.step > 0 && !(o.ticks > s.threshold)) return;
        const LogoSprite &l = kLogo[o.step];
        GWSprResizeTo(o.logo[o.step], s.fromWidth, s.fromHeight, l.width, l.height, s.resizeTicks * kTick);
        fadeIn(o.logo[o.step], s.fadeTicks);
    } else if (o.step == 8) {
        if (!(o.ticks > kWordsThreshold)) return;
        RwReal seconds = 15.0f * kTick;
        // The words slide apart to their table places, W1 leftwards and W2 rightwards, while T
        // rises from 0.68 to 0.659923. Starting just past tick 85 and lasting 15, this ends near
        // tick 100, leaving about half of the 200 ticks for the finished logo.
        GWSprMoveXTo(o.logo[kW1], 0.619403f, 0.595493f, seconds);
        GWSprMoveXTo(o.logo[kW2], 0.664179f, 0.68806f, seconds);
        GWSprMoveTo(o.logo[kT], kLogo[kT].x, 0.68f, kLogo[kT].x, 0.659923f, seconds);
        for (int i : {kW1, kW2, kT}) fadeIn(o.logo[i], 15.0f);
    } else {
        return;
    }
    o.step++;
}

}  // namespace

void FeState2(void) {
    FeOpeningState &o = FeOpening;
    switch (FeSubState) {
    case 0:
        for (int i = 0; i < 11; i++) {
            const LogoSprite &l = kLogo[i];
            GWTexId texture = l.texture < 8 ? TexLogoLetters[l.texture] : TexLogoWords[l.texture - 8];
            o.logo[i] = screenSprite(texture, l.x, l.y, l.width, l.height);
            // Sprites start fully transparent and stay unseen until logoStep fades them in.
            GWSprSetAlpha(o.logo[i], 0);
        }
        o.ticks = 0.0f;
        o.step = 0;
        FeSubState = 1;
        break;
    case 1:
        FeSubState = 2;
        break;
    case 2:
        o.ticks += FrameTime * kTickRate;
        logoStep();
        if (o.ticks > 200.0f) {
            FeSubState = 3;
            FeWipeClose();
        }
        break;
    case 3:
        // The sprites and the ball have to last until the wipe has closed, or they would vanish in
        // view. The object is removed before the model it was made from.
        if (FeWipeDone != 1) break;
        UtilRemoveClump(&o.ballObject);
        UtilDestroyClump(&o.ballModel);
        for (GWSprId &sprite : o.logo) GWSprRelease(&sprite);
        GWSprRelease(&o.white);
        GWSprRelease(&o.picture);
        enter(3);
        break;
    default:
        break;
    }
}

// ---- State 3: title logo ------------------------------------------------------------

void FeState3(void) {
    FeOpeningState &o = FeOpening;
    switch (FeSubState) {
    case 0:
        SndLoadFeMusic();
        SndPlayFeMusic();
        o.titleModels[0] = GWModelLoad("models\\FE_BK002.dff");
        o.titleObjects[0] = placedObject(o.titleModels[0], 0.0f, 0.0f, -30.0f);
        o.titleModels[1] = GWModelLoad("models\\KZ_lgo01.dff");
        o.titleObjects[1] = placedObject(o.titleModels[1], -1.0f, 0.0f, -25.0f);
        FeScreenTimer = 5.0f;
        FeWipeOpen();
        // Drops a press left over from before this screen, so that it cannot end it.
        MenuInput[MENU_CONFIRM] = 0;
        FeSubState = 1;
        break;
    case 1: {
        // The countdown doubles as the angle, in radians. The first model drifts within 3 units of
        // the centre and tilts by up to 5; the factor 1.1 keeps x and y from tracing an exact
        // circle.
        RwReal t = FeScreenTimer;
        GWObjSetX(o.titleObjects[0], 3.0f * std::sin(t));
        GWObjSetY(o.titleObjects[0], 3.0f * std::cos(1.1f * t));
        GWObjRotateZ(o.titleObjects[0], -5.0f * std::sin(t));
        FeScreenTimer -= FrameTime;
        // Confirm counts only once the timer, started at 5, is below 4, so the logo shows for at
        // least a second.
        if (FeScreenTimer < 0.0f || (MenuInput[MENU_CONFIRM] == 1 && FeScreenTimer < 4.0f)) {
            MenuInput[MENU_CONFIRM] = 0;
            FeSubState = 2;
        }
        break;
    }
    case 2:
        FeSubState = 3;
        FeWipeClose();
        break;
    case 3:
        if (FeWipeDone != 1) break;
        for (GWObjId &object : o.titleObjects) UtilRemoveClump(&object);
        for (GWModelId &model : o.titleModels) UtilDestroyClump(&model);
        enter(4);
        break;
    default:
        break;
    }
}

// ---- State 4: loading -----------------------------------------------------------------

void FeState4(void) {
    FeOpeningState &o = FeOpening;
    if (FeSubState == 0) {
        // Loading is done in a single call. The lists are built after the scans they go with, and
        // the defaults are set before FeDataRead and StatusRead so that they cannot overwrite what
        // those read.
        AssetLoadMatchModels();
        ItemLoadTextures();
        // Flags in loading order, by language.
        static const struct {
            RwUInt8 language;
            const RwChar *file;
        } kFlags[6] = {{3, "models\\FE_FLG06.dff"}, {2, "models\\FE_FLG04.dff"}, {1, "models\\FE_FLG03.dff"},
                       {4, "models\\FE_FLG05.dff"}, {0, "models\\FE_FLG02.dff"}, {5, "models\\FE_FLG01.dff"}};
        // The language field picks the slot, so flags end up indexed by language whatever the
        // loading order: the first row, FE_FLG06, goes to flags[3].
        for (const auto &flag : kFlags) o.flags[flag.language].model = GWModelLoad(flag.file);
        for (FeFlagModel &flag : o.flags) flag.clump = animate(flag.model, 0.002f);
        const RwReal comSteps[2] = {0.002f, 0.003f};
        for (int i = 0; i < 2; i++) {
            // The same file is loaded once for each entry, so that the two can run at different
            // steps, 0.002 and 0.003.
            o.com[i].model = GWModelLoad("models\\FE_COM01.dff");
            o.com[i].clump = animate(o.com[i].model, comSteps[i]);
        }
        FeBackdropLoad();
        DataLoadLanguage();
        DataScanCourts();
        FeBuildCourtList();
        DataScanCharacters();
        FeBuildCharacterList();
        FeSetDefaults();
        FeDataRead();
        StatusRead();
        FeSubState = 1;
    } else if (FeSubState == 1) {
        AssetFreeLogoLetters();
        enter(5);
    }
}

// ---- State 5: title screen ------------------------------------------------------------

namespace {

void titleTexts(RwReal maxWidth) {
    // The second text's entry depends on the language twice, by table and by offset: language 2
    // reads LangTextTable[2][9]. The handles in FeTexts are overwritten, so old texts must be
    // destroyed before a repeat call.
    RwUInt8 language = languageIndex();
    FeTexts[0] = TextCreate(LangTextTable[language][6], 0.07f, maxWidth, 0.5f, 0.93f, 0, 1, 0, kPass, kLayer);
    FeTexts[1] = TextCreate(LangTextTable[language][7 + language], 0.05f, 0.6f, 0.5f, 0.136f, 0, 1, 1, kPass, kLayer);
}

void titleFlag(void) {
    // Overwrites the handle, so a flag already placed must be removed first.
    FeOpening.flagObject = placedObject(FeOpening.flags[languageIndex()].model, 0.0f, 0.0f, -30.0f);
}

// Scaling by FrameTime keeps the flag's speed at 0.2 a second at any frame rate; at 60 frames a
// second the step is about 0.0033.
void flagStep(void) { setStep(FeOpening.flags[languageIndex()].clump, 0.2f * FrameTime); }

// The title's legend: the left and right glyphs lit (the language), the
// others dimmed, both lines.
constexpr RwUInt8 kTitleLegend = 0xC7;

// The arrow's press: it shrinks back from large and fades back from yellow.
void pressArrow(GWSprId arrow) {
    GWSprResizeTo(arrow, 0.1f, 0.12f, 0.07f, 0.09f, 0.5f);
    // The fade ends on the same red that substep 0 of the title screen gives the arrows.
    GWSprFadeCorners(arrow, 255, 255, 0, 255, 255, 0, 0, 255, 0.5f, GWSPRCORNERALL);
}

}  // namespace

void FeState5(void) {
    FeOpeningState &o = FeOpening;
    switch (FeSubState) {
    case 0:
        FeLegend(FELEGEND_CREATE, 0);
        titleTexts(0.93f);
        FeSubState = 1;
        titleFlag();
        for (int i = 0; i < 2; i++) {
            o.arrows[i] = screenSprite(TextFontTexture, i == 0 ? 0.15f : 0.85f, 0.136f, 0.07f, 0.09f);
            TextSetGlyph(o.arrows[i], 0x89);
            GWSprSetRGB(o.arrows[i], 255, 0, 0);
        }
        // Both arrows use one glyph; the right one is mirrored.
        GWSprFlipU(o.arrows[1]);
        FeLegend(FELEGEND_UPDATE, kTitleLegend);
        FeWipeOpen();
        break;
    case 1:
        flagStep();
        // Confirm and back only choose FeNextState and close the wipe; substep 2 makes the change.
        // Back is tested last, so if both arrive in one call, 23 replaces 6.
        if (MenuInput[MENU_CONFIRM] == 1) {
            MenuInput[MENU_CONFIRM] = 0;
            FeWipeClose();
            FeSubState = 2;
            FeNextState = 6;
            SndCue(1, 0);
        }
        if (MenuInput[MENU_LEFT] == 1 || MenuInput[MENU_RIGHT] == 1) {
            if (MenuInput[MENU_LEFT] == 1) {
                MenuInput[MENU_LEFT] = 0;
                pressArrow(o.arrows[0]);
                // The choice wraps round at both ends: left from 0 gives 5, and right from 5 gives
                // 0.
                FeLanguage = FeLanguage == 0 ? 5 : (RwUInt8)(FeLanguage - 1);
            }
            if (MenuInput[MENU_RIGHT] == 1) {
                MenuInput[MENU_RIGHT] = 0;
                pressArrow(o.arrows[1]);
                FeLanguage = FeLanguage >= 5 ? 0 : (RwUInt8)(FeLanguage + 1);
            }
            // Both texts are destroyed before titleTexts stores new handles over them.
            TextDestroy(&FeTexts[0]);
            TextDestroy(&FeTexts[1]);
            titleTexts(0.8f);
            // The same mask leaves the glyphs alone and writes the legend's
            // lines again, now in the language chosen.
            FeLegend(FELEGEND_UPDATE, kTitleLegend);
            UtilRemoveClump(&o.flagObject);
            // The call at the top of this substep stepped the previous language's flag; this one
            // sets the step for the flag just chosen.
            flagStep();
            titleFlag();
            SndCue(4, 0);
        }
        if (MenuInput[MENU_BACK] == 1) {
            FeNextState = 23;
            FeSubState = 2;
            FeWipeClose();
            SndCue(1, 0);
        }
        break;
    case 2:
        if (FeWipeDone != 1) break;
        // Only what the title screen made is released; the flag models belong to state 4's loading
        // and stay. The legend stays too, and state 23 frees it on the way out.
        TextDestroy(&FeTexts[0]);
        TextDestroy(&FeTexts[1]);
        UtilRemoveClump(&o.flagObject);
        for (GWSprId &arrow : o.arrows) GWSprRelease(&arrow);
        enter(FeNextState);
        break;
    default:
        break;
    }
}

// ---- State 23: closing splash ------------------------------------------------------------

void FeState23(void) {
    FeOpeningState &o = FeOpening;
    switch (FeSubState) {
    case 0: {
        FeLegend(FELEGEND_FREE, 0);
        o.splashTextures[0] = GWTexLoad("Splash");
        o.splashSprites[0] = screenSprite(o.splashTextures[0], 0.5f, 0.5f, 1.0f, 1.0f);
        RwChar name[] = "Splash01";
        // Replaces the last digit with the language plus one: language 2 loads "Splash03". A value
        // above 5 keeps "Splash01".
        if (FeLanguage <= 5) name[7] = (RwChar)('1' + FeLanguage);
        o.splashTextures[1] = GWTexLoad(name);
        o.splashSprites[1] = screenSprite(o.splashTextures[1], 0.5f, 0.5f, 1.0f, 1.0f);
        FeScreenTimer = 10.0f;
        FeWipeOpen();
        MenuInput[MENU_CONFIRM] = 0;
        FeSubState = 1;
        break;
    }
    case 1:
        FeScreenTimer -= FrameTime;
        // As on the title logo, confirm counts only after the first second, here once the timer
        // has gone from 10 to below 9.
        if (FeScreenTimer < 0.0f || (MenuInput[MENU_CONFIRM] == 1 && FeScreenTimer < 9.0f)) {
            MenuInput[MENU_CONFIRM] = 0;
            FeSubState = 2;
        }
        break;
    case 2:
        FeSubState = 3;
        FeWipeClose();
        break;
    case 3:
        if (FeWipeDone != 1) break;
        // Released in reverse order of creation, each sprite before the texture it shows. A
        // negative handle means there is no texture to destroy, and -1 marks the slot empty
        // afterwards.
        for (int i = 1; i >= 0; i--) {
            GWSprRelease(&o.splashSprites[i]);
            if (o.splashTextures[i] >= 0) GWTexDestroy(o.splashTextures[i]);
            o.splashTextures[i] = -1;
        }
        FeSubState = 0;
        // No further screen is entered from here; clearing FeRunFlag takes the place of enter().
        FeRunFlag = 0;
        break;
    default:
        break;
    }
}
