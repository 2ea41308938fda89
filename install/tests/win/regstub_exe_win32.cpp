// A program that registers itself: writes its command line to "<exe>.log".
#include <windows.h>

#include <cstdio>

int main() {
    char path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    lstrcatA(path, ".log");
    FILE *f = fopen(path, "ab");
    if (f == nullptr) return 1;
    fprintf(f, "%s\n", GetCommandLineA());
    fclose(f);
    return 0;
}
