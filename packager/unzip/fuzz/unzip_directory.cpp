// Loads an archive's directory from the fuzzer's bytes and runs every query
// over it: counts, the member walk with each naming option, information by
// index at and past the ends, matching and the comment.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <random>
#include <string>

#include "tzunzip.h"

namespace {

// Cancels every prompt that can be cancelled, so that disk loops end.
int answerCarefully(int type, int style, int, int, char *, char *, void *) {
    if (type == 13) return 0;
    switch (style & 0xF) {
    case 0: return 1;
    case 2: return 3;
    case 4: return 7;
    default: return 2;
    }
}

std::string archivePath() {
    std::string name = "unzip_directory_fuzz_" + std::to_string(std::random_device{}()) + ".zip";
    return (std::filesystem::temp_directory_path() / name).string();
}

void run(UNZIPCMDSTRUCT *c, int function) {
    c->Function = function;
    UnzipCommand(c);
}

void queries(const std::string &path, uint16_t options) {
    static char spec1[] = "*.*";
    static char spec2[] = "\"a b\\*.TXT\" docs\\ *.? readme";
    UNZIPZINFO info;
    char comment[300];
    UNZIPCMDSTRUCT c;
    PkgUnzipCmdInit(&c);
    std::string p = path;
    c.lpszZIPFile = &p[0];
    c.lpMessageDisplay = answerCarefully;
    c.wUnzipSubOptions = options;
    c.zInfo = &info;
    run(&c, UNZIP_MEMBERCOUNT);
    int32_t total = c.returnCount;
    for (int i = 0; i < 70000; ++i) {
        c.Function = UNZIP_NEXTMEMBERINFO;
        if (UnzipCommand(&c) != 0) break;
    }
    for (int32_t index : {0, 1, total / 2, total - 1, total, -1}) {
        c.index = index;
        run(&c, UNZIP_MEMBERINFOBYINDEX);
    }
    c.index = -1;
    c.lpszFilespec = spec1;
    run(&c, UNZIP_MATCHCOUNT);
    c.lpszFilespec = spec2;
    c.recurseFlag = 0;
    c.noDirectoryItemsFlag = 0;
    run(&c, UNZIP_MATCHCOUNT);
    run(&c, UNZIP_NEXTMATCHINFO);
    run(&c, UNZIP_COMMENTLENGTH);
    c.lpszReturnString = comment;
    c.returnCount = sizeof comment;
    run(&c, UNZIP_COMMENTTEXT);
}

// The archive file of this process, removed at exit.
struct ScratchArchive {
    std::string path = archivePath();
    ~ScratchArchive() { remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const ScratchArchive scratch;
    const std::string &path = scratch.path;
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    UnzipProcessAttach(nullptr);
    // A fresh context per input: the engine keeps a directory for as long as
    // the file's name, size and time stay the same.
    for (uint16_t options : {0, UNZIP_OPT_SKIPLONG, UNZIP_OPT_SHORTNAMES | UNZIP_OPT_REMOVABLE}) {
        UnzipThreadAttach();
        queries(path, options);
        UnzipThreadDetach();
    }
    return 0;
}
