// The script's lists: file-list entries, shortcut entries and registry
// lines, the overwrite rules, and the message table.
#include "setup.h"

#include <cstdlib>
#include <cstring>

#include "member_name.h"

namespace {

// Cuts text at each sep and keeps empty fields in the middle, so positions stay meaningful: "a;;b"
// gives three fields. An empty last field is not added: "a;b;" gives two, and empty text gives
// none. Callers therefore read through field(), which covers the missing tail.
std::vector<std::string> splitFields(const std::string &text, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(sep, at);
        if (end == std::string::npos) {
            if (at < text.size()) out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The result refers into f, or to one static empty string when the entry is too short, so it must
// not outlive f.
const std::string &field(const std::vector<std::string> &f, size_t i) {
    static const std::string empty;
    return i < f.size() ? f[i] : empty;
}

// Reading stops at the first character that is not a digit, so an empty or missing field counts as
// 0.
uint32_t decimal(const std::string &t) { return static_cast<uint32_t>(strtoul(t.c_str(), nullptr, 10)); }

}  // namespace

// ---- File list ----------------------------------------------------------------

std::vector<std::string> SetupSplitList(const char *list, char separator) {
    return splitFields(list, separator);
}

// Fills out even when the entry is refused. A file needs a target after the system's own override
// is applied; a folder entry is accepted regardless.
int SetupParseFileEntry(const std::string &entry, int32_t osKind, SetupFileEntry *out) {
    std::vector<std::string> f = splitFields(entry, ';');
    // A folder entry has no source, so it starts with the separator: ";<InstallFolder>\saves" puts
    // the path in field 1, where a file has its target too.
    out->isFolder = !entry.empty() && entry[0] == ';';
    out->source = field(f, 0);
    out->target = field(f, 1);
    out->setAttributes = field(f, 2) == "1";
    out->attributes = decimal(field(f, 3));
    out->mode = static_cast<int32_t>(decimal(field(f, 4)));
    // The overrides stand in reverse order: kind 3 reads field 5, kind 2 field 6 and kind 1 field
    // 7. The range test below must come before the lookup, as it guards the index.
    static const size_t kOsField[4] = {0, 7, 6, 5};  // OS kind -> its target's field
    if (osKind >= kSetupOs95 && osKind <= kSetupOsNt && !field(f, kOsField[osKind]).empty())
        out->target = field(f, kOsField[osKind]);
    return out->isFolder || !out->target.empty() ? 1 : 0;
}

// ---- Overwrite rules -----------------------------------------------------------

namespace {

// Versions when both files carry one, else last-write times.
bool targetIsNewer(const SetupFileFacts &source, const SetupFileFacts &target) {
    // Equal versions are not newer, whatever the file times say. The times count only when at
    // least one side has no version.
    if (source.hasVersion && target.hasVersion) return target.version > source.version;
    return source.writeTime < target.writeTime;
}

}  // namespace

// The order of the tests is the rule: each one relies on the cases that those above it have
// settled. question stays -1 unless the answer is kSetupAsk; then it is a message number from 1 to
// 3, whose buttons SetupMessageKindOf supplies.
SetupOverwrite SetupOverwriteDecide(uint32_t overwriteMode, int32_t fileMode, bool readOnlyAllowed, bool yesToAll,
                                    const SetupFileFacts &source, const SetupFileFacts &target, int32_t *question) {
    *question = -1;
    if (overwriteMode == 1 || fileMode == 2) return kSetupKeep;
    // This stands before the yesToAll test, so an earlier "yes to all" does not overwrite
    // read-only files that the script protects. A nonzero file mode passes by it.
    if (target.readOnly && !readOnlyAllowed && fileMode == 0) return kSetupKeep;
    if (overwriteMode == 0 || fileMode != 0 || yesToAll) return kSetupReplace;
    if (overwriteMode == 2 || overwriteMode == 4) {
        // A newer target is kept without a word in mode 2 and asked about in mode 4.
        if (targetIsNewer(source, target)) {
            if (overwriteMode == 2) return kSetupKeep;
            *question = 3;
            return kSetupAsk;
        }
        // A read-only target gets this far only when readOnlyAllowed is set, and it still needs
        // the user's consent.
        if (!target.readOnly) return kSetupReplace;
        *question = 2;
        return kSetupAsk;
    }
    *question = target.readOnly ? 2 : 1;
    return kSetupAsk;
}

// Cancel is -1, apart from the keep and replace decisions. yesToAll is only ever set here, so it
// lasts for the later SetupOverwriteDecide calls that are given it.
int SetupOverwriteAnswer(int32_t answer, bool *yesToAll) {
    if (answer == kSetupAnswerNo) return kSetupKeep;
    if (answer == kSetupAnswerCancel) return -1;
    if (answer == kSetupAnswerYesToAll) *yesToAll = true;
    return kSetupReplace;
}

// ---- Shortcuts ------------------------------------------------------------------

void SetupShortcutReset(SetupShortcut *inherit) {
    *inherit = SetupShortcut();
    inherit->iconIndex = 0;
    inherit->hotKey = 0;
    // -1 stands until an entry gives a show command in field 8.
    inherit->showCmd = -1;
}

// inherit carries the hot key, icon index and show command from entry to entry: a blank field
// keeps the previous value. Call SetupShortcutReset before the first entry. A refused entry still
// changes inherit.
int SetupParseShortcut(const char *entry, SetupShortcut *inherit, SetupShortcut *out) {
    std::vector<std::string> f = splitFields(entry, ';');
    const std::string &hot = field(f, 7);
    // The high byte holds the modifiers and the low byte the key: "a" becomes 0x0641 and "F5"
    // becomes 0x0674. Other texts, "F10" among them, leave the inherited key alone.
    enum : uint16_t { kCtrlAlt = (2 | 4) << 8, kVkF1 = 0x70 };
    if (hot.size() == 1) {
        char c = hot[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        inherit->hotKey = static_cast<uint16_t>(kCtrlAlt | static_cast<uint8_t>(c));
    } else if (hot.size() == 2 && hot[0] == 'F' && hot[1] >= '1' && hot[1] <= '9') {
        inherit->hotKey = static_cast<uint16_t>(kCtrlAlt | (kVkF1 + hot[1] - '1'));
    }
    if (!field(f, 5).empty()) inherit->iconIndex = static_cast<int32_t>(decimal(field(f, 5)));
    if (!field(f, 8).empty()) inherit->showCmd = static_cast<int32_t>(decimal(field(f, 8)));
    *out = *inherit;
    // The text fields come from this entry alone, so a blank one is empty and not inherited.
    out->target = field(f, 1);
    out->arguments = field(f, 2);
    out->name = field(f, 3);
    out->iconFile = field(f, 4);
    out->workFolder = field(f, 6);
    // The name is a file below the list's shell folder, and stays there.
    return !out->target.empty() && MemberNameIsSafe(out->name.c_str()) ? 1 : 0;
}

// ---- Registry lines ----------------------------------------------------------------

int SetupHexToBytes(const char *text, std::vector<uint8_t> *out) {
    out->clear();
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const char *p = text;
    while (*p != '\0') {
        int hi = digit(p[0]);
        // The second digit is read only after a valid first one, so an odd digit at the end meets
        // the terminator and the scan never passes it.
        int lo = hi >= 0 ? digit(p[1]) : -1;
        if (lo < 0) return 0;
        out->push_back(static_cast<uint8_t>(hi << 4 | lo));
        p += 2;
        if (*p == ' ')
            ++p;
        else if (*p != '\0')
            return 0;
    }
    return 1;
}

// Turns lines into zero-terminated strings with one more zero to end the list: "a", CR, LF, "b"
// gives a 0 b 0 0. Empty text gives two zeros.
std::vector<uint8_t> SetupMultiString(const char *text) {
    std::vector<uint8_t> out;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p == '\n') continue;
        out.push_back(*p == '\r' ? 0 : static_cast<uint8_t>(*p));
    }
    // Text that ends in a line break already has its last terminator.
    if (out.empty() || out.back() != 0) out.push_back(0);
    out.push_back(0);
    return out;
}

// The form is key;name;data;type. The first two separators and the last one delimit it, so data
// may hold semicolons itself: in "HKEY_USERS\X;Path;a;b;String" the data is "a;b". Data may be
// empty, the other parts may not.
int SetupParseRegLine(const std::string &line, SetupRegLine *out) {
    size_t a = line.find(';');
    size_t b = a == std::string::npos ? a : line.find(';', a + 1);
    size_t last = line.rfind(';');
    if (b == std::string::npos || last <= b) return 0;
    std::string key = line.substr(0, a);
    out->valueName = line.substr(a + 1, b - a - 1);
    std::string data = line.substr(b + 1, last - b - 1);
    std::string type = line.substr(last + 1);
    if (key.empty() || out->valueName.empty() || type.empty()) return 0;
    // The position found here is cast to SetupRegRoot, so the order must match that enum. Names
    // are compared with case.
    static const char *const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
                                         "HKEY_USERS", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
    size_t slash = key.find('\\');
    std::string root = key.substr(0, slash);
    int found = -1;
    for (int i = 0; i < 6; ++i)
        if (root == kRoots[i]) found = i;
    if (found < 0) return 0;
    out->root = static_cast<SetupRegRoot>(found);
    out->subKey = slash == std::string::npos ? std::string() : key.substr(slash + 1);
    // The default value has an empty name, but a line must spell it out, since an empty name was
    // refused above.
    if (out->valueName == "(Default)") out->valueName.clear();
    out->text = data;
    out->data.clear();
    if (type == "Binary/Hex") {
        out->type = kRegBinary;
        return SetupHexToBytes(data.c_str(), &out->data);
    }
    if (type == "Multiple Strings") {
        out->type = kRegMultiString;
        out->data = SetupMultiString(data.c_str());
    } else if (type == "DWORD") {
        out->type = kRegDword;
        uint32_t v = decimal(data);
        // Lowest byte first, as the registry stores a DWORD: 258 becomes 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i) out->data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    } else {
        // A type that is not recognised is stored as a plain string.
        out->type = type == "Unexpanded String" ? kRegExpandString : kRegString;
        out->data.assign(data.begin(), data.end());
        out->data.push_back(0);
    }
    return 1;
}

// Rebuilds data from text, which stays as parsed, so expanding again with other folders starts
// from the original macros.
void SetupRegExpand(SetupRegLine *line, const SetupFolders &f) {
    if (line->type != kRegString && line->type != kRegExpandString) return;
    if (line->text.find('<') == std::string::npos || line->text.find('>') == std::string::npos) return;
    std::string t = SetupExpandLeading(line->text.c_str(), kSetupColumnCommand, f);
    line->data.assign(t.begin(), t.end());
    line->data.push_back(0);
}

// ---- Messages ------------------------------------------------------------------------

const SetupMessageKind &SetupMessageKindOf(int32_t number) {
    static const SetupMessageKind kBox{false, kBtnOk, false, false, false};
    static const SetupMessageKind kBoxYesNo{false, kBtnYes | kBtnNo, false, false, false};
    static const SetupMessageKind kBoxOkCancel{false, kBtnOk | kBtnCancel, false, false, false};
    static const SetupMessageKind kAsk{true, kBtnYes | kBtnYesToAll | kBtnNo | kBtnCancel, true, false, false};
    static const SetupMessageKind kPath{true, kBtnOk, true, false, false};
    static const SetupMessageKind kRestart{true, kBtnOk | kBtnCancel, false, false, true};
    static const SetupMessageKind kDisk{true, kBtnOk | kBtnCancel, true, true, false};
    // The index is the message number, so entries must keep their places: 1 to 3 are the overwrite
    // questions and 15 the restart.
    static const SetupMessageKind *const kTable[kSetupMessageCount] = {
        &kBoxYesNo, &kAsk, &kAsk, &kAsk, &kPath, &kPath, &kPath, &kBox, &kPath, &kBox,
        &kBox, &kPath, &kBox, &kBox, &kBox, &kRestart, &kBox, &kDisk, &kBoxOkCancel, &kBoxOkCancel, &kPath};
    return number >= 0 && number < kSetupMessageCount ? *kTable[number] : kBox;
}

bool SetupMessageSilent(int32_t number, const char *caption) {
    return caption[0] == '\0' && number != 14 && number != 15;
}

// Only the first %s or %d takes the argument, inserted as text; later ones stay literal. "%d%% of
// %s" with "50" gives "50% of %s". The argument is not scanned, so percent signs in a path
// survive.
std::string SetupFormatMessage(const char *text, const char *argument) {
    std::string out;
    bool used = false;
    for (const char *p = text; *p != '\0' && out.size() < kSetupMessageTextMax; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (!used && p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
            out += argument;
            used = true;
            ++p;
        } else {
            out += *p;
        }
    }
    // The loop checks the length before each step, so a long argument can overshoot in one go.
    if (out.size() > kSetupMessageTextMax) out.resize(kSetupMessageTextMax);
    return out;
}

void SetupButtonSlots(uint32_t buttons, uint32_t slots[4]) {
    // This order, not the bit values, decides the slots. With more than four buttons, the later
    // ones are dropped.
    static const uint32_t kOrder[] = {kBtnOk, kBtnYes, kBtnYesToAll, kBtnNo, kBtnCancel, kBtnIgnore};
    int n = 0;
    for (uint32_t b : kOrder)
        if ((buttons & b) != 0 && n < 4) slots[n++] = b;
    while (n < 4) slots[n++] = 0;
}

// Windows reports a full disk under either code; both lead to message 12.
int32_t SetupCopyFailedMessage(uint32_t error) {
    enum : uint32_t { kErrorHandleDiskFull = 39, kErrorDiskFull = 112 };
    return error == kErrorDiskFull || error == kErrorHandleDiskFull ? 12 : 11;
}
