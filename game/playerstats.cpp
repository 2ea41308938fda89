// Timed effects on the players: speed factors (effects 1 and 2), shot
// power (3 and 4), blinking protection (5), and the ball's hold timer with
// its held forms. Effects are only ever counters of seconds.

#include "match.h"
#include "matchlater.h"

// Rebuilds both players' speeds and shot power from their base values on each update, then
// multiplies in the factors of the effects still running. The add functions at the end only raise
// counters, so an effect shows at the next PlayerUpdateStats. The ball's hold timer is stepped
// from the same loop and moves the ball's state through two inverse tables, which pair 0 with 1, 2
// with 5, 3 with 6 and 7 with 8 and pass other states through.
static uint8_t ballHeldForm(uint8_t state)
{
    switch (state) {
    case 0: return 1;
    case 2: return 5;
    case 3: return 6;
    case 7: return 8;
    default: return state;
    }
}

static uint8_t ballReleasedForm(uint8_t state)
{
    switch (state) {
    case 1: return 0;
    case 5: return 2;
    case 6: return 3;
    case 8: return 7;
    default: return state;
    }
}

// Counts an effect down by `step`; true while it was running this frame.
static bool effectRuns(float *time, float step)
{
    if (!(*time > 0.0f))
        return false;
    *time -= step;
    // The frame in which the time runs out still counts as running: 0.01 left with a step of 0.02
    // gives 0 and true.
    if (*time < 0.0f)
        *time = 0.0f;
    return true;
}

static void ballHoldStep(void)
{
    if (Ball.holdTimer > 0.0f) {
        Ball.holdTimer -= FrameTime;
        // Repeating this each step is harmless, because a held form maps to itself: 2 becomes 5,
        // then stays 5 until the release turns it back into 2.
        Ball.state = ballHeldForm(Ball.state);
        if (Ball.holdTimer < 0.0f) {
            Ball.holdTimer = 0.0f;
            Ball.state = ballReleasedForm(Ball.state);
        }
    }
    // Checked outside the timer test, so a state changed elsewhere also gets its new object.
    if (Ball.state != Ball.modelIndex) {
        GWObjDestroy(Ball.object);
        BallMakeObject();
    }
}

void PlayerUpdateStats(void)
{
    float s = 1.0f / FrameRate;
    for (uint8_t p = 0; p < 2; p++) {
        PlayerRecordType *r = &PlayerRecord[p];
        // Starting from the base each time keeps the factors from compounding over frames; when
        // effects 1 and 2 both run, their factors multiply.
        for (int i = 0; i < 4; i++)
            r->speed[i] = r->baseSpeed[i];

        if (r->effectTime[1] > 0.0f) {
            // With direction 4 the effect's time and its trail both stand still, yet the speed
            // factor below still applies.
            if (r->direction != 4) {
                r->effect2TrailClock += s;
                if (r->effect2TrailClock > 0.05f) {
                    EffectSpawnClump(r->pos[0], 0.3f, r->pos[2]);
                    // Subtracting the interval keeps the remainder, so the trail's spacing does
                    // not drift with the frame rate.
                    r->effect2TrailClock -= 0.05f;
                }
                r->effectTime[1] -= s;
            }
            if (r->effectTime[1] < 0.0f)
                r->effectTime[1] = 0.0f;
            for (int i = 0; i < 4; i++)
                r->speed[i] *= r->effect2Factor;
        }
        if (effectRuns(&r->effectTime[0], s)) {
            for (int i = 0; i < 4; i++)
                r->speed[i] *= r->effect1Factor;
        }

        ballHoldStep();

        r->shotPower = r->shotPowerBase;
        if (effectRuns(&r->effectTime[2], s))
            r->shotPower *= r->effect3Factor;
        if (effectRuns(&r->effectTime[3], s))
            r->shotPower *= r->effect4Factor;

        if (r->effectTime[4] > 0.0f) {
            r->effectTime[4] -= s;
            if (r->effectTime[4] >= 0.0f) {
                r->blinking = 1;
            } else {
                r->effectTime[4] = 0.0f;
                r->blinking = 0;
            }
        }
    }
}

// The mask keeps the index at 0 or 1, and seconds add to what is left: 3 remaining plus 5 gives 8.
void PlayerAddEffect1(uint8_t player, float seconds) { PlayerRecord[player & 1].effectTime[0] += seconds; }
void PlayerAddEffect2(uint8_t player, float seconds) { PlayerRecord[player & 1].effectTime[1] += seconds; }
void PlayerAddEffect3(uint8_t player, float seconds) { PlayerRecord[player & 1].effectTime[2] += seconds; }
void PlayerAddEffect4(uint8_t player, float seconds) { PlayerRecord[player & 1].effectTime[3] += seconds; }
void PlayerAddEffect5(uint8_t player, float seconds) { PlayerRecord[player & 1].effectTime[4] += seconds; }
