// The program's command line and OS kind, the background's placements and
// fonts, and the page-text templates.
#include "setup.h"

#include <cstdlib>
#include <cstring>

// Turns raw input, such as the command line, OS numbers, layout codes, templates and image bytes,
// into plain values without touching any window or file. The functions keep no changing state
// between calls, so the caller carries results from one to the next. Title placement builds on
// picture placement, both template fillers share one copying loop, and window and child scaling
// share one rounding rule. The bitmap and icon checks fill their layout only once every test has
// passed. The command line is split at its first "-t " or else its first blank; with neither, the
// stage stays kSetupExit.
SetupCommandLine SetupSplitCommandLine(const char *arguments) {
    SetupCommandLine c{kSetupExit, "", "", ""};
    // Only where the restart puts it: a first-stage path may hold "-s ".
    if (strncmp(arguments, "-s ", 3) == 0) {
        c.stage = kSetupSecondStage;
        c.pending = arguments + 3;
        return c;
    }
    if (const char *t = strstr(arguments, "-t ")) {
        c.stage = kSetupFirstStage;
        // The control text keeps the whole line here, the "-t " part included, while the script is
        // what follows it.
        c.control = arguments;
        c.script = t + 3;
        return c;
    }
    const char *blank = strchr(arguments, ' ');
    if (blank == nullptr) return c;
    c.stage = kSetupFirstStage;
    c.control.assign(arguments, blank);
    c.script = blank + 1;
    return c;
}

const char kSetupCopyPrefix[] = "qxs";

// Accepts only temp\qxsN.tmp\file, exactly one folder below the temp folder, so
// C:\Windows\Temp\qxs1A.tmp\setup.exe passes. Both paths are lowered first, ASCII letters only, so
// case does not matter.
bool SetupIsRestartCopy(const std::string &program, const std::string &windowsTemp) {
    auto lower = [](std::string t) {
        for (char &c : t)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    std::string temp = lower(windowsTemp);
    while (!temp.empty() && temp.back() == '\\') temp.pop_back();
    std::string path = lower(program);
    size_t name = path.rfind('\\');
    // A backslash at position 0 is refused because name - 1 would wrap round in the next search.
    if (temp.empty() || name == std::string::npos || name == 0) return false;
    size_t folder = path.rfind('\\', name - 1);
    if (folder == std::string::npos || path.compare(0, folder, temp) != 0 || folder != temp.size()) return false;
    // "qxs", one to four hexadecimal digits, ".tmp".
    std::string own = path.substr(folder + 1, name - folder - 1);
    const size_t prefix = strlen(kSetupCopyPrefix);
    // With the three-letter prefix the folder name is 8 to 11 characters long; this length test
    // must come first, as it keeps size() - 4 from wrapping.
    if (own.size() < prefix + 1 + 4 || own.size() > prefix + 4 + 4 || own.compare(0, prefix, kSetupCopyPrefix) != 0 ||
        own.compare(own.size() - 4, 4, ".tmp") != 0)
        return false;
    for (size_t i = prefix; i < own.size() - 4; ++i)
        if (strchr("0123456789abcdef", own[i]) == nullptr) return false;
    return true;
}

// Platform 1 is the Windows 95 family, where minor version 0 is 95 itself and later members, such
// as 98 with 10, count as 98; platform 2 is NT.
int32_t SetupOsKindOf(uint32_t platformId, uint32_t minorVersion) {
    if (platformId == 1) return minorVersion == 0 ? kSetupOs95 : kSetupOs98;
    if (platformId == 2) return kSetupOsNt;
    return kSetupOsOther;
}

// W and H are the area's size, w and h the picture's. With W 800 and w 200, right is 600 and
// centreX 300; a picture larger than the area gets negative right and centre values.
void SetupPicturePosition(uint32_t code, int32_t W, int32_t H, int32_t w, int32_t h, int32_t *x, int32_t *y) {
    const int32_t left = 0, right = W - w, centreX = (W - w) / 2;
    const int32_t top = 0, bottom = H - h, centreY = (H - h) / 2;
    struct Place { int32_t x, y; };
    // The order is fixed by the codes stored in the settings, and kAlign below must keep the same
    // order.
    const Place table[13] = {
        {left, top}, {right, top}, {left, bottom}, {right, bottom}, {centreX, top}, {centreX, bottom},
        {10, 10}, {right - 10, 10}, {10, bottom - 10}, {right - 10, bottom - 10}, {centreX, 10},
        {centreX, bottom - 10}, {centreX, centreY},
    };
    const Place &p = table[code <= 12 ? code : 0];
    *x = p.x;
    *y = p.y;
}

void SetupTitlePlace(uint32_t code, int32_t W, int32_t H, int32_t w, int32_t h, int32_t *x, int32_t *y,
                     SetupAlign *align) {
    // Clamped here as well, since the code also indexes kAlign.
    if (code > 12) code = 0;
    SetupPicturePosition(code, W, H, w, h, x, y);
    static const SetupAlign kAlign[13] = {kAlignLeft,  kAlignRight,  kAlignLeft,   kAlignRight, kAlignCentre,
                                          kAlignCentre, kAlignLeft,  kAlignRight,  kAlignLeft,  kAlignRight,
                                          kAlignCentre, kAlignCentre, kAlignCentre};
    *align = kAlign[code];
}

// Reads six comma-separated numbers and then a face name, and returns how many fields were found:
// "24,0,700" gives 3 and leaves the rest zero, "24,0,700,1,0,0,Arial" gives 7.
int SetupParseTitleFont(const char *text, SetupTitleFont *out) {
    *out = SetupTitleFont{0, 0, 0, false, false, false, ""};
    int32_t numbers[6] = {};
    int fields = 0;
    const char *p = text;
    while (fields < 6 && *p != '\0') {
        const char *comma = strchr(p, ',');
        numbers[fields++] = static_cast<int32_t>(strtol(p, nullptr, 10));
        if (comma == nullptr) {
            p += strlen(p);
            break;
        }
        p = comma + 1;
    }
    // The face is all that remains after the sixth comma, so it may itself contain commas.
    if (fields == 6 && *p != '\0') {
        out->face = p;
        ++fields;
    }
    out->height = numbers[0];
    out->width = numbers[1];
    out->weight = numbers[2];
    out->italic = numbers[3] != 0;
    out->underline = numbers[4] != 0;
    out->strikeOut = numbers[5] != 0;
    return fields;
}

namespace {

// Copies a template; `field` says what a '%' followed by a character
// becomes (nullptr: kept as written).
template <typename Field>
std::string fill(const char *templ, Field field) {
    std::string out;
    // Inserted text is not scanned again, so a '%' inside it stays literal. The limit is tested
    // between steps, and one long insertion can pass it, hence the final cut.
    for (const char *p = templ; *p != '\0' && out.size() < kSetupPageTextMax; ++p) {
        if (p[0] != '%' || p[1] == '\0') {
            out += *p;
            continue;
        }
        const char *put = nullptr;
        if (field(p[1], &put)) {
            if (put != nullptr) out += put;
        } else {
            out += p[0];
            out += p[1];
        }
        // Both characters are consumed even when kept as written, so "%%s" comes out unchanged
        // instead of taking a text.
        ++p;
    }
    if (out.size() > kSetupPageTextMax) out.resize(kSetupPageTextMax);
    return out;
}

}  // namespace

// Each "%s" takes the next of the six texts; a seventh, or a null text, is replaced by nothing.
std::string SetupFillRtf(const char *templ, const char *const texts[6]) {
    int used = 0;
    return fill(templ, [&](char c, const char **put) {
        if (c != 's') return false;
        *put = used < 6 ? texts[used] : nullptr;
        ++used;
        return true;
    });
}

// The first "%t" becomes first and the second becomes second; later ones stay in the text as
// written.
std::string SetupFillGeneral(const char *templ, const char *first, const char *second) {
    int used = 0;
    return fill(templ, [&](char c, const char **put) {
        if (c != 't' || used >= 2) return false;
        *put = used++ == 0 ? first : second;
        return true;
    });
}

namespace {

// The product is formed in 64 bits so it cannot overflow before the division, which truncates: 100
// * 7 / 6 gives 116. A zero den leaves the value unscaled.
int32_t scaled(int32_t v, int32_t num, int32_t den) {
    if (den == 0) return v;
    return static_cast<int32_t>(static_cast<int64_t>(v) * num / den);
}

}  // namespace

void SetupScaleWindow(const SetupFontScale &s, int32_t *left, int32_t *top, int32_t *right, int32_t *bottom) {
    int32_t w = scaled(*right - *left, s.widthNew, s.widthOld);
    int32_t h = scaled(*bottom - *top, s.heightNew, s.heightOld);
    // The centre must be taken before the edges are overwritten. Left 100 and right 300 scaled by
    // 10/8 give width 250 about centre 200, so 75 to 325.
    int32_t cx = *left + (*right - *left) / 2, cy = *top + (*bottom - *top) / 2;
    *left = cx - w / 2;
    *right = *left + w;
    *top = cy - h / 2;
    *bottom = *top + h;
}

// Scales coordinates, not sizes, so two controls that share an edge still share it afterwards.
void SetupScaleChild(const SetupFontScale &s, int32_t *left, int32_t *top, int32_t *right, int32_t *bottom) {
    *left = scaled(*left, s.widthNew, s.widthOld);
    *right = scaled(*right, s.widthNew, s.widthOld);
    *top = scaled(*top, s.heightNew, s.heightOld);
    *bottom = scaled(*bottom, s.heightNew, s.heightOld);
}

namespace {

uint32_t le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool SetupBmpCheck(const uint8_t *data, size_t size, SetupBmpLayout *out) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offset = le32(data + 10), header = le32(data + 14);
    const int32_t width = static_cast<int32_t>(le32(data + 18)), height = static_cast<int32_t>(le32(data + 22));
    const uint32_t planes = data[26] | data[27] << 8, bits = data[28] | data[29] << 8;
    const uint32_t compression = le32(data + 30), colours = le32(data + 46);
    // The size test above guarantees 54 bytes, so size - 14 cannot wrap.
    if (header < 40 || header > size - 14 || planes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const bool fields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !fields) return false;
    // A negative height marks a top-down bitmap. The limits also keep the row arithmetic below
    // well inside 64 bits.
    if (width <= 0 || width > 65536 || height == 0 || height < -65536 || height > 65536) return false;
    uint64_t table = 0;
    if (bits <= 8) {
        if (colours > (1u << bits)) return false;
        // A colour count of 0 means a full table: 256 entries, or 1024 bytes, at 8 bits.
        table = 4ull * (colours != 0 ? colours : 1u << bits);
    } else {
        if (colours > 65536) return false;
        // With bit fields, a 40-byte header is followed by three 4-byte masks; longer headers hold
        // the masks themselves.
        table = 4ull * colours + (fields && header == 40 ? 12 : 0);
    }
    if (14ull + header + table > offset) return false;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, stored in 12 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    // The offset is compared first so that size - offset cannot wrap.
    if (offset > size || stride * rows > size - offset) return false;
    *out = SetupBmpLayout{offset, width, height, static_cast<int32_t>(bits)};
    return true;
}

// Icon data starts directly at the info header, with no file header before it.
bool SetupIconCheck(const uint8_t *data, size_t size, SetupIconLayout *out) {
    if (size < 40) return false;
    const uint32_t header = le32(data);
    const int32_t width = static_cast<int32_t>(le32(data + 4)), stored = static_cast<int32_t>(le32(data + 8));
    const uint32_t planes = data[12] | data[13] << 8, bits = data[14] | data[15] << 8;
    const uint32_t compression = le32(data + 16), colours = le32(data + 32);
    if (header < 40 || header > size || planes != 1 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // The stored height holds the colour rows and then the mask rows.
    if (width < 1 || width > 256 || stored < 2 || stored > 512 || stored % 2 != 0) return false;
    const uint32_t height = static_cast<uint32_t>(stored) / 2;
    if (bits <= 8 ? colours > (1u << bits) : colours > 256) return false;
    const uint32_t table = 4 * (colours != 0 || bits > 8 ? colours : 1u << bits);
    const uint32_t colourStride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
    const uint32_t maskStride = (static_cast<uint32_t>(width) + 31) / 32 * 4;
    // A 32 by 32 icon at 4 bits uses 40 + 64 + (16 + 4) * 32 = 744 bytes; data beyond that is
    // allowed and left out of the reported size.
    const uint64_t used = static_cast<uint64_t>(header) + table + (colourStride + maskStride) * height;
    if (used > size) return false;
    *out = SetupIconLayout{width, static_cast<int32_t>(height), static_cast<int32_t>(bits), static_cast<uint32_t>(used)};
    return true;
}

// Returns indexes in the order of the four sizes in the settings record, 0 and 1 for backgrounds,
// 2 and 3 for pictures, with -1 for none. A palette display gets the first of a pair, as does any
// display when the second is empty.
SetupPicturePick SetupPickPictures(const SetupSettings &s, bool paletteDisplay, bool haveBlock4) {
    SetupPicturePick p{-1, -1};
    if (!haveBlock4) return p;
    if (s.backgroundStyle == 2) p.background = !paletteDisplay && s.bmp2Size != 0 ? 1 : 0;
    if (s.picture1Size != 0) p.picture = !paletteDisplay && s.picture2Size != 0 ? 3 : 2;
    return p;
}
