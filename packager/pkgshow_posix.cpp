// Without a desktop the packager's boxes go to the error stream.
#include <stdio.h>

#include "pkg.h"

void PkgShowPlatformMessage(const char *caption, const char *text) { fprintf(stderr, "%s: %s", caption, text); }
