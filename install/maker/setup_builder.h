// Writes setup scripts from a description, for the tests and the Windows
// scenarios (the authoring tool lies outside the system). The record is set
// by stored offset, independently of the program's reader.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SetupScriptDraft {
    std::vector<uint8_t> block[8];   // blocks 1 to 8; block 5 is built from pageTexts when they are given
    std::vector<std::string> pageTexts;
    uint8_t record[3240] = {};
    // Pool items by name (see SetupPoolNames); a missing name is written as
    // its default text.
    std::map<std::string, std::string> pool;
    std::vector<std::string> shortcuts[5];  // the record's counts follow these
    std::vector<std::string> cabinets;      // the record's count follows this
    size_t poolCut = 0;                     // bytes cut from the pool's end
    // Block 4 from its four pictures when any is given (background BMP 1
    // and 2, picture 1 and 2), the record's sizes following them.
    std::vector<uint8_t> pictures[4];
    // Sources of the file list whose installed copy stays when it is
    // already there ("data\\P0*.TAD"; '*' and '?' stop at a backslash,
    // letters compared without regard to case): given per-file mode 2
    // when the script is built, whichever order made the list.
    std::vector<std::string> keep;

    void set32(uint32_t offset, uint32_t v);
    void setText(uint32_t offset, const std::string &t, uint32_t width = 260);
};

// The pool's item names in stored order, e.g. "program", "files",
// "title1".."title7", "caption0".."caption19", "text0".."text19" (the
// optional message 20 after the cabinet names is not among them).
const std::vector<std::string> &SetupPoolNames();
// The pool as stored.
std::vector<uint8_t> SetupBuildPool(SetupScriptDraft draft);
// The whole script.
std::vector<uint8_t> SetupBuildScript(SetupScriptDraft draft);
// Reads a description (one order a line, see the definition) into draft.
// Answers an error text, "" when every line was understood.
std::string SetupParseDraft(const std::string &text, SetupScriptDraft *draft);
// What the orders of a description are, and the pool's names.
std::string SetupDraftHelp();
