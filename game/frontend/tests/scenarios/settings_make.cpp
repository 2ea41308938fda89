// Scenario helper: sets the match options in a game folder's settings file
// through the game's own settings code, as the options screen would leave
// them, and keeps every other setting the file holds.
//
//   kzsettings CLOCK_SECONDS GAMES_TO_WIN [--default-keys] [--language L] [OPEN_COURTS]
//       (run in the game folder; a clock of 0 plays without one;
//       --default-keys also puts the default key bindings back, so keys
//       sent by a driver mean what it expects whatever an earlier run of
//       the controls screen bound; --language sets the language 0..5 as
//       the title screen sets it, kept when left out; with OPEN_COURTS the
//       story status is written too, courts 1 to OPEN_COURTS open with no
//       wins, the others locked)
//
// Exit code 0 when data\FEDATA.TAD (and data\STATUS.TAD) was written, 1 for
// a value that is not among the options, 2 when a file could not be
// written.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fescreens.h"
#include "fetables.h"
#include "gamedata.h"
#include "gamefiles.h"
#include "match.h"

namespace {

// The option index that shows `value`, or -1.
template <typename T, int N>
int optionOf(const T (&table)[N], unsigned long value) {
    for (int i = 0; i < N; i++) {
        if (table[i] == value) return i;
    }
    return -1;
}

}  // namespace

int main(int argc, char **argv) {
    bool defaultKeys = false;
    unsigned long openCourts = 0;
    long language = -1;
    bool usable = argc >= 3;
    for (int a = 3; usable && a < argc; a++) {
        if (std::strcmp(argv[a], "--default-keys") == 0) {
            defaultKeys = true;
        } else if (std::strcmp(argv[a], "--language") == 0) {
            language = a + 1 < argc ? std::strtol(argv[++a], nullptr, 10) : -1;
            usable = language >= 0 && language < LANGCOUNT;
        } else {
            openCourts = std::strtoul(argv[a], nullptr, 10);
            usable = openCourts >= 1 && openCourts < STORYCOURTS;
        }
    }
    if (!usable) {
        std::fprintf(stderr,
                     "usage: kzsettings CLOCK_SECONDS GAMES_TO_WIN [--default-keys] [--language 0..%d] "
                     "[OPEN_COURTS 1..%d]\n",
                     LANGCOUNT - 1, STORYCOURTS - 1);
        return 1;
    }
    unsigned long seconds = std::strtoul(argv[1], nullptr, 10);
    unsigned long games = std::strtoul(argv[2], nullptr, 10);
    int clock = seconds == 0 ? 10 : optionOf(FeClockSeconds, seconds);
    int toWin = optionOf(FeGamesToWin, games);
    if (clock < 0 || toWin < 0) {
        std::fprintf(stderr, "kzsettings: no option for a clock of %s s or %s games\n", argv[1], argv[2]);
        return 1;
    }
    // What the game has once its opening has read the settings.
    DataLoadLanguage();
    FeSetDefaultKeys();
    FeSetDefaults();
    FeDataRead();
    if (defaultKeys) FeSetDefaultKeys();
    FeClockOption = (RwUInt16)clock;
    FeGamesOption = (RwUInt8)toWin;
    if (language >= 0) FeLanguage = (RwUInt8)language;
    FeDataWrite();
    // Read back as the game will read it.
    RwUInt8 bytes[FESETTINGSSIZE] = {};
    std::FILE *written = std::fopen("data\\FEDATA.TAD", "rb");
    size_t got = written != nullptr ? std::fread(bytes, 1, sizeof bytes, written) : 0;
    if (written != nullptr) std::fclose(written);
    FeSettings check = {};
    FeSettingsDecode(bytes, &check);
    if (got != sizeof bytes || check.clockOption != clock || check.gamesOption != toWin ||
        (language >= 0 && check.language != language)) {
        std::fprintf(stderr, "kzsettings: data\\FEDATA.TAD was not written\n");
        return 2;
    }
    if (openCourts > 0) {
        // The status the game writes, with the courts that story wins open.
        StatusReset();
        for (unsigned long court = 1; court <= openCourts; court++) StoryStatus[court] = 0;
        StatusWrite();
        RwUInt8 status[STORYCOURTS] = {};
        std::FILE *kept = std::fopen("data\\STATUS.TAD", "rb");
        got = kept != nullptr ? std::fread(status, 1, sizeof status, kept) : 0;
        if (kept != nullptr) std::fclose(kept);
        if (got != sizeof status || (RwUInt8)(status[openCourts] - StatusMask[openCourts]) != 0) {
            std::fprintf(stderr, "kzsettings: data\\STATUS.TAD was not written\n");
            return 2;
        }
        std::printf("courts 1 to %lu open\n", openCourts);
    }
    std::printf("clock option %d, games option %d, language %d\n", clock, toWin, (int)FeLanguage);
    return 0;
}
