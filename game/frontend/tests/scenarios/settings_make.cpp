// Scenario helper: sets the match options in a game folder's settings file
// through the game's own settings code, as the options screen would leave
// them, and keeps every other setting the file holds.
//
//   kzsettings CLOCK_SECONDS GAMES_TO_WIN [--default-keys]
//       (run in the game folder; a clock of 0 plays without one;
//       --default-keys also puts the default key bindings back, so keys
//       sent by a driver mean what it expects whatever an earlier run of
//       the controls screen bound)
//
// Exit code 0 when data\FEDATA.TAD was written, 1 for a value that is not
// among the options, 2 when the file could not be written.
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
    bool defaultKeys = argc == 4 && std::strcmp(argv[3], "--default-keys") == 0;
    if (argc != 3 && !defaultKeys) {
        std::fprintf(stderr, "usage: kzsettings CLOCK_SECONDS GAMES_TO_WIN [--default-keys]\n");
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
    FeDataWrite();
    // Read back as the game will read it.
    RwUInt8 bytes[FESETTINGSSIZE] = {};
    std::FILE *written = std::fopen("data\\FEDATA.TAD", "rb");
    size_t got = written != nullptr ? std::fread(bytes, 1, sizeof bytes, written) : 0;
    if (written != nullptr) std::fclose(written);
    FeSettings check = {};
    FeSettingsDecode(bytes, &check);
    if (got != sizeof bytes || check.clockOption != clock || check.gamesOption != toWin) {
        std::fprintf(stderr, "kzsettings: data\\FEDATA.TAD was not written\n");
        return 2;
    }
    std::printf("clock option %d, games option %d\n", clock, toWin);
    return 0;
}
