// What the packager's stand-in programs share: one log file, named by the
// environment, that each appends its observations to as "name=value"
// lines.
#pragma once

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

inline void StubLog(const char *name, const char *value) {
    const char *path = getenv("KZ_STUB_LOG");
    if (path == nullptr) return;
    FILE *f = fopen(path, "ab");
    if (f == nullptr) return;
    fprintf(f, "%s=%s\n", name, value);
    fclose(f);
}

inline void StubLogCurrentFolder() {
    char folder[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    StubLog("folder", n > 0 && n < sizeof folder ? folder : "?");
}
