// The engine lifecycle on the memory driver: module order, registration,
// failures of the device and of modules, and the device queries with the
// engine's fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coretest.h"
#include "engine.h"
#include "enginetest.h"

namespace {

using kztest::DebugCapture;
using kztest::DriverLog;
using kztest::EngineTest;
using kztest::FailingMemory;
using kztest::MemoryEngine;
using kztest::ModuleLog;

// The core modules in registration order; the driver's polygon pipe joins
// between the pipelines and immediate-mode 3D.
const std::vector<RwInt32> coreModuleOrder = {0x40F, 0x401, 0x40D, 0x402, 0x403, 0x404, 0x405,
                                              0x406, 0x407, 0x408, 0x409, 0x40E, 0x40A, 0x40B};

// Drives the engine through init, open, start, stop, close and shut-down on the memory driver and
// compares the modules opened, the modules closed and the device requests with expected sequences.
// MemoryEngine keeps track of how far the engine has come, so a test that stops or closes it
// through the Rw functions tells it with SetStarted or SetOpen. Refusals are set up by a bit mask
// over request codes, which has to return to 0 before the driver is needed again. The device query
// tests run on a fixture and read failures back with TakeError.
std::vector<RwInt32> reversed(std::vector<RwInt32> ids) { return {ids.rbegin(), ids.rend()}; }

TEST(EngineLifecycle, RunsThroughAndOpensModulesInOrder) {
    MemoryEngine engine;
    DriverLog driver;
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(rwGetNumEngineInstances(), 0);
    ASSERT_TRUE(engine.Open());
    EXPECT_EQ(rwGetNumEngineInstances(), 1);
    EXPECT_NE(_rwEngineCurrent, &_rwEngineTemplate);
    // The comparison fails on an extra, missing or swapped request. The 0 in the middle is the
    // device open, the request whose code DeviceRefusals finds in the debug message.
    EXPECT_EQ(driver.Requests(), (std::vector<RwInt32>{4, 0, 11}));

    ModuleLog modules;
    driver.Clear();
    ASSERT_TRUE(engine.Start());
    EXPECT_EQ(modules.opened, coreModuleOrder);
    EXPECT_TRUE(modules.closed.empty());
    // The device starts first and hears the start finished last; between
    // them only modules making their pipelines (request 9) reach it.
    std::vector<RwInt32> requests = driver.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.front(), rwDEVICESYSTEMSTART);
    EXPECT_EQ(requests.back(), rwDEVICESYSTEMFINALIZESTART);
    // Skips the first and last request: with five entries it checks indices 1 to 3, with two it
    // checks nothing.
    for (size_t i = 1; i + 1 < requests.size(); ++i) {
        EXPECT_EQ(requests[i], rwDEVICESYSTEMINITPIPELINE);
    }
    EXPECT_EQ(RwEngineGetVersion(), 0x301);
    EXPECT_EQ(RwEngineGetMetrics(), nullptr);

    driver.Clear();
    ASSERT_TRUE(RwEngineStop());
    // The stop went past the helper, which would otherwise still take the engine for started when
    // Down runs.
    engine.SetStarted(false);
    EXPECT_EQ(modules.closed, reversed(coreModuleOrder));
    EXPECT_EQ(driver.Requests(), (std::vector<RwInt32>{18, 3}));

    ASSERT_TRUE(RwEngineClose());
    engine.SetOpen(false);
    EXPECT_EQ(rwGetNumEngineInstances(), 0);
    EXPECT_EQ(_rwEngineCurrent, &_rwEngineTemplate);
    EXPECT_TRUE(engine.Down());  // the shut-down that is left
}

TEST(EngineLifecycle, OffsetsFollowRegistrationOrder) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    // An unregistered id answers -1, so this start value makes even the first comparison catch a
    // missing module; a later one falls below the offset before it.
    RwInt32 previous = -1;
    for (RwInt32 id : coreModuleOrder) {
        RwInt32 offset = RwEngineGetPluginOffset(id);
        EXPECT_GT(offset, previous) << std::hex << id;
        previous = offset;
    }
    EXPECT_GE(RwEngineGetPluginOffset(0x40F), rwENGINEINSTANCEBASESIZE);
    EXPECT_EQ(RwEngineGetPluginOffset(0x7777), -1);
}

// A module that fails to open closes the ones before it, last first, and the
// device is stopped again.
TEST(EngineLifecycle, FailingModuleUnwindsTheStart) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    ASSERT_TRUE(engine.Open());
    DriverLog driver;
    {
        // The block ends the life of this log, and with it the failing 0x40D, before the second
        // start below.
        ModuleLog modules(0x40D);
        EXPECT_FALSE(RwEngineStart());
        // The failing module counts as opened because its open was called, but it is missing from
        // the closed list: only 0x40F and 0x401 had succeeded.
        EXPECT_EQ(modules.opened, (std::vector<RwInt32>{0x40F, 0x401, 0x40D}));
        EXPECT_EQ(modules.closed, (std::vector<RwInt32>{0x401, 0x40F}));
        EXPECT_EQ(driver.Requests(), (std::vector<RwInt32>{2, 3}));
    }
    // The engine is open as before and starts on a second try.
    ASSERT_TRUE(engine.Start());
}

TEST(EngineLifecycle, DeviceRefusals) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    DebugCapture capture;
    DriverLog driver;

    // Bit n of the mask refuses request n. The open has code 0, so the mask is 1 and the message
    // names 0x0.
    _rwMemDriverFailRequests(1u << rwDEVICESYSTEMOPEN);
    EXPECT_FALSE(engine.Open());
    EXPECT_EQ(rwGetNumEngineInstances(), 0);
    EXPECT_EQ(_rwEngineCurrent, &_rwEngineTemplate);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "request code : 0x0"));
    _rwMemDriverFailRequests(0);

    ASSERT_TRUE(engine.Open());
    _rwMemDriverFailRequests(1u << rwDEVICESYSTEMSTART);
    {
        ModuleLog modules;
        EXPECT_FALSE(RwEngineStart());
        // The device is asked before the modules, so its refusal leaves no module to unwind.
        EXPECT_TRUE(modules.opened.empty());
    }
    _rwMemDriverFailRequests(1u << rwDEVICESYSTEMCLOSE);
    // A refused close keeps the instance current and counted, and the shut-down is refused in turn
    // because an engine is still open.
    EXPECT_FALSE(RwEngineClose());
    EXPECT_EQ(rwGetNumEngineInstances(), 1);
    EXPECT_NE(_rwEngineCurrent, &_rwEngineTemplate);
    EXPECT_FALSE(RwEngineShutdown());
    _rwMemDriverFailRequests(0);
}

TEST(EngineLifecycle, OpenRefusesNullParametersAndFailedAllocation) {
    RwOsMemoryInterface memory = FailingMemory::Interface();
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init(&memory));
    DebugCapture capture;

    EXPECT_FALSE(RwEngineOpen(nullptr));
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "NULL pointer passed to library routine"));

    // Armed only after Init, so the first allocation to fail is the one RwEngineOpen makes for the
    // instance; 0 switches the failure off.
    FailingMemory::FailAt(1);
    EXPECT_FALSE(engine.Open());
    FailingMemory::FailAt(0);
    EXPECT_EQ(rwGetNumEngineInstances(), 0);
    EXPECT_EQ(_rwEngineCurrent, &_rwEngineTemplate);
    const std::string nomem =
        "Unable to allocate " + std::to_string(engineModuleRegistry.totalSize) + " bytes";
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, nomem));

    ASSERT_TRUE(engine.Open());
    ASSERT_TRUE(engine.Start());
}

TEST(EngineLifecycle, RegistrationOnlyWhileClosed) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    auto open = [](void *instance, RwInt32, RwInt32) -> void * { return instance; };

    RwInt32 first = RwEngineRegisterPlugin(12, 0x7001, open, open);
    ASSERT_GE(first, 0);
    EXPECT_EQ(RwEngineRegisterPlugin(40, 0x7001, open, open), first);
    RwInt32 empty = RwEngineRegisterPlugin(0, 0x7002, open, open);
    EXPECT_GT(empty, first);
    {
        DebugCapture capture;
        EXPECT_EQ(RwEngineRegisterPlugin(-1, 0x7003, open, open), -1);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Invalid data block size specified"));
    }

    ASSERT_TRUE(engine.Open());
    RwInt32 size = engineModuleRegistry.totalSize;
    // The instance was allocated with totalSize bytes at the open; a module added now would have
    // its globals past the end of that block.
    EXPECT_EQ(RwEngineRegisterPlugin(8, 0x7004, open, open), -1);
    EXPECT_EQ(engineModuleRegistry.totalSize, size);
    EXPECT_EQ(RwEngineGetPluginOffset(0x7004), -1);

    ASSERT_TRUE(RwEngineClose());
    engine.SetOpen(false);
    EXPECT_GE(RwEngineRegisterPlugin(8, 0x7004, open, open), 0);
    ASSERT_TRUE(engine.Open());
    ASSERT_TRUE(engine.Start());
}

TEST(EngineLifecycle, InitAgainAfterShutdown) {
    // The second round would meet any module or device state that the first shut-down had left in
    // the globals.
    for (int round = 0; round < 2; ++round) {
        MemoryEngine engine;
        ASSERT_TRUE(engine.Up()) << round;
        EXPECT_TRUE(engine.Down()) << round;
    }
}

// ---- Device queries -------------------------------------------------------

class DeviceQueryTest : public EngineTest {};

TEST_F(DeviceQueryTest, TheDriverAnswers) {
    RwSubSystemInfo info = {};
    EXPECT_EQ(RwEngineGetNumSubSystems(), 1);
    EXPECT_EQ(RwEngineGetSubSystemInfo(&info, 0), &info);
    EXPECT_STREQ(info.name, rwMEMDRIVERSUBSYSTEMNAME);
    EXPECT_EQ(RwEngineGetCurrentSubSystem(), 0);
    EXPECT_TRUE(RwEngineSetSubSystem(0));

    RwVideoMode mode = {};
    RwInt32 modes = RwEngineGetNumVideoModes();
    ASSERT_GT(modes, 0);
    EXPECT_EQ(RwEngineGetVideoModeInfo(&mode, modes - 1), &mode);
    EXPECT_GT(mode.width, 0);
    // Modes are numbered from 0, so the count itself is the first index out of range; the driver's
    // refusal comes back as null plus a system request error.
    EXPECT_EQ(RwEngineGetVideoModeInfo(&mode, modes), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_SYSTEMREQUEST);
    EXPECT_TRUE(RwEngineSetVideoMode(modes - 1));
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), modes - 1);

    EXPECT_EQ(RwEngineGetTextureMemorySize(), rwMEMDRIVERTEXMEMSIZE);
    EXPECT_EQ(RwEngineGetMaxTextureSize(), rwMEMDRIVERMAXTEXTURESIZE);
    EXPECT_TRUE(RwEngineSetFocus(TRUE));
    EXPECT_TRUE(RwEngineSetFocus(FALSE));
}

// A driver that declines everything still has one sub-system, the
// engine's own.
TEST_F(DeviceQueryTest, FallbacksWhenTheDriverDeclines) {
    DriverLog driver;
    DebugCapture capture;
    _rwMemDriverFailRequests(~0u);

    RwSubSystemInfo info = {};
    EXPECT_EQ(RwEngineGetNumSubSystems(), 1);
    ASSERT_EQ(RwEngineGetSubSystemInfo(&info, 0), &info);
    EXPECT_STREQ(info.name, "Only rendering sub system");
    EXPECT_EQ(RwEngineGetCurrentSubSystem(), 0);
    EXPECT_TRUE(RwEngineSetSubSystem(0));
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);

    // Only index 0 is covered by the fallback; another index reports the refused request.
    EXPECT_FALSE(RwEngineSetSubSystem(1));
    RwError error = TakeError();
    EXPECT_EQ(error.errorCode, E_RW_SYSTEMREQUEST);
    EXPECT_EQ(error.pluginID, rwID_COREPLUGIN);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "request code : 0x10"));
    EXPECT_EQ(RwEngineGetSubSystemInfo(&info, 1), nullptr);

    // Video modes and texture sizes have no substitute, so -1 tells the caller that the driver
    // gave no answer.
    EXPECT_EQ(RwEngineGetNumVideoModes(), -1);
    EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "request code : 0x5"));
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), -1);
    EXPECT_EQ(RwEngineGetTextureMemorySize(), -1);
    EXPECT_EQ(RwEngineGetMaxTextureSize(), -1);
    EXPECT_FALSE(RwEngineSetFocus(TRUE));
    // These two succeed even when refused, so a driver that doesn't know them can still be started
    // and stopped.
    for (RwInt32 request : {rwDEVICESYSTEMFINALIZESTART, rwDEVICESYSTEMINITIATESTOP}) {
        EXPECT_TRUE(_rwDeviceSystemRequest(&RWSRCGLOBAL(device), request, nullptr, nullptr, 0));
    }
    _rwMemDriverFailRequests(0);
}

TEST_F(DeviceQueryTest, NegativeIndicesAndNullRecordsDoNotReachTheDevice) {
    DriverLog driver;
    RwSubSystemInfo info;
    RwVideoMode mode;
    EXPECT_FALSE(RwEngineSetSubSystem(-1));
    EXPECT_FALSE(RwEngineSetVideoMode(-2));
    EXPECT_EQ(RwEngineGetSubSystemInfo(&info, -1), nullptr);
    EXPECT_EQ(RwEngineGetVideoModeInfo(&mode, -1), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    EXPECT_EQ(RwEngineGetSubSystemInfo(nullptr, 0), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwEngineGetVideoModeInfo(nullptr, 0), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    // The log has run since the top of the test, so an empty one proves each refusal came before
    // any device request.
    EXPECT_TRUE(driver.Calls().empty());
}

TEST_F(DeviceQueryTest, StandardSlotsTheDriverLeavesOutAnswerFalse) {
    RwStandardFunc *slots = RWSRCGLOBAL(standards);
    for (RwInt32 id : {rwSTANDARDNASTANDARD, rwSTANDARDCAMERABEGINUPDATE,
                       rwSTANDARDNATIVETEXTUREWRITE}) {
        // A slot the driver leaves out holds a function and not null, which lets callers go
        // through the table without a check.
        ASSERT_NE(slots[id], nullptr);
        EXPECT_FALSE(slots[id](nullptr, nullptr, 0)) << id;
    }
}

}  // namespace
