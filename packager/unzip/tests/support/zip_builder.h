// Small zip archives made in memory for the engine's tests: stored members
// with any name, flags and attributes, and end records with any disk
// numbers, counts and comment, so that damaged and unusual archives are easy
// to state.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Appends a little-endian 16- or 32-bit field.
void ZipPut16(std::vector<uint8_t> &out, unsigned v);
void ZipPut32(std::vector<uint8_t> &out, uint32_t v);

struct ZipMember {
    ZipMember(std::string n = "", std::string d = "") : name(std::move(n)), data(std::move(d)) {}
    std::string name;
    std::string data;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0x6C21;  // 13:33:02
    uint16_t date = 0x5A8F;  // 15 April 2025
    uint32_t externalAttr = 0x20;
    uint16_t diskStart = 0;
    std::string extra;
    std::string comment;
};

struct ZipLayout {
    std::string comment;
    int thisDisk = 0;
    int startDisk = 0;
    int entriesHere = -1;      // -1: the number of members
    int totalEntries = -1;     // -1: the number of members
    int commentLength = -1;    // -1: the comment's length
    std::string tail;          // bytes after the comment that the record does not count
    bool endRecord = true;
};

// The archive's bytes: local headers with data, central directory, end record.
std::vector<uint8_t> ZipBuild(const std::vector<ZipMember> &members, const ZipLayout &layout = ZipLayout());

// A fresh empty folder for one test; removed by ZipTestFolderRemove.
std::string ZipTestFolder();
void ZipTestFolderRemove(const std::string &folder);

// Writes bytes to a file; true on success.
bool ZipWriteFile(const std::string &path, const std::vector<uint8_t> &bytes);
// Reads a whole file ("" when missing).
std::string ZipReadFile(const std::string &path);
#ifdef KZ_SOURCE_DIR
// Path of a committed fixture under tests/data.
inline std::string ZipFixture(const char *name) { return std::string(KZ_SOURCE_DIR) + "/tests/data/" + name; }
#endif
