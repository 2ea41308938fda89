// The INI reader on arbitrary file contents: every answer must be the one a
// plain reading of the format gives, for a few sections and keys.
#include <climits>
#include <cstdlib>
#include <string>

#include "fuzzengine.h"
#include "gwcore.h"

namespace {

bool trimmed(unsigned char c) { return c == ' ' || c == '\t' || c >= 0x80; }

std::string trim(const std::string &text) {
    size_t start = 0, end = text.size();
    while (start < end && trimmed((unsigned char)text[start])) start++;
    while (end > start && trimmed((unsigned char)text[end - 1])) end--;
    return text.substr(start, end - start);
}

std::string upper(std::string text) {
    for (char &c : text) {
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    }
    return text;
}

// The format as written down: the first 65,535 bytes up to any NUL, upper
// case, trimmed; after each "[NAME]", position by position up to a "[",
// the key's letters with "=" after them on their line give the value; a
// line where they stand without one is passed over whole, "[" and all.
RwInt32 expected(const std::string &file, const std::string &section, const std::string &key,
                 RwInt32 defaultValue) {
    std::string text = file.substr(0, 65535);
    text = trim(upper(text.substr(0, text.find('\0'))));
    std::string head = "[" + upper(section) + "]", name = upper(key);
    size_t at = text.find(head);
    while (at != std::string::npos) {
        size_t q = at + head.size();
        while (q < text.size() && text[q] != '[') {
            if (text.compare(q, name.size(), name) != 0) {
                q++;
                continue;
            }
            size_t lineEnd = std::min(text.find('\r', q + name.size()), text.size());
            size_t equals = text.find('=', q + name.size());
            if (equals >= lineEnd) {
                q = lineEnd < text.size() ? lineEnd + 1 : lineEnd;
                continue;
            }
            std::string value = trim(text.substr(equals + 1, std::min<size_t>(lineEnd - equals - 1, 63)));
            long number = std::strtol(value.c_str(), nullptr, 10);
            return (RwInt32)std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, number));
        }
        at = q < text.size() ? text.find(head, q) : std::string::npos;
    }
    return defaultValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool up = kzfuzz::engineUp(nullptr);
    if (!up || size > 0x7FFFFFFF) return 0;
    const char *pairs[][2] = {{"ANIM", "SequenceCount"}, {"a", "k"}, {"s", "start1"},
                              {"X", "A"},               {"", ""},   {"[", "="}};
    std::string file((const char *)data, size);
    kzfuzz::Served() = {data, size};
    for (const auto &pair : pairs) {
        RwInt32 answer = GWIniGetInt(pair[0], pair[1], 4321, kzfuzz::ServedName());
        if (answer != expected(file, pair[0], pair[1], 4321)) std::abort();
    }
    kzfuzz::Served() = {};
    kzfuzz::clearError();
    return 0;
}
