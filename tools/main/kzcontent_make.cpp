// kzcontent-make FOLDER [FILE...]: writes the game's sample content (every
// file of the content table, or the ones named) into FOLDER, creating it.
// Exit status 0 when every file was written, 1 otherwise, 2 for bad usage.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "kzcontent.h"

namespace {

// The engine's errors and warnings go to the standard error stream, so
// that a file that was not written says why.
void printMessage(RwDebugType type, const RwChar *text) {
    if (type == rwDEBUGERROR || type == rwDEBUGASSERT) std::fprintf(stderr, "%s\n", text);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kzcontent-make FOLDER [FILE...]\n");
        return 2;
    }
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
    for (RwInt32 i = 0; i < count; ++i) {
        bool wanted = argc == 2;
        for (int a = 2; a < argc && !wanted; ++a) {
            wanted = std::filesystem::path(argv[a]) == table[i].fileName;
        }
        if (!wanted) continue;
        if (kzContentMake(folder, table[i].fileName)) {
            std::printf("%s/%s\n", folder, table[i].fileName);
        } else {
            std::fprintf(stderr, "kzcontent-make: %s/%s was not written\n", folder,
                         table[i].fileName);
            status = 1;
        }
    }
    RwDebugSetHandler(oldHandler);
    kzContentEngineStop();
    return status;
}
