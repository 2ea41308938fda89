// Scenario helper: sets the match options in a game folder's settings file
// through the game's own settings code, as the options screen would leave
// them, and keeps every other setting the file holds.
//
//   kzsettings CLOCK_SECONDS GAMES_TO_WIN [LANGUAGE]
//       (run in the game folder; a clock of 0 plays without one; the
//       language 0..5 as the title screen sets it, kept when left out)
//
// Exit code 0 when data\FEDATA.TAD was written, 1 for a value that is not
// among the options, 2 when the file could not be written.
#include <cstdio>
#include <cstdlib>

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
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kzsettings CLOCK_SECONDS GAMES_TO_WIN [LANGUAGE]\n");
        return 1;
    }
    long language = argc == 4 ? std::strtol(argv[3], nullptr, 10) : -1;
    if (argc == 4 && (language < 0 || language >= LANGCOUNT)) {
        std::fprintf(stderr, "kzsettings: no language %s\n", argv[3]);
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
    std::printf("clock option %d, games option %d, language %d\n", clock, toWin, (int)FeLanguage);
    return 0;
}
