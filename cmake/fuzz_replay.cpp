// Replays a fuzz target's seed and regression corpus as an ordinary test, so
// that every input that once found a fault keeps being run by the suites.
// Compiled once for every replay program; each program names its corpus
// folder in kzFuzzCorpus (a file cmake writes for it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern const char kzFuzzCorpus[];

namespace {

std::vector<uint8_t> readWhole(const std::filesystem::path &p) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(p.string().c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

TEST(FuzzCorpus, EveryInputRunsToCompletion) {
    std::filesystem::path dir(kzFuzzCorpus);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "no corpus at " << dir;
    int count = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::vector<uint8_t> bytes = readWhole(entry.path());
        SCOPED_TRACE(entry.path().string());
        static const uint8_t kEmpty = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &kEmpty : bytes.data(), bytes.size());
        ++count;
    }
    EXPECT_GT(count, 0) << "empty corpus";
}

}  // namespace
