// The name rule shared by the unzip engine, the packager and the setup
// program.
#include "member_name.h"

#include <cstring>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// '1' to '9', or the superscript one, two and three of code page 1252.
bool isPortDigit(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (c >= '1' && c <= '9') || u == 0xB9 || u == 0xB2 || u == 0xB3;
}

}  // namespace

bool MemberNameIsDevice(const char *component, size_t length) {
    // The device is the name before the first '.', without the blanks and
    // dots that Windows drops from the end of a name.
    size_t base = 0;
    while (base < length && component[base] != '.') ++base;
    while (base > 0 && (component[base - 1] == ' ' || component[base - 1] == '.')) --base;
    char word[5] = {};
    if (base < 3 || base > 4) return false;
    for (size_t i = 0; i < base; ++i) word[i] = upper(component[i]);
    if (base == 3) return strcmp(word, "CON") == 0 || strcmp(word, "PRN") == 0 || strcmp(word, "AUX") == 0 ||
                          strcmp(word, "NUL") == 0;
    return (strncmp(word, "COM", 3) == 0 || strncmp(word, "LPT", 3) == 0) && isPortDigit(component[3]);
}

bool MemberNameIsSafe(const char *name) {
    if (name == nullptr || name[0] == '\0' || isSeparator(name[0])) return false;
    if (strchr(name, ':') != nullptr) return false;
    const char *part = name;
    for (;;) {
        const char *end = part;
        bool onlyDots = true;
        size_t dots = 0;
        for (; *end != '\0' && !isSeparator(*end); ++end) {
            if (*end == '.')
                ++dots;
            else if (*end != ' ')
                onlyDots = false;
        }
        if (onlyDots && dots >= 2) return false;
        if (MemberNameIsDevice(part, static_cast<size_t>(end - part))) return false;
        if (*end == '\0') return true;
        part = end + 1;
    }
}
