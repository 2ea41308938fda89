// The host's spelling of the game's file names on systems whose folders are
// separated by "/" and whose names keep their case.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

#include "gwplatform.h"

namespace {

bool exists(const RwChar *path) {
    struct stat info;
    return stat(path, &info) == 0;
}

// Replaces the last component of `path` (which starts at `component`) by
// the name in its folder that equals it without regard to case, if any.
void matchComponent(RwChar *path, RwChar *component) {
    if (exists(path)) return;
    const RwChar *folder = ".";
    RwChar *separator = component != path ? component - 1 : nullptr;
    if (separator != nullptr) {
        *separator = '\0';
        folder = path[0] != '\0' ? path : "/";
    }
    DIR *dir = opendir(folder);
    if (separator != nullptr) *separator = '/';
    if (dir == nullptr) return;
    while (const struct dirent *entry = readdir(dir)) {
        if (std::strlen(entry->d_name) == std::strlen(component) &&
            strcasecmp(entry->d_name, component) == 0) {
            std::memcpy(component, entry->d_name, std::strlen(component));
            break;
        }
    }
    closedir(dir);
}

}  // namespace

RwBool _gwHostPath(const RwChar *name, RwChar *out, size_t size) {
    if (name == nullptr || out == nullptr) return FALSE;
    size_t length = std::strlen(name);
    if (length + 1 > size) return FALSE;
    for (size_t i = 0; i <= length; i++) out[i] = name[i] == '\\' ? '/' : name[i];
    if (exists(out)) return TRUE;
    // Match each component in turn, the path cut after it.
    RwChar *component = out;
    for (;;) {
        RwChar *slash = std::strchr(component, '/');
        if (slash != nullptr) *slash = '\0';
        if (component[0] != '\0' && std::strcmp(component, ".") != 0 && std::strcmp(component, "..") != 0) {
            matchComponent(out, component);
        }
        if (slash == nullptr) break;
        *slash = '/';
        component = slash + 1;
    }
    return TRUE;
}
