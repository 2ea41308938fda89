// Writing the game program out of its stored copy, starting it, waiting
// for it and removing it again.
#include <cstdlib>

#include "launcher_win32.h"

namespace {

const char kStoredGame[] = "Gandrovia.dat";
const char kGameFile[] = "Kelzamar.exe";
// The game program is a few megabytes; anything past this is no game.
const LONGLONG kStoredGameLimit = 1024LL * 1024 * 1024;

// The whole stored copy in one block; null when it cannot be read entirely.
BYTE *readStoredGame(DWORD *size) {
    HANDLE f = CreateFileA(kStoredGame, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length;
    BYTE *block = nullptr;
    if (GetFileSizeEx(f, &length) && length.QuadPart > 0 && length.QuadPart <= kStoredGameLimit) {
        *size = (DWORD)length.QuadPart;
        block = (BYTE *)std::calloc(*size, 1);
        DWORD done = 0;
        while (block != nullptr && done < *size) {
            DWORD got = 0;
            if (!ReadFile(f, block + done, *size - done, &got, nullptr) || got == 0) {
                std::free(block);
                block = nullptr;
                break;
            }
            done += got;
        }
    }
    CloseHandle(f);
    return block;
}

// Writes the block as Kelzamar.exe; a copy that is not complete is deleted.
bool writeGameFile(const BYTE *block, DWORD size) {
    HANDLE f = CreateFileA(kGameFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    while (done < size) {
        DWORD wrote = 0;
        if (!WriteFile(f, block + done, size - done, &wrote, nullptr) || wrote == 0) break;
        done += wrote;
    }
    const bool closed = CloseHandle(f) != 0;
    if (done == size && closed) return true;
    DeleteFileA(kGameFile);
    return false;
}

}  // namespace

void LauncherStartGame() {
    DWORD size = 0;
    BYTE *block = readStoredGame(&size);
    if (block == nullptr) return;
    const bool written = writeGameFile(block, size);
    std::free(block);
    if (!written) return;
    char commandLine[] = "Kelzamar";
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION process;
    if (!CreateProcessA(kGameFile, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &process))
        return;
    CloseHandle(process.hThread);
    launcher.gameProcess = process.hProcess;
}

void LauncherPollGame() {
    if (launcher.gameProcess != nullptr) {
        // The process's own wait state says whether it has ended: an exit
        // code of 259 is also what a running process answers.
        if (WaitForSingleObject(launcher.gameProcess, 0) == WAIT_TIMEOUT) return;
        CloseHandle(launcher.gameProcess);
        launcher.gameProcess = nullptr;
    }
    // A game that never started left no file: nothing to delete is done.
    if (DeleteFileA(kGameFile) || GetLastError() == ERROR_FILE_NOT_FOUND) {
        launcher.gameGone = true;
        return;
    }
    if (++launcher.failedDeletes >= kGameDeletePolls) launcher.gameGone = true;
}

void LauncherWaitGame() {
    for (;;) {
        LauncherDispatchPending();
        if (launcher.gameGone) return;
        LauncherPollGame();
        Sleep(1000);
    }
}
