// The engine's own sine, cosine and arc tangent.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "realmath.h"

namespace {

// Compares rwRealSinCos and rwRealAtan2 with the C++ runtime's results on 100000 inputs from
// fixed-seed generators, then checks zero, infinity and points on the axes.
const double kPi = 3.141592653589793;

TEST(RealMath, SineAndCosineMatchTheRuntimeToDoublePrecision) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> angle(-2000.0, 2000.0);
    for (int i = 0; i < 100000; i++) {
        // The first eight angles are multiples of pi/4, from 0 to 7pi/4, which random draws would
        // hardly ever hit; the rest are random.
        const double x = i < 8 ? i * 0.7853981633974483 : angle(random);
        double s, c;
        rwRealSinCos(x, &s, &c);
        ASSERT_NEAR(s, std::sin(x), 4e-16) << x;
        ASSERT_NEAR(c, std::cos(x), 4e-16) << x;
    }
    double s, c;
    rwRealSinCos(0.0, &s, &c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
    rwRealSinCos(INFINITY, &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

TEST(RealMath, ArcTangentMatchesTheRuntimeInEveryQuadrant) {
    std::mt19937 random(6);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    for (int i = 0; i < 100000; i++) {
        const double y = coordinate(random), x = coordinate(random);
        ASSERT_NEAR(rwRealAtan2(y, x), std::atan2(y, x), 1e-15) << y << "," << x;
    }
    struct Case {
        double y, x, angle;
    };
    // The origin gives 0, and y = 0 with a negative x gives +pi, not -pi.
    const Case cases[] = {{0.0, 0.0, 0.0},  {0.0, 2.0, 0.0},         {0.0, -2.0, kPi},
                          {3.0, 0.0, kPi / 2}, {-3.0, 0.0, -kPi / 2}, {1.0, 1.0, kPi / 4}};
    for (const Case &c : cases) EXPECT_NEAR(rwRealAtan2(c.y, c.x), c.angle, 1e-15) << c.y << "," << c.x;
}

}  // namespace
