// The font texture: the committed picture the tool carries, written as it
// is, so that every build of the tool writes the same file.
#include <cstdio>

#include "gamepicture.h"

namespace {

RwBool writeFont(const RwChar *, const RwChar *path, RwInt32) {
    size_t size = 0;
    const RwUInt8 *bytes = kzFontPicture(&size);
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return FALSE;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    return written && closed ? TRUE : FALSE;
}

}  // namespace

void kzAddFontRows(std::vector<KzGameItem> *rows) { rows->push_back(KzGameItem{"textures/fnt001.png", writeFont, 0}); }
