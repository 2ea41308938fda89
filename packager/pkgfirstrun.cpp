// What the first run reads and makes without the platform: "user.dat" from
// the companion archive, the companion's unpacking, and the names and
// command lines it hands to the system.
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "pkg.h"
#include "tzunzip.h"

namespace {

// Index of the next "=" at or after `pos`, or `size`.
size_t nextEquals(const uint8_t *data, size_t size, size_t pos) {
    while (pos < size && data[pos] != '=') pos++;
    return pos;
}

// A decimal number as the standard atoi reads it, but never past `size`.
int32_t boundedAtoi(const uint8_t *data, size_t size, size_t pos) {
    while (pos < size && isspace(data[pos])) pos++;
    bool negative = false;
    if (pos < size && (data[pos] == '+' || data[pos] == '-')) negative = data[pos++] == '-';
    int64_t value = 0;
    while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
        value = value * 10 + (data[pos++] - '0');
        // Holding the value at 2147483648 keeps any run of digits from overflowing 64 bits, and
        // still lets -2147483648 through. A positive value is brought down to 2147483647 below.
        if (value > (int64_t)INT_MAX + 1) value = (int64_t)INT_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return (int32_t)value;
}

char kEverything[] = "*.*";

#ifdef _WIN32
const char kSlash[] = "\\";
#else
const char kSlash[] = "/";
#endif

UNZIPMESSAGEPROC gDisplay = nullptr;
void *gDisplayData = nullptr;

// The packager's defaults, shown through the display that is set.
void initCommand(UNZIPCMDSTRUCT *cmd) {
    PkgUnzipCmdInit(cmd);
    cmd->lpMessageDisplay = gDisplay;
    cmd->lpMessageDisplayData = gDisplayData;
}

// Keeps the unzip engine attached for the length of a function. The destructor detaches on every
// return path, the thread before the process.
struct EngineSession {
    bool up;
    EngineSession() { up = UnzipProcessAttach(nullptr) && UnzipThreadAttach(); }
    ~EngineSession() {
        UnzipThreadDetach();
        UnzipProcessDetach();
    }
};

}  // namespace

// Only the pointers are kept, and each later command picks them up in initCommand. Set them before
// reading or unpacking, and keep the data alive until then.
void PkgSetUnzipDisplay(int (*display)(int, int, int, int, char *, char *, void *), void *data) {
    gDisplay = display;
    gDisplayData = data;
}

// Fields are known by their order, not by the words before "=": two texts, then three numbers.
// "a=Ann", "b=Lee", "c=7", "d=3", "e=1" on five lines give Ann, Lee, 7, 3 and 1. When an "=" is
// missing, the remaining fields keep their defaults.
PkgUserDat PkgParseUserDat(const uint8_t *data, size_t size) {
    PkgUserDat user;
    size_t pos = 0;
    std::string *texts[2] = {&user.firstName, &user.lastName};
    for (std::string *text : texts) {
        pos = nextEquals(data, size, pos);
        if (pos == size) return user;
        const size_t start = ++pos;
        while (pos < size && data[pos] != '\n') pos++;
        size_t end = pos;
        // Only a CR right before a newline is dropped; one that ends the data stays in the text.
        if (end > start && pos < size && data[end - 1] == '\r') end--;
        text->assign((const char *)data + start, end - start);
    }
    int32_t *numbers[3] = {&user.userId, &user.pageId, &user.lang};
    for (int32_t *number : numbers) {
        pos = nextEquals(data, size, pos);
        if (pos == size) return user;
        *number = boundedAtoi(data, size, ++pos);
    }
    return user;
}

// Looks through the archive's members for "user.dat" and unpacks it into memory, without writing a
// file. `user` is changed only when true is answered.
bool PkgReadUserDat(const char *companion, PkgUserDat *user) {
    EngineSession engine;
    if (!engine.up) return false;
    std::string archive = companion;
    UNZIPCMDSTRUCT cmd;
    initCommand(&cmd);
    cmd.lpszZIPFile = &archive[0];
    cmd.Function = UNZIP_MEMBERCOUNT;
    if (UnzipCommand(&cmd) != UNZIP_SUCCESS) return false;
    // Copied out because the same struct carries the commands that follow.
    const int32_t members = cmd.returnCount;
    UNZIPZINFO info;
    cmd.zInfo = &info;
    bool found = false;
    for (int32_t i = 0; i < members && !found; i++) {
        cmd.Function = UNZIP_NEXTMEMBERINFO;
        if (UnzipCommand(&cmd) != UNZIP_SUCCESS) break;
        // The extra byte ends a name that fills the whole field without a NUL.
        char name[sizeof info.szFileName + 1];
        memcpy(name, info.szFileName, sizeof info.szFileName);
        name[sizeof info.szFileName] = '\0';
        // The whole stored name must match, in any case, so a "user.dat" below a folder in the
        // archive is passed over.
        bool same = strlen(name) == 8;
        for (int k = 0; same && k < 8; k++) same = tolower((unsigned char)name[k]) == "user.dat"[k];
        // A member larger than any real details is not believed.
        if (!same || info.dwSize > PKG_USERDAT_MAX) continue;
        // The spare byte keeps the block from being empty for a member of size 0; the parser is
        // given the size without it.
        std::vector<uint8_t> block(info.dwSize + 1);
        cmd.Function = UNZIP_FILETOMEM;
        cmd.index = info.wIndex;
        cmd.lpMemBlock = block.data();
        cmd.lMemBlockSize = (int32_t)info.dwSize;
        const int code = UnzipCommand(&cmd);
        cmd.index = -1;
        cmd.lpMemBlock = nullptr;
        cmd.lMemBlockSize = 0;
        if (code != UNZIP_SUCCESS) break;
        *user = PkgParseUserDat(block.data(), info.dwSize);
        found = true;
    }
    return found;
}

// Unpacks everything, then deletes the "user.dat" that came along. The details must therefore be
// read from the archive with PkgReadUserDat, not from the folder.
bool PkgUnpackCompanion(const char *companion, const char *folder) {
    EngineSession engine;
    if (!engine.up) return false;
    std::string archive = companion, destination = folder;
    UNZIPZINFO info;
    memset(&info, 0, sizeof info);
    UNZIPCMDSTRUCT cmd;
    initCommand(&cmd);
    cmd.lpszZIPFile = &archive[0];
    cmd.zInfo = &info;
    cmd.Function = UNZIP_MEMBERCOUNT;
    UnzipCommand(&cmd);
    cmd.Function = UNZIP_EXTRACTFILES;
    cmd.lpszFilespec = kEverything;
    cmd.lpszDestination = &destination[0];
    // A member the user chose not to replace is no failure.
    const int code = UnzipCommand(&cmd);
    const bool unpacked = code == UNZIP_SUCCESS || code == UNZIP_ERR_USERSKIP;
    // Runs after a failed unpacking too, and its own result does not change the answer.
    remove((destination + kSlash + "user.dat").c_str());
    return unpacked;
}

// The last three characters give way to "dat": "setup.exe" yields "setup.dat", "setup.dat.dat" and
// "setup.dat..dat". A path shorter than three characters yields "dat" as its first name.
std::vector<std::string> PkgCompanionNames(const std::string &ownPath) {
    const std::string first = ownPath.substr(0, ownPath.size() < 3 ? 0 : ownPath.size() - 3) + "dat";
    return {first, first + ".dat", first + "..dat"};
}

namespace {

std::string base32(uint32_t v) {
    const char digits[] = "0123456789abcdefghijklmnopqrstuv";
    std::string s;
    // The body runs once even for 0, which gives "0". 1000 is 31 * 32 + 8 and gives "v8".
    do {
        s.insert(s.begin(), digits[v % 32]);
        v /= 32;
    } while (v != 0);
    return s;
}

}  // namespace

// Process 1000 gives "\sv8." with counter 0 and "\sv8.1" with counter 1.
std::string PkgTempName(uint32_t processId, uint32_t counter) {
    std::string name = "\\s" + base32(processId) + ".";
    if (counter != 0) name += base32(counter);
    return name;
}

// Drops the leading "\s" and adds no separator, so the folder must end in one: "C:\Temp\" and
// "\sv8." give "C:\Temp\v8.exe".
std::string PkgInstallerCopyPath(const std::string &tempFolder, const std::string &tempName) {
    return tempFolder + (tempName.size() > 2 ? tempName.substr(2) : std::string()) + "exe";
}

std::string PkgAudioToolCommand(const std::string &installFolder, uint32_t flags) {
    std::string options;
    if (flags & PKG_FLAG_NOWAVCHOP) options += " -nochop";
    if (flags & PKG_FLAG_TXHACK) options += " -out .dat ";
    return "\"" + installFolder + "\\eco2wav.exe\" " + options + " \"" + installFolder + "\"";
}

// Cuts at the first blank and adds ".exe" when no dot is left in the text: "play /x" gives
// "play.exe", "play.com /x" gives "play.com".
std::string PkgSecondProgram(const std::string &exe2) {
    std::string program = exe2.substr(0, exe2.find(' '));
    if (program.find('.') == std::string::npos) program += ".exe";
    return program;
}

bool PkgSetupFinished(uint32_t installerExitCode) { return installerExitCode < 90; }

// 0 stays 0, while 3 becomes 4.
uint32_t PkgNextEpisode(uint32_t episode) { return episode != 0 ? episode + 1 : 0; }

// Walks names that each end in a NUL, up to an empty name or `size`, and compares without regard
// to case. A last name lacking its NUL is measured to the end of the buffer.
bool PkgHasSection(const char *names, size_t size, const char *section) {
    const size_t want = strlen(section);
    size_t pos = 0;
    while (pos < size && names[pos] != '\0') {
        const char *name = names + pos;
        const void *nul = memchr(name, '\0', size - pos);
        const size_t length = nul ? (size_t)((const char *)nul - name) : size - pos;
        if (length == want) {
            bool same = true;
            for (size_t k = 0; same && k < want; k++)
                same = tolower((unsigned char)name[k]) == tolower((unsigned char)section[k]);
            if (same) return true;
        }
        pos += length + 1;
    }
    return false;
}
