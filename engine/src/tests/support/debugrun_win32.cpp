/*
 * Starts child processes and waits for them under a time limit, either plainly or with the calling
 * process as their debugger. The debugged form loops over the child's debug events, gathers its
 * ANSI debugger output into a DebuggedRun and leaves at the exit event or when a wait for the next
 * event fails. A test program can run one of its own tests this way: it looks up its own path,
 * adds a gtest filter and hands the command line to the debugged form. Both forms terminate a
 * child that outlasts its wait.
 */
#include "debugrun.h"

#include <windows.h>

namespace kztest {

namespace {

// The text of an OUTPUT_DEBUG_STRING_EVENT, read from the child.
std::string debugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO &info) {
    // A Unicode or zero-length text comes back empty, and RunDebugged still appends it, so the
    // output keeps one entry per event.
    if (info.fUnicode || info.nDebugStringLength == 0) return std::string();
    std::string text(info.nDebugStringLength, '\0');
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, info.lpDebugStringData, &text[0], text.size(), &read)) {
        return std::string();
    }
    // The bytes read can include the terminator: 'a', 'b', '\0' is cut down to "ab".
    text.resize(read);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace

long RunCommand(std::string commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    DWORD exitCode = (DWORD)-1;
    // A timeout and an unreadable exit code end alike, with the child terminated and -1 returned.
    // A child that itself exits with 0xFFFFFFFF looks the same to the caller.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &exitCode)) {
        TerminateProcess(process.hProcess, 1);
        exitCode = (DWORD)-1;
    }
    CloseHandle(process.hProcess);
    return (long)exitCode;
}

DebuggedRun RunDebugged(std::string commandLine) {
    DebuggedRun run;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
        return run;
    }
    // Only the thread handle goes now; the process handle is needed in the loop to read the
    // child's memory.
    CloseHandle(process.hThread);
    for (;;) {
        DEBUG_EVENT event = {};
        // The minute starts anew for each event, so it bounds the silence between events, not the
        // whole run.
        if (!WaitForDebugEvent(&event, 60000)) break;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger owns the file handle that comes with this event and must close it, as
            // it must for each loaded DLL.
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
                // DBG_CONTINUE would end the exception here, and the child's own handlers would
                // never see it.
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
        // The child stays suspended until this call, so its debug string has to be read before it.
        // The exit event is continued too, before the loop ends.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (run.finished) break;
    }
    if (!run.finished) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return run;
}

std::string ThisProgram() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that does not fit is cut and reported with the full buffer size, so a length equal to
    // that size counts as failure.
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

DebuggedRun RunTestDebugged(const std::string &testName) {
    const std::string program = ThisProgram();
    if (program.empty()) return DebuggedRun();
    // The quotes keep a program path with spaces together as one argument.
    return RunDebugged("\"" + program + "\" --gtest_also_run_disabled_tests --gtest_filter=" +
                       testName);
}

bool AnyContains(const std::vector<std::string> &texts, const std::string &part) {
    for (const std::string &t : texts) {
        if (t.find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace kztest
