// Member names against the folder they are extracted to. The setup
// program checks its cabinet and disk names by the same rule.
#include "unzip_name.h"

#include <string.h>

int UnzipNameIsContained(const char *name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') return 0;
    if (strchr(name, ':') != nullptr) return 0;
    const char *s = name;
    while (*s != '\0') {
        const char *e = s;
        while (*e != '\0' && *e != '/' && *e != '\\') ++e;
        if (e - s == 2 && s[0] == '.' && s[1] == '.') return 0;
        s = *e != '\0' ? e + 1 : e;
    }
    return 1;
}

int UnzipExtractNameIsSafe(const char *name) {
    if (!UnzipNameIsContained(name)) return 0;
    const char *s = name;
    while (*s != '\0') {
        const char *e = s;
        int dots = 0;
        bool other = false;
        for (; *e != '\0' && *e != '\\' && *e != '/'; ++e) {
            if (*e == '.')
                ++dots;
            else if (*e != ' ')
                other = true;
        }
        if (!other && dots >= 2) return 0;
        s = *e != '\0' ? e + 1 : e;
    }
    return 1;
}
