// Whole matches played headless: the phases, the ends of games by energy
// and by the clock, options, the pause menu and the overlay, the result
// and the play time.

#include <cstring>

#include "gamefiles.h"
#include "matchtest.h"

namespace {

using matchtest::TraceEntry;

// Plays matches from set-up to result without a real window. A test sets the menu options,
// installs a script and calls Run, which answers 1 if player 0 won the match and 0 if not. The
// loop hands the script the frame number, and the script plays both user and referee by writing
// inputs, energies or the clock. Results are read from the HUD, the logged calls and the trace of
// phases. In the tests phase 0 is the intro, 1 play, 2 the pause menu, 3 the overlay, 4 and 5 a
// game ended by energy or by the clock, and 6 the match won.
const RwChar *Text(int entry)
{
    return LangTextTable[FeLanguage][entry];
}

// Floating texts of `entry` spawned so far.
int TextsOf(int entry)
{
    int n = 0;
    // The comparison uses the language selected now, so FeLanguage must not change between the
    // spawn and the count. Calls add up until the log is cleared.
    for (const MatchLoggedCall &c : matchtest::Calls("EffectSpawnText"))
        n += c.text == Text(entry) ? 1 : 0;
    return n;
}

// Floating texts on screen now.
int LiveFloatingTexts()
{
    int n = 0;
    // The handle is looked up last, and only for an effect that is in use and is a text; for other
    // effects it need not name a text at all.
    for (const EffectObject &e : Effects)
        n += e.inUse && e.type == EFFECT_TEXT && TextGet(e.handle) != nullptr ? 1 : 0;
    return n;
}

class MatchTest : public matchtest::MatchHarness {
protected:
    // Ends a won match quickly: button 1 in the last sub-phase.
    static void HurryTheEnd()
    {
        if (Match.now.phase == 6 && Match.now.subPhase == 5)
            PlayerRecord[0].input[4] = 1;
    }
    static bool InPlay() { return Match.now.phase == 1; }
    // In the pause menu: moves to "leave", then confirms it.
    static void ChooseLeave()
    {
        // This takes two frames: the first call moves from choice 0 to choice 1, and the next one,
        // seeing that choice, confirms it. A script must therefore go on calling it while the menu
        // is open.
        if (Match.menuChoice == 0)
            MenuInput[MENU_UP] = 1;
        else
            MenuInput[MENU_CONFIRM] = 1;
    }
    std::vector<int> Phases() const
    {
        std::vector<int> out;
        for (const TraceEntry &e : PhaseChanges())
            out.push_back(e.phase);
        return out;
    }
};

// The winner is a player index, and text is the entry shown for that winner: 100 for player 0, 101
// for player 1. An energy of 1 already counts as out, and if both are out, player 1 gets the game.
struct GameEndCase {
    const char *name;
    int16_t energy0, energy1;  // set in play
    uint8_t winner;
    int text;
};

TEST_F(MatchTest, AGameEndsWhenAnEnergyFallsToOneAndTiesGoToPlayerOne)
{
    const GameEndCase cases[] = {
        {"player 1 out", 100, 1, 0, 100},
        {"player 0 out", 0, 150, 1, 101},
        {"both out in one frame", 1, 1, 1, 101},
    };
    for (const GameEndCase &c : cases) {
        SCOPED_TRACE(c.name);
        // TextsOf counts what the log holds, so without this the texts of earlier cases would be
        // counted again.
        MatchCallLogClear();
        FeGamesOption = 1;  // 3 games
        int gameOver = -1;
        // The script refers to locals of this pass of the loop, so it has to be replaced before
        // the next Run. The variable gameOver also tells the intro of the second game from that of
        // the first, as both are phase 0.
        script = [&](int frame) {
            if (InPlay() && gameOver < 0) {
                HudEnergy(4, 0, (uint16_t)c.energy0);
                HudEnergy(4, 1, (uint16_t)c.energy1);
            }
            if (Match.now.phase == 4 && gameOver < 0)
                gameOver = frame;
            if (Match.now.phase == 0 && gameOver >= 0) {
                // The next game has begun: leave through the menu.
                MenuInput[MENU_PAUSE] = 1;
            }
            if (Match.now.phase == 2 && Match.now.subPhase == 1)
                ChooseLeave();
        };
        EXPECT_EQ(Run(), 0);
        ASSERT_GT(gameOver, 0);
        // trace[f] holds the phase as the script saw it in frame f, so the entry before the first
        // sight of phase 4 must still be play.
        EXPECT_EQ(trace[gameOver - 1].phase, 1);
        EXPECT_EQ(HudGetWon(c.winner), 1);
        EXPECT_EQ(HudGetWon(c.winner ^ 1), 0);
        EXPECT_EQ(TextsOf(c.text), 1);
        EXPECT_EQ(TextsOf(c.text == 100 ? 101 : 100), 0);
        // Change of ends before the next game.
        EXPECT_EQ(PlayerRecord[0].nearEnd, 0);
        EXPECT_EQ(PlayerScreenSide[1], 0);
    }
}

TEST_F(MatchTest, TheGamesWinnerIsShownForItsTimeAndNothingElseOfTheGameStays)
{
    struct Case {
        const char *name;
        uint8_t gamesOption;
        bool byClock;
        int endPhase;
    };
    const Case cases[] = {
        {"by energy", 1, false, 4},
        {"by the clock", 1, true, 5},
        {"the match's last game", 0, false, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FeGamesOption = c.gamesOption;
        bool strayShown = false;
        int over = -1, textsAfter = -1, effectsAfter = -1;
        float shownFor = 0.0f;
        bool gone = false;
        script = [&](int frame) {
            if (InPlay() && over < 0) {
                if (!strayShown) {
                    // A floating text of the game itself: the game's end frees it.
                    EffectSpawnText("X", 0.1f, 30.0f, 0.1f, 4);
                    strayShown = true;
                }
                if (c.byClock) {
                    // The energies lie 50 apart because a gap under 40 would give extra time
                    // instead of ending the game.
                    HudEnergy(4, 0, 100);
                    HudEnergy(4, 1, 50);
                    Clock.remaining = 0.5f;
                } else {
                    HudEnergy(4, 1, 1);
                }
            }
            if (Match.now.phase == c.endPhase && over < 0)
                over = frame;
            // One frame after the end, a single text and a single effect may be alive: the
            // winner's. The stray X spawned during play would make it two.
            if (over >= 0 && frame == over + 1) {
                textsAfter = LiveFloatingTexts();
                effectsAfter = EffectLiveCount();
            }
            // The time on screen is summed from FrameTime until the text first disappears. After
            // that, gone stops the sum, so a later text cannot lengthen it.
            if (over >= 0 && frame > over && !gone) {
                if (LiveFloatingTexts() > 0)
                    shownFor += FrameTime;
                else
                    gone = true;
            }
            // Waiting for gone keeps the menu from cutting the measurement short. In the last case
            // no new game begins, and HurryTheEnd finishes the match instead.
            if (gone && Match.now.phase == 0)
                MenuInput[MENU_PAUSE] = 1;
            if (Match.now.phase == 2 && Match.now.subPhase == 1)
                ChooseLeave();
            HurryTheEnd();
        };
        Run();
        ASSERT_GT(over, 0);
        EXPECT_EQ(textsAfter, 1);
        EXPECT_EQ(effectsAfter, 1);
        // Shown through its hold of a second at least, then faded out.
        EXPECT_GE(shownFor, 1.0f);
        EXPECT_TRUE(gone);
        EXPECT_EQ(HudGetWon(0), 1);
    }
}

TEST_F(MatchTest, OneGameToWinGoesStraightToTheMatchWon)
{
    FeGamesOption = 0;
    script = [](int) {
        if (InPlay())
            HudEnergy(4, 1, 1);
        HurryTheEnd();
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Phases(), (std::vector<int>{0, 1, 4, 6}));
    EXPECT_EQ(HudGetWon(0), 1);
    EXPECT_EQ(TextsOf(102), 1);
    std::vector<MatchLoggedCall> crush = matchtest::Calls("CrushStart");
    ASSERT_EQ(crush.size(), 1u);
    EXPECT_EQ(crush[0].n, 1);
    EXPECT_EQ(matchtest::Calls("ConfettiInit").size(), 1u);
    // A free match shows no cup.
    EXPECT_EQ(matchtest::Calls("ConfettiInit")[0].n, 0);
}

TEST_F(MatchTest, AMatchWonByPlayerOneAnswersZeroAndAddsItsPlayTime)
{
    FeGamesOption = 0;
    FeClockOption = 0;
    // Starting from 500 separates adding the play time from simply storing it.
    SaveRecord.totalPlayTime = 500.0f;
    int frames = 0;
    script = [&](int) {
        if (InPlay() && ++frames == 40)
            HudEnergy(4, 0, 0);
        HurryTheEnd();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(HudGetWon(1), 1);
    float played = ClockGetTotalTime();
    // The clock counts hundredths of a second. Forty frames of 30 ms are 1200 ms, or 120, so 100
    // leaves some slack, and 3000 is the whole 30 second clock.
    EXPECT_GT(played, 100.0f);  // 40 frames of over 30 ms
    EXPECT_LT(played, 3000.0f);
    EXPECT_FLOAT_EQ(SaveRecord.totalPlayTime, 500.0f + played);
}

TEST_F(MatchTest, TheClockEndsAGameOrGivesExtraTimeWhileEnergiesAreClose)
{
    FeClockOption = 0;  // 30 s
    FeGamesOption = 1;
    // With player 0 held at 100, an energy of 61 is 39 behind and still close enough for extra
    // time; 60 is 40 behind and ends the game.
    int16_t energy1 = 61;
    int runOuts = 0;
    float extraSeen = -1.0f;
    bool gameOver = false;
    script = [&](int) {
        if (InPlay() && !gameOver) {
            // This must come before the skip below overwrites the clock. Extra time sets it to
            // exactly 1000, which is ten seconds.
            if (Clock.remaining == 1000.0f)
                extraSeen = Clock.remaining;
            // Skip to the last hundredth of a second.
            bool skip = Clock.remaining > 1.0f;
            // A clock above 1 means a fresh period, either the opening 30 seconds or an extra ten.
            // The third one is the second extra period, and the lower energy is set in the same
            // frame as its skip.
            if (skip && ++runOuts == 3)
                energy1 = 60;
            HudEnergy(4, 0, 100);
            HudEnergy(4, 1, (uint16_t)energy1);
            if (skip)
                Clock.remaining = 0.5f;
        }
        if (Match.now.phase == 5)
            gameOver = true;
        if (gameOver && Match.now.phase == 0)
            MenuInput[MENU_PAUSE] = 1;
        if (Match.now.phase == 2 && Match.now.subPhase == 1)
            ChooseLeave();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(gameOver);
    EXPECT_EQ(extraSeen, 1000.0f);
    // Two run-outs within 39 gave extra time, the third (40 apart) ended it.
    EXPECT_EQ(TextsOf(105), 2);
    EXPECT_EQ(HudGetWon(0), 1);
    EXPECT_EQ(Phases()[2], 5);
}

TEST_F(MatchTest, ClockAndEnergyOutInOneFrameEndTheGameByEnergy)
{
    FeGamesOption = 0;
    script = [](int) {
        if (InPlay()) {
            // The half hundredth left runs out in the same frame in which player 1's energy is
            // found at 1. Phase 4 in the list below, and not 5, shows which of the two is decided
            // first.
            Clock.remaining = 0.5f;
            HudEnergy(4, 1, 1);
        }
        HurryTheEnd();
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Phases(), (std::vector<int>{0, 1, 4, 6}));
}

TEST_F(MatchTest, WithoutAClockGamesEndOnlyByEnergyAndNoTimeIsPlayed)
{
    FeClockOption = 10;
    FeGamesOption = 0;
    SaveRecord.totalPlayTime = 7.0f;
    int playFrames = 0;
    script = [&](int) {
        // The counter moves only in play, because the left side is tested first. It stays at 600,
        // since the game ends in that very frame.
        if (InPlay() && ++playFrames == 600)
            HudEnergy(4, 1, 0);
        if (InPlay()) {
            // The script makes this call itself in the frames of play. The total of 0 checked
            // below shows that even these calls count no time under option 10.
            EXPECT_EQ(ClockUpdate(), 1u);
        }
        HurryTheEnd();
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(CourtParams.clockLength, 999);
    EXPECT_EQ(playFrames, 600);  // 600 frames of play: longer than any clock
    EXPECT_EQ(ClockGetTotalTime(), 0.0f);
    EXPECT_EQ(SaveRecord.totalPlayTime, 7.0f);
}

struct OptionCase {
    const char *name;
    uint8_t gameMode;
    uint16_t clockOption;
    uint8_t gamesOption, paceOption, handicapOption;
    uint16_t clockLength;
    uint8_t gamesToWin;
    float intervalFactor;
    float damageFactor;
};

TEST_F(MatchTest, OptionsSetTheClockGamesPaceAndPlayerZerosHandicap)
{
    const OptionCase cases[] = {
        {"story ignores the options", 0, 0, 3, 0, 0, 90, 3, 1.0f, 1.0f},
        {"shortest clock, one game", 1, 0, 0, 1, 1, 30, 1, 1.0f, 1.0f},
        {"longest clock, seven games", 1, 9, 3, 1, 1, 480, 7, 1.0f, 1.0f},
        {"slow pace, halved damages", 1, 2, 2, 0, 0, 90, 5, 2.0f, 0.5f},
        {"fast pace, doubled damages", 1, 5, 1, 2, 2, 180, 3, 0.5f, 2.0f},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        GameMode = c.gameMode;
        FeClockOption = c.clockOption;
        FeGamesOption = c.gamesOption;
        FePaceOption = c.paceOption;
        FeHandicapOption = c.handicapOption;
        FeCourtList[0].number = 1;
        FeCourtIndex = 0;
        // Run changes the court and character values in place, so they are loaded again for each
        // case; otherwise the factors of one case would pile up on those of the last. The interval
        // and stats are copied after the load and before Run for the same reason.
        DataLoadCourt();
        float interval = CourtParams.pickupInterval;
        PlayerRecord[0].charId = 1;
        PlayerRecord[1].charId = 2;
        DataLoadCharacter(0);
        DataLoadCharacter(1);
        uint16_t stats0[7], stats1[7];
        std::memcpy(stats0, PlayerRecord[0].stats, sizeof stats0);
        std::memcpy(stats1, PlayerRecord[1].stats, sizeof stats1);
        // Stopping in the first frame is enough, as the options have been applied by the time the
        // script is first called.
        script = [](int) { Match.runFlag = 0; };
        Run();
        EXPECT_EQ(CourtParams.clockLength, c.clockLength);
        EXPECT_EQ(CourtParams.gamesToWin, c.gamesToWin);
        // An exact comparison works because the factors are 0.5, 1 and 2, which a float multiplies
        // without rounding.
        EXPECT_EQ(CourtParams.pickupInterval, interval * c.intervalFactor);
        EXPECT_EQ(PlayerRecord[0].stats[0], stats0[0]);
        // The handicap leaves stats[0], the energy, alone and changes the other six. Halving is a
        // shift that drops the odd half, so character 1's 5 becomes 2 and 25 becomes 12; a product
        // with 0.5 would not match.
        for (int i = 1; i < 7; i++) {
            uint16_t expected = c.damageFactor == 2.0f   ? (uint16_t)(stats0[i] << 1)
                                : c.damageFactor == 0.5f ? (uint16_t)(stats0[i] >> 1)
                                                         : stats0[i];
            EXPECT_EQ(PlayerRecord[0].stats[i], expected) << i;
        }
        EXPECT_EQ(std::memcmp(PlayerRecord[1].stats, stats1, sizeof stats1), 0);
    }
}

TEST_F(MatchTest, LeavingThroughThePauseMenuAnswersZeroEvenWhenPlayerZeroLeads)
{
    FeGamesOption = 1;
    bool won = false;
    script = [&](int) {
        // Once player 0 has a game, the script leaves the energies alone, and the pause waits for
        // the second game's intro.
        if (InPlay() && !won)
            HudEnergy(4, 1, 1);
        if (Match.now.phase == 4)
            won = true;
        if (won && Match.now.phase == 0 && Match.now.subPhase == 1)
            MenuInput[MENU_PAUSE] = 1;
        if (Match.now.phase == 2 && Match.now.subPhase == 1)
            ChooseLeave();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(HudGetWon(0), 1);
    EXPECT_EQ(Match.menuChoice, 1);
}

TEST_F(MatchTest, AStoryMatchLeftWhileTheCupShowsGivesTheCupBack)
{
    // Won story matches on court 1 at its tenth win, which has no further
    // opponent: each shows the cup. The second is left through the pause
    // menu while the cup turns.
    GameMode = 0;
    const RwUInt8 status = StoryStatus[1];
    StoryStatus[1] = 9;
    // The first match, played to its end, is the measure. If the match left in the middle kept the
    // cup's objects, its counts would be higher, and the third match would show that they stay so.
    matchtest::PoolCounts after[3];
    for (int match = 0; match < 3; match++) {
        SCOPED_TRACE(testing::Message() << "match " << match);
        const bool leave = match == 1;
        gametest::EngineFileLog files;
        script = [&](int) {
            if (InPlay())
                HudEnergy(4, 1, 1);
            if (Match.now.phase == 6 && Match.now.subPhase == 5) {
                if (leave)
                    MenuInput[MENU_PAUSE] = 1;
                else
                    PlayerRecord[0].input[4] = 1;
            }
            if (Match.now.phase == 2 && Match.now.subPhase == 1)
                ChooseLeave();
        };
        // Player 0 has won three games in the second match as well, but leaving through the menu
        // still answers 0.
        EXPECT_EQ(Run(), leave ? 0 : 1);
        EXPECT_EQ(HudGetWon(0), 3);
        int cupLoads = 0;
        for (const std::string &name : files.Opened())
            cupLoads += name.find("IG_CUP") != std::string::npos ? 1 : 0;
        EXPECT_EQ(cupLoads, 1);
        after[match] = matchtest::TakePoolCounts();
    }
    StoryStatus[1] = status;
    EXPECT_EQ(after[1], after[0]);
    EXPECT_EQ(after[2], after[0]);
}

TEST_F(MatchTest, AMatchEndsWhenTheApplicationQuits)
{
    FeGamesOption = 0;
    script = [](int) {
        if (InPlay()) {
            HudEnergy(4, 1, 1);  // player 0 wins this frame's game...
            RsGlobal.quit = 1;   // ...but the window is gone
        }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FeLoopAlive, 0);
    EXPECT_EQ(Phases().back(), 1);
    RsGlobal.quit = 0;
    FeLoopAlive = 1;
}

TEST_F(MatchTest, AWindowClosedWhileTheClockSettlesEndsTheWait)
{
    // Two seconds a frame keep the frame clock below one frame a second,
    // which the set-up waits out; a closed window must end the wait.
    GWHeadlessSetFrameWork(2000);
    // Two seconds a frame is half a frame a second. Several pumps are made so that the measured
    // rate has come down below 1 before the match asks for it.
    for (int i = 0; i < 20; i++)
        RsFramePump();
    ASSERT_LT(GWTimeGetFPS(), 1.0f);
    RsGlobal.quit = 1;
    EXPECT_EQ(Run(), 0);
    // The wait belongs to the set-up, so when it is broken off, no frame of the match has been
    // traced.
    EXPECT_TRUE(trace.empty());
    RsGlobal.quit = 0;
    FeLoopAlive = 1;
}

TEST_F(MatchTest, KeysPressedWhileTheMenuIsOpen)
{
    // Frame numbers of the loop; the intro lasts about three seconds.
    const int pause = 10, escapeAgain = 12, overlayKey = 13, confirm = 15;
    float timerAtPause = -1.0f;
    script = [&](int frame) {
        if (frame == pause) {
            MenuInput[MENU_PAUSE] = 1;
            timerAtPause = Match.now.timer;
        }
        if (frame == escapeAgain)
            MenuInput[MENU_PAUSE] = 1;
        if (frame == overlayKey)
            MenuInput[MENU_OVERLAY] = 1;
        if (frame == confirm)
            MenuInput[MENU_CONFIRM] = 1;
        if (frame == 40)
            MenuInput[MENU_OVERLAY] = 1;
        if (frame == 41)
            Match.runFlag = 0;
    };
    EXPECT_EQ(Run(), 0);
    // An assertion is used here because the checks below index the trace up to 40 and would read
    // past its end if the run had been shorter.
    ASSERT_GE((int)trace.size(), 41);
    EXPECT_EQ(trace[pause].phase, 0);
    EXPECT_EQ(trace[pause + 1].phase, 2);
    // The menu closes at the confirm; the overlay opens one frame later.
    EXPECT_EQ(trace[confirm].phase, 2);
    EXPECT_EQ(trace[confirm + 1].phase, 0);
    EXPECT_EQ(trace[confirm + 2].phase, 3);
    // The second Escape was dropped: the menu never opens again.
    for (int f = confirm + 1; f < (int)trace.size(); f++)
        EXPECT_NE(trace[f].phase, 2) << f;
    // The overlay held the intro's step: same sub-phase and timer after it.
    EXPECT_EQ(trace[40].phase, 3);
    EXPECT_EQ(Match.now.phase, 0);
    EXPECT_EQ(Match.now.subPhase, trace[confirm + 1].subPhase);
    // Some thirty frames, about a second, pass between the pause and the end, but only the few
    // outside menu and overlay may move the timer. The 0.2 leaves room for those few.
    EXPECT_LT(Match.now.timer, timerAtPause + 0.2f);
}

TEST_F(MatchTest, TheOverlayHoldsThePlay)
{
    float remaining = 0.0f;
    float ballX = 0.0f;
    int opened = -1;
    script = [&](int frame) {
        if (InPlay() && opened < 0) {
            Ball.inPlay = 1;
            // The ball is given a sideways speed so that it would visibly move if the overlay let
            // a step through.
            Ball.x = Ball.prevX = 3.0f;
            Ball.y = Ball.prevY = 20.0f;
            Ball.vx = 10.0f;
            MenuInput[MENU_OVERLAY] = 1;
            opened = frame;
        }
        // The values are taken one frame after the key, with the overlay up, so that a step made
        // in the key's own frame does not count as movement.
        if (opened >= 0 && frame == opened + 1) {
            remaining = Clock.remaining;
            ballX = Ball.x;
        }
        if (opened >= 0 && frame == opened + 30) {
            EXPECT_EQ(Match.now.phase, 3);
            EXPECT_EQ(Clock.remaining, remaining);
            EXPECT_EQ(Ball.x, ballX);
            Match.runFlag = 0;
        }
    };
    Run();
    EXPECT_GT(opened, 0);
}

TEST_F(MatchTest, FrameTimesOutOfRangeGiveFiveFramesASecond)
{
    const float times[] = {0.0f, 0.25f};
    for (float t : times) {
        SCOPED_TRACE(t);
        float rate = -1.0f;
        script = [&](int frame) {
            // Frame 20 sets the time and frame 21 reads the rate the loop has made from it. A
            // plain 1 / 0.25 would give 4, and 0 cannot be divided by; both must give 5.
            if (frame == 20)
                FrameTime = t;
            if (frame == 21) {
                rate = FrameRate;
                Match.runFlag = 0;
            }
        };
        Run();
        EXPECT_EQ(rate, 5.0f);
    }
}

TEST_F(MatchTest, AllFiveLettersStartTheCourtsBonusEventOnce)
{
    int playFrames = 0;
    uint32_t bonusRunning = 0;
    script = [&](int) {
        if (!InPlay())
            return;
        if (++playFrames == 2) {
            // The letters go to players 0, 1, 0, 1 and 0 in turn, so the bonus has to start
            // although neither player holds all five. Afterwards the lights read 2 instead of a
            // player.
            for (uint8_t i = 0; i < 5; i++)
                HudSetLight(i, i & 1);
        }
        // This is read in the frame before the match is stopped, so the value is the one during
        // play. The many frames since the letters were lit also give a second start the time to
        // show up.
        if (playFrames == 199)
            bonusRunning = CourtBonus.running;
        if (playFrames == 200)
            Match.runFlag = 0;
    };
    Run();
    EXPECT_EQ(matchtest::Calls("EffectSpawnBonusWord").size(), 1u);
    EXPECT_EQ(bonusRunning, 1u);
    for (uint8_t i = 0; i < 5; i++)
        EXPECT_EQ(HudGetLight(i), 2);
    EXPECT_EQ(Match.playerInput, 0);
}

TEST_F(MatchTest, AMatchLeftDuringTheCountdownDoesNotShortenTheNextOne)
{
    // Each run counts its countdown's frames (the intro after the walk to
    // the start places) and leaves once play begins; the first leaves in the
    // middle of the countdown instead.
    int introFrames = 0;
    bool leaveEarly = true;
    script = [&](int) {
        if (Match.now.phase == 0 && Match.now.subPhase > 0)
            introFrames++;
        // The first run leaves half a second into sub-phase 2, so anything of the countdown that
        // outlived the match would make the second run's count too small.
        bool leave = leaveEarly ? Match.now.phase == 0 && Match.now.subPhase == 2 && Match.now.timer > 0.5f
                                : InPlay();
        if (leave)
            Match.runFlag = 0;
    };
    Run();
    leaveEarly = false;
    // The first run has counted frames as well and must not add to the second's.
    introFrames = 0;
    Run();
    float introSeconds = (float)introFrames * FrameTime;
    EXPECT_GT(introSeconds, 2.9f);
    EXPECT_LT(introSeconds, 3.3f);
}

TEST_F(MatchTest, TheSameScriptedMatchGivesTheSameTrace)
{
    FeGamesOption = 1;
    int games = 0;
    script = [&](int) {
        // Whether games is even or odd decides which player is put out, so both sides win games
        // and the trace covers more than one kind of ending.
        if (InPlay())
            HudEnergy(4, games % 2, 1);
        if (Match.now.phase == 4 && Match.now.subPhase == 1)
            games++;
        HurryTheEnd();
    };
    uint8_t first = Run();
    std::vector<TraceEntry> firstTrace = trace;
    // The second run has to begin with the same player losing. A count left over from the first
    // run could swap the players and make the traces differ for no fault of the game.
    games = 0;
    uint8_t second = Run();
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstTrace, trace);
    EXPECT_EQ(Phases().back(), 6);
}

}  // namespace

TEST_F(MatchTest, ABallLeftToBounceCostsThePlayerOfThatHalf)
{
    // The ball is dropped from rest at z = -20, which is player 1's half, and nobody plays it. The
    // first bounce costs nothing; the second takes player 0's stats[2] from player 1.
    int served = -1;
    int16_t energyAfterFirst = -1;
    script = [&](int frame) {
        if (!InPlay())
            return;
        if (served < 0) {
            served = frame;
            Ball.inPlay = 1;
            Ball.x = Ball.prevX = 5.0f;
            Ball.y = Ball.prevY = 10.0f;
            Ball.z = Ball.prevZ = -20.0f;
            Ball.vx = Ball.vy = Ball.vz = 0.0f;
            Ball.bounceCount = 0;
        }
        // The start value -1 makes this take the energy once, in the first frame that sees one
        // bounce, before the second can lower it.
        if (Ball.bounceCount == 1 && energyAfterFirst < 0)
            energyAfterFirst = Hud.energy[1];
        // The limit of 200 frames ends the match if the second bounce does not come, so the test
        // fails on its checks instead of playing on.
        if (Ball.bounceCount == 2 || frame > served + 200)
            Match.runFlag = 0;
    };
    Run();
    EXPECT_EQ(Ball.bounceCount, 2);
    // The fixture's characters: player 0's third value is 5, player 1's
    // energy 200.
    EXPECT_EQ(energyAfterFirst, 200);
    // 200 - 5 = 195, while player 0 keeps the full 210 because the ball came down in the other
    // half.
    EXPECT_EQ(Hud.energy[1], 195);
    EXPECT_EQ(Hud.energy[0], 210);
}
