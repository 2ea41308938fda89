// The engine lifecycle on Windows, on the memory driver, run as a child
// process under this test acting as its debugger: the child must exit 0,
// and the debug setting written to the registry with the system's own "reg"
// tool must show in the child's debugger output.
#include <gtest/gtest.h>

#include <string>

#include "debugrun.h"
#include "enginetest.h"

namespace {

const char settingsKey[] = "HKLM\\Software\\Ossilund\\Vorthane";

TEST(LifecycleOnWindows, RunsAndReportsTheRegistrySetting) {
    ASSERT_FALSE(kztest::ThisProgram().empty());
    ASSERT_EQ(kztest::RunCommand(std::string("reg.exe add \"") + settingsKey +
                                 "\" /v RWBREAKALLOC /t REG_DWORD /d 4321 /f"),
              0);

    kztest::DebuggedRun run = kztest::RunTestDebugged("LifecycleOnWindows.DISABLED_Child");
    kztest::RunCommand(std::string("reg.exe delete \"") + settingsKey + "\" /v RWBREAKALLOC /f");

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    std::string all;
    for (const std::string &t : run.output) all += t;
    EXPECT_TRUE(kztest::AnyContains(run.output, "): RWCRTSETBREAKALLOC(4321)\n")) << all;
    EXPECT_TRUE(kztest::AnyContains(run.output, "): RWCRTSETASSERTPRINT(0)\n")) << all;
}

// The child: the whole lifecycle on the memory driver.
TEST(LifecycleOnWindows, DISABLED_Child) {
    kztest::MemoryEngine engine;
    ASSERT_TRUE(engine.Up());
    EXPECT_EQ(RwEngineGetNumSubSystems(), 1);
    EXPECT_TRUE(RwEngineSetFocus(TRUE));
    EXPECT_TRUE(engine.Down());
}

}  // namespace
