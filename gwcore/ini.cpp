// The INI reader: one integer per call from "[SECTION]" and KEY=VALUE lines,
// without regard to case; and the trim it shares with the value.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gwcore.h"

namespace {

// The text buffer: a file is read up to one byte less than this.
constexpr RwUInt32 iniTextSize = 65536;
// Characters of a value, the rest of a longer one is cut.
constexpr size_t iniValueLength = 63;

bool trimmed(unsigned char c) { return c == ' ' || c == '\t' || c >= 0x80; }

void upperCase(RwChar *text) {
    for (; *text != '\0'; text++) *text = (RwChar)std::toupper((unsigned char)*text);
}

RwChar *upperCopy(const RwChar *format, const RwChar *name) {
    size_t length = std::strlen(name) + 3;
    RwChar *copy = (RwChar *)std::malloc(length);
    if (copy == nullptr) return nullptr;
    std::snprintf(copy, length, format, name);
    upperCase(copy);
    return copy;
}

// Leading blanks, a sign and digits up to the first other character, as a
// decimal number held to the range of an RwInt32; no digits give 0.
RwInt32 decimalValue(const RwChar *text) {
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (RwInt32)value;
}

// End of the line that `at` stands in: its CR or the end of the text.
const RwChar *lineEnd(const RwChar *at) {
    const RwChar *cr = std::strchr(at, '\r');
    return cr != nullptr ? cr : at + std::strlen(at);
}

// The value of the first place after `at` in the section, up to its "[" or
// the end, where the key's letters stand followed by "=" on their line;
// FALSE when there is none. *sectionEnd is where the section ended.
bool findValue(const RwChar *at, const RwChar *key, RwInt32 *value, const RwChar **sectionEnd) {
    size_t keyLength = std::strlen(key);
    while (*at != '\0' && *at != '[') {
        if (std::strncmp(at, key, keyLength) != 0) {
            at++;
            continue;
        }
        const RwChar *end = lineEnd(at + keyLength);
        const RwChar *equals = (const RwChar *)std::memchr(at + keyLength, '=', (size_t)(end - at - keyLength));
        if (equals == nullptr) {
            // On with the next line (an empty key matches at the CR itself).
            at = *end != '\0' ? end + 1 : end;
            continue;
        }
        RwChar buffer[iniValueLength + 1];
        size_t length = (size_t)(end - equals - 1);
        if (length > iniValueLength) length = iniValueLength;
        std::memcpy(buffer, equals + 1, length);
        buffer[length] = '\0';
        GWStrTrim(buffer);
        *value = decimalValue(buffer);
        return true;
    }
    *sectionEnd = at;
    return false;
}

}  // namespace

void GWStrTrim(RwChar *text) {
    if (text == nullptr) return;
    size_t start = 0;
    while (text[start] != '\0' && trimmed((unsigned char)text[start])) start++;
    size_t end = start + std::strlen(text + start);
    while (end > start && trimmed((unsigned char)text[end - 1])) end--;
    std::memmove(text, text + start, end - start);
    text[end - start] = '\0';
}

RwInt32 GWIniGetInt(const RwChar *section, const RwChar *key, RwInt32 defaultValue,
                    const RwChar *fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr) return defaultValue;
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, fileName);
    if (stream == nullptr) return defaultValue;
    RwChar *text = (RwChar *)std::malloc(iniTextSize);
    RwChar *sectionText = upperCopy("[%s]", section);
    RwChar *keyText = upperCopy("%s", key);
    RwInt32 result = defaultValue;
    if (text != nullptr && sectionText != nullptr && keyText != nullptr) {
        RwUInt32 length = RwStreamRead(stream, text, iniTextSize - 1);
        text[length] = '\0';
        upperCase(text);
        GWStrTrim(text);
        const RwChar *at = text;
        while ((at = std::strstr(at, sectionText)) != nullptr) {
            const RwChar *sectionEnd = nullptr;
            RwInt32 value = 0;
            if (findValue(at + std::strlen(sectionText), keyText, &value, &sectionEnd)) {
                result = value;
                break;
            }
            at = sectionEnd;
        }
    }
    RwStreamClose(stream, nullptr);
    std::free(keyText);
    std::free(sectionText);
    std::free(text);
    return result;
}
