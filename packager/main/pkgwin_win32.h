// The packager program's Windows side: registry values, the splash and the
// first run.
#pragma once

#include <windows.h>

#include <string>

/* REG_DWORD of 4 bytes; answers the registry's result. */
LONG PkgRegSetDword(HKEY key, const char *name, DWORD value);

/* REG_SZ, its length counting the NUL; answers the registry's result. */
LONG PkgRegSetString(HKEY key, const char *name, const char *value);

/* The stored DWORD; on a failed query `fallback` is written back and
 * answered. */
DWORD PkgRegGetDword(HKEY key, const char *name, DWORD fallback);

/* The length of a REG_SZ value copied into `buffer` (NUL-ended), else 0
 * with an empty buffer. */
DWORD PkgRegGetString(HKEY key, const char *name, char *buffer, DWORD size);

/* A popup of class "SPLASH" exactly the bitmap's size, centred on the
 * screen, shown until PkgSplashClose. Null when it cannot be made. */
HWND PkgSplashShow(HINSTANCE instance, HBITMAP bitmap);
void PkgSplashClose(HWND splash);

/* The first run for the own file; answers the exit code: 42 also when
 * the extra files or the data could not all be written (each has shown
 * its message, and the run went on). */
int PkgFirstRun(HINSTANCE instance, const std::string &ownPath);
