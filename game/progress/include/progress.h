// The saved-progress file "data\VXLData.tad": the game writes it, the
// launcher reads it. Both go through this one codec, so the byte image
// cannot drift between writer and reader: 1220 bytes, little-endian, each
// field at a fixed offset, the last four bytes a checksum of the rest.
#pragma once

#include <cstddef>
#include <cstdint>

enum : size_t {
    kProgressFileSize = 1220,     // the whole file
    kProgressRecordSize = 1216,   // the bytes the checksum covers
    kProgressEntryCount = 25,
    kProgressEntrySize = 48,
    kProgressNameSize = 16,       // a name of 16 characters has no terminator
};

// One character beaten in the story, in the order of first victory.
struct ResultEntry {
    int32_t characterId;
    float bestTime;       // centiseconds; 0 = entry never filled
    float lastTime;       // centiseconds
    uint32_t bestScore;   // player 0's games in bits 8-15, player 1's in bits 0-7
    uint32_t lastScore;
    int32_t beatenBy;     // entry index of the player character of the best win
    int32_t lastBeatenBy;
    uint32_t hasLastTime; // 1 = beaten during the current run
    char characterName[kProgressNameSize];  // zero-terminated only when shorter
};

// The record as the game keeps it in memory: the first 1216 bytes of the file.
struct ProgressRecord {
    float totalPlayTime;  // centiseconds over all runs
    float runPlayTime;
    float longestRun;
    uint32_t entryCount;
    ResultEntry entries[kProgressEntryCount];
};

// Writes the record's 1216-byte image and the checksum into `out`
// (kProgressFileSize bytes).
void ProgressEncode(const ProgressRecord *record, uint8_t *out);

// Reads a whole file's bytes. True only when `size` is exactly
// kProgressFileSize and the stored checksum matches; `record` is then
// filled, otherwise it is left zeroed.
bool ProgressDecode(const uint8_t *bytes, size_t size, ProgressRecord *record);

// The checksum of a record: the byte sum of its 1216-byte image, each byte
// 0..255, wrapping in 32 bits, XOR 0xC0C0C0C4.
uint32_t SaveChecksum(const ProgressRecord *record);

// The same rule over an image already in bytes (kProgressRecordSize bytes).
uint32_t ProgressChecksumBytes(const uint8_t *image);

// Copies an entry's name, at most 16 characters, into `out` and
// terminates it (out holds kProgressNameSize + 1 bytes).
void ProgressEntryName(const ResultEntry *entry, char *out);
