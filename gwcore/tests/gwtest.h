// Test helpers of the platform layer: the program started headless around
// each test, events seen through the dispatcher's hook, scripted frames and
// folders made for file tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gwheadless.h"

namespace gwtest {

// Fixture: the program started headless (Config() may change the start)
// and stopped again after the test.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual GWHeadlessConfig Config() { return GWHeadlessDefaultConfig(); }
    virtual const RwChar *CommandLine() { return nullptr; }
};

// Every event that passes RsEventHandler while it lives, with its answer.
struct SeenEvent {
    RsEvent event;
    RsEventStatus answer;
    std::string text;  // the parameter of rsFILEARGUMENT
};
class EventLog {
public:
    EventLog();
    ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;
    const std::vector<SeenEvent> &Events() const { return events_; }
    std::vector<RsEvent> Numbers() const;

private:
    static void Hook(RsEvent event, void *param, RsEventStatus answer);
    std::vector<SeenEvent> events_;
};

// A frame with the DirectInput codes of `held` down (0x80).
GWHeadlessFrame Frame(std::initializer_list<int> held = {}, RwUInt8 flags = 0);

// A fresh empty folder that is the current folder while it lives.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::string &Path() const { return path_; }
    // Writes `bytes` to `name` (relative, "/" between folders), making the
    // folders on the way.
    void Write(const std::string &name, const std::string &bytes) const;
    std::string Read(const std::string &name) const;

private:
    std::string path_;
    std::string previous_;
};

}  // namespace gwtest
