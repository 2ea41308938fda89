// Member matching: the next member that one of the filespec's items names.
#include <stdlib.h>
#include <string.h>

#include "unzip_message.h"
#include "unzip_query.h"
#include "unzip_text.h"
#include "unzip_sys.h"

namespace {

// Steps through the archive's members until the filespec selects one, and leaves that member's
// information in cmd->zInfo. UnzipNextMatch checks the command, splits the filespec into
// upper-cased items, then takes members from UnzipNextMemberInfo and tests each against the items
// in turn. With freshen or update set, a file must also pass a date comparison with the file on
// disk. The items are built and freed within one call, so no filespec state passes to the next
// call.
const int kFirstItems = 600;  // room at first
const int kMoreItems = 10;    // added each time the list fills

// The items point into copy, so both buffers must live and go together. It has to start zeroed:
// filespecParse counts on from count and may fail before items is set.
struct Filespec {
    char *copy;
    char **items;
    int count;
    int cap;
};

void filespecFree(Filespec *fs) {
    UnzipMemFree(fs->copy);
    UnzipMemFree(fs->items);
    fs->copy = nullptr;
    fs->items = nullptr;
}

// Removes the double quotes of an item in place.
void dropQuotes(char *s) {
    char *o = s;
    for (; *s != '\0'; ++s)
        if (*s != '"') *o++ = *s;
    *o = '\0';
}

// Splits the upper-cased filespec at blanks outside double quotes.
int filespecParse(UnzipContext *ctx, const char *text, Filespec *fs) {
    // On failure the buffers obtained so far stay in fs, and the caller frees them with
    // filespecFree.
    size_t len = strlen(text);
    fs->copy = static_cast<char *>(UnzipMemAlloc(len + 15));
    if (fs->copy == nullptr) return UnzipReportError(ctx, UNZIP_ERR_LOCALMEM, UNZIP_MSG_LOCAL_HEAP);
    memcpy(fs->copy, text, len + 1);
    // itemSelects compares folder names byte by byte, so items and member names are both
    // upper-cased.
    UnzipOsUpper(fs->copy);
    size_t quotes = 0;
    for (const char *s = fs->copy; *s != '\0'; ++s) quotes += *s == '"';
    if (quotes % 2 != 0) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_QUOTES);
    fs->cap = kFirstItems;
    fs->items = static_cast<char **>(UnzipMemAlloc((size_t)fs->cap * sizeof *fs->items));
    if (fs->items == nullptr) return UnzipReportError(ctx, UNZIP_ERR_GLOBALMEM, 141);
    char *p = fs->copy;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        char *start = p;
        bool quoted = false;
        // A blank inside quotes does not end the item: "MY DIR\*.*" A.TXT gives MY DIR\*.* and
        // A.TXT.
        while (*p != '\0' && (quoted || *p != ' ')) {
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        // At the end of the text p stays on the terminator, so the outer loop stops there.
        if (*p != '\0') *p++ = '\0';
        dropQuotes(start);
        if (start[0] == '\0') continue;
        if (fs->count == fs->cap) {
            // The result is held apart from fs->items so that a failed resize leaves the old list
            // for filespecFree.
            char **grown = static_cast<char **>(UnzipMemResize(fs->items, (size_t)(fs->cap + kMoreItems) * sizeof *grown));
            if (grown == nullptr) return UnzipReportError(ctx, UNZIP_ERR_GLOBALMEM, 141);
            fs->items = grown;
            fs->cap += kMoreItems;
        }
        fs->items[fs->count++] = start;
    }
    return 0;
}

// With freshen or update set: whether the member may replace the file it
// would be extracted to.
bool freshEnough(const UNZIPCMDSTRUCT *cmd, const char *dest, const char *name, const UNZIPZINFO *zi) {
    if (!cmd->freshenFlag && !cmd->updateFlag) return true;
    char target[UNZIP_TEXT_MAX];
    UnzipStrCopy(target, sizeof target, dest);
    // UnzipNextMatch has ended dest with a slash, so the name can follow directly; a path that
    // does not fit is refused.
    if (UnzipStrAppend(target, sizeof target, cmd->noDirectoryNamesFlag ? UnzipFilePart(name) : name))
        return false;
    UnzipFileInfo info;
    // No file information is taken as no file there: update accepts the member, freshen alone
    // refuses it.
    if (UnzipOsFileInfoOf(target, &info) != 0) return cmd->updateFlag != 0;
    char dateText[sizeof zi->szDateTime + 1];
    memcpy(dateText, zi->szDateTime, sizeof zi->szDateTime);
    dateText[sizeof zi->szDateTime] = '\0';
    // Equal times give false, so a file with the member's own date is not selected.
    return info.dosDateTime < UnzipDosDateOfZInfo(dateText, zi->dwSeconds);
}

size_t countChar(const char *s, char c) {
    size_t n = 0;
    for (; *s != '\0'; ++s) n += *s == c;
    return n;
}

// Whether one filespec item (upper case) selects the member (upper case,
// backslash separated). Files must also pass the freshen and update rule.
bool itemSelects(const char *item, const char *upperName, bool isFolder, bool recurse, bool fresh) {
    const char *slash = UnzipStrRChr(item, '\\');
    const char *file = UnzipFilePart(upperName);
    if (slash == nullptr) {
        if (isFolder) return strcmp(item, "*.*") == 0;
        bool inRoot = UnzipStrChr(upperName, '\\') == nullptr;
        return (inRoot || recurse) && UnzipMatchSpec(file, item, 0) && fresh;
    }
    // The backslash counts in the prefix, so SUB\*.* (folderLen 4) does not select SUBWAY\A.TXT.
    size_t folderLen = (size_t)(slash - item) + 1;
    if (strncmp(upperName, item, folderLen) != 0) return false;
    if (slash[1] != '\0') {
        const char *itemFile = slash + 1;
        if (isFolder) return strlen(upperName) == folderLen || (recurse && strcmp(itemFile, "*.*") == 0);
        bool direct = UnzipStrChr(upperName + folderLen, '\\') == nullptr;
        return (direct || recurse) && UnzipMatchSpec(file, itemFile, 0) && fresh;
    }
    if (isFolder) return strlen(upperName) == folderLen || recurse;
    return (recurse || countChar(upperName, '\\') == 1) && fresh;
}

}  // namespace

// Returns 0 when a member is selected, otherwise the code of the failed check or of
// UnzipNextMemberInfo.
int UnzipNextMatch(UnzipContext *ctx, UNZIPCMDSTRUCT *cmd) {
    if (cmd->lpszFilespec == nullptr || cmd->lpszFilespec[0] == '\0')
        return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NOT_PROVIDED);
    if (cmd->zInfo == nullptr) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NO_ITEMLIST);
    char dest[UNZIP_TEXT_MAX] = "";
    if (cmd->freshenFlag || cmd->updateFlag) {
        if (cmd->lpszDestination == nullptr) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_NEED_DEST);
        UnzipStripQuotes(cmd->lpszDestination, dest, sizeof dest);
        if (strlen(dest) <= 1) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_DEST_INCOMPLETE);
        if (!UnzipOsPathIsRooted(dest)) return UnzipReportError(ctx, UNZIP_ERR_SYNTAX, UNZIP_MSG_DEST_DRIVE);
        if (!UnzipEndsInSlash(dest)) UnzipStrAppend(dest, sizeof dest, "\\");
    }
    Filespec fs = {nullptr, nullptr, 0, 0};
    int code = filespecParse(ctx, cmd->lpszFilespec, &fs);
    if (code != 0) {
        filespecFree(&fs);
        return code;
    }
    bool recurse = cmd->recurseFlag != 0;
    for (;;) {
        code = UnzipNextMemberInfo(ctx, cmd);
        if (code != 0) break;
        const UNZIPZINFO *zi = static_cast<const UNZIPZINFO *>(cmd->zInfo);
        if ((ctx->subOptions & UNZIP_OPT_SKIPLONG) && (zi->dwAttributes & UNZIP_ATTR_LONGNAME)) continue;
        char name[UNZIP_TEXT_MAX], upper[UNZIP_TEXT_MAX];
        memcpy(name, zi->szFileName, sizeof name);
        name[sizeof name - 1] = '\0';
        for (char *s = name; *s != '\0'; ++s)
            if (*s == '/') *s = '\\';
        // A folder's name ends in a backslash, which leaves its file part empty; the slashes must
        // be converted before this test.
        bool isFolder = UnzipFilePart(name)[0] == '\0';
        if (isFolder && cmd->noDirectoryItemsFlag) continue;
        if (zi->dwAttributes & 0x08) continue;  // volume label
        // upper serves the comparison, while name keeps its case for the path on disk.
        memcpy(upper, name, sizeof upper);
        UnzipOsUpper(upper);
        bool fresh = isFolder || freshEnough(cmd, dest, name, zi);
        bool selected = false;
        for (int i = 0; i < fs.count && !selected; ++i)
            selected = itemSelects(fs.items[i], upper, isFolder, recurse, fresh);
        if (selected) break;
    }
    filespecFree(&fs);
    return code;
}
