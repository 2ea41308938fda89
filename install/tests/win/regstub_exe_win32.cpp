// A program that registers itself: writes its command line to "<exe>.log".
// With "exit259" on its command line it ends with exit code 259, the value
// that reads as "still running" to a poll of the exit code.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
    char path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    lstrcatA(path, ".log");
    FILE *f = fopen(path, "ab");
    if (f == nullptr) return 1;
    fprintf(f, "%s\n", GetCommandLineA());
    fclose(f);
    return strstr(GetCommandLineA(), "exit259") != nullptr ? 259 : 0;
}
