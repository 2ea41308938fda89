// The engine lifecycle on Windows, on the memory driver, run as a child
// process under this test acting as its debugger: the child must exit 0,
// and the debug setting written to the registry with the system's own "reg"
// tool must show in the child's debugger output.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enginetest.h"

namespace {

const char settingsKey[] = "HKLM\\Software\\Ossilund\\Vorthane";

// Runs a command line to its end; its exit code, or -1 when it cannot run.
long runCommand(std::string commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    DWORD exitCode = (DWORD)-1;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &exitCode)) {
        TerminateProcess(process.hProcess, 1);
        exitCode = (DWORD)-1;
    }
    CloseHandle(process.hProcess);
    return (long)exitCode;
}

struct DebuggedRun {
    bool finished = false;
    DWORD exitCode = (DWORD)-1;
    std::vector<std::string> output;  // every debugger output text, in order
};

// The text of an OUTPUT_DEBUG_STRING_EVENT, read from the child.
std::string debugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO &info) {
    if (info.fUnicode || info.nDebugStringLength == 0) return std::string();
    std::string text(info.nDebugStringLength, '\0');
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, info.lpDebugStringData, &text[0], text.size(), &read)) {
        return std::string();
    }
    text.resize(read);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Starts `commandLine` as a child under this process as its debugger and
// keeps its debugger output until it exits (or a minute passes).
DebuggedRun runDebugged(std::string commandLine) {
    DebuggedRun run;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
        return run;
    }
    CloseHandle(process.hThread);
    for (;;) {
        DEBUG_EVENT event = {};
        if (!WaitForDebugEvent(&event, 60000)) break;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT:
            run.output.push_back(debugString(process.hProcess, event.u.DebugString));
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The loader's breakpoint is ours to pass; every other exception
            // is the child's own to handle.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            run.finished = true;
            run.exitCode = event.u.ExitProcess.dwExitCode;
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (run.finished) break;
    }
    if (!run.finished) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return run;
}

std::string thisProgram() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

bool anyContains(const std::vector<std::string> &texts, const std::string &part) {
    for (const std::string &t : texts) {
        if (t.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(LifecycleOnWindows, RunsAndReportsTheRegistrySetting) {
    const std::string program = thisProgram();
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(runCommand(std::string("reg.exe add \"") + settingsKey +
                         "\" /v RWBREAKALLOC /t REG_DWORD /d 4321 /f"),
              0);

    DebuggedRun run = runDebugged("\"" + program +
                                  "\" --gtest_also_run_disabled_tests"
                                  " --gtest_filter=LifecycleOnWindows.DISABLED_Child");
    runCommand(std::string("reg.exe delete \"") + settingsKey + "\" /v RWBREAKALLOC /f");

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    std::string all;
    for (const std::string &t : run.output) all += t;
    EXPECT_TRUE(anyContains(run.output, "): RWCRTSETBREAKALLOC(4321)\n")) << all;
    EXPECT_TRUE(anyContains(run.output, "): RWCRTSETASSERTPRINT(0)\n")) << all;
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
