// Names, patterns, 8.3 forms, DOS dates and path pieces of the unzip engine.
#include "unzip_text.h"

#include <string.h>

#include "unzip_os.h"

namespace {

// Works on member names, patterns and paths as byte strings in the ANSI code page. Many scans step
// with charLen, because the second byte of a double-byte character can have the value of a
// backslash or a bar and must not be taken for one. UnzipFilePart finds where the last path piece
// begins, for UnzipMatchSpec and UnzipPathSplit; UnzipPathSplit takes a path apart and
// UnzipPathJoin rebuilds it. Copied texts are cut to the capacity of their buffer.
bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Length in bytes of the character at s (2 for a double-byte character).
size_t charLen(const char *s) {
    return (UnzipOsIsLeadByte((unsigned char)s[0]) && s[1] != '\0') ? 2 : 1;
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

// Copies at most 259 characters of src into a 260-byte buffer.
void copyCut(char *dst, const char *src) {
    size_t n = strlen(src);
    if (n > 259) n = 259;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

bool twoDigits(const char *s, int *v) {
    if (s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return false;
    *v = (s[0] - '0') * 10 + (s[1] - '0');
    return true;
}

}  // namespace

int UnzipStrCopy(char *dst, size_t cap, const char *src) {
    if (cap == 0) return 1;
    size_t n = strlen(src);
    int cut = 0;
    if (n > cap - 1) {
        n = cap - 1;
        cut = 1;
    }
    // memmove, so src may overlap dst.
    memmove(dst, src, n);
    dst[n] = '\0';
    return cut;
}

int UnzipStrAppend(char *dst, size_t cap, const char *src) {
    // strnlen stops at cap, so a dst without a NUL is left alone and answers 1.
    size_t used = strnlen(dst, cap);
    if (used >= cap) return 1;
    return UnzipStrCopy(dst + used, cap - used, src);
}

// Compares upper-cased copies; only the first 1023 bytes of each text count.
int UnzipStrICmp(const char *a, const char *b) {
    char ua[1024], ub[1024];
    UnzipStrCopy(ua, sizeof ua, a);
    UnzipStrCopy(ub, sizeof ub, b);
    UnzipOsUpper(ua);
    UnzipOsUpper(ub);
    return strcmp(ua, ub);
}

// src is a counted field that needs no NUL, and a 0 byte inside ends the name early. cap must be
// at least 1. The answer tells that length was over cap - 1, even if a 0 byte ended the name
// sooner.
int UnzipCopyName(char *dst, size_t cap, const uint8_t *src, size_t length) {
    size_t n = length < cap - 1 ? length : cap - 1;
    const void *nul = memchr(src, 0, n);
    if (nul != nullptr) n = (size_t)(static_cast<const uint8_t *>(nul) - src);
    memcpy(dst, src, n);
    dst[n] = '\0';
    UnzipOsOemToAnsi(dst, n);
    return length > cap - 1 ? 1 : 0;
}

// A pattern that begins with '*' matches anything; an empty pattern only an
// empty text, and an empty text no other pattern. A '*' further on ends the
// comparison at its position in both texts, and '?' or '*' characters left
// in the pattern past the text's end are dropped.
int UnzipWildcardMatch(const char *text, const char *pattern, int caseSensitive) {
    if (text == nullptr || pattern == nullptr) return 0;
    if (pattern[0] == '*') return 1;
    if (pattern[0] == '\0') return text[0] == '\0';
    if (text[0] == '\0') return 0;
    char t[260], p[260];
    copyCut(t, text);
    copyCut(p, pattern);
    char *star = strchr(p, '*');
    // Everything from the star on is dropped from both texts: "rep*" against "report" compares
    // "rep" with "rep", and "a*z" accepts "abc", as the z is not looked at.
    if (star != nullptr) {
        size_t k = (size_t)(star - p);
        *star = '\0';
        if (strlen(t) > k) t[k] = '\0';
    }
    size_t tl = strlen(t), pl = strlen(p);
    if (pl > tl && strspn(p + tl, "?*") == pl - tl) p[tl] = '\0';
    if (!caseSensitive) {
        UnzipOsUpper(t);
        UnzipOsUpper(p);
    }
    size_t i = 0, j = 0;
    while (t[i] != '\0' && p[j] != '\0') {
        if (p[j] == '?') {
            i += charLen(t + i);
            ++j;
            continue;
        }
        if (t[i] != p[j]) return 0;
        ++i;
        ++j;
    }
    return t[i] == '\0' && p[j] == '\0';
}

// Splits name and pattern at the first dot of the file part and matches both halves separately.
// "a.tar.gz" splits into "a" and "tar.gz"; "*.txt" takes any folder, since the folder stays in the
// first half; a pattern without a dot, other than "*", needs an empty extension.
int UnzipMatchSpec(const char *name, const char *pattern, int caseSensitive) {
    if (name == nullptr || pattern == nullptr || name[0] == '\0' || pattern[0] == '\0') return 0;
    if (strcmp(pattern, "*.*") == 0 || strcmp(pattern, "*") == 0) return 1;
    char nb[260], pb[260];
    copyCut(nb, name);
    copyCut(pb, pattern);
    const char *ne = "", *pe = "";
    char *dot = strchr(const_cast<char *>(UnzipFilePart(nb)), '.');
    if (dot != nullptr) {
        *dot = '\0';
        ne = dot + 1;
    }
    dot = strchr(const_cast<char *>(UnzipFilePart(pb)), '.');
    if (dot != nullptr) {
        *dot = '\0';
        pe = dot + 1;
    }
    return UnzipWildcardMatch(nb, pb, caseSensitive) && UnzipWildcardMatch(ne, pe, caseSensitive);
}

int UnzipIsLongName(const char *name) {
    size_t before = 0, after = 0;
    bool dot = false;
    for (const char *s = name; *s != '\0';) {
        char c = *s;
        if (isSeparator(c)) {
            before = after = 0;
            dot = false;
            ++s;
            continue;
        }
        if (c == ' ' || c == '"') return 1;
        size_t n = charLen(s);
        // Only the first dot separates; later ones count towards the three, so "a.b.c" is short
        // and "a.b.cd" is long.
        if (c == '.' && !dot) {
            dot = true;
        } else if (dot) {
            after += n;
            if (after > 3) return 1;
        } else {
            before += n;
            if (before > 8) return 1;
        }
        s += n;
    }
    return 0;
}

// Keeps up to 8 bytes before and 3 after the first dot of each path piece and drops spaces, quotes
// and further dots: "Long File.name.txt" becomes "LongFile.nam". Different long names can give the
// same result.
void UnzipShortName(const char *name, char *out, size_t cap) {
    size_t o = 0, count = 0;
    bool dot = false;
    if (cap == 0) return;
    for (const char *s = name; *s != '\0';) {
        char c = *s;
        size_t n = charLen(s);
        if (c == ' ' || c == '"') {
            ++s;
            continue;
        }
        bool keep;
        if (isSeparator(c)) {
            keep = true;
            dot = false;
            count = 0;
        } else if (c == '.') {
            keep = !dot;
            if (!dot) count = 0;
            dot = true;
        } else {
            keep = count + n <= (dot ? 3u : 8u);
            if (keep) count += n;
        }
        if (keep && o + n < cap) {
            memcpy(out + o, s, n);
            o += n;
        }
        s += n;
    }
    out[o] = '\0';
}

// 15 March 2024, 13:45:30 packs to 0x586F6DAF. Fields are not masked, so the caller passes them in
// range.
uint32_t UnzipPackDosDate(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980) return (1u << 21) | (1u << 16);
    return (uint32_t)(year - 1980) << 25 | (uint32_t)month << 21 | (uint32_t)day << 16 |
           (uint32_t)hour << 11 | (uint32_t)minute << 5 | (uint32_t)(second / 2);
}

uint32_t UnzipDosDateFromText(const char *text) {
    if (text == nullptr || strlen(text) != 12) return 0;
    int v[6];
    for (int i = 0; i < 6; ++i)
        if (!twoDigits(text + 2 * i, &v[i])) return 0;
    int month = v[0], day = v[1], yy = v[2], hour = v[3], minute = v[4], second = v[5];
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute >= 60 || second > 60)
        return 0;
    // Two-digit years turn at 80: 79 is 2079, 80 is 1980. A month of at least 1 keeps a packed
    // date different from the 0 that stands for a bad text.
    return UnzipPackDosDate(yy < 80 ? 2000 + yy : 1900 + yy, month, day, hour, minute, second);
}

uint32_t UnzipDosDateOfZInfo(const char *dateText, uint32_t seconds) {
    // "MM/DD/YY  hh:mm"
    char digits[13];
    size_t n = 0;
    // Leaves out the slashes, blanks and colon, so "03/15/24  13:45" with 30 seconds becomes
    // "031524134530".
    for (const char *s = dateText; *s != '\0' && n < 10; ++s)
        if (*s >= '0' && *s <= '9') digits[n++] = *s;
    if (n != 10 || seconds > 99) return 0;
    digits[10] = (char)('0' + seconds / 10);
    digits[11] = (char)('0' + seconds % 10);
    digits[12] = '\0';
    return UnzipDosDateFromText(digits);
}

int UnzipDriveOf(const char *path) {
    const char *colon = path != nullptr ? strchr(path, ':') : nullptr;
    // "D:\x" gives 4, but "D:x" has no separator after the colon and gets the current drive.
    if (colon != nullptr && colon > path && (colon[1] == '\\' || colon[1] == '/')) {
        char c = upperAscii(colon[-1]);
        if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    }
    return UnzipOsCurrentDrive();
}

// Length of "\\server\share" at the start of a UNC path.
static size_t uncShareLength(const char *p) {
    // Starts past the two leading backslashes and stops at the second one after them: for
    // "\\srv\pub\dir" the answer is 9.
    size_t i = 2;
    int seps = 0;
    for (; p[i] != '\0'; ++i) {
        if (p[i] == '\\' && ++seps == 2) break;
    }
    return i;
}

int UnzipSameVolume(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) return 0;
    // The letters are compared too, because UnzipDriveOf answers the current drive for both "C:a"
    // and "D:b".
    if (a[0] != '\0' && b[0] != '\0' && a[1] == ':' && b[1] == ':')
        return UnzipDriveOf(a) == UnzipDriveOf(b) && upperAscii(a[0]) == upperAscii(b[0]);
    if (a[0] == '\\' && a[1] == '\\' && b[0] == '\\' && b[1] == '\\') {
        size_t la = uncShareLength(a), lb = uncShareLength(b);
        if (la != lb) return 0;
        for (size_t i = 0; i < la; ++i)
            if (upperAscii(a[i]) != upperAscii(b[i])) return 0;
        return 1;
    }
    return 0;
}

// Refuses control characters and * : < > ? | but lets separators and quotes through. An empty text
// is plain.
int UnzipIsPlainName(const char *text) {
    for (const char *s = text; *s != '\0';) {
        unsigned char c = (unsigned char)*s;
        size_t n = charLen(s);
        if (n == 1 && (c < 32 || strchr("*:<>?|", c) != nullptr)) return 0;
        s += n;
    }
    return 1;
}

void UnzipStripQuotes(const char *text, char *out, size_t cap) {
    if (cap > 260) cap = 260;
    if (cap == 0) return;
    size_t o = 0;
    for (const char *s = text; *s != '\0';) {
        size_t n = charLen(s);
        if (*s != '"') {
            // Stops at the first character that does not fit, so a double-byte one is not halved.
            if (o + n >= cap) break;
            memcpy(out + o, s, n);
            o += n;
        }
        s += n;
    }
    out[o] = '\0';
}

const char *UnzipStrChr(const char *text, int c) {
    for (const char *s = text; *s != '\0'; s += charLen(s))
        if (*s == (char)c) return s;
    return c == '\0' ? text + strlen(text) : nullptr;
}

// Scans forward, since from the end a trail byte cannot be told from a character of its own.
// Unlike strrchr, a c of 0 finds nothing.
const char *UnzipStrRChr(const char *text, int c) {
    const char *found = nullptr;
    for (const char *s = text; *s != '\0'; s += charLen(s))
        if (*s == (char)c) found = s;
    return found;
}

const char *UnzipStrStr(const char *text, const char *find) {
    size_t n = strlen(find);
    for (const char *s = text; *s != '\0'; s += charLen(s))
        if (strncmp(s, find, n) == 0) return s;
    return n == 0 ? text : nullptr;
}

int UnzipEndsInSlash(const char *path) {
    const char *last = UnzipStrRChr(path, '\\');
    return last != nullptr && last[1] == '\0';
}

const char *UnzipFilePart(const char *path) {
    const char *part = path;
    for (const char *s = path; *s != '\0'; s += charLen(s))
        if (isSeparator(*s)) part = s + 1;
    return part;
}

void UnzipPathSplit(const char *path, UnzipPathParts *parts) {
    // The cleared record supplies the NUL after each copied piece.
    memset(parts, 0, sizeof *parts);
    const char *s = path;
    if (s[0] != '\0' && s[1] == ':') {
        memcpy(parts->drive, s, 2);
        s += 2;
    } else if (s[0] == '\\' && s[1] == '\\') {
        size_t n = uncShareLength(s);
        if (n > sizeof parts->drive - 1) n = sizeof parts->drive - 1;
        memcpy(parts->drive, s, n);
        s += n;
    }
    const char *file = UnzipFilePart(s);
    size_t folder = (size_t)(file - s);
    if (folder > sizeof parts->folder - 1) folder = sizeof parts->folder - 1;
    memcpy(parts->folder, s, folder);
    // The split is at the first dot, which stays with ext: "C:\dir\a.tar.gz" gives drive "C:",
    // folder "\dir\", base "a" and ext ".tar.gz".
    const char *dot = UnzipStrChr(file, '.');
    size_t base = dot != nullptr ? (size_t)(dot - file) : strlen(file);
    if (base > sizeof parts->base - 1) base = sizeof parts->base - 1;
    memcpy(parts->base, file, base);
    if (dot != nullptr) UnzipStrCopy(parts->ext, sizeof parts->ext, dot);
}

void UnzipPathJoin(const UnzipPathParts *parts, char *out, size_t cap) {
    if (cap == 0) return;
    out[0] = '\0';
    const char *folder = parts->folder;
    if (parts->drive[0] != '\0' && parts->drive[1] == ':') {
        char drive[4] = {parts->drive[0], ':', '\\', '\0'};
        UnzipStrCopy(out, cap, drive);
        // The drive text already ends in a backslash, so the folder's leading separator is passed
        // over. A folder without one is rooted too: "C:" and "dir" give "C:\dir".
        if (folder[0] == '\\' || folder[0] == '/') ++folder;
    } else {
        UnzipStrCopy(out, cap, parts->drive);
    }
    UnzipStrAppend(out, cap, folder);
    size_t n = strlen(out);
    // A separator is added only when a file name follows and none is there yet.
    if (parts->base[0] != '\0' && n > 0 && out[n - 1] != '\\' && out[n - 1] != '/')
        UnzipStrAppend(out, cap, "\\");
    UnzipStrAppend(out, cap, parts->base);
    if (parts->ext[0] != '\0') {
        if (parts->ext[0] != '.') UnzipStrAppend(out, cap, ".");
        UnzipStrAppend(out, cap, parts->ext);
    }
}
