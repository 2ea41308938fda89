// Test helpers for the whole engine on the memory driver: bringing it up
// and down, logging the driver's calls, and watching (or failing) the
// engine modules as they open and close.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "coretest.h"
#include "rwcore.h"
#include "rwdrvmem.h"

namespace kztest {

// Runs the lifecycle on the memory driver: Up initialises (with `memory`,
// or CountingMemory for null, its blocks forgotten first), opens and
// starts; Down undoes whatever Up (or the test) left done, in order: stop,
// close, shut down, and answers whether each of those steps succeeded.
// After a shut-down on CountingMemory, Down fails the test when a block is
// still outstanding.
class MemoryEngine {
public:
    ~MemoryEngine() { Down(); }
    bool Init(const RwOsMemoryInterface *memory = nullptr);
    bool Open();
    bool Start();
    bool Up(const RwOsMemoryInterface *memory = nullptr) { return Init(memory) && Open() && Start(); }
    bool Down();

    // Lets the test record steps it took itself.
    void SetStarted(bool started) { started_ = started; }
    void SetOpen(bool open) { open_ = open; }

private:
    bool initialised_ = false;
    bool counted_ = false;
    bool open_ = false;
    bool started_ = false;
};

// Fixture: the engine up on the memory driver for every test; at teardown
// nothing may be outstanding.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Up()); }
    void TearDown() override { engine_.Down(); }
    // The held error, cleared by reading it.
    RwError TakeError();

    MemoryEngine engine_;
};

// Keeps every call the memory driver logs while it lives; clears the
// driver's failures when it ends.
class DriverLog {
public:
    struct Call {
        RwMemDriverCallKind kind;
        RwInt32 code;
        RwBool result;
    };
    DriverLog();
    ~DriverLog();
    DriverLog(const DriverLog &) = delete;
    DriverLog &operator=(const DriverLog &) = delete;

    const std::vector<Call> &Calls() const { return calls_; }
    // The codes of the logged system requests, in order.
    std::vector<RwInt32> Requests() const;
    void Clear() { calls_.clear(); }

private:
    static void Log(RwMemDriverCallKind kind, RwInt32 code, RwBool result, void *data);
    std::vector<Call> calls_;
};

// Wraps the open and close of every engine module registered so far, while
// it lives: each call is logged (with the module's id) and the module
// whose id is `failID` fails to open. Create it after RwEngineInit (and any
// further registration) and before RwEngineStart; it may outlive
// RwEngineShutdown.
class ModuleLog {
public:
    explicit ModuleLog(RwInt32 failID = 0);
    ~ModuleLog();
    ModuleLog(const ModuleLog &) = delete;
    ModuleLog &operator=(const ModuleLog &) = delete;

    std::vector<RwInt32> opened;  // ids in the order their open was called
    std::vector<RwInt32> closed;  // ids in the order their close was called

private:
    struct Wrapped;
    static void *Open(void *instance, RwInt32 offset, RwInt32 size);
    static void *Close(void *instance, RwInt32 offset, RwInt32 size);
    static Wrapped *Find(RwInt32 offset);
    std::vector<Wrapped> *wrapped_;
    RwInt32 failID_;
};

}  // namespace kztest
