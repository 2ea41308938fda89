// Prints what the launcher shows and sends for a saved-progress file, so
// that scenarios can compare the Windows program with the portable core:
//   kzlauncher-expect PROGRESS_FILE [--base TEXT] [--tp TEXT] [--userid N] [--lang N]
// Output: "[1003]" and the beaten list, "[1002 row R]" and the details of
// each row, "[1005]" and the totals, "[address]" and the address. A file
// the launcher refuses prints "[refused]" and exits with 3.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher.h"

namespace {

std::vector<uint8_t> readWhole(const char *path) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

int usage(const char *self) {
    std::fprintf(stderr, "usage: %s PROGRESS_FILE [--base TEXT] [--tp TEXT] [--userid N] [--lang N]\n", self);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage(argv[0]);
    HiscoreSettings settings = {HiscoreDefaultBase(), HiscoreDefaultTp(), -1, 0};
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return usage(argv[0]);
        if (std::strcmp(argv[i], "--base") == 0) settings.base = argv[i + 1];
        else if (std::strcmp(argv[i], "--tp") == 0) settings.tp = argv[i + 1];
        else if (std::strcmp(argv[i], "--userid") == 0) settings.userid = (int32_t)std::strtoll(argv[i + 1], nullptr, 0);
        else if (std::strcmp(argv[i], "--lang") == 0) settings.lang = (int32_t)std::strtol(argv[i + 1], nullptr, 0);
        else return usage(argv[0]);
    }
    const std::vector<uint8_t> bytes = readWhole(argv[1]);
    ProgressRecord record;
    if (!ProgressDecode(bytes.data(), bytes.size(), &record)) {
        std::printf("[refused]\n");
        return 3;
    }
    ResultsView view;
    ResultsBuild(&record, &view);
    ResultsRow rows[kProgressEntryCount];
    const int32_t count = ResultsListRows(&record, &view, rows);
    std::printf("[1003]\n");
    for (int32_t r = 0; r < count; ++r) std::printf("%s\n", rows[r]);
    for (int32_t r = 0; r < view.beatenCount; ++r) {
        ResultsRow details[kResultsDetailRows];
        const int32_t n = ResultsDetailRows(&record, ResultsEntryForRow(&view, r), details);
        std::printf("[1002 row %d]\n", (int)r);
        for (int32_t i = 0; i < n; ++i) std::printf("%s\n", details[i]);
    }
    ResultsRow totals[kResultsTotalRows];
    ResultsTotalRows(&record, &view, totals);
    std::printf("[1005]\n");
    for (const ResultsRow &row : totals) std::printf("%s\n", row);
    static HiscoreText address;
    HiscoreBuildAddress(&settings, &record, &view, &address, nullptr, nullptr);
    std::printf("[address]\n%s\n", address.text);
    return 0;
}
