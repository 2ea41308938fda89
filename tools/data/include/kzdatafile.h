// The data writer of the sample-content tool: a readable description of
// characters, courts, pre-match layouts and texts turned into the game's
// data files P0nnn.TAD, Cnn.TAD, ADnnn.DAT and Language.TAD, big-endian
// with scaled integers, as the game's loaders read them.
//
// Description: "#" starts a comment; a file is a block from a head line to
// "end":
//   character N ... end    -> P0NNN.TAD (N 0..999)
//   court N ... end        -> CNN.TAD (N 0..99)
//   layout N ... end       -> ADNNN.DAT (N 0..999)
//   texts ... end          -> Language.TAD
// Inside a block each line is a field name and its values: numbers as the
// game holds them (the writer scales them, rounding to the nearest stored
// step), texts in double quotes as UTF-8 (\" and \\ escape), "yes"/"no"
// for flags. In the texts block, "at" lines say where the game shows an
// entry: at ENTRY SCREEN X Y HEIGHT MAXIMUM-WIDTH "what stands beside it",
// the text's centre, its glyph height and the width it must keep within. Fields left out are 0 as the game reads them. kzDataFieldHelp
// lists every field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KzDataFile {
    std::string name;            // e.g. "P0007.TAD"
    std::vector<uint8_t> bytes;
};

// Parses `text` into files in the order of their blocks: true, or false
// with "line N: what is wrong" in *error and no files.
bool kzDataParse(const std::string &text, std::vector<KzDataFile> *files, std::string *error);

// Where the game shows a text entry (an "at" line of the texts block).
struct KzTextUse {
    int entry;
    std::string screen;
    float x, y;        // centre, fractions of the screen
    float height;      // the glyph scale the screen asks for
    float maxWidth;    // the room the text has at that scale
    std::string beside;
    int line;          // of the description
};

// The "at" lines of `text` in order: true, or false as kzDataParse.
bool kzDataTextUses(const std::string &text, std::vector<KzTextUse> *uses, std::string *error);

// Writes each file into `folder` (made when missing): true, or false with
// the reason in *error.
bool kzDataWriteFolder(const std::vector<KzDataFile> &files, const std::string &folder, std::string *error);

// Reads the description file `path` and writes its files into `folder`.
bool kzDataMake(const std::string &path, const std::string &folder, std::string *error);

// One text of UTF-8 converted to the game's 8-bit set (Windows-1252):
// true, or false with the first character that has no code or that the
// game's glyph map does not draw in *bad (its UTF-8 bytes).
bool kzDataToGameText(const std::string &utf8, std::string *out, std::string *bad);

// Every block kind and field with its values, one per line.
std::string kzDataFieldHelp(void);
