// What the content suites share: the engine up as the tool runs it, a
// fresh output folder per test, the debug messages sent, and a check of
// the rules a world's sector tree must keep.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "coretest.h"
#include "kzcontent.h"
#include "streamtest.h"

namespace kztest {

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Folder() const { return folder_.string(); }
    int CountMessages(const std::string &text) const;
    void ClearMessages();
    RwError TakeError();

    std::filesystem::path folder_;
    std::unique_ptr<DebugCapture> debug_;  // while the engine is up
};

// What CheckTree found.
struct TreeSummary {
    bool sound = true;  // every rule below held
    int sectors = 0;
    int planes = 0;
    int polygons = 0;
    int depth = 0;      // the most plane sectors on one path
};

// Walks the world's tree checking that each sector holds at most 256
// vertices and 127 polygons whose indices name its vertices and the
// world's materials, has a collision tree, and lies in the box its
// vertices span; that each plane's axis is 0, 4 or 8 and its left and
// right values bound its subtrees' sector boxes; and that no path holds
// more than 64 planes. Failures are reported as test failures too.
TreeSummary CheckTree(const RpWorld *world);

// The bytes of a file, empty when it cannot be read.
std::string FileBytes(const std::filesystem::path &path);

// Reads the model file as the game does: the clump chunk found and read
// from a file stream. Null on failure.
RpClump *ReadModelFile(const std::filesystem::path &path);

}  // namespace kztest
