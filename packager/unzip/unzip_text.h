// Names, patterns, 8.3 forms, DOS dates and path pieces. Texts are in the
// ANSI code page; double-byte characters are stepped over whole.
#ifndef UNZIP_TEXT_H
#define UNZIP_TEXT_H

#include <stddef.h>
#include <stdint.h>


// Copies a stored member name of `length` bytes into dst (capacity cap, at
// least 1) converted from OEM to ANSI, cut to cap - 1 bytes; a NUL in the
// stored name ends it. Answers 1 when the name had to be cut, else 0.
int UnzipCopyName(char *dst, size_t cap, const uint8_t *src, size_t length);

// Wildcard comparison: '?' one character, '*' ends the comparison (see the
// rules beside the definition). caseSensitive 0 compares upper-cased.
int UnzipWildcardMatch(const char *text, const char *pattern, int caseSensitive);
// File name against a pattern, base and extension apart; "*" and "*.*" match all.
int UnzipMatchSpec(const char *name, const char *pattern, int caseSensitive);

// True when some component of the name is not 8.3 (blank, double quote,
// more than 8 before its first '.' or more than 3 after it).
int UnzipIsLongName(const char *name);
// The 8.3 form of name into out (capacity cap).
void UnzipShortName(const char *name, char *out, size_t cap);

// Packs a calendar date and time as DOS date (high half) and time.
uint32_t UnzipPackDosDate(int year, int month, int day, int hour, int minute, int second);
// "MMDDYYhhmmss" (exactly 12 digits) as packed DOS date and time; 0 when invalid.
uint32_t UnzipDosDateFromText(const char *text);
// DOS date and time of an item record's date text and seconds; 0 when invalid.
uint32_t UnzipDosDateOfZInfo(const char *dateText, uint32_t seconds);

// True when the two paths lie on the same drive or the same UNC share.
int UnzipSameVolume(const char *a, const char *b);
// True when the text holds no control character nor any of * : < > ? |.
int UnzipIsPlainName(const char *text);
// Copies text without its double quotes into out (capacity cap, at most 260).
void UnzipStripQuotes(const char *text, char *out, size_t cap);
// Drive number 1..26 of "X:\" or "X:/", else the current drive.
int UnzipDriveOf(const char *path);

// First occurrence of c, last occurrence of c, first occurrence of a text;
// NULL when absent. Stepping by characters of the ANSI code page.
const char *UnzipStrChr(const char *text, int c);
const char *UnzipStrRChr(const char *text, int c);
const char *UnzipStrStr(const char *text, const char *find);
// True when the path ends in a backslash.
int UnzipEndsInSlash(const char *path);
// The file-name part (after the last '\', '/' or ':').
const char *UnzipFilePart(const char *path);

// A path divided into drive (or "\\server\share"), folder, base name and
// extension (from the first '.' of the file-name part, with its '.').
typedef struct UnzipPathParts {
    char drive[260];
    char folder[260];
    char base[260];
    char ext[260];
} UnzipPathParts;
void UnzipPathSplit(const char *path, UnzipPathParts *parts);
// Joins the parts again into out (capacity cap).
void UnzipPathJoin(const UnzipPathParts *parts, char *out, size_t cap);

// Bounded copy and append: always NUL-terminate within cap; answer 1 when cut.
int UnzipStrCopy(char *dst, size_t cap, const char *src);
int UnzipStrAppend(char *dst, size_t cap, const char *src);
// Case-insensitive comparison by the ANSI code page's upper case.
int UnzipStrICmp(const char *a, const char *b);

#endif
