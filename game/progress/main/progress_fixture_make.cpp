// Writes the shared saved-progress fixture through the codec:
//   kzprogress-fixture OUT_FILE
#include <cstdio>

#include "progress_fixture.h"

// Encodes the fixture record and writes it to the given path, returning 2 for a wrong argument
// count and 1 when opening, writing or closing fails.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_FILE\n", argv[0]);
        return 2;
    }
    ProgressRecord record;
    ProgressFixtureRecord(&record);
    uint8_t bytes[kProgressFileSize];
    ProgressEncode(&record, bytes);
    FILE *f = std::fopen(argv[1], "wb");
    if (f == nullptr) return 1;
    const bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    // fclose comes first so the file is closed even after a short write; it also reports buffered
    // bytes that could not be flushed.
    return std::fclose(f) == 0 && written ? 0 : 1;
}
