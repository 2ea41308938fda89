// The directory search of the data scans where folder names keep their
// case: the folder found as the file layer finds it, the pattern matched
// without regard to case, as the Windows search does.
#include <dirent.h>

#include "gamedata.h"
#include "gwplatform.h"

namespace {

RwChar lower(RwChar c) { return c >= 'A' && c <= 'Z' ? (RwChar)(c - 'A' + 'a') : c; }

bool matches(const RwChar *pattern, const RwChar *name) {
    // Iterative wildcard match: the last "*" seen absorbs one more character
    // whenever the rest does not match.
    const RwChar *star = nullptr, *resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern != '\0' && lower(*pattern) == lower(*name))) {
            pattern++;
            name++;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == '\0';
}

}  // namespace

void DataFindFiles(const RwChar *folder, const RwChar *pattern, DataFileVisitor visit, void *context) {
    RwChar path[260];
    if (!_gwHostPath(folder, path, sizeof path)) return;
    DIR *dir = opendir(path);
    if (dir == nullptr) return;
    while (const struct dirent *entry = readdir(dir)) {
        if (entry->d_type == DT_DIR) continue;
        if (matches(pattern, entry->d_name)) visit(entry->d_name, context);
    }
    closedir(dir);
}
