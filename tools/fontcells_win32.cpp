// The Windows build of the tool draws no font: FreeType and fontconfig
// are the build machine's, so the font texture comes from the native tool
// (a game folder made on Windows lacks it, and its check says so).
#include "gamepicture.h"

void kzAddFontRows(std::vector<KzGameItem> *) {}
