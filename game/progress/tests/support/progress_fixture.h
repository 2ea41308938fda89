// The shared saved-progress fixture: the record behind the committed file
// tests/data/VXLData.tad, and where that file and what is expected from it
// live. The launcher's tests and scenarios read the same files.
#pragma once

#include <string>
#include <vector>

#include "progress.h"

// Fills `record` with the fixture: five used entries in the order of first
// victory, entry 2 a gap (never filled), names with a blank and of exactly
// 16 characters, last times on entries 0 and 3 only.
void ProgressFixtureRecord(ProgressRecord *record);

// The fixture's folder (the committed files).
std::string ProgressFixtureDir();

// A file's whole contents; empty when it cannot be read.
std::vector<uint8_t> ProgressReadFile(const std::string &path);
