// Reading the shared fixture's expectations.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "launcher.h"
#include "progress_fixture.h"

// The settings VXLData.address.txt was made with.
inline HiscoreSettings fixtureSettings() {
    return HiscoreSettings{"http://scores.test/grab.pl?", "http://scores.test/hiscores", 77, 0};
}

inline ProgressRecord fixtureRecord() {
    ProgressRecord record;
    ProgressFixtureRecord(&record);
    return record;
}

// Sections of VXLData.rows.txt: "[1003]" -> its rows, and so on.
inline std::map<std::string, std::vector<std::string>> fixtureRows() {
    // A heading is stored whole as its key, brackets included, so lookups must spell "[1003]".
    // Every other line counts as a row, even an empty one. A file that cannot be opened gives an
    // empty map rather than an error.
    std::map<std::string, std::vector<std::string>> sections;
    std::ifstream in(ProgressFixtureDir() + "/VXLData.rows.txt");
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') current = line;
        else sections[current].push_back(line);
    }
    return sections;
}

inline std::string fixtureAddress() {
    std::ifstream in(ProgressFixtureDir() + "/VXLData.address.txt");
    // Stays empty when the file cannot be opened.
    std::string line;
    std::getline(in, line);
    return line;
}

inline std::vector<std::string> rowsOf(const ResultsRow *rows, int32_t count) {
    // Each row becomes a string that ends at its NUL. A count of 0 gives an empty vector.
    return std::vector<std::string>(rows, rows + count);
}
