/*
 * Takes the engine through its lifecycle for the tests and records what the driver and the modules
 * are asked to do. MemoryEngine keeps a flag for each step that succeeded, and Down undoes just
 * those in reverse. DriverLog gives the driver its own address to log to. ModuleLog swaps the
 * callbacks in the engine's module registry and is reached from them through one shared pointer,
 * so only one can be in use at a time.
 */
#include "enginetest.h"

#include "engine.h"

namespace kztest {

// ---- MemoryEngine ---------------------------------------------------------

bool MemoryEngine::Init(const RwOsMemoryInterface *memory) {
    const RwOsMemoryInterface counting = CountingMemory::Interface();
    counted_ = memory == nullptr;
    if (counted_) {
        CountingMemory::Forget();
        memory = &counting;
    }
    initialised_ = RwEngineInit(memory) != FALSE;
    return initialised_;
}

bool MemoryEngine::Open() {
    RwEngineOpenParams params = {nullptr};
    open_ = RwEngineOpen(&params) != FALSE;
    return open_;
}

bool MemoryEngine::Start() {
    started_ = RwEngineStart() != FALSE;
    return started_;
}

bool MemoryEngine::Down() {
    // Failures a test has planted are lifted first, or they could make the steps below fail.
    _rwMemDriverFailRequests(0);
    _rwMemDriverFailStandards(0);
    bool down = true;
    if (started_ && !RwEngineStop()) down = false;
    if (open_ && !RwEngineClose()) down = false;
    if (initialised_) {
        if (!RwEngineShutdown()) down = false;
        // Blocks are counted only after every step succeeded, since a failed one may rightly leave
        // memory held.
        if (down && counted_) {
            EXPECT_TRUE(NothingOutstanding());
        }
    }
    // With the flags cleared, a second Down, such as the destructor's after TearDown, does
    // nothing.
    started_ = open_ = initialised_ = counted_ = false;
    return down;
}

RwError EngineTest::TakeError() {
    RwError error;
    RwErrorGet(&error);
    return error;
}

// ---- DriverLog ------------------------------------------------------------

DriverLog::DriverLog() { _rwMemDriverSetLog(Log, this); }

DriverLog::~DriverLog() {
    _rwMemDriverSetLog(nullptr, nullptr);
    _rwMemDriverFailRequests(0);
    _rwMemDriverFailStandards(0);
}

void DriverLog::Log(RwMemDriverCallKind kind, RwInt32 code, RwBool result, void *data) {
    ((DriverLog *)data)->calls_.push_back({kind, code, result});
}

std::vector<RwInt32> DriverLog::Requests() const {
    std::vector<RwInt32> codes;
    for (const Call &c : calls_) {
        if (c.kind == rwMEMDRIVERREQUEST) codes.push_back(c.code);
    }
    return codes;
}

// ---- ModuleLog ------------------------------------------------------------

namespace {
ModuleLog *activeModuleLog = nullptr;
}

struct ModuleLog::Wrapped {
    RwPluginRegistryEntry *entry;
    RwPluginConstructorFn open;
    RwPluginDestructorFn close;
};

ModuleLog::ModuleLog(RwInt32 failID) : wrapped_(new std::vector<Wrapped>), failID_(failID) {
    activeModuleLog = this;
    for (RwPluginRegistryEntry *e = engineModuleRegistry.firstEntry; e != nullptr; e = e->next) {
        wrapped_->push_back({e, e->constructCB, e->destructCB});
        e->constructCB = Open;
        e->destructCB = Close;
    }
}

ModuleLog::~ModuleLog() {
    // After a shut-down the entries are gone and nothing is left to restore.
    for (const Wrapped &w : *wrapped_) {
        if (engineModuleRegistry.firstEntry == nullptr) break;
        w.entry->constructCB = w.open;
        w.entry->destructCB = w.close;
    }
    delete wrapped_;
    activeModuleLog = nullptr;
}

// The callbacks are given an offset rather than an entry, so the offset is the key back to the
// saved pair.
ModuleLog::Wrapped *ModuleLog::Find(RwInt32 offset) {
    for (Wrapped &w : *activeModuleLog->wrapped_) {
        if (w.entry->offset == offset) return &w;
    }
    return nullptr;
}

void *ModuleLog::Open(void *instance, RwInt32 offset, RwInt32 size) {
    Wrapped *w = Find(offset);
    // Logged before the planned failure, so the failing module's id is in the list as well.
    activeModuleLog->opened.push_back(w->entry->pluginID);
    // Null reports failure to the registry, and the module's real open is not run.
    if (w->entry->pluginID == activeModuleLog->failID_) return nullptr;
    return w->open(instance, offset, size);
}

void *ModuleLog::Close(void *instance, RwInt32 offset, RwInt32 size) {
    Wrapped *w = Find(offset);
    activeModuleLog->closed.push_back(w->entry->pluginID);
    return w->close(instance, offset, size);
}

}  // namespace kztest
