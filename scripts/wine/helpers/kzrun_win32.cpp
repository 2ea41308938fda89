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
// the caller's, and runs in a job that ends it, with every program it
// started, when this helper is ended before it (killed by a caller's
// timeout, say). Once the program has ended, what it left running runs on,
// as after a start by a user's shell: a setup's clean-up started as it ends,
// a holder of a file. Exit code 127 with a line on the error output when the
// program could not be started.
//
// Wine may end this helper's own Unix process the same way, though rarely:
// when KZRUN_CODE names a file, the exit code is written there (decimal)
// before the helper ends, for the caller to read when it sees -9.
//
// When KZRUN_MARK names a file, "started" is written there once Windows has
// made the program's process, which it does only after Wine's loader has set
// the process up: a caller that finds no mark knows that the program never
// ran, whatever the programs it starts later say on the same error output.
//
// When KZRUN_WINEDEBUG is set, the program gets it as its WINEDEBUG: a
// caller can leave Wine's error channel on for this helper's own start,
// whose failure before the program ran says nothing otherwise, and keep the
// program's output as it asked.
#include <windows.h>

#include <cstdio>
#include <cstring>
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

// Writes `text` as the whole of the file `path`, when a path is given.
void writeNote(const std::wstring &path, const char *text) {
    if (path.empty()) return;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
}

// Writes `code` to the file named by KZRUN_CODE, when it names one, and
// returns it.
int kept(const std::wstring &codeFile, DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "%lu\n", static_cast<unsigned long>(code));
    writeNote(codeFile, text);
    return static_cast<int>(code);
}

// The value of the variable `name`, removed from the environment the
// program gets.
std::wstring takenVariable(const wchar_t *name) {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    SetEnvironmentVariableW(name, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

}  // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kzrun PROGRAM [ARGS...]\n");
        return 127;
    }
    const std::wstring codeFile = takenVariable(L"KZRUN_CODE");
    const std::wstring markFile = takenVariable(L"KZRUN_MARK");
    const std::wstring programDebug = takenVariable(L"KZRUN_WINEDEBUG");
    if (!programDebug.empty()) SetEnvironmentVariableW(L"WINEDEBUG", programDebug.c_str());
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
    writeNote(markFile, "started\n");
    if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (job != nullptr) {
        // The program has ended: the job no longer ends what it left running.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
            std::fprintf(stderr, "kzrun: the programs %ls left running end with it (error %lu)\n", argv[1],
                         static_cast<unsigned long>(GetLastError()));
    }
    return kept(codeFile, code);
}
