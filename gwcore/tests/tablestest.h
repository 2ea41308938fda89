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

private:
    TempFolder *folder_ = nullptr;
};

}  // namespace gwtest
