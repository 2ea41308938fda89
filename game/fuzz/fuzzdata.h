// What the data fuzz targets share: one scratch folder per process that is
// the current folder, with a "data" folder emptied before every input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "gamedata.h"

namespace fuzzdata {

inline void freshDataFolder() {
    static bool made = false;
    if (!made) {
        // A folder no other process has: made here, or another name tried.
        std::random_device random;
        std::filesystem::path dir;
        do {
            dir = std::filesystem::temp_directory_path() / ("kzgame-fuzz-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(dir));
        std::filesystem::current_path(dir);
        static const std::filesystem::path kept = dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path(kept.parent_path(), ignored);
            std::filesystem::remove_all(kept, ignored);
        });
        GWFileInit();
        made = true;
    }
    std::error_code ignored;
    std::filesystem::remove_all("data", ignored);
    std::filesystem::create_directories("data");
}

inline void writeFile(const std::string &name, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(("data/" + name).c_str(), "wb");
    if (f == nullptr) return;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A string field of `size` bytes holds a terminator.
inline bool terminated(const RwChar *text, size_t size) {
    for (size_t i = 0; i < size; i++) {
        if (text[i] == '\0') return true;
    }
    return false;
}

}  // namespace fuzzdata
