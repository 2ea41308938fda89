// The two key tables: window key messages' scan codes to the shell's key
// codes (characters of a UK keyboard, special keys from 0x80), and
// DirectInput codes to the input layer's GWUSRIKey codes.
#include <array>

#include "gwcore.h"

namespace {

struct KeyPair {
    RwUInt8 scanCode;
    RwUInt8 keyCode;
};

// Printable rows: the characters of consecutive scan codes from `first`.
struct KeyRow {
    RwUInt8 first;
    const char *characters;
};

constexpr KeyRow printableRows[] = {
    {0x02, "1234567890-="}, {0x10, "qwertyuiop[]"}, {0x1E, "asdfghjkl;'`"},
    {0x2B, "#"},           {0x2C, "zxcvbnm,./"},   {0x39, " "},
    {0x56, "\\"},
};

constexpr KeyPair specialKeys[] = {
    {0x01, 0x80},  // escape
    {0x57, 0x8B}, {0x58, 0x8C},  // F11, F12
    {0xD2, 0x8D}, {0xD3, 0x8E},  // insert, delete
    {0x47, 0x8F}, {0xC7, 0x8F},  // home
    {0xCF, 0x90}, {0xC9, 0x91}, {0xD1, 0x92},  // end, page up, page down
    {0xC8, 0x93}, {0xD0, 0x94}, {0xCB, 0x95}, {0xCD, 0x96},  // arrows
    {0x52, 0x97}, {0x53, 0x98}, {0x4F, 0x9A}, {0x49, 0x9B}, {0x51, 0x9C},  // keypad
    {0x48, 0x9D}, {0x50, 0x9E}, {0x4B, 0x9F}, {0x4D, 0xA0}, {0x4C, 0xA7},
    {0xB5, 0xA2}, {0x37, 0xA3}, {0x4A, 0xA4}, {0x4E, 0xA5}, {0x9C, 0xA6},
    {0x45, 0xA1}, {0xC5, 0xA1},  // num lock
    {0x0E, 0xA8}, {0x0F, 0xA9}, {0x3A, 0xAA}, {0x1C, 0xAB},  // backspace, tab, caps, enter
    {0x2A, 0xAC}, {0x36, 0xAD}, {0x1D, 0xAE}, {0x9D, 0xAF},  // shifts, controls
    {0x38, 0xB0}, {0xB8, 0xB1},  // alts
};

constexpr std::array<RwUInt32, 256> buildScanCodeTable() {
    std::array<RwUInt32, 256> table{};
    for (RwUInt32 &entry : table) entry = 0xFF;
    for (const KeyRow &row : printableRows) {
        for (int i = 0; row.characters[i] != '\0'; i++) {
            table[row.first + i] = (RwUInt8)row.characters[i];
        }
    }
    for (int f = 0; f < 10; f++) table[0x3B + f] = 0x81 + f;  // F1..F10
    for (const KeyPair &pair : specialKeys) table[pair.scanCode] = pair.keyCode;
    return table;
}

constexpr std::array<RwUInt32, 256> scanCodeTable = buildScanCodeTable();

// DirectInput codes of GWUSRIKey 100..112, in key order.
constexpr RwUInt8 extendedCodes[] = {0x8D, 0x9C, 0x9D, 0xB5, 0xB8, 0xC7, 0xC9,
                                     0xCF, 0xD1, 0xD2, 0xD3, 0xDB, 0xDC};

constexpr std::array<GWUSRIKey, 256> buildUSRIKeys() {
    std::array<GWUSRIKey, 256> keys{};
    keys[0xCB] = 1;
    keys[0xCD] = 2;
    keys[0xC8] = 3;
    keys[0xD0] = 4;
    keys[0xFF] = 5;
    for (int code = 1; code <= 83; code++) keys[code] = (GWUSRIKey)(code + 16);
    for (int i = 0; i < (int)sizeof extendedCodes; i++) keys[extendedCodes[i]] = (GWUSRIKey)(100 + i);
    return keys;
}

constexpr std::array<GWUSRIKey, 256> usriKeys = buildUSRIKeys();

}  // namespace

RwUInt32 RsScanCodeKey(RwUInt8 scanCode) { return scanCodeTable[scanCode]; }

GWUSRIKey GWUSRIKeyFromCode(RwUInt8 code) { return usriKeys[code]; }
