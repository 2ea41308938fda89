// kzcontent-make FOLDER [FILE...]: writes the game's sample content (every
// file of the content tables, or the ones named) into FOLDER, creating it:
// the engine samples at its top and the game folder (data, models,
// textures, sfx, music).
// kzcontent-make --game FOLDER: writes only the game folder as it ships:
// what the game opens and the launcher's and the packager's pictures, none
// of the engine samples that the content viewer reads.
// kzcontent-make --check FOLDER: lists every file the game can open from
// FOLDER, then the launcher's and the packager's pictures, one name a line,
// and names on the error stream each one that FOLDER lacks.
// kzcontent-make --data DESCRIPTION FOLDER: writes the game's data files
// that the description holds into FOLDER (kzdatafile.h gives the format;
// --data-help lists the fields).
// Exit status 0 when every file was written (or none is missing), 1
// otherwise, 2 for bad usage.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kzcontent.h"
#include "kzdatafile.h"

namespace {

// The engine's errors and warnings go to the standard error stream, so
// that a file that was not written says why.
void printMessage(RwDebugType type, const RwChar *text) {
    if (type == rwDEBUGERROR || type == rwDEBUGASSERT) std::fprintf(stderr, "%s\n", text);
}

// The files asked for: every one, those named after the folder, or with
// --game the game folder's own.
struct Wanted {
    bool game = false;
    int argc = 0;
    char **argv = nullptr;

    bool operator()(const char *fileName, bool gameFile) const {
        if (game) return gameFile;
        if (argc == 2) return true;
        for (int a = 2; a < argc; ++a) {
            if (std::filesystem::path(argv[a]) == fileName) return true;
        }
        return false;
    }
};

// Makes one row, saying which file it wrote or that it failed.
int makeRow(const char *folder, const char *fileName, bool made) {
    if (made) {
        std::printf("%s/%s\n", folder, fileName);
        return 0;
    }
    std::fprintf(stderr, "kzcontent-make: %s/%s was not written\n", folder, fileName);
    return 1;
}

int check(const char *folder) {
    for (const std::string &name : kzGameFileNames(folder)) std::printf("%s\n", name.c_str());
    for (const std::string &name : kzProgramFileNames()) std::printf("%s\n", name.c_str());
    int missing = 0;
    for (const std::string &name : kzGameContentMissing(folder)) {
        std::fprintf(stderr, "kzcontent-make: missing %s/%s\n", folder, name.c_str());
        ++missing;
    }
    for (const std::string &name : kzProgramFileNames()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / name, error)) continue;
        std::fprintf(stderr, "kzcontent-make: missing %s/%s\n", folder, name.c_str());
        ++missing;
    }
    return missing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "--data-help") {
        std::fputs(kzDataFieldHelp().c_str(), stdout);
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--data") {
        if (argc != 4) {
            std::fprintf(stderr, "usage: kzcontent-make --data DESCRIPTION FOLDER\n");
            return 2;
        }
        std::string error;
        if (!kzDataMake(argv[2], argv[3], &error)) {
            std::fprintf(stderr, "kzcontent-make: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
    Wanted wanted;
    if (argc == 3 && std::strcmp(argv[1], "--game") == 0) {
        wanted.game = true;
        ++argv;
        --argc;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: kzcontent-make FOLDER [FILE...] | kzcontent-make --game FOLDER\n"
                     "       kzcontent-make --check FOLDER | kzcontent-make --data DESCRIPTION FOLDER\n");
        return 2;
    }
    wanted.argc = argc;
    wanted.argv = argv;
    const char *folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "kzcontent-make: cannot create %s: %s\n", folder,
                     error.message().c_str());
        return 1;
    }
    if (!kzContentEngineStart()) {
        std::fprintf(stderr, "kzcontent-make: the engine did not start\n");
        return 1;
    }
    const RwDebugHandler oldHandler = RwDebugSetHandler(printMessage);
    int status = 0;
    RwInt32 count = 0;
    const KzContentItem *table = kzContentTable(&count);
    const std::vector<std::string> programFiles = kzProgramFileNames();
    for (RwInt32 i = 0; i < count; ++i) {
        const bool programFile =
            std::find(programFiles.begin(), programFiles.end(), table[i].fileName) != programFiles.end();
        if (!wanted(table[i].fileName, programFile)) continue;
        status |= makeRow(folder, table[i].fileName, kzContentMake(folder, table[i].fileName) != FALSE);
    }
    for (const KzGameItem &item : kzGameContentTable()) {
        if (!wanted(item.fileName.c_str(), true)) continue;
        status |= makeRow(folder, item.fileName.c_str(), kzGameContentMake(folder, item.fileName.c_str()) != FALSE);
    }
    RwDebugSetHandler(oldHandler);
    kzContentEngineStop();
    return status;
}
