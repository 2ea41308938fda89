// Runs a program and ends with its exit code.
//
//   kzrun PROGRAM [ARGS...]
//
// Wine ends a program's Unix process with SIGKILL when the process is still
// there half a second after the program itself has ended: on a loaded
// machine the clean-up of the graphics and sound libraries behind it can
// take that long, and whoever waits on the process then sees -9 instead of
// the program's exit code. This helper loads none of those libraries, waits
// for the program and ends with the exit code Wine kept for it.
//
// The program inherits the standard handles, so its output and input are
// the caller's, and runs in a job that ends it when this helper is ended
// (killed by a caller's timeout, say). Exit code 127 with a line on the
// error output when the program could not be started.
//
// Wine may end this helper's own Unix process the same way, though rarely:
// when KZRUN_CODE names a file, the exit code is written there (decimal)
// before the helper ends, for the caller to read when it sees -9.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// One argument as the C runtime splits a command line back: quoted when it
// holds a blank or a quote, backslashes doubled before a quote.
void appendArgument(std::wstring &line, const wchar_t *argument) {
    if (!line.empty()) line += L' ';
    std::wstring text(argument);
    if (!text.empty() && text.find_first_of(L" \t\"") == std::wstring::npos) {
        line += text;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

HANDLE inherited(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return handle;
}

// Writes `code` to the file named by KZRUN_CODE, when it names one, and
// returns it.
int kept(const std::wstring &codeFile, DWORD code) {
    if (codeFile.empty()) return static_cast<int>(code);
    HANDLE file = CreateFileW(codeFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%lu\n", static_cast<unsigned long>(code));
        DWORD written = 0;
        WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(file);
    }
    return static_cast<int>(code);
}

// The value of KZRUN_CODE, removed from the environment the program gets.
std::wstring codeFileName() {
    wchar_t name[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"KZRUN_CODE", name, MAX_PATH);
    SetEnvironmentVariableW(L"KZRUN_CODE", nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(name, length) : std::wstring();
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kzrun PROGRAM [ARGS...]\n");
        return 127;
    }
    const std::wstring codeFile = codeFileName();
    std::wstring line;
    for (int i = 1; i < argc; i++) appendArgument(line, argv[i]);
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inherited(STD_INPUT_HANDLE);
    startup.hStdOutput = inherited(STD_OUTPUT_HANDLE);
    startup.hStdError = inherited(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "kzrun: could not start %ls (error %lu)\n", argv[1],
                     static_cast<unsigned long>(GetLastError()));
        return kept(codeFile, 127);
    }
    if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return kept(codeFile, code);
}
