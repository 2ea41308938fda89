// The match loop: set-up, the frame loop with its phases (intro, play,
// pause menu, overlay, end of a game by energy or by the clock, match
// won), tear-down and the result.

#include "match.h"
#include "matchlater.h"

// Runs one match from loading to result. MatchRun calls matchSetUp, then repeats a frame of pump,
// clock, camera, pause keys and the current phase until Match.runFlag or FeLoopAlive drops, and
// finishes with matchTearDown. Match.now holds the phase, its step (subPhase) and a timer, and
// each phase function moves the match on by changing these. The usual path is intro, play, game
// over and back to the intro, until one side has enough games and the match-won phase clears
// runFlag. Pausing swaps Match.now for a saved copy, so a phase resumes at the step it left.
MatchState Match;
void (*MatchFrameHook)(void) = nullptr;
void (*MatchLoadedHook)(void) = nullptr;
uint32_t MatchFlags;
uint8_t GridPaused;

// Seconds, indexed by FeClockOption: option 3 gives 120. Indexes of 10 and up never reach the
// table and become kNoClock.
static const uint16_t kClockLengths[10] = {30, 60, 90, 120, 150, 180, 240, 300, 360, 480};
static const uint8_t kGamesToWin[4] = {1, 3, 5, 7};
static const uint16_t kNoClock = 999;

// Texts of the pause menu (the title, "leave", "resume") and the overlay.
static int32_t menuTexts[3] = {-1, -1, -1};
static int32_t overlayTexts[2] = {-1, -1};

// The trophy shown at the end of a won match.
static GWModelId cupModel = -1;
static GWObjId cupObject = -1;
static uint32_t cupShown;

// A language outside the table falls back to language 0; the entry itself is not checked.
static const RwChar *langText(int entry)
{
    return LangTextTable[FeLanguage < LANGCOUNT ? FeLanguage : 0][entry];
}

int16_t MatchLastWord = -1;

static void spawnText(int entry, float fadeIn, float hold, float fadeOut, uint8_t colour)
{
    MatchLastWord = (int16_t)entry;
    EffectSpawnText(langText(entry), fadeIn, hold, fadeOut, colour);
}

// Command 0 creates the cup, 1 turns it and 2 releases it. cupShown guards all three, so a second
// create loads nothing new and a release without a cup does nothing; matchTearDown relies on that.
void MatchCup(uint8_t command, uint8_t side)
{
    switch (command) {
    case 0:
        if (!cupShown) {
            cupModel = GWModelLoad("models\\IG_CUP.dff");
            cupObject = GWObjCreate(cupModel);
            GWObjSetX(cupObject, 0.0f);
            GWObjSetY(cupObject, 2.0f);
            // Side 0 puts the cup at z = 25, side 1 at z = -25.
            GWObjSetZ(cupObject, -((float)side - 0.5f) * 50.0f);
        }
        cupShown = 1;
        break;
    case 1:
        if (cupShown)
            GWObjRotateY(cupObject, 360.0f * FrameTime);
        break;
    case 2:
        if (cupShown) {
            // The object goes before the model it was created from.
            GWObjDestroy(cupObject);
            cupObject = -1;
            GWModelDestroy(cupModel);
            cupModel = -1;
            cupShown = 0;
        }
        break;
    default:
        break;
    }
}

// The clock, the games to win and the spawn interval from the options, or
// the story's fixed values; the handicap scales player 0's damages.
static void matchApplyOptions(void)
{
    // Story matches get 90 seconds and 3 games, and return before the pace and handicap options
    // can apply.
    if (GameMode == 0) {
        CourtParams.clockLength = kClockLengths[2];
        CourtParams.gamesToWin = kGamesToWin[1];
        return;
    }
    CourtParams.clockLength = FeClockOption < 10 ? kClockLengths[FeClockOption] : kNoClock;
    CourtParams.gamesToWin = kGamesToWin[FeGamesOption < 4 ? FeGamesOption : 3];
    if (FePaceOption == 0)
        CourtParams.pickupInterval *= 2.0f;
    else if (FePaceOption == 2)
        CourtParams.pickupInterval /= 2.0f;
    // Changes stats 1 to 6 in place, so a second run on the same data would scale them again.
    // Halving rounds down: 25 becomes 12.
    for (int i = 1; i < 7; i++) {
        uint16_t *damage = &PlayerRecord[0].stats[i];
        if (FeHandicapOption == 0)
            *damage = (uint16_t)(*damage >> 1);
        else if (FeHandicapOption == 2)
            *damage = (uint16_t)(*damage << 1);
    }
}

static void courtColour(uint32_t colour, RwUInt8 *rgb)
{
    // The lowest byte comes first: 0x332211 gives 0x11, 0x22, 0x33. The top byte is ignored.
    rgb[0] = (RwUInt8)(colour & 0xFF);
    rgb[1] = (RwUInt8)((colour >> 8) & 0xFF);
    rgb[2] = (RwUInt8)((colour >> 16) & 0xFF);
}

static GWTexId logoTexture = -1;
static GWSprId logoSprite = -1;

static void matchSetUp(void)
{
    MatchLastWord = -1;
    for (int i = 0; i < 3; i++)
        menuTexts[i] = -1;
    for (int i = 0; i < 2; i++)
        overlayTexts[i] = -1;
    Match.menuChoice = 0;
    GWDebugPrint("Play Game\n");
    RwUInt8 rgb[3];
    courtColour(CourtParams.clearColour, rgb);
    GWCamSetClearColour(rgb[0], rgb[1], rgb[2], 255);
    DataLoadCharacter(0);
    DataLoadCharacter(1);
    AssetLoadCharacterModels();
    SndLoadPlayerSamples();
    MatchCamInit();
    logoTexture = GWTexLoad("TMP_LOGO");
    logoSprite = GWSprCreate(logoTexture, 0.9f, 0.1f, 0.2f, 0.2f, 1, 2, 1);
    if (CourtParams.courtNumber == 1)
        BackdropCreate();
    if (CourtParams.courtNumber == 3) {
        SnowInit();
        SnowEnable();
    }
    // Has to come before ClockCreate, which chooses between digit sprites and the no-clock text by
    // clockLength, and before ClockSet, which takes the length itself.
    matchApplyOptions();
    SpecialCreate();
    ClockCreate();
    PlayerRecord[0].nearEnd = 1;
    PlayerRecord[1].nearEnd = 0;
    PlayerControl(0);
    PlayerUpdateStats();
    HudLights(0);
    BallSetTimer();
    EffectInit();
    GWLightCreateAmbient();
    courtColour(CourtParams.ambientColour, rgb);
    GWLightSetAmbientColour(rgb[0], rgb[1], rgb[2], 255);
    ClockSet(CourtParams.clockLength);
    FrameRate = 60.0f;
    FadeScreen(0);
    BallControl(0);
    if (CourtParams.courtNumber == 1) {
        BackdropUpdate();
        BackdropUpdate();
    }
    CourtNetWobble(0);
    CourtFrameAnim(0);
    CrushCreate();
    GridUpdate();
    MatchCamUpdate();
    SndLoadCourtMusic();
    SndStartCourtMusic();
    CourtBonusEvent(0);
    CourtCannonEvent(0);
    HudEnergy(0, 0, 0);
    HudWonMarkers();
    GhostEffect(0, 0);
    PlayerExtraModels(0);
    // Settle the frame clock; a window closed meanwhile ends the wait.
    FrameRate = GWTimeGetFPS();
    do {
        FeLoopAlive = RsFramePump();
        FrameRate = GWTimeGetFPS();
    } while (FrameRate < 1.0f && FeLoopAlive == 1);
    FrameRate = 100.0f;
    // If the window closed during the wait above, FeLoopAlive is already 0: MatchRun then skips
    // its frame loop but still tears down.
    Match.runFlag = 1;
    MatchFlags = 0x1FFFF;
    FadeScreen(1);
    SpecialUpdate();
    Match.now.phase = 0;
    Match.now.subPhase = 0;
    // A match left during a countdown must not shorten the next intro.
    Match.now.timer = 0.0f;
    Match.paused = 0;
    // The match starts with no key pending: what the screens before it
    // left set was pressed for them, and what its loads' frames read was
    // pressed before its court was on view. Its keys count as a screen's
    // do, from the poll after the one that follows its first frame.
    MenuInputClear();
    ScreenBuilt();
    // On the test clock the match's draws count from its start, so that
    // the same match plays out the same from any start.
    GWTimeRestartDrawClock();
}

// Runs however the match ended. The court tests mirror those in matchSetUp, so courtNumber must
// not change in between.
static void matchTearDown(void)
{
    if (CourtParams.courtNumber == 1)
        BackdropFree();
    if (CourtParams.courtNumber == 3) {
        SnowDisable();
        SnowFreeAll();
    }
    BallControl(1);
    HudLights(1);
    CourtCannonEvent(1);
    HudEnergy(1, 0, 0);
    HudFreeWonMarkers();
    GhostEffect(1, 0);
    PlayerExtraModels(1);
    GridClear();
    EffectFreeAll();
    SpecialFree();
    ConfettiClear();
    // A match left through the pause menu while the cup turns never reaches
    // the won match's own release of it.
    MatchCup(2, 0);
    // Also adds the last game's elapsed time to the clock's total, which MatchRun reads
    // afterwards.
    ClockDestroy();
    CrushDestroy();
    ItemReset();
    CourtNetWobble(3);
    CourtFrameAnim(2);
    CourtBonusEvent(1);
    PlayerControl(2);
    GWSprRelease(&logoSprite);
    if (logoTexture >= 0)
        GWTexDestroy(logoTexture);
    logoTexture = -1;
    AssetFreeCharacterModels();
    AssetFreeCourt();
    SndStopMatchMusic();
    SndFreePlayerSamples();
    SndFreeCourtMusic();
}

// Frame rate of the previous frame's mean, then the new mean.
static void matchFrameClock(void)
{
    // Uses the FrameTime computed a frame earlier. Rates outside 5 to 10000 become 5 at both ends,
    // which also covers the infinite rate a zero FrameTime would give.
    FrameRate = 1.0f / FrameTime;
    if (FrameRate < 5.0f || FrameRate > 10000.0f)
        FrameRate = 5.0f;
    // Drops the oldest of five samples to make room for the newest.
    for (int i = 0; i < 4; i++)
        FrameTimeSamples[i] = FrameTimeSamples[i + 1];
    FrameTimeSamples[4] = (float)GWTimeGetFrameMs();
    float sum = 0.0f;
    for (int i = 0; i < 5; i++)
        sum += FrameTimeSamples[i];
    // Milliseconds to seconds: samples of 16, 17, 17, 16 and 34 sum to 100, so FrameTime is 0.02
    // and the next frame's rate 50. Averaging spreads one slow frame over five.
    FrameTime = sum / 5.0f / 1000.0f;
}

static void destroyTexts(int32_t *handles, int count)
{
    for (int i = 0; i < count; i++)
        TextDestroy(&handles[i]);
}

// The pause menu and the overlay: one change a frame, so a key pressed
// while the other is shown acts in the frame after it closes.
static void matchPauseKeys(void)
{
    if (!Match.paused && !Match.overlay && MenuInput[MENU_PAUSE]) {
        MenuInput[MENU_PAUSE] = 0;
        Match.paused = 1;
        // Keeps phase, step and timer together. While phase 2 runs, phasePlay does not, so the
        // game clock and the ball wait.
        Match.pauseSaved = Match.now;
        Match.now.phase = 2;
        FadeScreen(3);
        // Step 0 makes phasePauseMenu build its texts later in this same frame.
        Match.now.subPhase = 0;
        MenuInput[MENU_CONFIRM] = 0;
    } else if (MenuInput[MENU_CONFIRM] && Match.paused) {
        MenuInput[MENU_CONFIRM] = 0;
        // A pause key pressed while the menu was open is still pending; left set, it would reopen
        // the menu on the next frame.
        MenuInput[MENU_PAUSE] = 0;
        Match.paused = 0;
        Match.now = Match.pauseSaved;
        FadeScreen(4);
        destroyTexts(menuTexts, 3);
        // Choice 1 is "leave". The restored phase still runs once in this frame before the loop
        // sees runFlag.
        if (Match.menuChoice == 1)
            Match.runFlag = 0;
    } else if (!Match.overlay && !Match.paused && MenuInput[MENU_OVERLAY]) {
        MenuInput[MENU_OVERLAY] = 0;
        Match.overlay = 1;
        Match.overlaySaved = Match.now;
        // matchRunPhase has no case for phase 3, so the game stands still behind the overlay until
        // its key is pressed again.
        Match.now.phase = 3;
        FadeScreen(3);
        Match.now.subPhase = 0;
        overlayTexts[0] = TextCreate(langText(99), 0.1f, 0.7f, 0.5f, 0.65f, 0, 0, 4, 1, 1);
        overlayTexts[1] = TextCreate(langText(144), 0.1f, 0.7f, 0.5f, 0.35f, 0, 0, 4, 1, 1);
    } else if (MenuInput[MENU_OVERLAY] && !Match.paused && Match.overlay) {
        MenuInput[MENU_OVERLAY] = 0;
        Match.overlay = 0;
        Match.now = Match.overlaySaved;
        FadeScreen(4);
        destroyTexts(overlayTexts, 2);
    }
}

// Phase 0: the players walk to their places, then three timed texts.
static void phaseIntro(void)
{
    MatchPhase *m = &Match.now;
    switch (m->subPhase) {
    case 0:
        // PlayerWalk(1) is called only on frames where PlayerWalk(0) returns true, because &&
        // stops at the first false.
        if (PlayerWalk(0) && PlayerWalk(1)) {
            HudEnergy(2, 0, 0);
            SpecialReset();
            PlayerExtraModels(2);
            // After a change of ends phaseGameOver has already set the clock. Setting it again
            // adds nothing to the total, as start and remaining are then equal.
            ClockSet(CourtParams.clockLength);
            HudEnergy(5, 0, 0);
            CrushReset();
            MatchCamSetMode(1, 1);
            MatchCamClearEffect(1);
            spawnText(96, 0.5f, 1.0f, 0.5f, 11);
            GridPaused = 1;
            m->subPhase = 1;
        }
        break;
    case 1:
    case 2:
        PlayerControl(1);
        m->timer += FrameTime;
        if (m->timer > 1.0f) {
            // Carries the excess into the next step: 1.02 leaves 0.02, so the countdown does not
            // drift with the frame rate.
            m->timer -= 1.0f;
            if (m->subPhase == 1)
                spawnText(97, 0.3f, 0.8f, 0.3f, 4);
            else
                spawnText(98, 0.1f, 0.5f, 0.1f, 5);
            m->subPhase++;
        }
        break;
    case 3:
        PlayerControl(1);
        m->timer += FrameTime;
        if (m->timer > 1.0f) {
            // Leaves the timer at zero for the next game's intro, which adds to it without
            // resetting it first.
            m->timer = 0.0f;
            m->phase = 1;
            m->subPhase = 0;
            GridPaused = 0;
            Match.playerInput = 1;
            PlayerExtraModels(4);
        }
        break;
    default:
        break;
    }
    PlayerExtraModels(3);
    GridUpdate();
}

// Both end phases, 4 for energy and 5 for the clock, lead to phaseGameOver, so it does not matter
// that 4 replaces 5 when both happen in one frame.
static void endGame(uint8_t phase)
{
    Match.now.phase = phase;
    Match.now.subPhase = 0;
    Ball.inPlay = 0;
    BallControl(2);
}

// Phase 1: a game in play.
static void phasePlay(void)
{
    PlayerControl(1);
    CourtCannonEvent(2);
    CpuHeatDiffuse();
    for (uint8_t p = 0; p < 2; p++) {
        if (CpuControlled[p] == 1)
            CpuUpdate(p);
    }
    CpuHeatClear();
    BallControl(2);
    HudEnergy(2, 0, 0);
    ItemUpdate();
    GridUpdate();
    HudLights(2);
    PlayerAnimate(-1, 0);
    CourtNetWobble(2);
    CourtFrameAnim(1);
    SpecialUpdate();
    // Player input stays off from here until CourtBonusEvent(3) reports the end of the bonus with
    // 255 in its low byte.
    if (HudBonusComplete() == 1) {
        MatchCamSetEffect(1);
        CourtBonusEvent(2);
        SndPlayBonusMusic();
        EffectSpawnBonusWord();
        HudLights(3);
        Match.playerInput = 0;
    }
    if ((CourtBonusEvent(3) & 0xFF) == 255) {
        MatchCamClearEffect(1);
        CourtBonusEvent(4);
        SndPlayCourtMusic();
        Match.playerInput = 1;
        CourtBonusEvent(3);
    }
    // ClockUpdate returns 0 only when time is up and the energies differ by 40 or more. At 70
    // against 50 it sets ten more seconds and returns 1, so play goes on. Without a clock it
    // returns 1 throughout.
    if (ClockUpdate() == 0)
        endGame(5);
    // A game is lost at an energy of 1, not 0.
    if (HudEnergy(3, 0, 0) <= 1 || HudEnergy(3, 1, 0) <= 1)
        endGame(4);
}

// Phase 2: the pause menu; confirming is the frame loop's.
static void phasePauseMenu(void)
{
    MatchPhase *m = &Match.now;
    if (m->subPhase == 0) {
        menuTexts[0] = TextCreate(langText(0), 0.07f, 0.7f, 0.5f, 0.65f, 0, 0, 5, 1, 1);
        menuTexts[1] = TextCreate(langText(142), 0.07f, 0.7f, 0.5f, 0.5f, 0, 0, 13, 1, 1);
        menuTexts[2] = TextCreate(langText(143), 0.07f, 0.7f, 0.5f, 0.35f, 0, 0, 4, 1, 1);
        TextPulse(menuTexts[2], 1.0f, 1.2f, 0.2f);
        TextPulse(menuTexts[1], 1.0f, 0.8f, 0.2f);
        // Choice 0 is "resume" (menuTexts[2]) and 1 is "leave" (menuTexts[1]); the starting
        // colours 4 and 13 match choice 0.
        Match.menuChoice = 0;
        MenuInput[MENU_UP] = 0;
        MenuInput[MENU_DOWN] = 0;
        MenuInput[MENU_CONFIRM] = 0;
        m->subPhase = 1;
    } else if (m->subPhase == 1 && (MenuInput[MENU_UP] || MenuInput[MENU_DOWN])) {
        // With two entries, up and down both mean "the other one". From 0 the choice becomes 1, so
        // menuTexts[1] fades from 13 to 4 and menuTexts[2] from 4 to 13.
        Match.menuChoice ^= 1;
        MenuInput[MENU_UP] = 0;
        MenuInput[MENU_DOWN] = 0;
        int32_t chosen = Match.menuChoice == 0 ? menuTexts[2] : menuTexts[1];
        int32_t other = Match.menuChoice == 0 ? menuTexts[1] : menuTexts[2];
        TextFadeColour(chosen, 13, 4, 0.2f);
        TextPulse(chosen, 0.8f, 1.2f, 0.2f);
        TextFadeColour(other, 4, 13, 0.2f);
        TextPulse(other, 1.2f, 0.8f, 0.2f);
    }
}

// Equal energies count as a win for player 1.
static uint8_t winnerOfGame(void)
{
    return HudEnergy(3, 0, 0) > HudEnergy(3, 1, 0) ? 0 : 1;
}

static uint8_t gameWinner;

static bool bothAtPlaces(void)
{
    return PlayerWalk(0) && PlayerWalk(1);
}

// Phases 4 and 5: the end of a game, the change of ends.
static void phaseGameOver(void)
{
    MatchPhase *m = &Match.now;
    // Valid from step 1 on, since step 0 sets gameWinner; the value is static because the later
    // steps run in later frames.
    uint8_t loser = (uint8_t)(gameWinner ^ 1);
    switch (m->subPhase) {
    case 0:
        Match.playerInput = 0;
        gameWinner = winnerOfGame();
        HudMarkWon(gameWinner);
        GridClear();
        EffectFreeAll2();
        // After the free pass, or the game's winner would never be shown.
        spawnText(gameWinner == 0 ? 100 : 101, 0.5f, 1.0f, 0.5f, 7);
        ItemReset();
        // Read after HudMarkWon, so the game just ended counts towards gamesToWin.
        if (HudGetWon(gameWinner) >= CourtParams.gamesToWin) {
            m->phase = 6;
            m->subPhase = 0;
            // phaseMatchWon starts by counting two seconds on this timer.
            m->timer = 0.0f;
        } else {
            m->subPhase = 1;
        }
        break;
    case 1:
        PlayerStartAnim(loser);
        GhostEffect(2, loser);
        m->subPhase = 2;
        break;
    case 2:
        if (GhostEffect(3, loser))
            m->subPhase = 3;
        break;
    case 3:
        PlayerResumeIdle(0);
        PlayerResumeIdle(1);
        m->subPhase = 4;
        break;
    case 4:
        if (bothAtPlaces()) {
            SpecialReset();
            PlayerExtraModels(4);
            ClockSet(CourtParams.clockLength);
            HudEnergy(5, 0, 0);
            CrushReset();
            MatchCamSetMode(1, 1);
            m->subPhase = 5;
            // Argument 0 begins the change of ends and the face fade; steps 5 and 6 then poll each
            // with 1 until it reports completion.
            PlayerChangeEnds(0);
            PlayerFaceFade(0);
        }
        break;
    case 5:
        if (PlayerChangeEnds(1))
            m->subPhase = 6;
        break;
    case 6:
        if (PlayerFaceFade(1)) {
            PlayerFaceFade(2);
            PlayerFaceFade(3);
            HudRedrawWon();
            m->phase = 0;
            m->subPhase = 0;
        }
        break;
    default:
        break;
    }
}

static uint8_t matchWinner;
// Set only when phaseMatchWon reaches its end, so MatchRun can tell a finished match from one that
// was left.
static uint32_t matchFinished;

// Phase 6: crush, cup, confetti, then the loop ends.
static void phaseMatchWon(void)
{
    MatchPhase *m = &Match.now;
    uint8_t loser = (uint8_t)(matchWinner ^ 1);
    PlayerRecordType *players = PlayerRecord;
    switch (m->subPhase) {
    case 0:
        m->timer += FrameTime;
        // Two seconds match the 0.5, 1.0 and 0.5 given to the game winner's text.
        if (m->timer > 2.0f) {
            m->timer = 0.0f;
            m->subPhase = 1;
        }
        break;
    case 1:
        if (bothAtPlaces())
            m->subPhase = 2;
        break;
    case 2:
        matchWinner = HudGetWon(0) > HudGetWon(1) ? 0 : 1;
        // The value computed at the top predates matchWinner, so it is worked out again here.
        loser = (uint8_t)(matchWinner ^ 1);
        CrushStart(loser);
        MatchCamSetMode(3, loser);
        m->subPhase = 3;
        m->timer = 0.0f;
        spawnText(102, 0.5f, 1.0f, 0.5f, 11);
        PlayerPlayThenIdle(players[matchWinner].animSlots[11], matchWinner);
        PlayerVictoryLap(matchWinner);
        SndPlayLoseMusic();
        break;
    case 3:
        if (CrushUpdate() == 1) {
            GhostEffect(2, loser);
            m->subPhase = 4;
            // Clears earlier presses, so that only a new input[4] from either player can cut the
            // next step short.
            players[0].input[4] = 0;
            players[1].input[4] = 0;
        }
        PlayerVictoryLap(matchWinner);
        break;
    case 4:
        if (GhostEffect(3, loser) || players[0].input[4] || players[1].input[4]) {
            GhostEffect(4, loser);
            MatchCamSetMode(2, matchWinner);
            // The cup appears only in story mode when StoryNextWinUnlocks returns 0; other wins
            // get confetti alone.
            if (GameMode == 0 && StoryNextWinUnlocks() == 0) {
                MatchCup(0, PlayerScreenSide[matchWinner]);
                ConfettiInit(1);
            } else {
                ConfettiInit(0);
            }
            ConfettiOn();
            spawnText(100, 0.5f, 1.0f, 0.5f, 7);
            m->subPhase = 5;
            m->timer = 0.0f;
            SndPlayWinMusic();
            players[0].input[4] = 0;
            players[1].input[4] = 0;
        }
        PlayerVictoryLap(matchWinner);
        break;
    case 5:
        ConfettiUpdate();
        MatchCup(1, 0);
        m->timer += FrameTime;
        // Ends by itself after 12 seconds, or on either player's input[4] once more than one
        // second has passed.
        if (m->timer > 12.0f || (m->timer > 1.0f && (players[0].input[4] || players[1].input[4]))) {
            m->timer = 0.0f;
            ConfettiClear();
            m->phase = 0;
            m->subPhase = 0;
            matchFinished = 1;
            MatchCamSetMode(1, 1);
            SndPlayCourtMusic();
            Match.runFlag = 0;
            MatchCup(2, 0);
        }
        PlayerVictoryLap(matchWinner);
        break;
    default:
        break;
    }
    CourtFrameAnim(1);
}

static void matchRunPhase(void)
{
    switch (Match.now.phase) {
    case 0: phaseIntro(); break;
    case 1: phasePlay(); break;
    case 2: phasePauseMenu(); break;
    case 4:
    case 5: phaseGameOver(); break;
    case 6: phaseMatchWon(); break;
    default: break;
    }
}

// Returns 1 only if the match was played to its end and player 0 won more games; a match that was
// left returns 0.
uint8_t MatchRun(void)
{
    matchFinished = 0;
    matchSetUp();
    if (MatchLoadedHook != nullptr)
        MatchLoadedHook();
    while (Match.runFlag == 1 && FeLoopAlive == 1) {
        FeLoopAlive = RsFramePump();
        // Comes before the camera and the phases, which all step by FrameTime. The camera in turn
        // runs before the phase, so it follows positions from the previous frame.
        matchFrameClock();
        MatchCamUpdate();
        matchPauseKeys();
        matchRunPhase();
        SndUpdate();
        if (CourtParams.courtNumber == 1)
            BackdropUpdate();
        if (CourtParams.courtNumber == 3)
            SnowUpdate();
        EffectUpdateAll();
        TextClearDirty();
        if (MatchFrameHook != nullptr)
            MatchFrameHook();
    }
    matchTearDown();
    // Has to follow matchTearDown, whose ClockDestroy adds the last game. The total is in
    // centiseconds.
    SaveRecord.totalPlayTime += ClockGetTotalTime();
    return (matchFinished == 1 && HudGetWon(0) > HudGetWon(1)) ? 1 : 0;
}
