// A property of the clip path over thousands of random triangles and
// lines for both projections: every vertex that reaches the device is a
// number on the screen and in the depth range, and the clip ring never
// overruns.
#include <gtest/gtest.h>

#include <random>

#include "clipcase.h"
#include "pipetest.h"

namespace {

TEST(ClipProperty, EveryEmittedVertexIsOnTheScreen) {
    kztest::ClipRunner runner;
    ASSERT_TRUE(runner.Ready());
    std::mt19937 random(20261212);
    for (int round = 0; round < 4000; round++) {
        std::vector<uint8_t> bytes(64);
        for (uint8_t &b : bytes) b = (uint8_t)random();
        const kztest::ClipCase clip = kztest::ClipCaseFromBytes(bytes.data(), bytes.size());
        const std::string fault = runner.Run(clip);
        ASSERT_EQ(fault, "") << "round " << round;
    }
}

}  // namespace
