/*
 * Puts the game into known states for match tests and plays whole matches headless.
 * ResetMatchState gives a plain match with both players and the ball placed, while
 * ProgramStartState clears what one match would leave to the next. PlayMatch loads a court,
 * installs a frame hook and runs the match to its end; MatchHarness uses that hook to trace
 * phases, run a test's script and stop a match that goes on too long. The game's state is global,
 * so the resets must come before the values a test sets itself.
 */
#include "matchtest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "courtdeco.h"
#include "frontend.h"
#include "gameutil.h"

namespace matchtest {

namespace {

// The fixture's first character's racket boxes, at the positive-z end.
const float kForehand[6] = {0.0f, 6.5f, 0.0f, 8.0f, -4.0f, 4.25f};
// A box holds a low and a high bound for x, then y, then z: here x from -6 to 0, y from 0 to 8 and
// z from -4 to 4.
const float kBackhand[6] = {-6.0f, 0.0f, 0.0f, 8.0f, -4.0f, 4.0f};
const float kOverhead[6] = {-2.0f, 2.0f, 5.0f, 12.0f, -3.5f, 3.0f};

// Turns a box half round for the other end. Negating x and z also swaps their bounds, so low stays
// below high: x from 0 to 6.5 becomes -6.5 to 0, and z from -4 to 4.25 becomes -4.25 to 4.
void mirrorBox(const float *box, float *mirror)
{
    mirror[0] = -box[1];
    mirror[1] = -box[0];
    mirror[2] = box[2];
    mirror[3] = box[3];
    mirror[4] = -box[5];
    mirror[5] = -box[4];
}

}  // namespace

void MatchPartTest::SetUp()
{
    SpriteTextTest::SetUp();
    if (HasFatalFailure())
        return;
    Folder()->Write("models/blank.bsp", gametest::WorldFileBytes());
    Folder()->Write("models/sample.dff", gametest::ClumpFileBytes());
    // Drops any camera handle from an earlier test before the court is freed, since each test here
    // starts its own program.
    CourtCamera = -1;
    AssetFreeCourt();
    ResetMatchState();
    model = GWModelLoad("models\\sample.dff");
    ASSERT_GE(model, 0);
    // Replaces the 100 frames a second that ResetMatchState sets, so these lines must follow it.
    // The two values have to agree: 1 / 50 = 0.02.
    FrameRate = 50;
    FrameTime = 0.02f;
}

void MatchPartTest::TearDown()
{
    // The effects are freed while the program is still up.
    EffectFreeAll();
    SpriteTextTest::TearDown();
}

static void quietDebug(RwDebugType type, const RwChar *message)
{
    (void)type;
    (void)message;
}

// Starts one program for the whole run; later calls return at once. The folder is never deleted,
// so it stays the current folder until the process ends.
void StartMatchProgram()
{
    static gametest::ScratchFolder *folder = nullptr;
    if (folder != nullptr)
        return;
    folder = new gametest::ScratchFolder();
    folder->WriteData(gametest::FixtureDescription());
    // Without the program no later test could run, so the process stops here.
    if (!GWHeadlessStart(nullptr, nullptr))
        std::abort();
    RwDebugSetHandler(quietDebug);
    GWFileInit();
    GW2DInit();
    TextInit();
    TextSetFont("fnt001");
    folder->Write("models/blank.bsp", gametest::WorldFileBytes());
    // Each match model gets the same small clump file, so the loader finds every name it asks for.
    // The names use backslashes, which Write does not take as folder separators on all systems.
    for (RwInt32 i = 0; i < AssetMatchModelCount(); i++) {
        std::string name = AssetMatchModelName(i);
        std::replace(name.begin(), name.end(), '\\', '/');
        folder->Write(name, gametest::ClumpFileBytes());
    }
    AssetFreeCourt();
    // Loads the files written just above, so it cannot move ahead of the loop.
    AssetLoadMatchModels();
    ItemLoadTextures();
}

void ResetMatchState()
{
    // The defaults come first, then the few values the tests rely on.
    DataCourtDefaults();
    CourtParams.courtNumber = 2;
    CourtParams.clockLength = 90;
    CourtParams.gamesToWin = 3;
    std::memset(PlayerRecord, 0, sizeof PlayerRecord);
    for (int p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        r->nearEnd = p == 0 ? 1 : 0;
        // After the memset these handles would be 0, which is a valid handle, so they are set to
        // -1 for none.
        r->modelObj = -1;
        r->shadowObj = -1;
        r->faceSprite = -1;
        r->faceTexture = -1;
        r->light = -1;
        r->pos[2] = p == 0 ? 30.0f : -30.0f;
        r->direction = 4;
        r->shotPowerBase = 1.0f;
        r->shotPower = 1.0f;
        r->effect3Factor = 2.0f;
        r->effect4Factor = 0.5f;
        r->swingReady = 1.0f;
        r->width = 4.0f;
        for (int i = 0; i < 4; i++)
            r->baseSpeed[i] = 30.0f;
        r->stats[0] = 210;
        for (int i = 0; i < 15; i++)
            r->animSlots[i] = (RwUInt8)i;
        // Index 0 holds the box for the positive-z end and index 1 its mirrored form.
        std::memcpy(r->forehandBox[0], kForehand, sizeof kForehand);
        std::memcpy(r->backhandBox[0], kBackhand, sizeof kBackhand);
        std::memcpy(r->overheadBox[0], kOverhead, sizeof kOverhead);
        mirrorBox(kForehand, r->forehandBox[1]);
        mirrorBox(kBackhand, r->backhandBox[1]);
        mirrorBox(kOverhead, r->overheadBox[1]);
        for (int d = 0; d < 9; d++) {
            // Nine targets in three rows of three, in the opponent's half. For player 0 they run
            // from (-18, -34) at d = 0 to (18, -16) at d = 8; for player 1 both signs turn, from
            // (18, 34) to (-18, 16).
            r->shotTargets[d][0] = (float)(d % 3 - 1) * 18.0f * (p == 0 ? 1.0f : -1.0f);
            r->shotTargets[d][1] = p == 0 ? -34.0f + 9.0f * (float)(d / 3) : 34.0f - 9.0f * (float)(d / 3);
        }
        for (int i = 0; i < 9; i++)
            for (int j = 0; j < 9; j++)
                for (int k = 0; k < 9; k++)
                    r->flightTime[i][j][k] = 1.0f;
    }
    PlayerControl(3);
    PlayerSwinging[0] = PlayerSwinging[1] = 0;
    PlayerHitRearm = 0;
    Ball = BallState{};
    Ball.object = Ball.shadow = Ball.aimer = -1;
    Ball.inPlay = 1;
    // The previous place equals the present one, so the first step sees no movement.
    Ball.x = Ball.prevX = 0.0f;
    Ball.y = Ball.prevY = 3.0f;
    Ball.z = Ball.prevZ = 10.0f;
    Hud.energy[0] = Hud.energy[1] = 200;
    // The fade sprite lives for a program run: each test is one.
    FadeScreenSprite = -1;
    EffectInit();
    FrameTime = 0.01f;
    FrameRate = 100.0f;
    // Cleared last, so calls and cues made during the reset do not count in a test.
    MatchCallLogClear();
    ClearCues();
}

void ProgramStartState()
{
    // A fixed seed makes the random numbers the same on each run.
    UtilSrand(1);
    // Creation leaves the ball's bounce count, net cooldown, timers and
    // prediction, and the players' headings, swings, timed effects and
    // poses, as the last match left them.
    Ball = BallState{};
    Ball.object = Ball.shadow = Ball.aimer = -1;
    std::memset(PlayerRecord, 0, sizeof PlayerRecord);
    PlayerSwinging[0] = PlayerSwinging[1] = 0;
    PlayerHitRearm = 0;
    GridResetPending = 1;
    GridSpawnCount = 0;
    GridSpawnTimer = GridSpawnInterval = 0.0f;
    // Each cell is zeroed and its three handles then set to -1, as 0 would name a real object.
    for (auto &column : GridCells) {
        for (GridCell &cell : column) {
            cell = GridCell{};
            cell.icon = cell.shadow = cell.sparkle = -1;
        }
    }
    CpuHeatClear();
    CpuTarget[0] = CpuTarget[1] = CpuTargetType{0.0f, 0.0f, 0};
    CpuShotDir = 0;
    Match = MatchState{};
    GridPaused = 0;
    MatchCam = MatchCamState{};
    MatchCam.alternate = 1;
    // What the tear-down of every match does for the items, and no roulette
    // or use delay running.
    ItemReset();
    for (ItemStateType &item : ItemState) {
        item.rouletteOn = item.rouletteStop = 0;
        item.rouletteStep = 0;
        item.rouletteInterval = item.rouletteClock = item.rouletteElapsed = 0.0f;
    }
    ItemUseDelay[0] = ItemUseDelay[1] = 0.0f;
    CourtDeco.frame = CourtDeco.animation = 0;
    CourtNet.frame = 0;
    CourtDeco.clock = CourtNet.clock = CourtCannon.frameClock = 0.0f;
    FlybyClock = FlybyTilt = FxSpawnClock = 0.0f;
    FlybyDraw = 0;
    FlybyTiltUp = 1;
    FxRandom = 0;
    FxXIndex = 0;
    for (SnowParticle &particle : SnowParticles) {
        particle.swayPhase = 0.0f;
        particle.rotation = 0.0f;
    }
}

std::vector<uint8_t> SolidBmp(uint8_t red, uint8_t green, uint8_t blue)
{
    // 14-byte file header, 40-byte information header, two rows of two
    // pixels padded to 8 bytes.
    std::vector<uint8_t> b(54 + 16, 0);
    // Writes the number with its lowest byte first, as the format wants.
    auto put32 = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, (uint32_t)b.size());
    // The pixels start at byte 54, right after both headers.
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    // One plane and 24 bits a pixel; the compression field stays 0, meaning none.
    b[26] = 1;
    b[28] = 24;
    put32(34, 16);
    for (int row = 0; row < 2; row++) {
        for (int x = 0; x < 2; x++) {
            size_t at = 54 + 8 * row + 3 * x;
            // Pixels are stored as blue, green, red.
            b[at] = blue;
            b[at + 1] = green;
            b[at + 2] = red;
        }
    }
    return b;
}

void ClearCues()
{
    for (SndCueSlot &slot : SndCueSlots)
        slot.pending = 0;
}

bool Cued(int cue)
{
    // A cue stays pending here until something clears it, so call ClearCues before the step under
    // test.
    return SndCueSlots[cue].pending == 1;
}

// Returns copies in the order of the log, so they outlast a later clearing of it.
std::vector<MatchLoggedCall> Calls(const std::string &name)
{
    std::vector<MatchLoggedCall> out;
    for (int32_t i = 0; i < MatchCallLogCount(); i++) {
        const MatchLoggedCall *call = MatchCallLogGet(i);
        if (call != nullptr && name == call->name)
            out.push_back(*call);
    }
    return out;
}

// The frame hook of the match being played.
const std::function<void()> *playing;

static void GWCDECL frameCallback(RwUInt8 *keyState, RwUInt8 *keyEdge)
{
    (void)keyState;
    (void)keyEdge;
    // The callback can also come while no match is running, and the hook is skipped then.
    if (playing != nullptr && *playing && Match.runFlag == 1)
        (*playing)();
}

void PrepareMatches()
{
    // Comes first, as the options and the frame work below add to the reset state.
    ResetMatchState();
    GameMode = 1;
    FeClockOption = 2;
    FeGamesOption = 1;
    FePaceOption = 1;
    FeHandicapOption = 1;
    CpuControlled[0] = CpuControlled[1] = 0;
    std::memset(MenuInput, 0, sizeof MenuInput);
    FeLoopAlive = 1;
    SaveRecord = ProgressRecord{};
    // Longer frames keep the fake clock's matches short: about 32 ms a frame.
    GWHeadlessSetFrameWork(31);
}

// Runs one match to its end and returns what MatchRun gives. `frame` is kept by address, so it
// must live until this returns.
uint8_t PlayMatch(int court, const std::function<void()> &frame, RwUInt16 first, RwUInt16 second)
{
    // The court is put in the first list entry and selected there, which is where DataLoadCourt
    // looks.
    FeCourtList[0].number = (RwUInt16)court;
    FeCourtIndex = 0;
    DataLoadCourt();
    PlayerRecord[0].charId = first;
    PlayerRecord[1].charId = second;
    Match.runFlag = 0;
    // Every run starts from the same frame clock and released keys.
    FrameTime = 0.01f;
    // Ten milliseconds, in step with the 0.01 s frame time above, so the frame timing starts out
    // even.
    for (float &sample : FrameTimeSamples)
        sample = 10.0f;
    std::memset(MenuInput, 0, sizeof MenuInput);
    for (PlayerRecordType &r : PlayerRecord) {
        std::memset(r.input, 0, sizeof r.input);
        std::memset(r.prevInput, 0, sizeof r.prevInput);
    }
    // Keeps the hook of a match already being played, to be put back at the end.
    const std::function<void()> *outer = playing;
    playing = &frame;
    GWUSRISetCallback(frameCallback);
    uint8_t result = MatchRun();
    GWUSRISetCallback(nullptr);
    playing = outer;
    return result;
}

// Call after PrepareMatches, which would undo the control flags, options and frame work set here.
// Returns the court to play. Index 8, for example, gives seed 8 x 7919 + 1 = 63353, frame work 25
// + 1 = 26 and court 1 + 2 = 3.
int PrepareComputerMatch(int index)
{
    CpuControlled[0] = CpuControlled[1] = 1;
    // The shortest clock and the fewest games keep each match short.
    FeClockOption = 0;
    FeGamesOption = 0;
    // A different start for each: the generator's seed and the frames' work.
    UtilSrand((RwUInt32)(index * 7919 + 1));
    GWHeadlessSetFrameWork((RwUInt32)(25 + index % 7));
    return 1 + index % 3;
}

// Meant for the frame hook: it presses player 0's button only in phase 6, step 5, and does nothing
// in other frames.
void LeaveWonMatch()
{
    if (Match.now.phase == 6 && Match.now.subPhase == 5)
        PlayerRecord[0].input[4] = 1;
}

std::ostream &operator<<(std::ostream &out, const PoolCounts &c)
{
    return out << "effects " << c.effects << " texts " << c.texts << " confetti " << c.confetti << " snow "
               << c.snow << " flyers " << c.flyers << " sprites " << c.sprites << " models " << c.models
               << " objects " << c.objects << " lights " << c.lights << " clumps " << c.clumps;
}

// Takes a count of each pool, so a test can compare two moments and see what was not given back.
PoolCounts TakePoolCounts()
{
    PoolCounts c{};
    c.effects = EffectLiveCount();
    for (RwInt32 t = 0; t < TEXTMAXOBJECTS; t++)
        c.texts += TextGet(t) != nullptr ? 1 : 0;
    // The bound ends the walk if the list loops back on itself; the count then comes out one above
    // the number of slots instead of the test hanging.
    for (int32_t i = ConfettiLiveHead; i >= 0 && c.confetti <= CONFETTISLOTS; i = Confetti[i].next)
        c.confetti++;
    for (int32_t i = SnowLiveHead; i >= 0 && c.snow <= SNOWSLOTS; i = SnowParticles[i].next)
        c.snow++;
    for (const ItemFlyer &f : ItemFlyers)
        c.flyers += f.inUse ? 1 : 0;
    for (GWSprId s = 0; s < GWSPRMAX; s++)
        c.sprites += GWSprGet(s) != nullptr ? 1 : 0;
    for (const GWModel &m : GWModelTable)
        c.models += m.clump != nullptr ? 1 : 0;
    for (const GWObject &o : GWObjectTable)
        c.objects += o.clump != nullptr ? 1 : 0;
    for (const GWLight &l : GWLightTable)
        c.lights += l.light != nullptr ? 1 : 0;
    // Counted in the engine, so it also shows a clump that has lost its place in the tables above.
    c.clumps = gametest::LiveClumps();
    return c;
}

void MatchHarness::Record()
{
    // The entry is made before the script runs, so it shows the state the script found, under the
    // same frame number.
    trace.push_back(TraceEntry{frames, Match.now.phase, Match.now.subPhase});
    if (script)
        script(frames);
    frames++;
    if (frames > frameLimit) {
        ADD_FAILURE() << "the match did not end within " << frameLimit << " frames";
        // Clearing the flag asks the match to end, so a stuck match fails its test instead of
        // running for ever.
        Match.runFlag = 0;
    }
}

void MatchHarness::SetUp()
{
    gametest::HeadlessGameTest::SetUp();
    PrepareMatches();
}

void GameFolderHarness::SetUp()
{
    MatchHarness::SetUp();
    if (HasFatalFailure())
        return;
    // Takes the place of the fixture's data and has to come before the loading below, which reads
    // from the new folder.
    gametest::UseGameFolder(content_);
    if (HasFatalFailure())
        return;
    AssetLoadTextures();
    AssetLoadMatchModels();
}

void GameFolderHarness::LoadCourt(int court)
{
    // The reset sets its own court number, so it goes before the court is loaded.
    ResetMatchState();
    FeCourtList[0].number = (RwUInt16)court;
    FeCourtIndex = 0;
    DataLoadCourt();
    ASSERT_EQ(CourtParams.courtNumber, court);
    // Loading goes in steps: each call does a part and returns more than zero while there is more
    // to do.
    while (AssetLoadCourt() > 0.0f) {
    }
}

void GameFolderHarness::TearDown()
{
    // The models are freed before the program that holds them is stopped.
    AssetFreeMatchModels();
    MatchHarness::TearDown();
}

uint8_t MatchHarness::Run(int court, RwUInt16 first, RwUInt16 second)
{
    // Trace and frame count start again, so a harness can play several matches and each trace
    // covers one.
    trace.clear();
    frames = 0;
    return PlayMatch(court, [this] { Record(); }, first, second);
}

// Keeps the first entry of each stretch of one phase. A phase that comes back is listed again:
// phases 0, 0, 1, 1, 0 give the entries of frames 0, 2 and 4.
std::vector<TraceEntry> MatchHarness::PhaseChanges() const
{
    std::vector<TraceEntry> out;
    for (const TraceEntry &e : trace) {
        if (out.empty() || out.back().phase != e.phase)
            out.push_back(e);
    }
    return out;
}

// A negative subPhase accepts any step of the phase. The result is -1 when the match never got
// there, so check for that before comparing frames.
int MatchHarness::FirstFrameIn(int phase, int subPhase) const
{
    for (const TraceEntry &e : trace) {
        if (e.phase == phase && (subPhase < 0 || e.subPhase == subPhase))
            return e.frame;
    }
    return -1;
}

}  // namespace matchtest
