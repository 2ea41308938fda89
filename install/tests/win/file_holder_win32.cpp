// file-holder FILE MARKER [SECONDS]: keeps FILE open without sharing until
// it is ended or the time (default 600 s) runs out; creates MARKER once it
// holds the file.
#include <windows.h>

#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    HANDLE h = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    HANDLE marker = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    Sleep(static_cast<DWORD>(argc > 3 ? atoi(argv[3]) : 600) * 1000);
    CloseHandle(h);
    return 0;
}
