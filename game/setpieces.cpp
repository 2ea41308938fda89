// The bonus character, the cannon, the net, the court object and the ghost.
#include "setpieces.h"

#include "assets.h"
#include "gamedata.h"
#include "gameutil.h"
#include "grid.h"
#include "match.h"
#include "matchlater.h"
#include "matchlater.h"
#include "soundcues.h"

// Runs each set piece as a small state machine over one global state, driven by command numbers:
// some commands create or remove the object, some start an action, and one advances it by
// FrameTime and so belongs in the per-frame update. An object of -1 means that none exists. Models
// are animated either by playing a clump's animation (bonus character, ghost) or by replacing the
// whole object with the next model (cannon, net, court object). The command numbers differ from
// piece to piece: 2 steps the cannon and the net, but starts the bonus and the ghost.
CourtBonusState CourtBonus = {-1, 0, 0, 0};
CourtCannonState CourtCannon = {-1, 0, 0, 0};
CourtNetState CourtNet = {-1, 0, 0};
CourtFrameAnimState CourtDeco = {-1, 0, 0, 0, {0, 4, 7}, {4, 3, 4}};
GhostState Ghost = {nullptr, -1, 0, -20.0f, 0, 0, 0};
uint32_t GhostOut;

namespace {

const float kBonusClockMax = 7.0f;
const float kBonusHold = 10.0f;
const float kCannonFrameTime = 0.065f;
const uint8_t kCannonFireFrame = 5;
const uint8_t kCannonFrames = 12;
const float kNetFrameTime = 0.1f;
const float kDecoFrameTime = 0.1f;
const float kGhostTop = 100.0f;

void placeAt(GWObjId object, float x, float y, float z) {
    RwV3d pos = {x, y, z};
    GWObjSetPos(object, &pos);
}

void placeTurned(GWObjId object, float x, float y, float z) {
    placeAt(object, x, y, z);
    GWObjRotateY(object, 0);
    GWObjRotateZ(object, 0);
    GWObjRotateX(object, 0);
}

// The object replaced by another model's at the same place.
void showModel(GWObjId &object, GWModelId model, float x, float y, float z) {
    // `object` is a reference to the piece's own state, so the new handle replaces the destroyed
    // one there and no stale handle remains.
    if (object != -1) GWObjDestroy(object);
    object = GWObjCreate(model);
    placeAt(object, x, y, z);
}

void showNet(GWModelId model) {
    showModel(CourtNet.object, model, 0, 0, 0);
    // Each swap creates a new object, so the net's rotation has to be set again every time.
    GWObjRotateX(CourtNet.object, -90.0f);
    GWObjRotateY(CourtNet.object, 0);
    GWObjRotateZ(CourtNet.object, 0);
}

float randomCourtX() {
    const float xmax = CourtParams.xMax;
    // Gives 256 even steps from -xMax to just below xMax: with xMax 8, a draw of 0 gives -8, 128
    // gives 0 and 255 gives 7.9375.
    return 2.0f * xmax * static_cast<float>(UtilRand() & 255) / 256.0f - xmax;
}

void fireCannon() {
    const float(*muzzle)[3] = CourtParams.cannonPoints;
    SndCue(8, 0);
    float x1 = randomCourtX();
    // z1 runs from 0 to just below zMax. The second shot uses -z1, so the two land in opposite
    // halves at mirrored depths, each with its own random x.
    float z1 = static_cast<float>(UtilRand() & 255) / 256.0f * CourtParams.zMax;
    EffectSpawnBallistic(muzzle[0][0], muzzle[0][1], muzzle[0][2], x1, 0, z1, 2.0f);
    EffectSpawnClump(-29.0f, 8.0f, 0);
    float x2 = randomCourtX();
    EffectSpawnBallistic(muzzle[1][0], muzzle[1][1], muzzle[1][2], x2, 0, -z1, 2.5f);
    EffectSpawnClump(-29.0f, 8.0f, 0);
}

// Which loop the court object plays next, by player 0's energy lead.
uint8_t decoAnimation(uint8_t current) {
    int16_t d = static_cast<int16_t>(HudEnergy(3, 0, 0) - HudEnergy(3, 1, 0));
    // A lead of 2 selects loop 1, a lead of 6 loop 0 and a deficit of 5 loop 2.
    if (d > -4 && d < 4) return 1;
    if (d > 4) return 0;
    if (d <= -4) return 2;
    return current;
}

}  // namespace

// Command 2 starts the bonus, 3 advances it each frame and 4 puts it back to rest. The return
// value reports the clock after the command: 0 at rest, 1 while it runs and 255 once it has
// reached its maximum. It stays at 255 until command 2 or 4 zeroes the clock.
uint32_t CourtBonusEvent(uint8_t command) {
    CourtBonusState &b = CourtBonus;
    const float *at = CourtParams.bonusPoint;
    switch (command) {
    case 0:
        b.running = 0;
        GWAnimSetStep(CourtBonusClump, FrameTime);
        b.object = GWObjCreate(MdlBonusChar);
        placeTurned(b.object, 0, 0, 0);
        GWAnimSetStep(CourtBonusClump, 0.5f * FrameTime);
        GWAnimPlay(CourtBonusClump, 0, 0);
        GWAnimPlay(CourtBonusClump, 1, 2);
        break;
    case 1:
        if (b.object != -1) UtilRemoveClump(&b.object);
        b.running = 0;
        break;
    case 2:
        BonusAward(0, at[0], at[1], at[2]);
        b.thrown = 0;
        b.running = 1;
        b.clock = 0;
        BallAddHold(0, kBonusHold);
        GWAnimSetStep(CourtBonusClump, 0.5f * FrameTime);
        GWAnimPlay(CourtBonusClump, 0, 2);
        GWAnimPlay(CourtBonusClump, 1, 0);
        placeTurned(b.object, 0, 0, 0);
        break;
    case 3:
        if (b.running) {
            b.clock += FrameTime;
            // `thrown` limits this second award to one per start, since the clock stays past
            // bonusTime on the following frames.
            if (b.clock > CourtParams.bonusTime && !b.thrown) {
                BonusAward(1, at[0], at[1], at[2]);
                b.thrown = 1;
            }
            // Clamping makes the clock land exactly on the maximum that the return value tests
            // for.
            if (b.clock > kBonusClockMax) b.clock = kBonusClockMax;
        }
        break;
    case 4:
        b.running = 0;
        b.clock = 0;
        placeAt(b.object, 0, 0, 0);
        GWAnimPlay(CourtBonusClump, 1, 2);
        break;
    default: break;
    }
    if (b.clock >= kBonusClockMax) return 255;
    return b.clock == 0 ? 0 : 1;
}

void CourtCannonEvent(uint8_t command) {
    CourtCannonState &c = CourtCannon;
    switch (command) {
    case 0:
        c.clock = 0;
        c.frame = 0;
        // A restart with the object still present only resets the counters and keeps the model
        // that is showing.
        if (c.object == -1) showModel(c.object, MdlCourtCnn[0], 0, 1.0f, 0);
        break;
    case 1: UtilRemoveClump(&c.object); break;
    case 2:
        c.clock += FrameTime;
        if (c.clock > CourtParams.cannonTime) {
            // Carrying the remainder over keeps the average interval at cannonTime whatever the
            // frame length.
            c.clock -= CourtParams.cannonTime;
            CourtCannonEvent(3);
        }
        // Frame 0 means at rest; 1 to 11 is the model to show at the next step.
        if (c.frame != 0) {
            c.frameClock += FrameTime;
            if (c.frameClock > kCannonFrameTime) {
                c.frameClock -= kCannonFrameTime;
                showModel(c.object, MdlCourtCnn[c.frame], 0, 1.0f, 0);
                c.frame++;
                // Tested after the increment, so the shots leave as model 4 appears, four steps or
                // about 0.26 s after the start.
                if (c.frame == kCannonFireFrame) fireCannon();
                if (c.frame == kCannonFrames) {
                    c.frame = 0;
                    showModel(c.object, MdlCourtCnn[0], 0, 1.0f, 0);
                }
            }
        }
        break;
    case 3:
        // A start that comes while the cannon is already moving is ignored.
        if (c.frame == 0) {
            c.frame = 1;
            c.frameClock = 0;
        }
        break;
    default: break;
    }
}

void CourtNetWobble(uint8_t command) {
    CourtNetState &n = CourtNet;
    switch (command) {
    case 0: showNet(MdlNet[0]); break;
    case 1:
        n.clock = 0;
        n.frame = 1;
        break;
    case 2:
        if (n.frame != 0) {
            n.clock += FrameTime;
            if (n.clock > kNetFrameTime) {
                n.clock -= kNetFrameTime;
                // Command 1 sets frame 1, and each 0.1 s advances it through 7 and back to 0. Odd
                // frames show MdlNet[1] and even ones MdlNet[0], so after seven steps the net ends
                // on the model it rests with.
                n.frame = static_cast<uint8_t>(n.frame == 7 ? 0 : n.frame + 1);
                showNet(n.frame & 1 ? MdlNet[1] : MdlNet[0]);
            }
        }
        break;
    case 3: UtilRemoveClump(&n.object); break;
    default: break;
    }
}

void CourtFrameAnim(uint8_t command) {
    CourtFrameAnimState &d = CourtDeco;
    switch (command) {
    case 0: {
        showModel(d.object, MdlCourtDeco[d.frame], 0, 0, 0);
        const uint8_t first[3] = {0, 4, 7}, length[3] = {4, 3, 4};
        for (int i = 0; i < 3; i++) {
            d.first[i] = first[i];
            d.length[i] = length[i];
        }
        break;
    }
    case 1:
        d.clock += FrameTime;
        if (d.clock > kDecoFrameTime) {
            d.clock -= kDecoFrameTime;
            d.frame++;
            // The loops cover frames 0 to 3, 4 to 6 and 7 to 10. A new one is chosen only when the
            // current one has played out, so a change in the energy lead never cuts a loop short.
            if (d.frame >= d.first[d.animation] + d.length[d.animation]) {
                d.animation = decoAnimation(d.animation);
                d.frame = d.first[d.animation];
            }
            showModel(d.object, MdlCourtDeco[d.frame], 0, 0, 0);
        }
        break;
    case 2: UtilRemoveClump(&d.object); break;
    default: break;
    }
}

// Only command 3 can return 1, which tells the caller that no ghost is rising; the other commands
// return 0.
uint32_t GhostEffect(uint8_t command, uint8_t player) {
    GhostState &g = Ghost;
    switch (command) {
    case 0:
        g.x = 0;
        g.y = -20.0f;
        g.z = 0;
        g.clump = GWAnimClumpInit(GWModelGetClump(MdlGhost), "ghost.dff", 1);
        // Keeps the division below away from zero and extreme rates. It writes the global itself,
        // so other users of FrameRate see the new value too.
        if (FrameRate < 5.0f || FrameRate > 1000.0f) FrameRate = 5.0f;
        GWAnimSetStep(g.clump, 5.0f / FrameRate);
        GWAnimPlay(g.clump, 0, 2);
        g.object = GWObjCreate(MdlGhost);
        if (g.object != -1) placeTurned(g.object, g.x, g.y, g.z);
        g.rising = 0;
        break;
    case 1:
        if (g.clump != nullptr) GWAnimClumpRemove(g.clump);
        // Clearing the pointer keeps a second command 1 from removing the clump again.
        g.clump = nullptr;
        UtilRemoveClump(&g.object);
        break;
    case 2: {
        const PlayerRecordType &p = PlayerRecord[player & 1];
        g.x = p.pos[0];
        g.y = p.pos[1];
        g.z = p.pos[2];
        placeAt(g.object, g.x, g.y - 10.0f, g.z);
        g.rising = 1;
        g.turn = 0;
        break;
    }
    case 3:
        // A ghost whose model did not load rises all the same, unseen: the
        // match waits for it to go.
        if (g.rising) {
            // At 20 units per second, a ghost starting at height 0 passes the top at 100 after
            // about five seconds.
            g.y += 20.0f * FrameTime;
            g.turn += 300.0f * FrameTime;
            if (g.object != -1) {
                placeAt(g.object, g.x, g.y, g.z);
                GWObjRotateY(g.object, g.turn);
            }
            if (g.y > kGhostTop) {
                g.rising = 0;
                GhostOut = 0;
            }
        }
        // Already gives 1 in the frame in which the ghost passes the top, and also when none was
        // started.
        return g.rising ? 0 : 1;
    case 4:
        // Ends the rise at once, so the next command 3 returns 1 without moving anything.
        g.rising = 0;
        GhostOut = 0;
        g.y = -40.0f;
        placeAt(g.object, g.x, -40.0f, g.z);
        break;
    default: break;
    }
    return 0;
}
