// The match utilities and the game's random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gameutil.h"

namespace {

// The angle is the arctangent of (a2 - a1) / (b2 - b1), turned by 180 degrees when b falls. For
// {0, 1, 1, 0} that is -45 + 180 = 135.
TEST(UtilHeading, DegreesFromTheTwoCoordinates) {
    struct Case {
        RwReal a1, a2, b1, b2, degrees;
    } cases[] = {
        {0, 1, 0, 1, 45.0f},
        {0, 1, 1, 0, 135.0f},
        {0, -1, 1, 0, 225.0f},   // behind and to the other side
        {0, 0, 0, 1, 0.0f},
        {3, -7, 2, 2, 0.0f},     // equal b values whatever the a values
        {5, 5, 2, 2, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(UtilHeading(c.a1, c.a2, c.b1, c.b2), c.degrees, 1e-4)
            << c.a1 << " " << c.a2 << " " << c.b1 << " " << c.b2;
    }
}

TEST(UtilIntToText, DecimalTextOfSixteenBitValues) {
    struct Case {
        RwInt16 value;
        const char *text;
    } cases[] = {
        {-305, "-305"}, {10000, "10000"}, {7, "7"}, {0, "0"}, {-32768, "-32768"}, {32767, "32767"}, {-1, "-1"},
        {100, "100"},
    };
    for (const Case &c : cases) {
        // The longest text, "-32768", takes seven bytes with its terminator. The fill with 'x'
        // keeps a missing terminator from passing as a match.
        char text[8];
        std::memset(text, 'x', sizeof text);
        UtilIntToText(c.value, text, 10);
        EXPECT_STREQ(text, c.text);
    }
}

// For a base other than 10 both functions return before they touch the buffer, so not even a
// terminator is written.
TEST(UtilIntToText, OtherBasesWriteNothing) {
    char text[16] = "untouched";
    UtilIntToText(12, text, 16);
    UtilIntToText32(12, text, 2);
    EXPECT_STREQ(text, "untouched");
}

TEST(UtilIntToText32, DecimalTextOfThirtyTwoBitValues) {
    struct Case {
        RwInt32 value;
        const char *text;
    } cases[] = {{0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}, {-40, "-40"}};
    for (const Case &c : cases) {
        // Just enough for the eleven characters of "-2147483648" and the terminator.
        char text[12];
        UtilIntToText32(c.value, text, 10);
        EXPECT_STREQ(text, c.text);
    }
}

// Integrates the flight in small steps under the gravity: the object meets
// the target's x and z after T, at height 0.
TEST(UtilLaunchVelocity, LandsOnTheTargetAfterTheFlightTime) {
    // The target height of 55 passed below has no effect, since the flight is solved for height 0.
    // In the first case v.y is 70, and 10 + 70 * 1 - 160 / 2 = 0.
    struct Case {
        RwReal tx, tz, gravity, time;
    } cases[] = {{12, -30, 160, 1.0f}, {-18, 34, 160, 0.85f}, {0, 7, 100, 2.0f}};
    for (const Case &c : cases) {
        RwV3d v;
        EXPECT_EQ(UtilLaunchVelocity(&v, 0, 10, 0, c.tx, 55.0f, c.tz, c.gravity, c.time), &v);
        double x = 0, y = 10, z = 0, vy = v.y;
        const int steps = 100000;
        double dt = c.time / steps;
        for (int i = 0; i < steps; i++) {
            x += v.x * dt;
            z += v.z * dt;
            // Using the mean speed of the step makes the height exact under constant gravity, so
            // the tolerance only has to absorb rounding.
            y += (vy - c.gravity * dt / 2) * dt;
            vy -= c.gravity * dt;
        }
        EXPECT_NEAR(x, c.tx, 1e-3);
        EXPECT_NEAR(z, c.tz, 1e-3);
        EXPECT_NEAR(y, 0.0, 1e-2) << "gravity " << c.gravity << " time " << c.time;
    }
}

TEST(UtilRand, TheStoredSequenceOfSeedOne) {
    // state * 214013 + 2531011, bits 16-30: the first values from seed 1.
    const RwInt32 expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    UtilSrand(1);
    for (RwInt32 value : expected) EXPECT_EQ(UtilRand(), value);
    // Seeding again must restart the sequence, whatever was drawn before.
    UtilSrand(1);
    EXPECT_EQ(UtilRand(), 41);
}

TEST(UtilCopyBytes, CopiesTheCountGiven) {
    char from[17] = "ABCDEFGHIJKLMNOP";
    // The '!' at index 16 lies just past the sixteen bytes copied, so an overrun would change it.
    char to[18] = "................!";
    UtilCopyBytes(from, to, 16);
    EXPECT_EQ(std::string(to), "ABCDEFGHIJKLMNOP!");
}

}  // namespace
