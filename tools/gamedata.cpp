// The game folder's data files, written by the data writer from the
// description built into the tool: a row per file.
#include "gamemodel.h"
#include "kzdatafile.h"

#include <cstdio>

namespace {

// The description's files, parsed once; empty when it does not parse.
const std::vector<KzDataFile> &dataFiles(void) {
    static const std::vector<KzDataFile> files = [] {
        std::vector<KzDataFile> parsed;
        std::string error;
        if (!kzDataParse(kzGameDataDescription(), &parsed, &error)) {
            std::fprintf(stderr, "kzcontent-make: the game's data description: %s\n", error.c_str());
            parsed.clear();
        }
        return parsed;
    }();
    return files;
}

RwBool makeDataFile(const RwChar *, const RwChar *path, RwInt32 index) {
    const std::vector<KzDataFile> &files = dataFiles();
    if (index < 0 || (size_t)index >= files.size()) return FALSE;
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr) return FALSE;
    const std::vector<uint8_t> &bytes = files[(size_t)index].bytes;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written ? TRUE : FALSE;
}

}  // namespace

void kzAddDataRows(std::vector<KzGameItem> *rows) {
    const std::vector<KzDataFile> &files = dataFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        rows->push_back(KzGameItem{"data/" + files[i].name, makeDataFile, (RwInt32)i});
    }
}
