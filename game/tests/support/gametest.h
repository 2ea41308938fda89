// Test helpers of the game library: a scratch folder that is the current
// folder, data files written from descriptions, and the program started
// headless around a test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gwheadless.h"

namespace gametest {

// The description of the shared test data (tests/data/fixture.kzd).
const std::string &FixtureDescription();

// A fresh empty folder that is the current folder while it lives.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &Path() const { return path_; }
    // Writes `bytes` to `name` (relative, "/" between folders), making
    // the folders on the way.
    void Write(const std::string &name, const std::vector<uint8_t> &bytes) const;
    void Write(const std::string &name, const std::string &bytes) const;
    void Remove(const std::string &name) const;
    // The files of `description` written into "data"; fails the test when
    // the description is refused.
    void WriteData(const std::string &description) const;

private:
    std::string path_;
    std::string previous_;
};

// The files a description makes, by name; fails the test when refused.
std::vector<uint8_t> DataBytes(const std::string &description, const std::string &fileName);

// A generated game folder `content` played from the current folder: its
// data copied in place of what "data" held, its models, textures, sounds
// and tunes linked. Fails the test when `content` has no data.
void UseGameFolder(const std::string &content);

}  // namespace gametest

namespace gametest {

// Records the name of every file the library's file layer opens while it
// lives (the platform's fileOpen), in order.
class FileOpenLog {
public:
    FileOpenLog();
    ~FileOpenLog();
    FileOpenLog(const FileOpenLog &) = delete;
    FileOpenLog &operator=(const FileOpenLog &) = delete;
    const std::vector<std::string> &Names() const;
    // The names opened to write (or append) at least once.
    std::vector<std::string> Written() const;
    // The names whose opening failed, in order.
    std::vector<std::string> Failed() const;
    void Clear();
};

// Opens the file layer in a scratch folder and closes it again.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ScratchFolder *Folder() { return folder_; }

private:
    ScratchFolder *folder_ = nullptr;
};

// The program started headless in a scratch folder that holds the fixture
// data in "data", with the file layer open; stopped after the test.
class HeadlessGameTest : public DataTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// HeadlessGameTest with the overlay and sprite text up on the fixture's font
// ("fnt001"); stopping the program takes them down again.
class SpriteTextTest : public HeadlessGameTest {
protected:
    void SetUp() override;
};

}  // namespace gametest

namespace gametest {

// Records the names the engine's file interface is asked to open (and to
// test for existence, marked with a leading "?") while it lives.
class EngineFileLog {
public:
    EngineFileLog();
    ~EngineFileLog();
    EngineFileLog(const EngineFileLog &) = delete;
    EngineFileLog &operator=(const EngineFileLog &) = delete;
    const std::vector<std::string> &Names() const;
    // Only the opened names, in order.
    std::vector<std::string> Opened() const;
    // The names opened to write (or append) at least once.
    std::vector<std::string> Written() const;
    // The names whose opening failed, in order.
    std::vector<std::string> Failed() const;
    void Clear();
};

// A small clump file and a small world file as the engine writes them
// (made once; the engine must be up).
const std::string &ClumpFileBytes();
const std::string &WorldFileBytes();

// Clumps in use in the engine (every clump of the clump module's free list).
RwInt32 LiveClumps();

}  // namespace gametest
