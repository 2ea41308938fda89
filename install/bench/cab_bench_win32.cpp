// Extraction of one cabinet two ways in the same run, the cabinet library
// alone and the setup program's extraction, each into a fresh folder:
//   cab-bench CABINET WORKFOLDER [ROUNDS]
// The bare run is FDICopy with callbacks that only open, write and close;
// the setup run is CabExtract as an installation calls it. Prints both times
// (the best of ROUNDS, default 1) and their ratio. scripts/bench-cab makes
// the cabinet and runs this under Wine.
#include <windows.h>
#include <fcntl.h>
#include <fdi.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "setup_win32.h"

namespace {

std::string gBareFolder;
long gBareFiles = 0;

FNALLOC(bareAlloc) { return malloc(cb); }
FNFREE(bareFree) { free(pv); }
FNOPEN(bareOpen) { return _open(pszFile, oflag, pmode); }
FNREAD(bareRead) { return static_cast<UINT>(_read(static_cast<int>(hf), pv, cb)); }
FNWRITE(bareWrite) { return static_cast<UINT>(_write(static_cast<int>(hf), pv, cb)); }
FNCLOSE(bareClose) { return _close(static_cast<int>(hf)); }
FNSEEK(bareSeek) { return _lseek(static_cast<int>(hf), dist, seektype); }

FNFDINOTIFY(bareNotify) {
    if (fdint == fdintCOPY_FILE) {
        std::string target = gBareFolder + "\\" + pfdin->psz1;
        return _open(target.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    }
    if (fdint == fdintCLOSE_FILE_INFO) {
        _close(static_cast<int>(pfdin->hf));
        ++gBareFiles;
        return 1;
    }
    return 0;
}

bool bareExtract(const std::string &path) {
    ERF erf{};
    HFDI fdi = FDICreate(bareAlloc, bareFree, bareOpen, bareRead, bareWrite, bareClose, bareSeek, cpu80386, &erf);
    if (fdi == nullptr) return false;
    size_t cut = path.find_last_of('\\');
    std::string name = path.substr(cut + 1), folder = path.substr(0, cut + 1);
    BOOL ok = FDICopy(fdi, &name[0], &folder[0], 0, bareNotify, nullptr, nullptr);
    FDIDestroy(fdi);
    return ok != FALSE;
}

double seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Times one run of extract into a new folder named for the run.
template <class Extract> double timed(const std::string &folder, Extract extract) {
    CreateDirectoryA(folder.c_str(), nullptr);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    bool ok = extract(folder);
    QueryPerformanceCounter(&b);
    if (!ok) {
        fprintf(stderr, "extraction into %s failed\n", folder.c_str());
        exit(1);
    }
    return seconds(a, b);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: cab-bench CABINET WORKFOLDER [ROUNDS]\n");
        return 2;
    }
    std::string cab = argv[1], work = argv[2];
    int rounds = argc > 3 ? atoi(argv[3]) : 1;
    // Messages (none are expected) answer themselves.
    gSetupMessageHook = [](int32_t number, const char *argument, std::string *) {
        fprintf(stderr, "message %d %s\n", static_cast<int>(number), argument != nullptr ? argument : "");
        return IDCANCEL;
    };
    CreateDirectoryA(work.c_str(), nullptr);
    double bare = 1e30, setup = 1e30;
    for (int r = 0; r < rounds; ++r) {
        std::string n = std::to_string(r);
        bare = std::min(bare, timed(work + "\\bare" + n, [&](const std::string &f) {
            gBareFolder = f;
            return bareExtract(cab);
        }));
        setup = std::min(setup, timed(work + "\\setup" + n, [&](const std::string &f) {
            gSetup.folders.temp = f;
            return CabExtract(cab) == 1;
        }));
    }
    printf("files=%ld\nbare=%.3f s\nsetup=%.3f s\nratio=%.2f\n", gBareFiles / rounds, bare, setup, setup / bare);
    return 0;
}
