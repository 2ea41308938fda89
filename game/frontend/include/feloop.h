// The game program: its start-up, the main loop of the front end's 24
// states, and its shutdown; the opening screens (states 0 to 5) and the
// closing one (state 23).
#pragma once

#include "assets.h"
#include "gw2d.h"
#include "gamefiles.h"
#include "gwcore.h"

// ---- Program ------------------------------------------------------------------

// What the program needs of the platform: the shell's start and end (the
// window, the engine and the scene) and the mouse cursor. Windows builds
// start with the shell's own calls, other builds with the headless platform.
typedef struct FeHostTable {
    RwInt32 (*initInstance)(void *instance, void *prevInstance, RwChar *commandLine, RwInt32 showCmd);
    RwInt32 (*windowDestroy)(void);
    void (*showCursor)(RwBool show);
} FeHostTable;

extern FeHostTable FeHost;
// The host of this build.
FeHostTable FeDefaultHost(void);

// The body of the program's entry: start-up, the main loop and the
// shutdown. The answer of the host's windowDestroy, or 1 when the start
// made no engine or no scene.
RwInt32 GameMain(void *instance, void *prevInstance, RwChar *commandLine, RwInt32 showCmd);

// The parts of GameMain, for tests: every front-end variable back to its
// value at program start; the start-up's steps (FALSE, after the first,
// when the start made no engine or no scene); one pass of the loop; the
// shutdown's steps (its answer is GameMain's).
void FeProgramReset(void);
RwBool FeStartUp(void *instance, void *prevInstance, RwChar *commandLine, RwInt32 showCmd);
void FeLoopPass(void);
RwInt32 FeShutDown(void);
// Takes the last frame's milliseconds into the five samples and sets
// FrameTime (their mean in seconds) and FrameRate.
void FeFrameClock(RwUInt32 frameMs);
// Runs one step of the state in FeState; above 23 nothing.
void FeRunState(void);

// ---- Loop state -----------------------------------------------------------------

// 1 until the closing screen ends the program.
extern RwUInt8 FeRunFlag;
extern RwUInt8 FeState;
extern RwUInt8 FeSubState;
extern RwUInt8 FeNextState;
// The camera the front end and the match render with (the asset loaders'
// court camera) and the one made for the latest world.
extern GWCamId &FeCameraHandle;
extern GWCamId FeNewCameraHandle;
extern GWModelId FeWorldHandle;
extern GWLightId FeLight;
#define FETEXTS 20
extern RwInt32 FeTexts[FETEXTS];
// Seconds left on the timer that states 1, 3 and 23 share.
extern RwReal FeScreenTimer;
// 1 when both players are people.
extern RwUInt8 FeTwoPlayers;
// Passes of the main loop since the start.
extern RwUInt32 FePassCount;

// The test hook of KZ_TRACE: when it names a file, every pass appends a
// line to it: "pass N state S sub U"; in the main menu the highlighted item
// and the number of people playing (" item I players N"); in the character
// selection the player choosing (" choosing P"); while a match runs its
// phase and sub-phase, the language entry of the last word it floated
// over the view (" word E", from the first), each player's position,
// energy and games won,
// and in the pause menu the highlighted choice (" choice C"); the keys
// whose press the input callback read since the last line (" keys K ...",
// the input layer's key codes in rising order: Return is 44, Backspace 30,
// Escape 17, the arrows left 1, right 2, up 3, down 4); last, " quiet"
// while menu keys are still ignored (FeMenuKeysQuiet: a key pressed then,
// also one read on the next pass, does not act). Each call
// counts a pass; the match's own loop calls it for each of its frames
// (MatchFrameHook). KZ_TRACE is read once at start-up.
// The test clock KZ_FRAME_MS, read there too: a number of milliseconds
// from 1 to 1000 that every pass then counts as its frame's time
// (GWTimeSetFixedFrameMs), so each timed screen, countdown and match phase
// lasts the same number of passes however slow the machine; unset, empty
// or anything else keeps the real clock, as a player has it.
// The hold KZ_HOLD, read there too, names a plan file: its lines
// "AFTER GROUP[, GROUP...][ | ...]" ask the game to stand still once
// AFTER passes in a row (counted from when the plan was last written)
// have traced a line holding each group of an alternative as whole words
// ("85 state 20, phase 6 3, word 102"), and none of its groups that begin
// with '!' ("1 state 13, sub 1, !quiet, !court 2"), one request after the
// other. A
// held pass is traced first and drawn, as the next pass would draw it; a
// grid of its pixels read back from the camera's raster goes to the
// plan's name with ".picture" added ("picture W H", then "X Y R G B" a
// line, or "none"); the game then writes "held R PASS" to the
// plan's name with ".held" added and waits, with no time passed on the test
// clock, until that file is gone. While it waits, the plan's name with
// ".keys" added says which keys are down, by DirectInput code: "polled C
// ..." as the held pass's poll read them, "now C ..." as the keyboard has
// them, written again as they change. Blank lines and those that begin with
// '#' are no requests; a plan with another line that is none holds nothing
// and is answered "refused LINE" there. Unset, nothing is
// read: a player's game never holds. Between a match's set-up and its
// first frame the game holds when the plan's next request is "1 match
// loaded", answered with the pass before the match (FeHoldMoment); that
// moment is no pass and counts no runs.
void FeTraceOpen(void);
void FeTracePass(void);
void FeTraceClose(void);
// The hold's parts, for FeTraceOpen, FeTracePass and FeTraceClose: the
// plan's file (nullptr or empty: none); whether there is one; the pass's
// trace line, on which it may hold; and the end of the plan.
void FeHoldOpen(const RwChar *name);
RwBool FeHoldActive(void);
void FeHoldPass(const RwChar *line, RwUInt32 pass);
// A moment between passes, named in the words of a line: held as a pass
// is when the plan's next request asks for it after 1 pass, the runs of
// the others untouched.
void FeHoldMoment(const RwChar *name, RwUInt32 pass);
// The match's loaded court, "match loaded" (MatchLoadedHook, set by
// FeProgramReset).
void FeHoldMatchLoaded(void);
void FeHoldClose(void);

// Call log for tests: when set, every step of the start-up and the
// shutdown and every stand-in of the game's files reports its name.
extern void (*FeStepHook)(const RwChar *step);

// ---- Opening screens ------------------------------------------------------------

void FeCameraSetup(void);
void FeBackdropLoad(void);
// Also forgets the backdrop's animation before its model goes.
void FeBackdropFree(void);
// Forgets the animations of the flags and the backdrop, whose models the
// shutdown's world destruction takes: no record is left on a freed clump.
void FeForgetAnimations(void);

// What the opening screens hold, for tests.
typedef struct FeFlagModel {
    RpClump *clump;
    GWModelId model;
} FeFlagModel;

typedef struct FeOpeningState {
    FeFlagModel flags[6];   // by language
    FeFlagModel com[2];     // "FE_COM01" twice
    GWObjId flagObject;
    GWModelId backdropModel;
    RpClump *backdropClump;
    GWObjId backdropObject;
    GWModelId ballModel;    // state 1
    GWObjId ballObject;
    GWSprId white, picture; // state 1
    GWSprId logo[11];       // state 2: L1-L4, M1-M4, T, W1, W2
    RwReal ticks;           // state 2
    RwUInt8 step;
    GWModelId titleModels[2];  // state 3: FE_BK002, KZ_lgo01
    GWObjId titleObjects[2];
    GWSprId arrows[2];      // state 5: left, right
    GWTexId splashTextures[2];  // state 23: "Splash", the language's
    GWSprId splashSprites[2];
} FeOpeningState;

extern FeOpeningState FeOpening;

void FeState0(void);
void FeState1(void);
void FeState2(void);
void FeState3(void);
void FeState4(void);
void FeState5(void);
void FeState23(void);
