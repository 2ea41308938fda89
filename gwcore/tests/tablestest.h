// Fixture of the table tests: the program started headless in a fresh
// folder, with writers of the model and world files the tables load.
#pragma once

#include <string>

#include "gwtest.h"

namespace gwtest {

class TablesTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `bytes` to `name` ("/" between folders) in the test's folder.
    void Write(const std::string &name, const std::string &bytes) const;
    // A clump of three frames and two atomics (the scene tests' model).
    void WriteModelFile(const std::string &name) const;
    // A flat world of two sectors, each of 2 x 2 quads.
    void WriteWorldFile(const std::string &name) const;
    // Writes the clump (destroying it) to `name`.
    void WriteClumpFile(const std::string &name, RpClump *clump) const;

private:
    TempFolder *folder_ = nullptr;
};

// A clump of one atomic on its root frame: a strip geometry of `triangles`
// triangles on triangles + 2 vertices (vertex i at (i, 0, 0)) with
// `morphTargets` morph targets, target t holding the vertices times t + 1.
RpClump *MakeStripModel(RwInt32 triangles, RwInt32 morphTargets);

}  // namespace gwtest
