// The scenario harness's stub game: stands in for the game program as
// Gandrovia.dat, so the launcher writes it out as Kelzamar.exe and starts
// it. Its command line is the launcher's ("Kelzamar"), so it takes its
// orders from "kzstub.ini" in its current folder, one key=value a line:
//   progress=PATH   copy PATH to data\VXLData.tad
//   sleep=MS        wait this long before exiting (default 0)
//   exit=CODE       exit code (default 0; 259 is the code that also means
//                   "still running")
//   readonly=1      mark its own file read-only before exiting
//   hold=MS         leave its own file held open (no delete sharing) by a
//                   second copy of itself for this long after it exits
//   box=TEXT        show a Yes/No/Cancel message box (caption "kzstub")
//                   first, and log the answer as answer=ID
//   child=COMMAND   start COMMAND and wait for it before exiting, as a
//                   package starts its setup; logs child=EXIT, child=unix
//                   for a Unix program Wine ran (no process to wait on),
//                   or child=failed ERROR when it could not be started
//   childdone=PATH  a Unix program Wine ran gives no process to wait on:
//                   it makes PATH as it ends, and the stub waits for that
// It writes "kzstub.log" there: cmdline=, cwd= and exe= lines.
// Started as "kzstub-holder PATH MS" it only holds PATH open.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Orders {
    std::string progress;
    DWORD sleepMs = 0;
    DWORD exitCode = 0;
    bool readOnly = false;
    DWORD holdMs = 0;
    std::string box;
    std::string child;
    std::string childDone;
};

Orders readOrders() {
    Orders o;
    FILE *f = std::fopen("kzstub.ini", "r");
    if (f == nullptr) return o;
    char line[1024];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        char *eq = std::strchr(line, '=');
        if (eq == nullptr) continue;
        *eq = '\0';
        const char *value = eq + 1;
        if (std::strcmp(line, "progress") == 0) o.progress = value;
        else if (std::strcmp(line, "sleep") == 0) o.sleepMs = (DWORD)std::strtoul(value, nullptr, 10);
        else if (std::strcmp(line, "exit") == 0) o.exitCode = (DWORD)std::strtoul(value, nullptr, 10);
        else if (std::strcmp(line, "readonly") == 0) o.readOnly = std::atoi(value) != 0;
        else if (std::strcmp(line, "hold") == 0) o.holdMs = (DWORD)std::strtoul(value, nullptr, 10);
        else if (std::strcmp(line, "box") == 0) o.box = value;
        else if (std::strcmp(line, "child") == 0) o.child = value;
        else if (std::strcmp(line, "childdone") == 0) o.childDone = value;
    }
    std::fclose(f);
    return o;
}

int holdOpen(const char *path, DWORD ms) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    Sleep(ms);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return 0;
}

// Starts a second copy of this program that holds `exe` open.
void startHolder(const char *exe, DWORD ms) {
    char temp[MAX_PATH], copy[MAX_PATH];
    if (GetTempPathA(MAX_PATH, temp) == 0) return;
    std::snprintf(copy, sizeof copy, "%skzstub-holder.exe", temp);
    if (!CopyFileA(exe, copy, FALSE)) return;
    char command[3 * MAX_PATH];
    std::snprintf(command, sizeof command, "\"%s\" kzstub-holder \"%s\" %lu", copy, exe, (unsigned long)ms);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    Sleep(500);  // let it open the file before this one ends
}

// Appends "key=value" to kzstub.log; a number's value is given as `number`
// when `value` is null.
void logLine(const char *key, const char *value, unsigned long number = 0) {
    FILE *log = std::fopen("kzstub.log", "a");
    if (log == nullptr) return;
    if (value != nullptr) std::fprintf(log, "%s=%s\n", key, value);
    else std::fprintf(log, "%s=%lu\n", key, number);
    std::fclose(log);
}

// Starts `command`, waits for it and logs how it ended. A Unix program
// gives no process to wait on: its end is the file `done` it makes, when
// one is named.
void runChild(std::string command, const std::string &done) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        char failed[32];
        std::snprintf(failed, sizeof failed, "failed %lu", GetLastError());
        logLine("child", failed);
        return;
    }
    // A command Wine ran as a Unix program gives no process to wait on.
    if (pi.hProcess == nullptr) {
        if (!done.empty())
            while (GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
        logLine("child", "unix");
        return;
    }
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    logLine("child", nullptr, code);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc == 4 && std::strcmp(__argv[1], "kzstub-holder") == 0)
        return holdOpen(__argv[2], (DWORD)std::strtoul(__argv[3], nullptr, 10));

    char exe[MAX_PATH], cwd[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    if (GetCurrentDirectoryA(MAX_PATH, cwd) == 0) return 1;
    const Orders orders = readOrders();

    FILE *log = std::fopen("kzstub.log", "a");
    if (log != nullptr) {
        std::fprintf(log, "cmdline=%s\ncwd=%s\nexe=%s\n", GetCommandLineA(), cwd, exe);
        std::fclose(log);
    }
    if (!orders.box.empty()) {
        const int answer = MessageBoxA(nullptr, orders.box.c_str(), "kzstub", MB_YESNOCANCEL);
        logLine("answer", nullptr, static_cast<unsigned long>(answer));
    }
    if (!orders.child.empty()) runChild(orders.child, orders.childDone);
    if (!orders.progress.empty()) {
        CreateDirectoryA("data", nullptr);
        CopyFileA(orders.progress.c_str(), "data\\VXLData.tad", FALSE);
    }
    Sleep(orders.sleepMs);
    if (orders.readOnly) SetFileAttributesA(exe, FILE_ATTRIBUTE_READONLY);
    if (orders.holdMs > 0) startHolder(exe, orders.holdMs);
    return (int)orders.exitCode;
}
