// The stub installer's writing of its files, kept apart from the system so
// that every failure path can be tried: the control INI file and the
// unpacked files go through a table of file functions, and each counts as
// written only when all of its bytes went out and its file closed cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file functions the stub writes through; the program fills them from
// the system, tests fail them where they choose. Every entry must be set.
struct SetupStubFiles {
    // Opens path for writing, made new or emptied; NULL when it cannot.
    void *(*create)(const char *path);
    // Writes size bytes to file; answers how many went out (fewer than
    // size when the write failed, as on a full drive).
    size_t (*write)(void *file, const uint8_t *data, size_t size);
    // Closes file; false when the system reports a failed close, after
    // which what was written may be lost.
    bool (*close)(void *file);
    // Copies the file from over to, replacing it; false when it failed,
    // which may leave a part of to.
    bool (*copy)(const char *from, const char *to);
    // Deletes path; false when it is not there or cannot go.
    bool (*remove)(const char *path);
};

// One file of the payload: a plain file name and its bytes.
struct SetupStubEntry {
    std::string name;
    const uint8_t *data;
    size_t size;
};

// The control INI file's name in the stub's folder.
extern const char kSetupStubControlName[];

// Writes data to path: true when the file was made, every byte written
// and the file closed cleanly.
bool SetupStubWriteWhole(const SetupStubFiles *io, const std::string &path, const uint8_t *data, size_t size);

// Writes the control INI file into folder (its path with a trailing
// backslash; section ZTRTP, ExePath = exeFolder, TempDir = folder), then
// every entry under its name: true when each was written whole, false at
// the first that was not (what was written stays for the caller to remove).
bool SetupStubUnpack(const SetupStubFiles *io, const std::string &folder, const std::string &exeFolder,
                     const std::vector<SetupStubEntry> &entries);

// Leaves a copy of the program self at copy; a copy that failed is
// deleted, as a part of one would only hold a drive that is full already.
// True when the whole copy stays.
bool SetupStubLeaveCopy(const SetupStubFiles *io, const char *self, const char *copy);
