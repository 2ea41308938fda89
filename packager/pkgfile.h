// Whole-file reads and writes of the packager's tools.
#pragma once

#include <stdint.h>

#include <vector>

// Reads the whole file; false when it does not open or cannot be read.
bool PkgReadFile(const char *path, std::vector<uint8_t> *bytes);

// True when the file opens for reading.
bool PkgFileExists(const char *path);

// Appends a little-endian u32.
void PkgAppendU32(std::vector<uint8_t> &out, uint32_t v);
