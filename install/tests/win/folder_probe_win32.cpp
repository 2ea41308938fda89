// folder-probe: a program that tells the folder it was started from: it
// appends its working folder and a line break to "<exe>.cwd", as a program
// that finds its data beside itself would look there.
#include <windows.h>

#include <cstdio>

int main() {
    char path[MAX_PATH + 8], folder[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const DWORD m = GetCurrentDirectoryA(sizeof folder, folder);
    if (n == 0 || n >= MAX_PATH || m == 0 || m >= sizeof folder) return 1;
    lstrcatA(path, ".cwd");
    FILE *f = fopen(path, "ab");
    if (f == nullptr) return 1;
    fprintf(f, "%s\n", folder);
    return fclose(f) == 0 ? 0 : 1;
}
