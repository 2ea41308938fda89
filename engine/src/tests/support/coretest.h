// Test helpers of the engine core, for every suite that builds on it:
// opening the core without the engine lifecycle, capturing debug messages,
// failing the Nth allocation and keeping files in memory.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "rwcore.h"

namespace kztest {

// Opens on the static template what engine initialisation opens before any
// module registers: strings, debug, memory (`memory`, or CountingMemory for
// null, its blocks forgotten first), file system and plugin registry. FALSE when one fails
// (what opened is closed again).
bool CoreInit(const RwOsMemoryInterface *memory = nullptr);

// Closes them in reverse order and leaves no instance current.
void CoreShutdown();

// Stand-in for the engine's module registry and its open/start, for suites
// that run without the engine lifecycle. Modules register on its own
// registry; Start allocates an instance of the registry's size, copies the
// template's fixed part into it, makes it current, counts it open and opens
// every module in registration order (when one fails, those already open
// are closed again and Start returns false). Stop closes them in reverse order,
// copies the fixed part back into the template and frees the instance. Like
// every registry it must outlive CoreShutdown, which empties registries.
class TestEngine {
public:
    TestEngine();
    ~TestEngine();  // stops when still started

    // As the engine's module registration: offset of the module's globals,
    // or -1.
    RwInt32 RegisterModule(RwInt32 size, RwInt32 pluginID, RwEngineModuleFn open,
                           RwEngineModuleFn close);
    // Registers the error module (8 bytes, id 0x40F).
    RwInt32 RegisterErrorModule();

    bool Start();
    void Stop();
    bool Started() const { return instance_ != nullptr; }
    RwInt32 InstanceSize() const { return registry_.totalSize; }

private:
    void Release();  // back to the template, instance freed
    RwPluginRegistry registry_;
    RwEngineInstance *instance_ = nullptr;
};

// Fixture: core opened, the error module registered and the instance
// started, so errors are recorded; at teardown nothing may be outstanding. Override RegisterModules to register
// further modules before the start.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void RegisterModules(TestEngine &) {}

    // The held error, which is cleared by reading it.
    RwError TakeError();

    TestEngine engine_;
};

struct CapturedMessage {
    RwDebugType type;
    std::string text;
};

// Installs a handler that keeps every debug message (dropping the banner
// that installing sends) and restores the previous handler on destruction.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    const std::vector<CapturedMessage> &Messages() const { return messages_; }
    size_t Count(RwDebugType type) const;
    // TRUE when a message of `type` contains `part`.
    bool Contains(RwDebugType type, const std::string &part) const;
    void Clear() { messages_.clear(); }

private:
    static void Handler(RwDebugType type, const RwChar *text);
    std::vector<CapturedMessage> messages_;
    RwDebugHandler previous_ = nullptr;
    DebugCapture *outer_ = nullptr;
};

// Memory functions over the runtime's allocator that keep the address and
// size of every block they hand out until it is freed, so that a test can
// count what is still outstanding (on every build, not only under the leak
// sanitizer). A block they did not hand out is freed without being counted.
// The fixtures of the engine suites run the engine on them and check at
// teardown that nothing is left.
class CountingMemory {
public:
    static RwOsMemoryInterface Interface();
    static long Blocks();   // blocks handed out and not yet freed
    static size_t Bytes();  // their bytes
    // Forgets every block (they stay allocated); the start of a check.
    static void Forget();
    // Forgets one block, which the test then frees with the runtime's free.
    static void Forget(void *block);
};

// Passes when CountingMemory has nothing outstanding; otherwise says how
// many blocks and bytes are.
::testing::AssertionResult NothingOutstanding();

// CountingMemory's functions, which also count allocations (malloc,
// calloc and realloc) and fail the Nth one.
class FailingMemory {
public:
    static RwOsMemoryInterface Interface();
    // The `n`th allocation from now fails (1: the next); 0: none fails.
    static void FailAt(long n);
    // Allocations since the last FailAt.
    static long Allocations();
};

// Replaces the current instance's memory table with FailingMemory's for its
// lifetime (both free through the runtime allocator, so blocks may cross;
// blocks still count when the saved table is CountingMemory's).
class FailingMemoryScope {
public:
    explicit FailingMemoryScope(long failAt);
    ~FailingMemoryScope();

private:
    RwOsMemoryInterface saved_;
};

// Files held in memory: installs its functions into the current instance's
// file table for its lifetime. Modes r, w and a with optional b, t and +.
// On destruction it closes the debug log if the log is one of its files.
class MemoryFiles {
public:
    MemoryFiles();
    ~MemoryFiles();
    MemoryFiles(const MemoryFiles &) = delete;
    MemoryFiles &operator=(const MemoryFiles &) = delete;

    void Put(const std::string &name, const std::string &bytes) { files_[name] = bytes; }
    std::string Get(const std::string &name) const;
    bool Exists(const std::string &name) const { return files_.count(name) != 0; }
    // The `n`th write from now fails, writing nothing (1: the next); 0: none.
    void FailWriteAt(long n) { failWriteAt_ = n; }
    // Opens that fail regardless of the file (for opening errors).
    void FailOpens(bool fail) { failOpens_ = fail; }
    int OpenHandles() const { return (int)handles_.size(); }

private:
    struct Handle;
    static void *Open(const RwChar *name, const RwChar *mode);
    static int Close(void *file);
    static size_t Read(void *buffer, size_t size, size_t count, void *file);
    static size_t Write(const void *buffer, size_t size, size_t count, void *file);
    static RwChar *Gets(RwChar *buffer, int size, void *file);
    static int Puts(const RwChar *text, void *file);
    static int Eof(void *file);
    static int Seek(void *file, long offset, int origin);
    static int Flush(void *file);

    std::map<std::string, std::string> files_;
    RwOsFileInterface saved_;
    MemoryFiles *outer_ = nullptr;
    long failWriteAt_ = 0;
    bool failOpens_ = false;
    std::set<void *> handles_;
};

}  // namespace kztest
