// kzfont-make FILE: draws the font picture fnt001 afresh with FreeType from
// DejaVu Sans Bold into the PNG file FILE. Run it with
// tools/content/fnt001.png as FILE after changing how the font is drawn;
// every build of the content tool carries that committed picture.
// Exit status 0 when the picture was written, 1 otherwise, 2 for bad usage.
#include <cstdio>

#include "gamepicture.h"

int main(int argc, char **argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: kzfont-make FILE\n");
        return 2;
    }
    if (!kzFontDraw(argv[1])) {
        std::fprintf(stderr, "kzfont-make: %s not written (is DejaVu Sans Bold installed?)\n", argv[1]);
        return 1;
    }
    return 0;
}
