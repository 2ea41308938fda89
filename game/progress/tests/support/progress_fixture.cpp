/*
 * Builds the fixture record in memory and reads committed files back as bytes, so that tests can
 * compare the two. The folder comes from a macro that the build has to define.
 */
#include "progress_fixture.h"

#include <cstdio>
#include <cstring>

namespace {

// The last score and last winner are set equal to the best ones; only the times can differ.
void setEntry(ResultEntry *e, int32_t id, const char *name, float best, float last, uint32_t bestScore,
              int32_t beatenBy, uint32_t hasLast) {
    e->characterId = id;
    e->bestTime = best;
    e->lastTime = last;
    e->bestScore = bestScore;
    e->lastScore = bestScore;
    e->beatenBy = beatenBy;
    e->lastBeatenBy = beatenBy;
    e->hasLastTime = hasLast;
    std::memset(e->characterName, 0, sizeof e->characterName);
    // Copies without the terminator, so `name` may have at most 16 characters; a shorter one ends
    // in the zeros set above.
    std::memcpy(e->characterName, name, std::strlen(name));
}

}  // namespace

void ProgressFixtureRecord(ProgressRecord *record) {
    // Also leaves the gap at entry 2 and the unused entries 5 to 24 zeroed, as the bytewise
    // comparisons expect.
    std::memset(record, 0, sizeof *record);
    record->totalPlayTime = 12345678.0f;  // 34h17m36.78s
    record->runPlayTime = 234567.0f;
    record->longestRun = 345678.0f;
    record->entryCount = 5;
    ResultEntry *e = record->entries;
    setEntry(&e[0], 0, "Max Power", 45678.25f, 50000.5f, 0x0402, 1, 1);
    setEntry(&e[1], 3, "Anna", 12345.5f, 12400.0f, 0x0603, 0, 0);
    // e[2] stays a gap: bestTime 0.
    setEntry(&e[3], 20, "Bartholomew-Crux", 750708.0f, 800000.0f, 0x0600, 0, 1);
    setEntry(&e[4], 12, "Lyra", 99.75f, 99.75f, 0x0609, 3, 0);
}

std::string ProgressFixtureDir() { return std::string(KZ_PROGRESS_FIXTURE_DIR); }

std::vector<uint8_t> ProgressReadFile(const std::string &path) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    // The caller cannot tell a missing file from an empty one.
    if (f == nullptr) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}
