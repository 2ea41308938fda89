// The program's start-up, main loop and shutdown, the dispatch on the
// front end's state, and the trace hook.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "feloop.h"
#include "femenu.h"
#include "fescreens.h"
#include "festory.h"
#include "fetables.h"
#include "fewidgets.h"
#include "frontend.h"
#include "gamedata.h"
#include "items.h"
#include "match.h"
#include "soundcues.h"
#include "spritetext.h"

FeHostTable FeHost = FeDefaultHost();

RwUInt8 FeRunFlag = 1;
RwUInt8 FeState = 0;
RwUInt8 FeSubState = 0;
RwUInt8 FeNextState = 0;
GWCamId &FeCameraHandle = CourtCamera;
GWCamId FeNewCameraHandle = -1;
GWModelId FeWorldHandle = -1;
GWLightId FeLight = -1;
RwInt32 FeTexts[FETEXTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
RwReal FeScreenTimer = 0.0f;
RwUInt8 FeTwoPlayers = 1;
RwUInt32 FePassCount = 0;
void (*FeStepHook)(const RwChar *step) = nullptr;

namespace {

// The selector's two glyphs and four further sprites of the screens.
GWSprId screenSprites[4] = {-1, -1, -1, -1};

void note(const RwChar *step) {
    if (FeStepHook != nullptr) FeStepHook(step);
}

FILE *traceFile = nullptr;

}  // namespace

// ---- Program ------------------------------------------------------------------

void FeProgramReset(void) {
    FeRunFlag = 1;
    FeLoopAlive = 1;
    FeSettingsLoaded = 0;
    FeState = FeSubState = FeNextState = 0;
    FeInputMode = 1;
    FeInputFlush = 1;
    FePollCount = 0;
    FeLastKey = 0;
    std::memset(FeKeyEdgesSeen, 0, sizeof FeKeyEdgesSeen);
    FeScreenSeen = 1;
    FrameTime = 0.0f;
    FrameRate = 100.0f;
    std::memset(FrameTimeSamples, 0, sizeof FrameTimeSamples);
    MenuInputClear();
    FeCameraHandle = -1;
    FeNewCameraHandle = -1;
    FeWorldHandle = -1;
    FeLight = -1;
    for (RwInt32 &text : FeTexts) text = -1;
    FeScreenTimer = 0.0f;
    FePassCount = 0;
    MatchFrameHook = FeTracePass;
    MatchLoadedHook = FeHoldMatchLoaded;
    FeWipe = FeWipeState{-1, {-1, -1, -1, -1}, 1.0f, 0};
    FeWipeDone = 0;
    FeSelector = FeSelectorState{{-1, -1}, 0.0f, 1};
    FeCountdownData = FeCountdownState{{-1, -1}, 0.0f, 0};
    FeLegendData = FeLegendState{{-1, -1, -1, -1, -1}, {-1, -1}, 0, 0xFF};
    FeOpening = FeOpeningState{};
    for (FeFlagModel &f : FeOpening.flags) f = FeFlagModel{nullptr, -1};
    for (FeFlagModel &f : FeOpening.com) f = FeFlagModel{nullptr, -1};
    FeOpening.flagObject = FeOpening.backdropModel = FeOpening.backdropObject = -1;
    FeOpening.ballModel = FeOpening.ballObject = -1;
    FeOpening.white = FeOpening.picture = -1;
    for (GWSprId &s : FeOpening.logo) s = -1;
    for (GWModelId &m : FeOpening.titleModels) m = -1;
    for (GWObjId &o : FeOpening.titleObjects) o = -1;
    for (GWSprId &s : FeOpening.arrows) s = -1;
    for (GWTexId &t : FeOpening.splashTextures) t = -1;
    for (GWSprId &s : FeOpening.splashSprites) s = -1;
}

RwBool FeStartUp(void *instance, void *prevInstance, RwChar *commandLine, RwInt32 showCmd) {
    note("RsInitInstance");
    FeHost.initInstance(instance, prevInstance, commandLine, showCmd);
    // Without a window, an engine or a scene there is nothing to run on;
    // the step that failed has said so in the log.
    if (GWWorld == nullptr || GWMainCamera == nullptr) {
        RsStartFailure("no window, graphics engine or scene: the game ends with exit code 1", 0);
        return FALSE;
    }
    note("GWUSRISetCallback");
    GWUSRISetCallback(FeInputCallback);
    GWUSRISetRate(60);
    note("SndInit");
    SndInit();
    note("FePadNames");
    FePadNames();
    note("GWModelLoad");
    FeWorldHandle = GWModelLoad("models\\blank.bsp");
    note("GWCamCreate");
    FeNewCameraHandle = GWCamCreate();
    if (FeNewCameraHandle >= 0) {
        GWCamAddToWorld(FeNewCameraHandle);
        GWCamSelect(FeNewCameraHandle);
        FeCameraHandle = FeNewCameraHandle;
    }
    GWCamSelect(FeCameraHandle);
    GWCamCentre(FeCameraHandle);
    note("FeCameraSetup");
    FeCameraSetup();
    note("GW2DInit");
    GW2DInit();
    note("TextInit");
    TextInit();
    TextSetFont("fnt001");
    note("AssetLoadTextures");
    AssetLoadTextures();
    note("FeWipeInit");
    FeWipeInit();
    note("RsFramePump");
    RsFramePump();
    note("FeSetDefaultKeys");
    FeSetDefaultKeys();
    note("sprites");
    FrameRate = 100.0f;
    FeSelector.sprites[0] = FeSelector.sprites[1] = -1;
    for (GWSprId &sprite : screenSprites) sprite = -1;
    FeTwoPlayers = 1;
    note("RsFramePump");
    RsFramePump();
    note("characters");
    PlayerRecord[0].charId = PlayerRecord[1].charId = 1;
    CourtParams.courtNumber = 3;
    FeCourtIndex = (RwUInt8)(CourtParams.courtNumber - 1);
    note("samples");
    std::memset(FrameTimeSamples, 0, sizeof FrameTimeSamples);
    note("ShowCursor");
    FeHost.showCursor(FALSE);
    note("SaveRead");
    // The saved progress is read through the file layer, which the text
    // table of the opening screens would make ready only later: without
    // this the record would start empty and the exit would write it so.
    GWFileInit();
    SaveRead();
    return TRUE;
}

void FeLoopPass(void) {
    FeLoopAlive = RsFramePump();
    FeFrameClock(GWTimeGetFrameMs());
    FeWipeUpdate();
    FeSelectorUpdate();
    SndUpdate();
    FeRunState();
    FeTracePass();
}

void FeFrameClock(RwUInt32 frameMs) {
    for (int i = 0; i < 4; i++) FrameTimeSamples[i] = FrameTimeSamples[i + 1];
    FrameTimeSamples[4] = (RwReal)frameMs;
    RwReal sum = FrameTimeSamples[0] + FrameTimeSamples[1] + FrameTimeSamples[2] + FrameTimeSamples[3] +
                 FrameTimeSamples[4];
    // Not guarded: five samples of 0 give a rate of +infinity, which the
    // match holds to its range.
    FrameTime = sum / 5.0f / 1000.0f;
    FrameRate = 1.0f / FrameTime;
}

void FeRunState(void) {
    switch (FeState) {
    case 0:
        FeState0();
        break;
    case 1:
        FeState1();
        break;
    case 2:
        FeState2();
        break;
    case 3:
        FeState3();
        break;
    case 4:
        FeState4();
        break;
    case 5:
        FeState5();
        break;
    case 6:
        FeState6();
        break;
    case 9:
        FeState9();
        break;
    case 10:
        FeState10();
        break;
    case 11:
        FeState11();
        break;
    case 12:
        FeState12();
        break;
    case 13:
        FeState13();
        break;
    case 14:
        FeState14();
        break;
    case 16:
        FeState16();
        break;
    case 17:
        FeState17();
        break;
    case 18:
        FeState18();
        break;
    case 19:
        FeState19();
        break;
    case 20:
        FeState20();
        break;
    case 21:
        FeState21();
        break;
    case 22:
        FeState22();
        break;
    case 23:
        FeState23();
        break;
    // States 7, 8 and 15 are screens that no state leads to: they run no
    // step.
    default:
        break;
    }
}

RwInt32 FeShutDown(void) {
    note("ShowCursor");
    FeHost.showCursor(TRUE);
    note("SaveWrite");
    SaveWrite(1);
    note("RsFramePump");
    RsFramePump();
    note("FeDataWrite");
    // A window closed before the loading screen read the settings would
    // otherwise write the start-up values over the player's file.
    if (FeSettingsLoaded) FeDataWrite();
    note("FeWipeFree");
    FeWipeFree();
    note("TextDestroy");
    for (RwInt32 &text : FeTexts) TextDestroy(&text);
    note("FeSelectorFree");
    FeSelectorFree();
    note("AssetFreeMatchModels");
    AssetFreeMatchModels();
    ItemFreeTextures();
    note("SndStopMusic");
    SndStopMusic();
    SndFreeFeMusic();
    note("GWLightDestroy");
    GWLightRemoveFromWorld(FeLight);
    GWLightDestroy(FeLight);
    FeLight = -1;
    note("FeInputMode");
    FeInputMode = 0;
    note("GWTexDestroyAll");
    GWTexDestroyAll();
    GW2DShutdown();
    GW2DClose();
    note("SndShutdown");
    SndShutdown();
    note("GWWorldDestroy");
    FeForgetAnimations();
    GWWorldDestroy();
    note("RsWindowDestroy");
    return FeHost.windowDestroy();
}

RwInt32 GameMain(void *instance, void *prevInstance, RwChar *commandLine, RwInt32 showCmd) {
    FeProgramReset();
    if (!FeStartUp(instance, prevInstance, commandLine, showCmd)) return 1;
    FeTraceOpen();
    while (FeRunFlag == 1 && FeLoopAlive == 1) FeLoopPass();
    FeTraceClose();
    return FeShutDown();
}

// ---- Trace --------------------------------------------------------------------

void FeTraceOpen(void) {
    // The test clock: a whole number of milliseconds, 1 to 1000, that every
    // pass counts as its frame's time. Anything else keeps the real clock.
    const char *fixed = std::getenv("KZ_FRAME_MS");
    long ms = 0;
    if (fixed != nullptr && fixed[0] != '\0') {
        char *end = nullptr;
        ms = std::strtol(fixed, &end, 10);
        if (*end != '\0' || ms < 1 || ms > 1000) ms = 0;
    }
    GWTimeSetFixedFrameMs((RwUInt32)ms);
    FeHoldOpen(std::getenv("KZ_HOLD"));
    const char *name = std::getenv("KZ_TRACE");
    if (name == nullptr || name[0] == '\0' || traceFile != nullptr) return;
    traceFile = std::fopen(name, "a");
}

namespace {

// The trace's line of a pass, written a part at a time.
struct PassLine {
    char text[2048];
    size_t length;
};

void traceAdd(PassLine *line, const char *format, ...) {
    if (line->length >= sizeof line->text) return;
    va_list args;
    va_start(args, format);
    const int added = std::vsnprintf(line->text + line->length, sizeof line->text - line->length, format, args);
    va_end(args);
    if (added > 0) line->length = std::min(line->length + (size_t)added, sizeof line->text - 1);
}

}  // namespace

void FeTracePass(void) {
    FePassCount++;
    if (traceFile == nullptr && !FeHoldActive()) {
        std::memset(FeKeyEdgesSeen, 0, sizeof FeKeyEdgesSeen);
        return;
    }
    PassLine line{};
    traceAdd(&line, "pass %u state %u sub %u", (unsigned)FePassCount, (unsigned)FeState, (unsigned)FeSubState);
    if (FeState == 5) traceAdd(&line, " language %u", (unsigned)FeLanguage);
    if (FeState == 6) traceAdd(&line, " item %u players %u", (unsigned)FeMenuItem, FeTwoPlayers == 1 ? 2u : 1u);
    if (FeState == 12) traceAdd(&line, " choosing %u", (unsigned)(FeChoosingPlayer & 1));
    if (FeState == 13) traceAdd(&line, " court %u", (unsigned)FeCourtList[FeCourtIndex].number);
    // Moves within the gallery, the controls and the credits change no
    // sub-state: the scenarios see them by these.
    if (FeState == 14) traceAdd(&line, " card %u top %u", (unsigned)FeGallery.cursor, (unsigned)FeGallery.top);
    if (FeState == 17) traceAdd(&line, " player %u", (unsigned)FeControls.player);
    if (FeState == 18) traceAdd(&line, " page %u", (unsigned)FeCredits.page);
    if (Match.runFlag == 1) {
        traceAdd(&line, " phase %u %u", (unsigned)Match.now.phase, (unsigned)Match.now.subPhase);
        if (MatchLastWord >= 0) traceAdd(&line, " word %d", (int)MatchLastWord);
        for (int p = 0; p < 2; p++) {
            const PlayerRecordType &player = PlayerRecord[p];
            traceAdd(&line, " p%d %.2f %.2f %.2f energy %d won %u", p, (double)player.pos[0], (double)player.pos[1],
                     (double)player.pos[2], (int)Hud.energy[p], (unsigned)Hud.won[p]);
        }
        if (Match.paused != 0) traceAdd(&line, " choice %u", (unsigned)Match.menuChoice);
    }
    // The presses the game read: a scenario tells a key that never reached
    // the game from one the screen did not act on.
    const char *keys = " keys";
    for (int k = 0; k < 256; k++) {
        if (FeKeyEdgesSeen[k] == 0) continue;
        traceAdd(&line, "%s %d", keys, k);
        keys = "";
    }
    if (FeMenuKeysQuiet()) traceAdd(&line, " quiet");
    std::memset(FeKeyEdgesSeen, 0, sizeof FeKeyEdgesSeen);
    if (traceFile != nullptr) {
        std::fprintf(traceFile, "%s\n", line.text);
        std::fflush(traceFile);
    }
    // A hold comes once the pass's line is in the trace: whoever holds
    // the game reads there where it stands.
    FeHoldPass(line.text, FePassCount);
}

void FeHoldMatchLoaded(void) { FeHoldMoment("match loaded", FePassCount); }

void FeTraceClose(void) {
    FeHoldClose();
    if (traceFile == nullptr) return;
    std::fclose(traceFile);
    traceFile = nullptr;
}
