// The data writer: the description's blocks parsed line by line, each
// field written at its place with its scaling, every value checked against
// what its field can hold.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "kzdatafile.h"

namespace {

// How a described number is stored.
enum class Kind {
    U8,       // round(v * scale), 0..255
    // The bias moves negative coordinates into the unsigned range: with bias 100 and scale 100,
    // -100 is stored as 0 and 0 as 10000.
    U16,      // round((v + bias) * scale), 0..65535, big-endian
    S8,       // round(v), -128..127
    // A value of 0 is therefore the byte 255, which Run has to set for a field left out.
    Inverted, // 255 - round(v), v 0..255
    Text,     // a name of `count` bytes, zero-padded
    Flag,     // "yes" stores `scale`, "no" stores 0
};

// One line of a block's vocabulary. FieldLine finds the row by name and stores through it, and
// kzDataFieldHelp prints it, so a new row is both parsed and documented.
struct Field {
    const char *name;
    int offset;  // -1: the layout's fields, placed in order
    // Counts values, not bytes, for the number kinds: six U16 values take 12 bytes.
    int count;   // values (bytes for Text)
    Kind kind;
    double scale;
    double bias;
    const char *help;
};

const Field kCharacterFields[] = {
    {"number", 4, 1, Kind::U16, 1, 0, "character number (default: the block's)"},
    {"name", 6, 16, Kind::Text, 0, 0, "display name, up to 16 bytes"},
    {"thirdText", 22, 16, Kind::Text, 0, 0, "third text"},
    {"secondText", 38, 16, Kind::Text, 0, 0, "second text"},
    {"values", 54, 4, Kind::U16, 1, 0, "four values 0..65535"},
    {"colour", 62, 3, Kind::U8, 1, 0, "red green blue"},
    {"baseSpeed", 69, 4, Kind::U8, 1, 0, "speeds up down left right, 0..255"},
    {"effect2Factor", 73, 1, Kind::U8, 10, 0, "0..25.5 in tenths"},
    {"effect1Factor", 74, 1, Kind::U8, 10, 0, "0..25.5 in tenths"},
    {"stats", 75, 7, Kind::U8, 1, 0, "seven stats 0..255"},
    {"shotMatrix", 82, 9, Kind::U16, 100, 0, "3 x 3 row by row, 0..655.35 in hundredths"},
    {"spare", 100, 1, Kind::U8, 10, 0, "0..25.5 in tenths"},
    {"width", 101, 1, Kind::U8, 10, 0, "0..25.5 in tenths"},
    {"forehandBox", 102, 6, Kind::U16, 100, 100, "x low, x high, y low, y high, z low, z high: -100..555.35"},
    {"backhandBox", 114, 6, Kind::U16, 100, 100, "as forehandBox"},
    {"overheadBox", 126, 6, Kind::U16, 100, 100, "as forehandBox"},
    {"meterFillTime", 138, 1, Kind::U8, 10, 0, "seconds in tenths"},
    {"meterDrainTime", 139, 1, Kind::U8, 10, 0, "seconds in tenths"},
    {"specialSpeed", 140, 1, Kind::U8, 1, 0, "0..255"},
    {"specialHitHalfX", 141, 1, Kind::U8, 10, 0, "tenths"},
    {"specialHitHalfZ", 142, 1, Kind::U8, 10, 0, "tenths"},
    {"specialHeight", 143, 1, Kind::U8, 10, 0, "tenths"},
    {"specialTrailOffset", 144, 1, Kind::U8, 10, 0, "tenths"},
    {"specialPattern", 145, 1, Kind::U8, 1, 0, "0..13"},
    {"cpuBase", 146, 1, Kind::Inverted, 1, 0, "0..255 (stored as 255 - value)"},
    {"cpuWeights", 147, 13, Kind::U8, 1, 0, "thirteen weights 0..255"},
    {"specialLifetime", 160, 1, Kind::U8, 10, 0, "seconds in tenths"},
    {"specialTurnRate", 161, 1, Kind::U8, 1, 0, "degrees a second 0..255"},
    {"available", 162, 1, Kind::Flag, 'Y', 0, "yes or no"},
};

// Laid out as the table above, with bytes 0..3, 27 and 69 covered by no row. Run repeats the
// offsets of cannonPoints and bonusPoint for their defaults.
const Field kCourtFields[] = {
    {"number", 4, 1, Kind::U8, 1, 0, "court number (default: the block's)"},
    {"name", 5, 16, Kind::Text, 0, 0, "court name, up to 16 bytes"},
    {"clearColour", 21, 3, Kind::U8, 1, 0, "red green blue"},
    {"ambientColour", 24, 3, Kind::U8, 1, 0, "red green blue"},
    {"gravity", 28, 1, Kind::U16, 1, 0, "0..65535"},
    {"bounceSpeed", 30, 1, Kind::U16, 1, 0, "0..65535"},
    {"shotFactor", 32, 1, Kind::U16, 1000, 0, "thousandths"},
    {"netRebound", 34, 1, Kind::U8, 100, 0, "hundredths 0..2.55"},
    {"edgeRebound", 35, 1, Kind::U8, 100, 0, "hundredths 0..2.55"},
    {"netHalfWidth", 36, 1, Kind::U8, 1, 0, "0..255"},
    {"netBand", 37, 1, Kind::U8, 10, 0, "height t of the bands, tenths"},
    {"cannonTime", 38, 1, Kind::U8, 10, 0, "seconds in tenths"},
    {"cannonPoints", 39, 6, Kind::U16, 100, 100, "two points x y z, -100..555.35"},
    {"pickupEnergy", 51, 1, Kind::U8, 1, 0, "0..255"},
    {"pickupBands", 52, 6, Kind::U8, 1, 0, "low and high of kinds 1, 2, 3"},
    {"pickupInterval", 58, 1, Kind::U8, 10, 0, "seconds in tenths"},
    {"bonusCount", 59, 1, Kind::U8, 1, 0, "0..255"},
    {"bonusPoint", 60, 3, Kind::U16, 100, 100, "x y z, -100..555.35"},
    {"bonusTime", 66, 1, Kind::U8, 10, 0, "seconds in tenths"},
    {"layout", 67, 1, Kind::U16, 1, 0, "pre-match layout number"},
    {"nextCourt", 70, 1, Kind::U8, 1, 0, "0..255"},
    {"story", 71, 1, Kind::Flag, 34, 0, "yes or no"},
    {"unlockTable", 72, 10, Kind::U16, 1, 0, "ten character numbers"},
    {"playOffset", 92, 3, Kind::S8, 1, 0, "x y z, -128..127"},
    {"bonusPos", 95, 3, Kind::S8, 1, 0, "x y z"},
    {"bonusLookAt", 98, 3, Kind::S8, 1, 0, "x y z"},
    {"closeUpMode2End1", 101, 6, Kind::S8, 1, 0, "from x y z, to x y z"},
    {"closeUpMode2End0", 107, 6, Kind::S8, 1, 0, "from x y z, to x y z"},
    {"closeUpMode3End1", 113, 6, Kind::S8, 1, 0, "from x y z, to x y z"},
    {"closeUpMode3End0", 119, 6, Kind::S8, 1, 0, "from x y z, to x y z"},
};

// The size must reach past the last field, since FieldLine writes without a bounds check:
// `available` at 162 is one byte, hence 163.
constexpr int kCharacterSize = 163;
// closeUpMode3End0 begins at 119 and takes six bytes, hence 125.
constexpr int kCourtSize = 125;
constexpr int kCaptionMax = 30;
constexpr int kTextMax = 58;
constexpr int kLanguages = 6;
// With six languages this makes 930 texts in a block.
constexpr int kTextEntries = 155;

// Codes of the game's 8-bit set that the glyph map draws besides 32..96.
const int kDrawnHigh[] = {134, 136, 137, 138, 140, 153, 156, 161, 163, 169, 174, 187, 188, 189, 190,
                          191, 192, 193, 194, 196, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
                          209, 210, 211, 212, 214, 217, 218, 219, 220, 223, 224, 225, 226, 228, 230,
                          231, 232, 233, 234, 235, 236, 237, 238, 239, 241, 242, 243, 244, 246, 249,
                          250, 251, 252};

// Codes 97..127 are not among them, so plain lower-case letters are refused and texts have to be
// written in capitals; several accented small letters are allowed. Neither 0 nor 0xFE passes,
// which lets Finish use those two as terminators.
bool drawn(int code) {
    if (code >= 32 && code <= 96) return true;
    for (int c : kDrawnHigh) {
        if (c == code) return true;
    }
    return false;
}

// Windows-1252 code of a Unicode character, or -1.
int codeOf(uint32_t u) {
    // Only codes 128..159 need a table, because there Windows-1252 departs from Unicode.
    static const struct {
        uint32_t unicode;
        int code;
    } kHigh[] = {{0x20AC, 128}, {0x201A, 130}, {0x0192, 131}, {0x201E, 132}, {0x2026, 133}, {0x2020, 134},
                 {0x2021, 135}, {0x02C6, 136}, {0x2030, 137}, {0x0160, 138}, {0x2039, 139}, {0x0152, 140},
                 {0x017D, 142}, {0x2018, 145}, {0x2019, 146}, {0x201C, 147}, {0x201D, 148}, {0x2022, 149},
                 {0x2013, 150}, {0x2014, 151}, {0x02DC, 152}, {0x2122, 153}, {0x0161, 154}, {0x203A, 155},
                 {0x0153, 156}, {0x017E, 158}, {0x0178, 159}};
    // In these two ranges both sets number the characters alike, so the value is the code.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return (int)u;
    for (const auto &h : kHigh) {
        if (h.unicode == u) return h.code;
    }
    // Also the result for the control characters U+0080..U+009F, which the table does not list.
    return -1;
}

// One block of the description while it is read. The kinds share this type: a character or court
// fills `bytes` in place, while a layout or texts block keeps its parts until Finish strings them
// together.
struct Block {
    std::string kind;  // "character", "court", "layout", "texts"
    int number = 0;
    // The line that opened the block, used for the message when its end is missing.
    int line = 0;
    std::vector<uint8_t> bytes;
    // Set by a "number" line; without one Finish stores the block's own number.
    bool numberGiven = false;
    // texts
    std::vector<std::string> texts;  // [entry * 6 + language]
    // layout
    uint8_t placements[4][4] = {};   // unused, text 1, text 2, text 3
    // Already in the game's character set, at most 30 bytes each.
    std::string captions[3];
    // Independent of the boards below: Finish writes both of them whatever this says.
    int billboardCount = 0;
    // Picture number, then x, y, width and height as fractions of 256.
    uint8_t billboards[2][5] = {};
};

// Serves one description and is then thrown away, because the line count and the uses keep
// growing. Run feeds it line by line; a method that returns false has already written the message,
// so its callers only pass the false on.
class Parser {
public:
    explicit Parser(std::string *error) : error_(error) {}

    bool Run(const std::string &text, std::vector<KzDataFile> *files);
    // Collected from the "at" lines, which add nothing to the files.
    std::vector<KzTextUse> uses;

private:
    // Returns false so that callers can write `return Fail(...)`. The message names the line Run
    // is at.
    bool Fail(const std::string &what) {
        *error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }
    bool Tokens(const std::string &line, std::vector<std::string> *tokens, std::vector<bool> *quoted);
    bool Number(const std::string &token, double *value);
    bool Store(const std::string &field, double value, Kind kind, double scale, double bias, int width,
               long *stored);
    bool FieldLine(Block &block, const std::vector<std::string> &tokens, const std::vector<bool> &quoted);
    bool LayoutLine(Block &block, const std::vector<std::string> &tokens, const std::vector<bool> &quoted);
    bool TextLine(Block &block, const std::vector<std::string> &tokens, const std::vector<bool> &quoted);
    bool UseLine(const std::vector<std::string> &tokens, const std::vector<bool> &quoted);
    bool GameText(const std::string &utf8, size_t limit, const char *what, std::string *out);
    KzDataFile Finish(const Block &block);

    // Borrowed from the caller and written only on failure; it must outlive the parser.
    std::string *error_;
    int line_ = 0;
};

// Splits a line into words and quoted texts, with quoted[i] telling which of the two tokens[i] is.
// The line `name "A \"B\"" # x` gives name and A "B", marked false and true.
bool Parser::Tokens(const std::string &line, std::vector<std::string> *tokens, std::vector<bool> *quoted) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as space because kzDataMake reads in binary, where lines may
        // end in CR LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            // A comment begins at # anywhere outside quotes, even straight after a word; inside
            // quotes # is an ordinary character.
            break;
        } else if (c == '"') {
            std::string value;
            i++;
            bool closed = false;
            while (i < line.size()) {
                // A backslash is special only before a quote or another backslash. Anywhere else
                // it is kept as it stands, so \n remains two characters.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    value += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    i++;
                    break;
                } else {
                    value += line[i++];
                }
            }
            // Lines are split before this runs, so a text cannot go on in the next line.
            if (!closed) return Fail("a text without its closing quote");
            // Empty quotes still give a token, so "" is a valid empty text.
            tokens->push_back(value);
            quoted->push_back(true);
        } else {
            // A quote within a word does not end it: a"b" is one unquoted token.
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') i++;
            tokens->push_back(line.substr(start, i - start));
            quoted->push_back(false);
        }
    }
    return true;
}

bool Parser::Number(const std::string &token, double *value) {
    // Happens for a text of empty quotes where a number belongs.
    if (token.empty()) return Fail("a number is missing");
    char *end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old error would otherwise
    // refuse a good number.
    errno = 0;
    *value = std::strtod(token.c_str(), &end);
    // The whole token has to be used up, so 12x fails, and so do inf, nan and values too large for
    // a double. Forms such as 1e2 pass.
    if (end == token.c_str() || *end != '\0' || errno != 0 || !std::isfinite(*value)) {
        return Fail("\"" + token + "\" is not a number");
    }
    return true;
}

// Turns a described value into the number to store, and refuses what the field cannot hold instead
// of clipping it. For a U16 with scale and bias 100, 555.35 gives 65535 and -100 gives 0.
bool Parser::Store(const std::string &field, double value, Kind kind, double scale, double bias, int,
                   long *stored) {
    double raw = 0;
    // The range of U8 and Inverted; the other number kinds change it below.
    long low = 0, high = 255;
    switch (kind) {
    case Kind::U8:
        raw = value * scale;
        break;
    case Kind::U16:
        raw = (value + bias) * scale;
        high = 65535;
        break;
    case Kind::S8:
        raw = value;
        low = -128;
        high = 127;
        break;
    case Kind::Inverted:
        raw = value;
        break;
    // Text and Flag end here; FieldLine deals with both before it stores numbers.
    default:
        return Fail(field + ": not a number field");
    }
    // Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
    double rounded = std::floor(raw + 0.5);
    // The rounded value is tested, so 255.4 fits a byte and 255.5 does not. The test is made on
    // doubles because a huge value would not survive the conversion to long.
    if (rounded < (double)low || rounded > (double)high) {
        std::ostringstream range;
        range << field << ": " << value << " does not fit the field";
        return Fail(range.str());
    }
    *stored = (long)rounded;
    // Turned round only after the check, which therefore applies to the value as written: 0 is
    // stored as 255, 255 as 0.
    if (kind == Kind::Inverted) *stored = 255 - *stored;
    return true;
}

// Converts a text and checks its length. `what` names the text in the message.
bool Parser::GameText(const std::string &utf8, size_t limit, const char *what, std::string *out) {
    std::string bad;
    if (!kzDataToGameText(utf8, out, &bad)) {
        return Fail(std::string(what) + " \"" + utf8 + "\": the game cannot draw \"" + bad + "\"");
    }
    // The limit counts converted bytes, one for each character: an accented capital is two bytes
    // in UTF-8 but one here.
    if (out->size() > limit) {
        return Fail(std::string(what) + " \"" + utf8 + "\" is longer than " + std::to_string(limit) +
                    " characters");
    }
    return true;
}

// Handles one line of a character or court block; Run sends no other kind here. A field given
// twice keeps the later values.
bool Parser::FieldLine(Block &block, const std::vector<std::string> &tokens, const std::vector<bool> &quoted) {
    const Field *fields = block.kind == "character" ? kCharacterFields : kCourtFields;
    size_t count = block.kind == "character" ? std::size(kCharacterFields) : std::size(kCourtFields);
    const Field *field = nullptr;
    // Names are unique within each table, so running on after a match does no harm.
    for (size_t i = 0; i < count; i++) {
        if (tokens[0] == fields[i].name) field = &fields[i];
    }
    if (field == nullptr) return Fail("no field \"" + tokens[0] + "\" in a " + block.kind);
    // The field's name is itself a token and is not counted.
    size_t given = tokens.size() - 1;
    if (field->kind == Kind::Text) {
        if (given != 1 || !quoted[1]) return Fail(tokens[0] + " takes one text in quotes");
        std::string text;
        if (!GameText(tokens[1], (size_t)field->count, field->name, &text)) return false;
        // The whole field is written, so a shorter text leaves nothing of a longer one given
        // before. A text that fills the field has no zero after it.
        for (int i = 0; i < field->count; i++) {
            block.bytes[(size_t)field->offset + (size_t)i] = i < (int)text.size() ? (uint8_t)text[(size_t)i] : 0;
        }
        return true;
    }
    if (field->kind == Kind::Flag) {
        if (given != 1 || (tokens[1] != "yes" && tokens[1] != "no")) return Fail(tokens[0] + " takes yes or no");
        // For a flag the scale is the byte itself: `available yes` stores the letter Y, `story
        // yes` stores 34.
        block.bytes[(size_t)field->offset] = tokens[1] == "yes" ? (uint8_t)field->scale : 0;
        return true;
    }
    // Checked before the loop, which then can index the tokens and `quoted` without further tests.
    if (given != (size_t)field->count) {
        return Fail(tokens[0] + " takes " + std::to_string(field->count) + " values, not " + std::to_string(given));
    }
    int width = field->kind == Kind::U16 ? 2 : 1;
    for (int i = 0; i < field->count; i++) {
        if (quoted[(size_t)i + 1]) return Fail(tokens[0] + " takes numbers");
        double value = 0;
        long stored = 0;
        if (!Number(tokens[(size_t)i + 1], &value)) return false;
        if (!Store(tokens[0], value, field->kind, field->scale, field->bias, width, &stored)) return false;
        // The third forehandBox value, i = 2, goes to 102 + 2 * 2 = 106.
        size_t at = (size_t)(field->offset + i * width);
        if (width == 2) {
            // High byte first: 10000 is stored as 0x27, 0x10.
            block.bytes[at] = (uint8_t)(stored >> 8);
            block.bytes[at + 1] = (uint8_t)stored;
        } else {
            // The mask keeps the two's complement of negative S8 values: -1 becomes 255, -128
            // becomes 128.
            block.bytes[at] = (uint8_t)(stored & 0xFF);
        }
    }
    // Keeps Finish from writing the block's number over this one.
    if (tokens[0] == "number") block.numberGiven = true;
    return true;
}

// A layout has no table of fields, because its captions vary in length and fixed offsets would not
// hold. Values are kept in the block by their names, and Finish sets the order.
bool Parser::LayoutLine(Block &block, const std::vector<std::string> &tokens, const std::vector<bool> &quoted) {
    const std::string &name = tokens[0];
    // Stores n fractions of the screen in 1/256 steps, starting at token `first`: 0.5 becomes 128.
    // The full 1.0 would be 256 and is refused. Callers check the number of tokens first.
    auto fractions = [&](size_t first, uint8_t *out, size_t n) {
        for (size_t i = 0; i < n; i++) {
            if (quoted[first + i]) return Fail(name + " takes numbers");
            double value;
            long stored;
            if (!Number(tokens[first + i], &value)) return false;
            if (!Store(name, value, Kind::U8, 256, 0, 1, &stored)) return false;
            out[i] = (uint8_t)stored;
        }
        return true;
    };
    if (name == "unusedPlacement") {
        if (tokens.size() != 5) return Fail(name + " takes 4 values");
        return fractions(1, block.placements[0], 4);
    }
    if (name == "text1" || name == "text2" || name == "text3") {
        // The digit after "text" as an index from 0: text3 gives 2.
        int index = name[4] - '1';
        if (tokens.size() != 6 || !quoted[5]) return Fail(name + " takes x y maximum-width size and a text in quotes");
        // The index is one higher here because placements[0] belongs to unusedPlacement.
        if (!fractions(1, block.placements[index + 1], 4)) return false;
        return GameText(tokens[5], kCaptionMax, "caption", &block.captions[index]);
    }
    if (name == "billboards") {
        double value;
        long stored;
        // Two failures share this test. A wrong count still needs its message, whereas Number has
        // already written its own.
        if (tokens.size() != 2 || !Number(tokens[1], &value)) return tokens.size() != 2 ? Fail(name + " takes 1 value") : false;
        if (!Store(name, value, Kind::U8, 1, 0, 1, &stored)) return false;
        block.billboardCount = (int)stored;
        return true;
    }
    if (name == "billboard1" || name == "billboard2") {
        // The digit follows the nine letters of "billboard", so billboard2 gives 1.
        int index = name[9] - '1';
        if (tokens.size() != 6) return Fail(name + " takes a picture number and x y width height");
        double value;
        long stored;
        if (!Number(tokens[1], &value) || !Store(name, value, Kind::U8, 1, 0, 1, &stored)) return false;
        block.billboards[index][0] = (uint8_t)stored;
        // The picture number takes the board's first byte, so the four fractions go in one byte
        // further on.
        return fractions(2, block.billboards[index] + 1, 4);
    }
    return Fail("no field \"" + name + "\" in a layout");
}

// at ENTRY SCREEN X Y HEIGHT MAXIMUM-WIDTH "what stands beside it"
bool Parser::UseLine(const std::vector<std::string> &tokens, const std::vector<bool> &quoted) {
    // The size is tested first because the other tests index into `quoted`.
    if (tokens.size() != 8 || quoted[1] || quoted[2] || !quoted[7]) {
        return Fail("at takes an entry, a screen, x y height maximum-width and what stands beside it in quotes");
    }
    double values[5];
    if (!Number(tokens[1], &values[0])) return false;
    // Whole number and range are tested on the double, so the conversion to int below is exact.
    if (values[0] != std::floor(values[0]) || values[0] < 0 || values[0] >= kTextEntries) {
        return Fail("text entry " + tokens[1] + " is not 0.." + std::to_string(kTextEntries - 1));
    }
    // Token 2 is the screen's name, so values 1..4 come from tokens 3..6.
    for (int i = 1; i < 5; i++) {
        if (!Number(tokens[(size_t)i + 2], &values[i])) return false;
        // Here 1 is allowed, unlike in a layout: these fractions are kept as floats and never
        // squeezed into a byte.
        if (values[i] < 0 || values[i] > 1) return Fail(tokens[(size_t)i + 2] + " is not a fraction of the screen");
    }
    // The line number goes along so that a use can be traced back to the description.
    uses.push_back(KzTextUse{(int)values[0], tokens[2], (float)values[1], (float)values[2], (float)values[3],
                             (float)values[4], tokens[7], line_});
    return true;
}

// An entry may give fewer than six texts. The languages left out keep what they had, which is an
// empty text unless an earlier line set one.
bool Parser::TextLine(Block &block, const std::vector<std::string> &tokens, const std::vector<bool> &quoted) {
    if (tokens[0] == "at") return UseLine(tokens, quoted);
    if (tokens[0] != "text") return Fail("no field \"" + tokens[0] + "\" in the texts");
    double value;
    // As in LayoutLine, a missing number gets its message here and a malformed one got it from
    // Number.
    if (tokens.size() < 2 || !Number(tokens[1], &value)) return tokens.size() < 2 ? Fail("text takes an entry number") : false;
    if (value != std::floor(value) || value < 0 || value >= kTextEntries) {
        return Fail("text entry " + tokens[1] + " is not 0.." + std::to_string(kTextEntries - 1));
    }
    size_t given = tokens.size() - 2;
    if (given < 1 || given > (size_t)kLanguages) return Fail("text takes 1 to 6 texts, one per language");
    for (size_t i = 0; i < given; i++) {
        if (!quoted[i + 2]) return Fail("texts are written in quotes");
        std::string text;
        if (!GameText(tokens[i + 2], kTextMax, "text", &text)) return false;
        // Entry 2 with its third text lands at 2 * 6 + 2 = 14.
        block.texts[(size_t)value * kLanguages + i] = text;
    }
    return true;
}

// Makes the finished file from a block, its name as well as its bytes. It cannot fail, since every
// value was checked when its line was read.
KzDataFile Parser::Finish(const Block &block) {
    KzDataFile file;
    char name[32];
    if (block.kind == "character") {
        // Character 1 becomes P0001.TAD.
        std::snprintf(name, sizeof name, "P%04d.TAD", block.number);
        file.bytes = block.bytes;
        if (!block.numberGiven) {
            // High byte first, as FieldLine stores it: 300 becomes 1, 44.
            file.bytes[4] = (uint8_t)(block.number >> 8);
            file.bytes[5] = (uint8_t)block.number;
        }
    } else if (block.kind == "court") {
        std::snprintf(name, sizeof name, "C%02d.TAD", block.number);
        file.bytes = block.bytes;
        // One byte is enough because Run limits a court's number to 99.
        if (!block.numberGiven) file.bytes[4] = (uint8_t)block.number;
    } else if (block.kind == "layout") {
        std::snprintf(name, sizeof name, "AD%03d.DAT", block.number);
        // Thirteen zero bytes come before the first placement; no line of a layout block can set
        // them.
        file.bytes.assign(13, 0);
        file.bytes.insert(file.bytes.end(), block.placements[0], block.placements[0] + 4);
        // The file's order differs from the numbering, and each caption follows its own placement
        // directly. Its varying length shifts everything after it.
        for (int index : {0, 2, 1}) {  // texts 1, 3, 2
            file.bytes.insert(file.bytes.end(), block.placements[index + 1], block.placements[index + 1] + 4);
            const std::string &caption = block.captions[index];
            file.bytes.insert(file.bytes.end(), caption.begin(), caption.end());
            // The reader stops after 30 bytes: a caption of 30 has no terminator.
            if (caption.size() < (size_t)kCaptionMax) file.bytes.push_back(0);
        }
        // Both boards follow the count even when it is 0, so this part is 11 bytes long in every
        // layout.
        file.bytes.push_back((uint8_t)block.billboardCount);
        for (const auto &board : block.billboards) file.bytes.insert(file.bytes.end(), board, board + 5);
    } else {
        std::snprintf(name, sizeof name, "Language.TAD");
        // Goes entry by entry with the six languages together. Empty texts get their 0xFE too, as
        // a text is found only by counting terminators; an empty block gives 930 of them.
        for (const std::string &text : block.texts) {
            file.bytes.insert(file.bytes.end(), text.begin(), text.end());
            file.bytes.push_back(0xFE);
        }
    }
    file.name = name;
    return file;
}

// Reads the whole description with two states: outside a block a line must open one, inside it
// belongs to that block until "end". The first error stops it, and *files is replaced only after
// full success.
bool Parser::Run(const std::string &text, std::vector<KzDataFile> *files) {
    std::vector<KzDataFile> out;
    std::istringstream in(text);
    std::string line;
    Block block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        line_++;
        std::vector<std::string> tokens;
        std::vector<bool> quoted;
        if (!Tokens(line, &tokens, &quoted)) return false;
        // Blank and comment lines end here, so the code below can rely on tokens[0].
        if (tokens.empty()) continue;
        if (!inBlock) {
            // A fresh block, so that nothing of the one before carries over.
            block = Block();
            block.kind = tokens[0];
            block.line = line_;
            if (block.kind == "texts") {
                if (tokens.size() != 1) return Fail("texts takes no number");
                block.texts.assign((size_t)kTextEntries * kLanguages, std::string());
            } else if (block.kind == "character" || block.kind == "court" || block.kind == "layout") {
                // A court is held to two digits, which fit its file name and its single number
                // byte.
                int limit = block.kind == "court" ? 99 : 999;
                double value;
                if (tokens.size() != 2) return Fail(block.kind + " takes its number");
                if (!Number(tokens[1], &value)) return false;
                if (value != std::floor(value) || value < 0 || value > limit) {
                    return Fail(block.kind + " number " + tokens[1] + " is not 0.." + std::to_string(limit));
                }
                block.number = (int)value;
                // The full size is set up at once, because FieldLine writes into place and never
                // grows the bytes.
                if (block.kind == "character") block.bytes.assign(kCharacterSize, 0);
                if (block.kind == "court") block.bytes.assign(kCourtSize, 0);
                if (block.kind == "character") {
                    // Fields left out read as 0: the boxes' and the CPU base's zero is not a zero byte.
                    for (int at = 102; at < 138; at += 2) {
                        // Eighteen box values lie in 102..137. A coordinate of 0 is stored as (0 +
                        // 100) * 100 = 10000, whereas zero bytes would mean -100.
                        block.bytes[(size_t)at] = 10000 >> 8;
                        block.bytes[(size_t)at + 1] = 10000 & 0xFF;
                    }
                    // A cpuBase of 0 in its inverted form.
                    block.bytes[146] = 255;
                }
                if (block.kind == "court") {
                    // The six cannonPoints values and the three of bonusPoint, which have the same
                    // bias as the boxes.
                    for (int at : {39, 41, 43, 45, 47, 49, 60, 62, 64}) {
                        block.bytes[(size_t)at] = 10000 >> 8;
                        block.bytes[(size_t)at + 1] = 10000 & 0xFF;
                    }
                }
            } else {
                return Fail("\"" + tokens[0] + "\" begins no block (character, court, layout or texts)");
            }
            inBlock = true;
            continue;
        }
        // Looked for before the fields, so no field can be called "end".
        if (tokens[0] == "end") {
            if (tokens.size() != 1) return Fail("end takes nothing");
            out.push_back(Finish(block));
            inBlock = false;
            continue;
        }
        bool ok = block.kind == "layout"  ? LayoutLine(block, tokens, quoted)
                  : block.kind == "texts" ? TextLine(block, tokens, quoted)
                                          : FieldLine(block, tokens, quoted);
        if (!ok) return false;
    }
    if (inBlock) {
        // Points the message at the block's opening line, as the last line of the text would say
        // little about which block is open.
        line_ = block.line;
        return Fail("the " + block.kind + " block has no end");
    }
    *files = std::move(out);
    return true;
}

}  // namespace

// Decodes UTF-8 and gives one byte for each character. On failure `bad` holds the offending bytes
// and `out` the part converted so far. `out` is cleared before the input is read, so the two must
// be different strings.
bool kzDataToGameText(const std::string &utf8, std::string *out, std::string *bad) {
    out->clear();
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t lead = (uint8_t)utf8[i];
        // The lead byte's top bits tell the length; 0 marks a byte that cannot begin a character.
        size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        // The second test catches a character cut off by the end of the text, before its bytes are
        // read.
        if (length == 0 || i + length > utf8.size()) {
            *bad = utf8.substr(i, 1);
            return false;
        }
        // The shift leaves the lead byte's payload: mask 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        uint32_t u = length == 1 ? lead : (uint32_t)(lead & (0x7F >> length));
        for (size_t k = 1; k < length; k++) {
            uint8_t next = (uint8_t)utf8[i + k];
            if ((next & 0xC0) != 0x80) {
                *bad = utf8.substr(i, k + 1);
                return false;
            }
            // Each further byte adds six bits: 0xC3 0x89 gives 3 * 64 + 9 = 201, the capital E
            // with acute.
            u = (u << 6) | (next & 0x3F);
        }
        int code = codeOf(u);
        // Having a code is not enough: the euro sign has 128, which the game does not draw, so it
        // is refused.
        if (code < 0 || !drawn(code)) {
            *bad = utf8.substr(i, length);
            return false;
        }
        out->push_back((char)code);
        i += length;
    }
    return true;
}

// A new parser for each call starts the line count afresh. "at" lines are checked here as well,
// though their uses are dropped.
bool kzDataParse(const std::string &text, std::vector<KzDataFile> *files, std::string *error) {
    Parser parser(error);
    return parser.Run(text, files);
}

// Runs the full parse, so an error in any block means no uses at all; *uses is then left as it
// was.
bool kzDataTextUses(const std::string &text, std::vector<KzTextUse> *uses, std::string *error) {
    Parser parser(error);
    std::vector<KzDataFile> files;
    if (!parser.Run(text, &files)) return false;
    *uses = std::move(parser.uses);
    return true;
}

// Stops at the first file that fails and leaves those already written. Files of one name overwrite
// each other in turn, so the last stands.
bool kzDataWriteFolder(const std::vector<KzDataFile> &files, const std::string &folder, std::string *error) {
    std::error_code code;
    // Makes missing parent folders too; a folder that already exists is no error.
    std::filesystem::create_directories(folder, code);
    if (code) {
        *error = "cannot create " + folder + ": " + code.message();
        return false;
    }
    for (const KzDataFile &file : files) {
        std::string path = (std::filesystem::path(folder) / file.name).string();
        // Binary, because in text mode Windows would turn each byte 10 into two.
        std::ofstream out(path, std::ios::binary);
        out.write((const char *)file.bytes.data(), (std::streamsize)file.bytes.size());
        // Closed before the test, so that an error in flushing the last bytes shows as well. A
        // failed open is also caught there.
        out.close();
        if (!out) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

bool kzDataMake(const std::string &path, const std::string &folder, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<KzDataFile> files;
    if (!kzDataParse(text.str(), &files, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return kzDataWriteFolder(files, folder, error);
}

// One line for each field. Characters and courts come from the tables the parser uses, so their
// names cannot drift apart from it.
std::string kzDataFieldHelp(void) {
    std::string help;
    for (const Field &f : kCharacterFields) help += std::string("character ") + f.name + ": " + f.help + "\n";
    for (const Field &f : kCourtFields) help += std::string("court ") + f.name + ": " + f.help + "\n";
    // From here on the lines are written by hand and have to follow changes in LayoutLine,
    // TextLine and UseLine.
    help += "layout unusedPlacement: x y width size, fractions 0..255/256\n";
    help += "layout text1, text2, text3: x y maximum-width size \"caption of up to 30\"\n";
    help += "layout billboards: count 0..255 (the game shows at most 2)\n";
    help += "layout billboard1, billboard2: picture 0..255, x y width height\n";
    help += "texts text: entry 0..154 and 1 to 6 texts in language order, up to 58 each\n";
    help += "texts at: entry screen x y height maximum-width \"what stands beside it\"\n";
    return help;
}
