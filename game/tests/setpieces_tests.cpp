// The court's set pieces: the bonus character, the cannon, the net, the
// court object and the ghost, headless.
#include <cmath>

#include "matchtest.h"

namespace {

// Fixture for stepping the set pieces by hand: a test sets FrameTime, calls an event function once
// per simulated frame with a numeric command, then reads the state structs or the calls that
// matchtest has logged. The bonus, cannon and net are put back to object -1 and zeroes here; a
// test of the court object or the ghost sets the fields it relies on itself.
class SetPieces : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        matchtest::ResetMatchState();
        CourtBonus = CourtBonusState{-1, 0, 0, 0};
        CourtCannon = CourtCannonState{-1, 0, 0, 0};
        CourtNet = CourtNetState{-1, 0, 0};
    }
};

TEST_F(SetPieces, BonusEventThrowsOnceAndAnswers255FromSevenSecondsUntilStopped) {
    CourtParams.bonusTime = 2.0f;
    CourtParams.bonusCount = 10;
    FrameTime = 0.5f;
    EXPECT_EQ(CourtBonusEvent(0), 0u);
    EXPECT_EQ(CourtBonusEvent(2), 0u);
    EXPECT_EQ(Ball.holdTimer, 10.0f);
    std::vector<uint32_t> answers;
    std::vector<size_t> thrown;
    for (int frame = 0; frame < 20; frame++) {
        answers.push_back(CourtBonusEvent(3));
        // The log is cumulative, so a count that stays at 10 shows that nothing is thrown twice.
        thrown.push_back(matchtest::Calls("EffectSpawnThrown").size());
    }
    // The clock passes 2.0 in the fifth frame (2.5) and stands at 7.0 in the 14th.
    for (int frame = 0; frame < 20; frame++) {
        // In the fourth frame the clock is exactly 2.0 and nothing is thrown yet: bonusTime must
        // be exceeded, while 7.0 need only be reached for the 255.
        EXPECT_EQ(thrown[frame], frame < 4 ? 0u : 10u) << frame;
        EXPECT_EQ(answers[frame], frame < 13 ? 1u : 255u) << frame;
    }
    EXPECT_EQ(CourtBonus.clock, 7.0f);
    EXPECT_EQ(CourtBonusEvent(4), 0u);
    EXPECT_EQ(CourtBonusEvent(3), 0u);  // stopped: the clock stays
    EXPECT_EQ(CourtBonusEvent(9), 0u);
    // A new start throws again.
    CourtBonusEvent(2);
    for (int frame = 0; frame < 6; frame++) CourtBonusEvent(3);
    // Ten from each start, as the log was not cleared; six frames bring the second clock to 3.0,
    // past bonusTime.
    EXPECT_EQ(matchtest::Calls("EffectSpawnThrown").size(), 20u);
    CourtBonusEvent(1);
    EXPECT_EQ(CourtBonus.object, -1);
    EXPECT_EQ(CourtBonus.running, 0u);
}

TEST_F(SetPieces, CannonFiresTwoMirroredShotsAndIgnoresRequestsWhileFiring) {
    CourtParams.cannonTime = 0.5f;  // shorter than the firing itself
    FrameTime = 0.01f;
    CourtCannonEvent(0);
    std::vector<int> startFrames;
    for (int frame = 0; frame < 300; frame++) {
        uint8_t before = CourtCannon.frame;
        CourtCannonEvent(2);
        // A firing begins where the frame leaves 0, so the value from before the call is needed.
        if (before == 0 && CourtCannon.frame != 0) startFrames.push_back(frame);
        if (before != 0 && frame % 7 == 0) {
            CourtCannonEvent(3);  // a request during firing
        }
        EXPECT_LE(CourtCannon.frame, 11);
    }
    auto shotsFired = matchtest::Calls("EffectSpawnBallistic");
    int shots = static_cast<int>(shotsFired.size());
    // Keeps the loop over pairs from passing on an empty log.
    ASSERT_GE(shots, 4);
    ASSERT_EQ(shots % 2, 0);
    for (int i = 0; i + 1 < shots; i += 2) {
        const MatchLoggedCall &first = shotsFired[i], &second = shotsFired[i + 1];
        EXPECT_EQ(first.c, 2.0f);
        EXPECT_EQ(second.c, 2.5f);
        EXPECT_EQ(first.n, -28);
        EXPECT_EQ(second.n, 28);
        EXPECT_EQ(second.b, -first.b);  // z mirrored through the net
        EXPECT_GE(first.b, 0.0f);
        EXPECT_LT(first.b, CourtParams.zMax);
        for (float x : {first.a, second.a}) {
            EXPECT_GE(x, -CourtParams.xMax);
            EXPECT_LT(x, CourtParams.xMax);
        }
    }
    // Each firing lasts 12 frames of 0.065 s: a new one starts only after it.
    for (size_t i = 1; i < startFrames.size(); i++) EXPECT_GE(startFrames[i] - startFrames[i - 1], 72);
    CourtCannonEvent(1);
    EXPECT_EQ(CourtCannon.object, -1);
}

TEST_F(SetPieces, NetHitDuringAWobbleRestartsIt) {
    FrameTime = 0.04f;
    CourtNetWobble(1);
    // From frame 1, three steps of 0.1 s fit into 0.32 s. The time left over from a step has to
    // count towards the next: a clock emptied at each step would move once in three calls and
    // reach only frame 3.
    for (int i = 0; i < 8; i++) CourtNetWobble(2);  // 0.32 s: frame 4
    EXPECT_EQ(CourtNet.frame, 4);
    CourtNetWobble(1);
    EXPECT_EQ(CourtNet.frame, 1);
    EXPECT_EQ(CourtNet.clock, 0.0f);
    // Six steps of 0.1 s bring it back to rest, where it stays.
    for (int i = 0; i < 16; i++) CourtNetWobble(2);
    // 16 calls make 0.64 s, so 1 + 6 = 7, the last frame of the wobble; three more make 0.76 s and
    // pass the seventh step, to 0.
    EXPECT_EQ(CourtNet.frame, 7);
    for (int i = 0; i < 3; i++) CourtNetWobble(2);
    EXPECT_EQ(CourtNet.frame, 0);
    for (int i = 0; i < 10; i++) CourtNetWobble(2);
    EXPECT_EQ(CourtNet.frame, 0);
}

TEST_F(SetPieces, CourtObjectLoopShowsTheEnergyLead) {
    struct Case {
        int lead;  // player 0's energy minus player 1's
        // 0xFF stands for keeping the current animation. Only a lead of exactly 4 does so: -4 and
        // below give 2, -3 to 3 give 1, 5 and above give 0.
        uint8_t animation;
    } cases[] = {{-5, 2}, {-4, 2}, {-3, 1}, {0, 1}, {3, 1}, {4, 0xFF}, {5, 0}, {200, 0}, {-200, 2}};
    FrameTime = 0.11f;
    // Two starting animations are needed to tell keeping the current one from choosing 0 at a lead
    // of 4.
    for (uint8_t current : {0, 2}) {
        for (const Case &c : cases) {
            // Splits the lead around 100 so that neither energy goes below zero. Division
            // truncates towards zero, so the odd unit goes to player 0: -5 gives 97 and 102, 200
            // gives 200 and 0.
            HudEnergy(4, 0, static_cast<uint16_t>(100 + c.lead / 2 + c.lead % 2));
            HudEnergy(4, 1, static_cast<uint16_t>(100 - c.lead / 2));
            ASSERT_EQ(HudEnergy(3, 0, 0) - HudEnergy(3, 1, 0), c.lead);
            ::CourtDeco.animation = current;
            ::CourtDeco.frame = static_cast<uint8_t>(::CourtDeco.first[current] + ::CourtDeco.length[current] - 1);
            ::CourtDeco.clock = 0;
            CourtFrameAnim(1);
            uint8_t expected = c.animation == 0xFF ? current : c.animation;
            EXPECT_EQ(::CourtDeco.animation, expected) << "lead " << c.lead;
            EXPECT_EQ(::CourtDeco.frame, ::CourtDeco.first[expected]);
        }
    }
    // Inside a loop the frame just steps on.
    ::CourtDeco.animation = 0;
    ::CourtDeco.frame = 1;
    CourtFrameAnim(1);
    EXPECT_EQ(::CourtDeco.frame, 2);
}

TEST_F(SetPieces, GhostRisesTo100AndClearsGhostOut) {
    PlayerRecord[1].pos[0] = 5;
    PlayerRecord[1].pos[1] = 0;
    PlayerRecord[1].pos[2] = -20;
    GhostOut = 1;
    GhostEffect(2, 1);
    EXPECT_EQ(Ghost.x, 5.0f);
    EXPECT_EQ(Ghost.z, -20.0f);
    FrameTime = 1.0f;
    std::vector<uint32_t> answers;
    for (int i = 0; i < 7; i++) answers.push_back(GhostEffect(3, 0));
    // The answer stays 1 when the call is repeated after the rise has ended.
    EXPECT_EQ(answers, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1}));
    // The height is not clamped to 100: with steps of a whole second the ghost ends beyond it.
    EXPECT_EQ(Ghost.y, 120.0f);
    EXPECT_EQ(GhostOut, 0u);
    // Stopped while rising: down at once.
    GhostOut = 1;
    GhostEffect(2, 1);
    GhostEffect(4, 1);
    EXPECT_EQ(Ghost.rising, 0u);
    EXPECT_EQ(GhostOut, 0u);
    // Stopping puts the ghost back down at -40, whereas a finished rise leaves it up at 120.
    EXPECT_EQ(Ghost.y, -40.0f);
}

}  // namespace
