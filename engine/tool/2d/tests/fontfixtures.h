// Font fixtures made on the spot: a folder of metrics files and the glyph
// images they name, written with the engine's BMP writer. Shared by the
// font tests and the metrics-file fuzz target; the engine must be up.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "rwcore.h"

namespace kzfont {

// A METRICS1 font on "glyphs.bmp" (32 x 16) with 16-pixel glyphs: "a"
// (8 wide), "b" (10 wide) and the byte 0xE9 (8 wide), baseline 4.
inline const char metrics1[] =
    "METRICS1\n"
    "glyphs.bmp\n"
    "4\n"
    "97 0 0 8 16\n"
    "98 8 0 18 16\n"
    "0xE9 18 0 26 16\n";

// A METRICS2 font on "cells.bmp" (32 x 24) whose separator lines make two
// rows of two cells, 12 pixels high: "a" and "b", then "c" and "d".
inline const char metrics2[] =
    "METRICS2\n"
    "cells.bmp mcells.bmp\n"
    "3\n"
    "abcd\n";

// A METRICS3 outline "L", 0.7 wide.
inline const char metrics3[] =
    "METRICS3\n"
    "Outline\n"
    "'L'\n"
    "begin\n"
    "moveto 0.1 0\n"
    "lineto 0.1 1\n"
    "lineto 0.2 1\n"
    "lineto 0.2 0.1\n"
    "lineto 0.6 0.1\n"
    "lineto 0.6 0\n"
    "closepath\n"
    "moveto 0.7 0\n"
    "end\n";

// Cell atlas geometry.
const RwInt32 cellsWidth = 32;
const RwInt32 cellsHeight = 24;
const RwInt32 cellHeight = 12;
const RwInt32 cellSeparators[] = {0, 10, 20, 21};

// A folder of its own below the system's temporary folder (a random part
// keeps runs side by side apart), with a trailing separator.
inline std::string MakeFolder(const std::string &tag) {
    std::random_device random;
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("kz-fonts-" + tag + "-" + std::to_string(random()));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    return dir.generic_string() + "/";
}

inline void RemoveFolder(const std::string &folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

inline bool WriteFile(const std::string &path, const void *bytes, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline bool WriteText(const std::string &folder, const std::string &name, const std::string &text) {
    return WriteFile(folder + name, text.data(), text.size());
}

// Writes a 32-bit image whose pixel (x, y) is `colour(x, y)` as a BMP.
template <typename ColourFn>
bool WriteImage(const std::string &path, RwInt32 width, RwInt32 height, ColourFn colour) {
    RwImage *image = RwImageCreate(width, height, 32);
    if (image == nullptr) return false;
    bool ok = RwImageAllocatePixels(image) != nullptr;
    for (RwInt32 y = 0; ok && y < height; y++) {
        RwRGBA *row = (RwRGBA *)(void *)(RwImageGetPixels(image) + (size_t)y * RwImageGetStride(image));
        for (RwInt32 x = 0; x < width; x++) row[x] = colour(x, y);
    }
    ok = ok && RwImageWriteBMP(image, path.c_str()) != nullptr;
    RwImageDestroy(image);
    return ok;
}

// The glyph images of the three fixtures in `folder`; BMP files become
// readable by name (a second registration is refused, and harmless).
inline bool WriteImages(const std::string &folder) {
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    const RwRGBA white = {255, 255, 255, 255};
    const RwRGBA black = {0, 0, 0, 255};
    const RwRGBA red = {255, 0, 0, 255};
    auto glyphs = [&](RwInt32 x, RwInt32 y) { return (x + y) % 3 == 0 ? white : black; };
    auto cells = [&](RwInt32 x, RwInt32 y) {
        if (y % cellHeight == 0) {
            for (RwInt32 s : cellSeparators) {
                if (x == s) return red;
            }
        }
        return white;
    };
    auto mask = [&](RwInt32 x, RwInt32) { return x % 2 == 0 ? white : black; };
    return WriteImage(folder + "glyphs.bmp", 32, 16, glyphs) &&
           WriteImage(folder + "mglyphs.bmp", 32, 16, mask) &&
           WriteImage(folder + "cells.bmp", cellsWidth, cellsHeight, cells) &&
           WriteImage(folder + "mcells.bmp", cellsWidth, cellsHeight, mask);
}

}  // namespace kzfont
