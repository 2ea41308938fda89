// Loading a 10,000-entry central directory and counting matches over it.
#include <benchmark/benchmark.h>

#include <string>

#include "tzunzip.h"
#include "zip_builder.h"

namespace {

struct BigArchive {
    std::string folder = ZipTestFolder();
    std::string path = folder + "/big.zip";
    BigArchive() {
        std::vector<ZipMember> members;
        for (int i = 0; i < 10000; ++i) {
            std::string dir = "dir" + std::to_string(i % 50) + "/";
            members.push_back({dir + "member" + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".dat"), "x"});
        }
        ZipWriteFile(path, ZipBuild(members));
    }
    ~BigArchive() { ZipTestFolderRemove(folder); }
};

const BigArchive &big() {
    static const BigArchive archive;
    return archive;
}

UNZIPCMDSTRUCT command(int function, std::string &path) {
    UNZIPCMDSTRUCT c;
    PkgUnzipCmdInit(&c);
    c.Function = function;
    c.lpszZIPFile = &path[0];
    c.quietFlag = 1;
    return c;
}

// A fresh thread context each round, so the directory is read from the file.
void BM_LoadDirectory(benchmark::State &state) {
    std::string path = big().path;
    UnzipProcessAttach(nullptr);
    UNZIPZINFO info;
    for (auto _ : state) {
        UnzipThreadAttach();
        UNZIPCMDSTRUCT c = command(UNZIP_MEMBERINFOBYINDEX, path);
        c.zInfo = &info;
        c.index = 9999;
        if (UnzipCommand(&c) != 0 || info.wIndex != 9999) state.SkipWithError("load failed");
        UnzipThreadDetach();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LoadDirectory)->Unit(benchmark::kMillisecond);

// Match count over the loaded directory.
void BM_MatchCount(benchmark::State &state) {
    std::string path = big().path;
    std::string filespec = state.range(0) == 0 ? "*.txt" : "dir7\\*.dat \"dir9\\member9.txt\" *1.*";
    UnzipProcessAttach(nullptr);
    UnzipThreadAttach();
    for (auto _ : state) {
        UNZIPCMDSTRUCT c = command(UNZIP_MATCHCOUNT, path);
        c.lpszFilespec = &filespec[0];
        if (UnzipCommand(&c) != 0) state.SkipWithError("match count failed");
        benchmark::DoNotOptimize(c.returnCount);
    }
    UnzipThreadDetach();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_MatchCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// main() comes from the library's other benchmark file (one program per library).
