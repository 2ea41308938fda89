// The test hook of KZ_HOLD: a plan of passes at which the game stands
// still until the one who wrote the plan lets it go on.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "feloop.h"
#include "gw2d.h"
#include "gwcore.h"
#include "gwplatform.h"
#include "rwcamera.h"
#include "rwraster.h"

namespace {

constexpr int holdMaxRequests = 16;
constexpr int holdMaxText = 4096;
constexpr int holdMaxPattern = 512;

// A request: hold once `after` passes in a row have shown a line that
// `pattern` names. The pattern is kept normalised: alternatives split by
// '|', each a list of groups split by ',', each group its words split by
// single spaces.
struct HoldRequest {
    RwUInt32 after;
    RwUInt32 run;
    char pattern[holdMaxPattern];
};

// The held picture's sample: a grid of this many pixels each way.
constexpr int pictureColumns = 16;
constexpr int pictureRows = 12;

char planName[1024];
char heldName[1040];
char pictureName[1040];
char keysName[1040];
char keysText[2 * (8 + 256 * 4) + 1];  // what keysName holds
char planText[holdMaxText + 3];  // with a closing NUL
int planLength = -1;  // -1: no plan read yet, or none there
HoldRequest requests[holdMaxRequests];
int requestCount;
int current;      // the first request not yet held
int refusedLine;  // the plan's first line that is no request, 0 when none

// One line of the plan ("AFTER GROUP[, GROUP...][ | ...]") into `request`;
// false when it is none.
bool holdParseLine(const char *line, int length, HoldRequest *request) {
    int at = 0;
    RwUInt32 after = 0;
    while (at < length && line[at] >= '0' && line[at] <= '9') {
        after = after * 10 + (RwUInt32)(line[at] - '0');
        if (after > 1000000) return false;
        at++;
    }
    if (at == 0 || after == 0 || at >= length || (line[at] != ' ' && line[at] != '\t')) return false;
    int out = 0;
    bool word = false;  // the group being read has a word
    bool gap = false;   // white space after it, which a next word keeps as one space
    for (; at < length; at++) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            gap = word;
            continue;
        }
        if (out + 2 >= holdMaxPattern) return false;
        if (c == ',' || c == '|') {
            if (!word) return false;
            request->pattern[out++] = c;
            word = gap = false;
            continue;
        }
        if (gap) request->pattern[out++] = ' ';
        request->pattern[out++] = c;
        word = true;
        gap = false;
    }
    if (!word) return false;
    request->pattern[out] = '\0';
    // A group of a '!' alone names nothing to be without.
    for (int i = 0; i < out; i++) {
        const bool starts = i == 0 || request->pattern[i - 1] == ',' || request->pattern[i - 1] == '|';
        const char next = request->pattern[i + 1];
        if (starts && request->pattern[i] == '!' && (next == '\0' || next == ',' || next == '|' || next == ' ')) {
            return false;
        }
    }
    request->after = after;
    request->run = 0;
    return true;
}

// The plan's text into its requests; a text with a line that is no
// request holds nothing and is reported refused.
void holdParsePlan(void) {
    requestCount = 0;
    current = 0;
    refusedLine = 0;
    int start = 0, number = 1;
    while (start < planLength) {
        const char *end = static_cast<const char *>(std::memchr(planText + start, '\n', (size_t)(planLength - start)));
        const int length = (end != nullptr ? (int)(end - planText) : planLength) - start;
        const size_t indent = std::strspn(planText + start, " \t\r");
        // Blank lines and those of a '#' say nothing to the game: a plan
        // that asks for what the last asked is told from it by a note.
        const bool request = indent < (size_t)length && planText[start + indent] != '#';
        if (request) {
            if (requestCount == holdMaxRequests ||
                !holdParseLine(planText + start, length, &requests[requestCount])) {
                requestCount = 0;
                refusedLine = number;
                return;
            }
            requestCount++;
        }
        start += length + 1;
        number++;
    }
}

// Whether every group of one of the pattern's alternatives stands in the
// line as whole words, and every group that begins with '!' does not
// (`padded` is the line between two spaces).
bool holdMatches(const char *padded, const char *pattern) {
    const char *alternative = pattern;
    for (;;) {
        const char *alternativeEnd = std::strchr(alternative, '|');
        if (alternativeEnd == nullptr) alternativeEnd = alternative + std::strlen(alternative);
        bool all = true;
        for (const char *group = alternative; all && group < alternativeEnd;) {
            const char *groupEnd = group;
            while (groupEnd < alternativeEnd && *groupEnd != ',') groupEnd++;
            const bool without = *group == '!';
            if (without) group++;
            char words[holdMaxPattern + 2];
            std::snprintf(words, sizeof words, " %.*s ", (int)(groupEnd - group), group);
            all = (std::strstr(padded, words) != nullptr) != without;
            group = groupEnd + 1;
        }
        if (all) return true;
        if (*alternativeEnd == '\0') return false;
        alternative = alternativeEnd + 1;
    }
}

// The plan read again when its file changed: a new plan counts its runs
// from this pass on. A missing file is an empty plan.
void holdReadPlan(void) {
    char text[holdMaxText + 2];
    int length = -1;
    if (FILE *file = std::fopen(planName, "rb")) {
        length = (int)std::fread(text, 1, sizeof text, file);
        std::fclose(file);
    }
    if (length == planLength && (length <= 0 || std::memcmp(text, planText, (size_t)length) == 0)) return;
    planLength = length;
    requestCount = 0;
    current = 0;
    refusedLine = 0;
    if (length <= 0) return;
    std::memcpy(planText, text, (size_t)length);
    planText[length] = '\0';
    if (length > holdMaxText) {
        refusedLine = 1;
    } else {
        holdParsePlan();
    }
    if (refusedLine != 0) {
        if (FILE *held = std::fopen(heldName, "wb")) {
            std::fprintf(held, "refused %d\n", refusedLine);
            std::fclose(held);
        }
    }
}

bool holdFileThere(void) {
    FILE *held = std::fopen(heldName, "rb");
    if (held == nullptr) return false;
    std::fclose(held);
    return true;
}

// One pixel of a locked raster of `depth` bits (pixel format `format`,
// the format bits >> 8) as red, green and blue of 0..255.
void holdPixel(const RwUInt8 *pixel, RwInt32 depth, RwUInt8 format, unsigned rgb[3]) {
    if (depth == 16) {
        const unsigned v = (unsigned)pixel[0] | (unsigned)pixel[1] << 8;
        const bool five = format == (rwRASTERPIXEL1555 >> 8);
        const unsigned r = five ? (v >> 10) & 31 : v >> 11, g = five ? (v >> 5) & 31 : (v >> 5) & 63, b = v & 31;
        rgb[0] = r << 3 | r >> 2;
        rgb[1] = five ? g << 3 | g >> 2 : g << 2 | g >> 4;
        rgb[2] = b << 3 | b >> 2;
        return;
    }
    // 24 and 32 bits: blue, green, red in memory order.
    rgb[0] = pixel[2];
    rgb[1] = pixel[1];
    rgb[2] = pixel[0];
}

// The held pass's picture, drawn now as the next pass's frame pump would
// draw it: a pass whose pump found window messages drew nothing, so the
// screen may still show a pass long before the held one. A grid of its
// pixels, read back from the camera's raster, goes to the plan's name with
// ".picture" added ("picture WIDTH HEIGHT", then "X Y RED GREEN BLUE" a
// line), or "none" when it cannot be read: whoever holds the game waits
// for the screen to show these pixels before it takes its picture.
void holdDrawPicture(void) {
    FILE *file = std::fopen(pictureName, "wb");
    if (file == nullptr) return;
    RwRaster *raster = RsCurrentCamera != nullptr ? RwCameraGetRaster(RsCurrentCamera) : nullptr;
    RwUInt8 *pixels = nullptr;
    if (raster != nullptr && GWWorld != nullptr) {
        // The next frame's drawing, made now: the fades and moves go where
        // that frame shows them, and it does not move them again, so a
        // hold leaves them where a player's game has them.
        GW2DSetAhead(TRUE);
        RsEventHandler(rsIDLE, nullptr);
        GW2DSetAhead(FALSE);
        const RwInt32 depth = raster->depth;
        if (depth == 16 || depth == 24 || depth == 32) pixels = RwRasterLock(raster, rwRASTERACCESSREAD);
    }
    if (pixels == nullptr) {
        std::fprintf(file, "none\n");
        std::fclose(file);
        return;
    }
    std::fprintf(file, "picture %d %d\n", (int)raster->width, (int)raster->height);
    const RwInt32 bytes = raster->depth / 8;
    for (int row = 0; row < pictureRows; row++) {
        for (int column = 0; column < pictureColumns; column++) {
            const int x = (2 * column + 1) * raster->width / (2 * pictureColumns);
            const int y = (2 * row + 1) * raster->height / (2 * pictureRows);
            unsigned rgb[3];
            holdPixel(pixels + (size_t)y * (size_t)raster->stride + (size_t)(x * bytes), raster->depth,
                      raster->cPixelFormat, rgb);
            std::fprintf(file, "%d %d %u %u %u\n", x, y, rgb[0], rgb[1], rgb[2]);
        }
    }
    RwRasterUnlock(raster);
    std::fclose(file);
}

// The DirectInput codes of the keys down in `state`, after `label`.
int holdKeysLine(char *out, size_t size, const char *label, const RwUInt8 *state) {
    int length = std::snprintf(out, size, "%s", label);
    for (int code = 0; code < 256 && length >= 0 && (size_t)length < size; code++) {
        if (state[code] & 0x80) length += std::snprintf(out + length, size - (size_t)length, " %d", code);
    }
    if (length >= 0 && (size_t)length + 1 < size) {
        out[length++] = '\n';
        out[length] = '\0';
    }
    return length;
}

// While held, the keyboard as the held pass's poll read it ("polled") and
// as the device has it now ("now"), in the plan's name with ".keys"
// added, written again when it changes: whoever presses a key while the
// game stands still knows from it that the next poll will read the press.
void holdWriteKeys(void) {
    RwUInt8 now[256];
    if (!RsPlatform()->keyboardRead(now)) return;
    char text[sizeof keysText];
    const int polled = holdKeysLine(text, sizeof text, "polled", GWUSRI.previousBuffer);
    holdKeysLine(text + polled, sizeof text - (size_t)polled, "now", now);
    if (std::strcmp(text, keysText) == 0) return;
    if (FILE *file = std::fopen(keysName, "wb")) {
        std::fputs(text, file);
        std::fclose(file);
        std::memcpy(keysText, text, sizeof keysText);
    }
}

// Held: the picture first, then the file that says which request and on
// which pass; its removal lets the game go on, with no time passed on the
// test clock.
void holdStand(RwUInt32 pass) {
    holdDrawPicture();
    FILE *held = std::fopen(heldName, "wb");
    if (held == nullptr) return;
    std::fprintf(held, "held %d %u\n", current, (unsigned)pass);
    std::fclose(held);
    current++;
    keysText[0] = '\0';
    while (holdFileThere()) {
        holdWriteKeys();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void FeHoldOpen(const RwChar *name) {
    planName[0] = '\0';
    planLength = -1;
    requestCount = current = refusedLine = 0;
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= sizeof planName) return;
    std::snprintf(planName, sizeof planName, "%s", name);
    std::snprintf(heldName, sizeof heldName, "%s.held", name);
    std::snprintf(pictureName, sizeof pictureName, "%s.picture", name);
    std::snprintf(keysName, sizeof keysName, "%s.keys", name);
}

RwBool FeHoldActive(void) {
    return planName[0] != '\0';
}

void FeHoldPass(const RwChar *line, RwUInt32 pass) {
    if (planName[0] == '\0') return;
    holdReadPlan();
    if (current >= requestCount) return;
    char padded[2100];
    std::snprintf(padded, sizeof padded, " %s ", line);
    for (int i = current; i < requestCount; i++) {
        requests[i].run = holdMatches(padded, requests[i].pattern) ? requests[i].run + 1 : 0;
    }
    if (requests[current].run < requests[current].after) return;
    holdStand(pass);
}

void FeHoldMoment(const RwChar *name, RwUInt32 pass) {
    if (planName[0] == '\0') return;
    holdReadPlan();
    if (current >= requestCount || requests[current].after != 1) return;
    char padded[holdMaxPattern + 3];
    std::snprintf(padded, sizeof padded, " %s ", name);
    if (holdMatches(padded, requests[current].pattern)) holdStand(pass);
}

void FeHoldClose(void) {
    planName[0] = '\0';
}
