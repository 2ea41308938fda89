// Path joins and folder macros. A macro is a name in angle brackets; what it
// stands for depends on where the path is used (file-list targets, the
// default and backup folders, or commands and the data file path).
#include "setup.h"

#include <cctype>
#include <cstring>

// Turns the path texts of a setup script into usable paths, keeping no state between calls. For
// macros, macroOf finds the id and folderOf picks the folder for the column of use, from the
// SetupFolders passed in. SetupExpandLeading replaces a macro that forms the whole first
// component, SetupExpandMacros those anywhere in a text. SetupFolderHoldsFiles uses the same
// expansion to test an installation folder against the path limits, and the remaining functions
// split, join and normalise plain paths.
std::string SetupJoin(const std::string &a, const char *b) {
    std::string out = a;
    // An empty first part gets no separator, so the result stays relative. "C:\App\" and "\x.txt"
    // give "C:\App\x.txt", as one leading backslash of b is dropped.
    if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
    if (b[0] == '\\') ++b;
    out += b;
    return out;
}

// Returns a pointer into path, valid as long as path is. A path that ends in a backslash gives an
// empty name, and a forward slash does not separate.
const char *SetupFileName(const char *path) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    return name;
}

// "C:\a\b.txt" has its name at offset 5 and gives "C:\a"; "C:\b.txt" has it at 3 and gives "C:\".
// A bare name gives an empty string.
std::string SetupFolderOf(const std::string &path) {
    const size_t name = static_cast<size_t>(SetupFileName(path.c_str()) - path.c_str());
    if (name == 0) return std::string();
    // "C:name" lies in the drive's current folder, "C:"; a root keeps its
    // backslash, and any other folder drops it.
    const bool keep = path[name - 1] == ':' || name == 1 || (name == 3 && path[1] == ':');
    return path.substr(0, keep ? name : name - 1);
}

// Replaces the extension with "dat", but never returns the path it was given: "setup.ini" becomes
// "setup.dat", while "setup.DAT" becomes "setup.DAT.dat". Only a dot in the file name counts, not
// one in a folder.
std::string SetupSecondDataPath(const std::string &path) {
    const char *name = SetupFileName(path.c_str());
    const char *dot = strrchr(name, '.');
    if (dot == nullptr) return path + ".dat";
    std::string second = path.substr(0, static_cast<size_t>(dot - path.c_str()) + 1) + "dat";
    bool same = second.size() == path.size();
    for (size_t i = 0; same && i < path.size(); ++i) same = toupper(static_cast<unsigned char>(second[i])) ==
                                                           toupper(static_cast<unsigned char>(path[i]));
    return same ? path + ".dat" : second;
}

namespace {

// The order must match kMacroNames, because macroOf casts the index of a name to this type.
// kUnknown stays last, as it is also the number of names.
enum MacroId {
    kWin, kSys, kSys32, kAutoSys, kProgramFiles, kCommonFiles, kFonts, kTemp, kZtTemp, kWinTemp, kExe,
    kInstallFolder, kUnknown
};

const char *const kMacroNames[] = {"<Win>", "<Sys>", "<Sys32>", "<AutoSys>", "<ProgramFiles>", "<CommonFiles>",
                                   "<Fonts>", "<Temp>", "<ZTTemp>", "<WinTemp>", "<Exe>", "<InstallFolder>"};

// Folds ASCII letters only, so macro names compare the same in every locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameNoCase(const char *a, const char *b, size_t len) {
    for (size_t i = 0; i < len; ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

MacroId macroOf(const char *name, size_t len) {
    // The lengths are compared first, which keeps sameNoCase within both strings and stops a
    // prefix from matching: "<Sys>" is not taken for "<Sys32>".
    for (int i = 0; i < kUnknown; ++i)
        if (strlen(kMacroNames[i]) == len && sameNoCase(kMacroNames[i], name, len)) return static_cast<MacroId>(i);
    return kUnknown;
}

std::string withoutSlash(std::string s) {
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

// What a macro stands for in a column; *known is false where the column
// does not recognise it.
std::string folderOf(MacroId id, SetupMacroColumn col, const SetupFolders &f, bool *known) {
    *known = true;
    // A macro that the column does not allow breaks out of the switch and ends up as not known,
    // just like an unknown name.
    switch (id) {
    case kWin: return f.windows;
    case kSys: return SetupJoin(f.windows, "System");
    case kSys32: return SetupJoin(f.windows, "System32");
    case kAutoSys: return f.system;
    case kProgramFiles:
        if (col != kSetupColumnCommand) return f.programFiles;
        break;
    case kCommonFiles:
        if (col == kSetupColumnFolder) return f.commonFiles;
        break;
    case kFonts:
        if (col == kSetupColumnTarget) return f.fonts;
        break;
    case kTemp:
    case kZtTemp: return f.temp;
    case kWinTemp: return col == kSetupColumnCommand ? withoutSlash(f.winTemp) : f.winTemp;
    case kExe: return f.exe;
    case kInstallFolder:
        if (col != kSetupColumnFolder) return f.install;
        break;
    case kUnknown: break;
    }
    *known = false;
    return std::string();
}

}  // namespace

std::string SetupExpandLeading(const char *path, SetupMacroColumn column, const SetupFolders &f, bool *isFont) {
    if (isFont != nullptr) *isFont = false;
    const char *slash = strchr(path, '\\');
    size_t len = slash != nullptr ? static_cast<size_t>(slash - path) : strlen(path);
    // The macro must fill the first component: "<Win>\x.ini" expands, "<Win>x\a.ini" comes back
    // unchanged. The length test comes first so that path[len - 1] exists.
    if (len < 2 || path[0] != '<' || path[len - 1] != '>') return path;
    MacroId id = macroOf(path, len);
    bool known;
    std::string folder = folderOf(id, column, f, &known);
    if (!known) {
        // Targets keep the component as written, the folder settings the
        // whole text; commands fall back to the installation folder.
        if (column != kSetupColumnCommand) return path;
        folder = f.install;
    }
    if (isFont != nullptr) *isFont = id == kFonts && known;
    return slash != nullptr ? SetupJoin(folder, slash + 1) : folder;
}

// Each "<" pairs with the next ">", and an unrecognised name between them becomes the installation
// folder. A "<" with no ">" after it is copied as text. Inserted folders are not scanned again.
std::string SetupExpandMacros(const char *text, const SetupFolders &f) {
    std::string out;
    const char *p = text;
    while (*p != '\0') {
        const char *close = *p == '<' ? strchr(p, '>') : nullptr;
        if (close == nullptr) {
            out += *p++;
            continue;
        }
        bool known;
        std::string folder = folderOf(macroOf(p, static_cast<size_t>(close - p) + 1), kSetupColumnCommand, f, &known);
        out += known ? folder : f.install;
        p = close + 1;
    }
    return out;
}

std::string SetupDefaultFolder(const char *defaultFolder, const char *product, const SetupFolders &f) {
    if (defaultFolder[0] == '\0') return SetupJoin(f.programFiles, product);
    return SetupExpandLeading(defaultFolder, kSetupColumnFolder, f);
}

// Trailing backslashes go, except where they make a root: "C:/App//" becomes "C:\App", while "C:/"
// becomes "C:\" and a lone backslash stays.
std::string SetupFolderNormal(const char *typed) {
    std::string out = typed;
    for (char &c : out)
        if (c == '/') c = '\\';
    const auto driveRoot = [&out]() { return out.size() == 3 && out[1] == ':'; };
    while (out.size() > 1 && out.back() == '\\' && !driveRoot()) out.pop_back();
    return out;
}

namespace {

bool underInstallFolder(const std::string &target) {
    const size_t slash = target.find('\\');
    const size_t len = slash != std::string::npos ? slash : target.size();
    return macroOf(target.c_str(), len) == kInstallFolder;
}

// The folder part of a file's path, without its last backslash.
std::string folderPart(const std::string &path) {
    size_t len = static_cast<size_t>(SetupFileName(path.c_str()) - path.c_str());
    if (len > 0 && path[len - 1] == '\\') --len;
    return path.substr(0, len);
}

}  // namespace

// On failure longest receives the first path found over its limit, which need not be the longest
// of all. It is left alone when everything fits.
bool SetupFolderHoldsFiles(const std::string &folder, const char *fileList, int32_t osKind, std::string *longest) {
    const auto past = [longest](const std::string &path, size_t max) {
        if (path.size() <= max) return false;
        if (longest != nullptr) *longest = path;
        return true;
    };
    if (past(folder, kSetupFolderPathMax)) return false;
    SetupFolders f;
    // Only install needs a value, since entries whose target starts elsewhere are skipped below.
    f.install = folder;
    for (const std::string &entry : SetupSplitList(fileList)) {
        SetupFileEntry e;
        if (!SetupParseFileEntry(entry, osKind, &e) || !underInstallFolder(e.target)) continue;
        const std::string path = SetupExpandLeading(e.target.c_str(), kSetupColumnTarget, f);
        if (e.isFolder) {
            // A folder entry has the folder limit alone. A file must pass twice, because its
            // folder part can be too long even when the full path is within the file limit.
            if (past(path, kSetupFolderPathMax)) return false;
        } else if (past(path, kSetupFilePathMax) || past(folderPart(path), kSetupFolderPathMax)) {
            return false;
        }
    }
    return true;
}

// An unquoted command is ambiguous when folders contain blanks, so longer and longer prefixes are
// tried: "C:\My App\run.exe /q" offers "C:\My", then "C:\My App\run.exe". If isProgram accepts
// none, nor the whole command, the first word is returned.
std::string SetupCommandProgram(const std::string &command, bool (*isProgram)(const std::string &path)) {
    if (!command.empty() && command[0] == '"') {
        const size_t close = command.find('"', 1);
        // Without a closing quote, everything after the opening one is taken.
        return command.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    for (size_t end = command.find(' '); end != std::string::npos; end = command.find(' ', end + 1)) {
        // A run of blanks ends one prefix only.
        if (end == 0 || command[end - 1] == ' ') continue;
        const std::string prefix = command.substr(0, end);
        if (isProgram(prefix)) return prefix;
    }
    if (!command.empty() && isProgram(command)) return command;
    return command.substr(0, command.find(' '));
}
