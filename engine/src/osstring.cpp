// The string interface: the runtime library's string functions and the
// engine's own case folding and character search.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rwengine.h"
#include "rwos.h"

namespace {

// Thin wrappers give every slot one exact function type (the runtime's
// versions are overloaded or macros on some targets).
int stringSprintf(RwChar *buffer, const RwChar *format, ...) {
    va_list args;
    // The variable arguments can be passed on only as a va_list, so this calls vsprintf. Nothing
    // bounds the output: the buffer must hold the whole result.
    va_start(args, format);
    int result = std::vsprintf(buffer, format, args);
    va_end(args);
    return result;
}
int stringVsprintf(RwChar *buffer, const RwChar *format, va_list args) {
    return std::vsprintf(buffer, format, args);
}
int stringSscanf(const RwChar *text, const RwChar *format, ...) {
    va_list args;
    va_start(args, format);
    int result = std::vsscanf(text, format, args);
    va_end(args);
    return result;
}
RwChar *stringCpy(RwChar *dst, const RwChar *src) { return std::strcpy(dst, src); }
// As with strncpy, a source of count characters or more leaves dst without a terminator.
RwChar *stringNCpy(RwChar *dst, const RwChar *src, size_t count) {
    return std::strncpy(dst, src, count);
}
RwChar *stringCat(RwChar *dst, const RwChar *src) { return std::strcat(dst, src); }
// Here count limits the characters appended; the terminator comes on top, so dst needs room for
// its old text plus count + 1.
RwChar *stringNCat(RwChar *dst, const RwChar *src, size_t count) {
    return std::strncat(dst, src, count);
}
RwChar *stringStr(const RwChar *text, const RwChar *part) {
    return const_cast<RwChar *>(std::strstr(text, part));
}
int stringCmp(const RwChar *a, const RwChar *b) { return std::strcmp(a, b); }
size_t stringLen(const RwChar *text) { return std::strlen(text); }
// strtok writes terminators into text and remembers its place between calls, so two strings cannot
// be split in alternation.
RwChar *stringTok(RwChar *text, const RwChar *delimiters) { return std::strtok(text, delimiters); }

}  // namespace

// A null on either side gives 0, the same answer as for equal strings.
int _rwStrICmp(const RwChar *a, const RwChar *b) {
    if (a == nullptr || b == nullptr) return 0;
    for (;;) {
        // Signed bytes: only 'A'..'Z' fold, never the bytes 0x80 and above.
        int ca = (signed char)*a++;
        int cb = (signed char)*b++;
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        // Letters compare in lower case: 'B' against 'a' gives 98 - 97 = 1. Being signed, bytes
        // from 0x80 up sort before all ASCII.
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

// Works in place, so text must be writable; a null comes straight back.
RwChar *_rwStrUpr(RwChar *text) {
    if (text == nullptr) return text;
    for (RwChar *c = text; *c != '\0'; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = (RwChar)(*c - ('a' - 'A'));
    }
    return text;
}

RwChar *_rwStrLwr(RwChar *text) {
    if (text == nullptr) return text;
    for (RwChar *c = text; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = (RwChar)(*c + ('a' - 'A'));
    }
    return text;
}

RwChar *_rwStrChr(const RwChar *text, int c) {
    RwChar wanted = (RwChar)c;
    for (;; ++text) {
        // Tested before the end check, so searching for 0 finds the terminator instead of
        // returning null.
        if (*text == wanted) return const_cast<RwChar *>(text);
        if (*text == '\0') return nullptr;
    }
}

RwChar *_rwStrRChr(const RwChar *text, int c) {
    RwChar wanted = (RwChar)c;
    const RwChar *found = nullptr;
    for (;; ++text) {
        // Keeps the latest match until the end; as above, a search for 0 yields the terminator.
        if (*text == wanted) found = text;
        if (*text == '\0') return const_cast<RwChar *>(found);
    }
}

RwBool _rwStringOpen(void) {
    // The table lives in the engine's globals, so a current engine is needed before any slot can
    // be set.
    if (_rwEngineCurrent == nullptr) return FALSE;
    RwOsStringInterface *s = &RWSRCGLOBAL(stringInterface);
    s->rwsprintf = stringSprintf;
    s->rwvsprintf = stringVsprintf;
    s->rwstrcpy = stringCpy;
    s->rwstrncpy = stringNCpy;
    s->rwstrcat = stringCat;
    s->rwstrncat = stringNCat;
    s->rwstrrchr = _rwStrRChr;
    s->rwstrchr = _rwStrChr;
    s->rwstrstr = stringStr;
    s->rwstrcmp = stringCmp;
    s->rwstricmp = _rwStrICmp;
    s->rwstrlen = stringLen;
    s->rwstrupr = _rwStrUpr;
    s->rwstrlwr = _rwStrLwr;
    s->rwstrtok = stringTok;
    s->rwsscanf = stringSscanf;
    return TRUE;
}

void _rwStringClose(void) {}
