// The match: its frame loop and phases, the ball, the players' movement,
// swing and timed effects, the HUD (bonus lights, energy meter, games won)
// and the game clock; and the front end's globals that the match reads.
//
// Court coordinates: x across (-31..31), y up, z along (-48..48), the net
// on z = 0; player 0 starts at the positive-z end. Times are seconds
// advanced by FrameTime unless a function says otherwise.
#pragma once

#include <cstdint>

#include "assets.h"
#include "courtdeco.h"
#include "frontend.h"
#include "gamedata.h"
#include "gameutil.h"
#include "gw2d.h"
#include "player.h"
#include "spritetext.h"
#include "progress.h"
#include "soundcues.h"

// ---- Front-end globals read by the match ------------------------------------

// Frame time in seconds (mean of the last five frames) and its inverse.
extern float FrameTime;
extern float FrameRate;
// The last five frame times in milliseconds, oldest first.
extern float FrameTimeSamples[5];
// The frame pump's last answer: 1 go on, 0 the window is gone.
extern int32_t FeLoopAlive;

// Menu flags set to 1 by the input callback, cleared by whoever acts on them.
enum MenuInputFlag : uint8_t {
    MENU_UP = 0,
    MENU_DOWN = 1,
    MENU_LEFT = 2,
    MENU_RIGHT = 3,
    MENU_CONFIRM = 4,
    MENU_BACK = 5,
    MENU_OVERLAY = 6,
    MENU_PAUSE = 7
};
extern uint8_t MenuInput[8];
// A screen acts only on keys pressed while it is shown: every flag down.
void MenuInputClear(void);
// A screen has been built (a front-end screen, the match's court): its
// presses count from the poll after the one that follows its first drawn
// frame. A press read before was made while the player could not see it
// yet (a load, the build itself), and one read by the first poll after
// the frame may be as old.
void ScreenBuilt(void);
// Asked once by every input poll: 1 when the presses it read were made
// with the screen last built on view.
RwBool ScreenPollSeen(void);
// 1 once the screen last built takes presses.
extern RwUInt8 FeScreenSeen;
// 1 = the computer drives this player.
extern uint8_t CpuControlled[2];
// The language of the texts, 0..5.
extern uint8_t FeLanguage;
// The match options of the settings file, in range when they arrive.
extern uint16_t FeClockOption;    // 0..9 index of the clock table, 10 no clock
extern uint8_t FeGamesOption;     // 0..3 index of the games table
extern uint8_t FePaceOption;      // 0 doubles, 1 keeps, 2 halves the spawn interval
extern uint8_t FeHandicapOption;  // 0 halves, 1 keeps, 2 doubles player 0's damages
// The saved progress kept in memory; the match adds its play time.
extern ProgressRecord SaveRecord;

// ---- Match loop ---------------------------------------------------------------

typedef struct MatchPhase {
    uint8_t phase;     // 0 intro, 1 play, 2 pause menu, 3 overlay, 4 energy out,
                       // 5 time out, 6 match won
    uint8_t subPhase;
    float timer;       // seconds, counted up in the phases that wait
} MatchPhase;

typedef struct MatchState {
    MatchPhase now;
    uint8_t runFlag;       // 1 while the loop runs
    uint32_t paused;
    MatchPhase pauseSaved;
    uint32_t overlay;
    MatchPhase overlaySaved;
    uint8_t menuChoice;    // 0 resume, 1 leave
    uint8_t playerInput;   // the player-input flag; written, read by nobody
} MatchState;

extern MatchState Match;
// Called at the end of every frame of the match's loop when set (the
// front end's trace counts and records the match's frames through it).
extern void (*MatchFrameHook)(void);
// Called when set once the match's set-up is done, before its first frame
// is drawn (the front end's test hold may stand still there).
extern void (*MatchLoadedHook)(void);
// The language entry of the last word the match floated over the view, -1
// before its first; for the trace, which says what each word names.
extern int16_t MatchLastWord;
// Seventeen permission bits of players and effects (0x1FFFF while playing).
extern uint32_t MatchFlags;
// The pickup grid's pause flag: 1 while the intro counts down.
extern uint8_t GridPaused;

// Plays one whole match with the characters, court and options chosen; 1
// when it ran to its end and player 0 won more games, else 0.
uint8_t MatchRun(void);
// The ball's time to land becomes 10 s.
void BallSetTimer(void);
// The trophy: 0 show at the end of side `side`, 1 turn one frame, 2 remove.
void MatchCup(uint8_t command, uint8_t side);

// ---- Ball -------------------------------------------------------------------

typedef struct BallState {
    GWObjId object;
    GWObjId shadow;
    GWObjId aimer;
    float x, y, z;
    float prevX, prevY, prevZ;
    float vx, vy, vz;
    uint8_t state;        // 0..8, see BallControl
    uint8_t modelIndex;   // the state whose model the object shows
    float powerTimer;     // while not negative after the decrement: state 4
    uint32_t inPlay;
    float holdTimer;      // non-zero: the ball hangs
    uint8_t lastEvent;    // 1 racket hit, 2 bounce
    float landX, landZ;   // predicted landing
    float timeToLand;
    float landVz;
    uint8_t bounceCount;  // since the last racket hit
    uint8_t netCooldown;  // frames
    float trailTimer;
} BallState;

extern BallState Ball;

// 0 create (out of play), 1 free, 2 one frame; other values nothing.
void BallControl(uint8_t command);
// 1 when the sweep from a to b touches [low, high], else 0.
uint8_t BallOverlap1D(float a, float b, float low, float high);
// The court zone 1..9 of the player: column by x, row by distance from the
// base line (row 0 the base-line third); row and column held to 0..2.
uint8_t BallCourtZone(uint8_t player);
// Adds seconds to the hold timer and moves the ball to its held form.
void BallAddHold(uint8_t player, float seconds);
// A new ball object of the state's model at the ball's position, turned by
// nothing; the model index becomes the state.
void BallMakeObject(void);

// ---- Players -------------------------------------------------------------------

// 0 for the player at the positive-z end, 1 for the other.
extern uint8_t PlayerScreenSide[2];
// 1 between a swing's start and its end.
extern uint8_t PlayerSwinging[2];
// 0 at a swing start, 1 once the swing raised its request again.
extern uint32_t PlayerHitRearm;

// 0 create both, 1 update both for one frame, 2 free both; every call
// rebuilds PlayerScreenSide.
void PlayerControl(uint8_t command);
// The keypad direction 0..8 from the four direction flags.
void PlayerInputToDirection(uint16_t player);
// Sets the height of the player's model.
void PlayerSetHeight(float height, uint8_t player);

// Speeds and shot power from the base values and the running effects;
// counts the effects and the ball's hold down.
void PlayerUpdateStats(void);
void PlayerAddEffect1(uint8_t player, float seconds);
void PlayerAddEffect2(uint8_t player, float seconds);
void PlayerAddEffect3(uint8_t player, float seconds);
void PlayerAddEffect4(uint8_t player, float seconds);
void PlayerAddEffect5(uint8_t player, float seconds);

// ---- HUD ----------------------------------------------------------------------

typedef struct HudLight {
    GWSprId sprite;
    float y;
    float t;
    uint8_t state;      // 0 player 0's, 1 player 1's, 2 not collected, 3 unused
    uint8_t prevState;  // the state last shown
} HudLight;

typedef struct HudState {
    HudLight lights[5];
    uint8_t stage;      // 0 idle, 1 showing, 2 holding, 3 hiding
    float holdTimer;
    uint32_t complete;
    int16_t energy[2];
    int16_t prevEnergy[2];
    uint16_t segLevel[2][7];
    uint16_t segShown[2][7];
    GWSprId segSprite[2][7];
    GWTexId segTexture;
    uint8_t won[2];
    GWTexId wonTexture;    // "IG_WON01"
    GWTexId toWinTexture;  // "IG_WON02"
    GWSprId marker[2][7];
} HudState;

extern HudState Hud;

// 0 create, 1 free, 2 update, 3 back to unlit; other values nothing.
void HudLights(uint8_t command);
void HudSetLight(uint8_t light, uint8_t state);
uint32_t HudBonusComplete(void);
int8_t HudGetLight(uint8_t light);
uint16_t HudPackLights(void);
void HudUnpackLights(uint16_t v);

// 0 create, 1 free, 2 update the meter, 3 the energy held to 0..255,
// 4 set, 5 refill both, 6 damage, 7 add; answers 0 but for command 3.
uint16_t HudEnergy(uint8_t command, uint8_t player, uint16_t amount);

void HudWonMarkers(void);
void HudFreeWonMarkers(void);
void HudMarkWon(uint8_t player);
void HudRedrawWon(void);
uint8_t HudGetWon(uint8_t player);
void HudResetWon(void);

// ---- Clock --------------------------------------------------------------------

typedef struct ClockState {
    float remaining;  // centiseconds
    float start;
    float total;
    uint32_t lastBeep;  // the whole second of the last warning beep
    int32_t slots[6];   // glyph sprites; without a clock slot 0 holds a text
} ClockState;

extern ClockState Clock;

void ClockCreate(void);
void ClockSet(uint16_t seconds);
void ClockResetDigits(void);
// One frame: 1 while time remains or without a clock, 0 when time is up.
uint32_t ClockUpdate(void);
float ClockElapsed(void);
float ClockGetTotalTime(void);
void ClockDestroy(void);
