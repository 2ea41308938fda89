// Extraction of one cabinet two ways in the same run, the cabinet library
// alone and the setup program's extraction, each into a fresh folder:
//   cab-bench CABINET WORKFOLDER [ROUNDS]
// The bare run is FDICopy with callbacks that only open, write and close;
// the setup run is CabExtract as an installation calls it. Then the copy
// run installs the members extracted by the setup run with SetupInstall, as
// a file list of one entry a member, and the plain copy run copies them with
// CopyFileA alone, the yardstick of the copy run. Prints the times (the best
// of ROUNDS, default 1) and the ratios of the setup program's runs to their
// yardsticks. scripts/bench-cab makes
// the cabinet and runs this under Wine.
#include <windows.h>
#include <fcntl.h>
#include <fdi.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup_builder.h"

#include "setup_win32.h"

namespace {

std::string gBareFolder;
long gBareFiles = 0;
std::vector<std::string> gNames;  // the members, from the first run
bool gCollectNames = true;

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
        if (gCollectNames) gNames.push_back(pfdin->psz1);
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

// A script whose file list copies every member from the temp folder into
// folder.
bool installScript(const std::string &folder) {
    SetupScriptDraft draft;
    draft.set32(2600, 1);  // sources already in the temp folder
    std::string files;
    for (const std::string &name : gNames) files += name + ";" + folder + "\\" + name + "|";
    draft.pool["files"] = files;
    std::vector<uint8_t> bytes = SetupBuildScript(draft);
    return SetupScriptParse(bytes.data(), bytes.size(), &gSetup.script);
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
    double bare = 1e30, setup = 1e30, copy = 1e30, plain = 1e30;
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
        gCollectNames = false;
        if (r == 0 && !installScript(work + "\\install0")) {
            fprintf(stderr, "script refused\n");
            return 1;
        }
        // The file list names install0; each round's copy goes there anew.
        std::string target = work + "\\install0";
        RemoveDirectoryA(target.c_str());
        for (const std::string &name : gNames) DeleteFileA((target + "\\" + name).c_str());
        RemoveDirectoryA(target.c_str());
        copy = std::min(copy, timed(target, [&](const std::string &) { return SetupInstall() == 1; }));
        plain = std::min(plain, timed(work + "\\plain" + n, [&](const std::string &f) {
            for (const std::string &name : gNames)
                if (!CopyFileA(SetupJoin(gSetup.folders.temp, name.c_str()).c_str(), (f + "\\" + name).c_str(), FALSE))
                    return false;
            return true;
        }));
    }
    printf("files=%ld\nbare=%.3f s\nsetup=%.3f s\nratio=%.2f\nplain-copy=%.3f s\ncopy=%.3f s\ncopy-ratio=%.2f\n",
           gBareFiles / rounds, bare, setup, setup / bare, plain, copy, copy / plain);
    return 0;
}
