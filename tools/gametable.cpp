// The game folder: its table of rows, and the list of every file the game
// can open from it, for the check.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "gamepicture.h"

namespace {

// Makes the game folder from a table of rows, and separately lists the names the game looks for
// there and tests them against the disk. The list never consults the table, so a file added to one
// is not thereby in the other. Fixed names come first; then the data folder is scanned for court
// and character files, and each number found is expanded into its family of names. A court file's
// own bytes lead on to its layout file and billboard textures, so the list depends on what the
// folder already holds.
const RwInt32 courtCount = 3;
const RwInt32 characterCount = 8;

// Each helper appends its rows to the same vector and kzGameContentMake walks it front to back, so
// the order of these calls is the order the files are made in.
std::vector<KzGameItem> buildTable(void) {
    std::vector<KzGameItem> rows;
    kzAddDataRows(&rows);
    kzAddFontRows(&rows);
    kzAddPictureRows(&rows);
    kzAddMatchModelRows(&rows);
    kzAddCourtRows(&rows);
    kzAddCharacterRows(&rows);
    kzAddSoundRows(&rows);
    kzAddFrontEndModelRows(&rows);
    return rows;
}

// The format must hold exactly one int conversion. A result over 63 characters would be cut to fit
// the buffer without any sign, so keep the patterns short.
std::string numbered(const char *format, RwInt32 n) {
    char name[64];
    std::snprintf(name, sizeof name, format, (int)n);
    return name;
}

// The textures the game loads by name whatever the data says; each is a
// file of that name with the extension of a format the game reads.
const char *const fixedTextures[] = {
    // the front end and the match, loaded at start-up
    "black", "white", "FE_BOX", "FE_RIM", "FE_Lock", "FE_VS", "FE_Ball", "KZWipe24", "SPBAR", "SPBARBAL",
    "IG_TAPE1", "IG_TAPE2", "IG_STAR", "IG_NRG01", "IG_SNOW1", "IG_SNOW2", "FE_GOTO", "FE_LBAR",
    // the maker's logo and the opening pictures
    "FL001", "R002", "Z001", "O002", "O001", "Z002", "V001", "V002", "R001", "LGWORD1", "LGWORD2", "LGSIGN",
    "Splash", "Splash01", "Splash02", "Splash03", "Splash04", "Splash05", "Splash06",
    // the font, the pre-match title, the HUD, the front end's go-to picture
    "fnt001", "KZ-logo", "TMP_LOGO", "IG_WON01", "IG_WON02", "fe_pgot",
    // items
    "IG000001", "IG000002", "IG000003", "IG000004", "IG000005", "IG000006", "IG000007", "IG000008", "IG000009",
    "IG000010", "IG000011", "IG000012", "IG000013", "IG000014", "IG_HAND",
    // court 1's backdrop and flyby
    "C001BK01", "C001BK02", "C001BK03", "C001BK04", "C001BK05",
};

// Unlike the textures, these names carry their extension, and its case is part of the name:
// present looks for exactly this spelling, so .dff and .DFF differ on a case-sensitive file
// system.
void addFixedModels(std::vector<std::string> *names) {
    for (const char *name : {"IGSHAD01.dff", "IGSHAD02.dff", "IGSHAD03.dff", "IGPLR01.dff", "IGPLR02.dff",
                             "IG_AIMER.dff", "IG_GHOST.dff", "S008TW01.dff", "V001FB01.dff", "V001FB02.dff",
                             "IG_BFZ01.dff", "IG_BFZ02.dff", "S006WK01.dff", "IG_BLLHT.dff", "IG_WEGHT.DFF",
                             "blank.bsp", "FE_BK001.dff", "FE_BK002.dff", "KZ_lgo01.dff", "KZ_lgo02.dff",
                             "FE_COM01.dff"}) {
        names->push_back(std::string("models/") + name);
    }
    for (RwInt32 n = 1; n <= 12; ++n) names->push_back(numbered("models/IGBALL%02d.dff", n));
    for (RwInt32 n = 1; n <= 12; ++n) names->push_back(numbered("models/PU%06d.dff", n));
    for (RwInt32 n = 1; n <= 14; ++n) names->push_back(numbered("models/IG%06d.dff", n));
    for (RwInt32 n = 1; n <= 8; ++n) names->push_back(numbered("models/S007SM%02d.dff", n));
    for (RwInt32 n = 1; n <= 14; ++n) names->push_back(numbered("models/S003MR%02d.dff", n));
    for (RwInt32 n = 1; n <= 16; ++n) names->push_back(numbered("models/Z002RG%02d.dff", n));
    for (RwInt32 n = 1; n <= 4; ++n) names->push_back(numbered("models/S004FH%02d.dff", n));
    for (RwInt32 n = 1; n <= 2; ++n) names->push_back(numbered("models/S005FH%02d.dff", n));
    // This family and the next count from 0 and have no zero padding: G_SPdG0.DFF to G_SPdG3.DFF.
    for (RwInt32 n = 0; n <= 3; ++n) names->push_back(numbered("models/G_SPdG%d.DFF", n));
    for (RwInt32 n = 0; n <= 3; ++n) names->push_back(numbered("models/G_SPdR%d.DFF", n));
    for (RwInt32 n = 1; n <= 12; ++n) names->push_back(numbered("models/S009PD%02d.DFF", n));
    for (RwInt32 n = 1; n <= 10; ++n) names->push_back(numbered("models/S010PZ%02d.DFF", n));
    for (RwInt32 n = 1; n <= 6; ++n) names->push_back(numbered("models/FE_FLG%02d.dff", n));
}

void addFixedSounds(std::vector<std::string> *names) {
    for (RwInt32 n = 1; n <= 5; ++n) names->push_back(numbered("sfx/FESFX%02d.WAV", n));
    for (RwInt32 n = 1; n <= 48; ++n) names->push_back(numbered("sfx/IGSFX%03d.WAV", n));
    for (const char *tune : {"femain", "win", "lose"}) names->push_back(std::string("music/") + tune + ".mid");
}

// The files of court nn.
void addCourt(std::vector<std::string> *names, RwInt32 court) {
    // The name is joined from two calls because numbered takes a single number: court 2 with n = 3
    // gives models/C02NET03.dff.
    for (RwInt32 n = 1; n <= 3; ++n) names->push_back(numbered("models/C%02d", court) + numbered("NET%02d.dff", n));
    for (RwInt32 n = 1; n <= 11; ++n) names->push_back(numbered("models/C%02d", court) + numbered("_CD%02d.dff", n));
    names->push_back(numbered("models/C%02dBNS01.dff", court));
    for (RwInt32 n = 1; n <= 12; ++n) names->push_back(numbered("models/C%02d", court) + numbered("cnn%02d.DFF", n));
    names->push_back(numbered("models/C%02dCourt.bsp", court));
    names->push_back(numbered("music/C%02dmain.mid", court));
    names->push_back(numbered("music/C%02dbns.mid", court));
    // No extension here, which is what makes present accept either picture format.
    names->push_back(numbered("textures/C%02d_FE", court));
}

// The files of character ddd.
void addCharacter(std::vector<std::string> *names, RwInt32 character) {
    // Three digits at least, where the data file's name has four: character 12 is data/P0012.TAD
    // but models/P012SM01.dff.
    const std::string stem = numbered("models/P%03d", character);
    names->push_back(stem + "SM01.dff");
    for (RwInt32 n = 1; n <= 8; ++n) names->push_back(stem + numbered("ST%02d.dff", n));
    for (RwInt32 n = 1; n <= 8; ++n) names->push_back(stem + numbered("SE%02d.dff", n));
    names->push_back(stem + "IG.dff");
    names->push_back(numbered("textures/P%03dFECC", character));
    names->push_back(numbered("sfx/P%03dSMFX.WAV", character));
}

// The numbers of the data files matching PREFIX + digits + SUFFIX in the
// data folder, as the game's catalogues find them.
std::vector<RwInt32> dataNumbers(const RwChar *folder, const char *prefix, size_t digits, const char *suffix) {
    std::vector<RwInt32> numbers;
    std::error_code error;
    // With the error code passed, a data folder that cannot be opened gives an empty loop, and so
    // an empty result, instead of an exception.
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(folder) / "data", error)) {
        const std::string name = entry.path().filename().string();
        const size_t p = std::strlen(prefix), s = std::strlen(suffix);
        // The length is tested first, so the name has exactly the wanted number of digits (C1.TAD
        // and C001.TAD are both passed over for two) and the later offsets lie inside it.
        if (name.size() != p + digits + s || name.compare(0, p, prefix) != 0 || name.compare(p + digits, s, suffix) != 0) {
            continue;
        }
        const std::string number = name.substr(p, digits);
        // strtol alone would also take a sign or leading spaces, so a name such as C-1.TAD has to
        // be dropped here.
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        numbers.push_back((RwInt32)std::strtol(number.c_str(), nullptr, 10));
    }
    // Directory order is unspecified; sorting keeps the list the same from run to run.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// A file that cannot be opened gives the same empty vector as an empty file, so callers must check
// the size before indexing.
std::vector<RwUInt8> fileBytes(const std::filesystem::path &path) {
    std::vector<RwUInt8> bytes;
    FILE *file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return bytes;
    RwUInt8 buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// The court's pre-match layout file and the billboard pictures it shows
// (at most two), as the court file and the layout file name them.
void addLayout(std::vector<std::string> *names, const RwChar *folder, RwInt32 court) {
    const std::filesystem::path data = std::filesystem::path(folder) / "data";
    const std::vector<RwUInt8> courtFile = fileBytes(data / numbered("C%02d.TAD", court));
    // Bytes 67 and 68 are read next, so 69 is the least size that will do; a missing or shorter
    // court file adds no layout names.
    if (courtFile.size() < 69) return;
    // High byte first: bytes 1 and 2 make 258, hence data/AD258.DAT.
    const RwInt32 layout = courtFile[67] << 8 | courtFile[68];
    names->push_back(numbered("data/AD%03d.DAT", layout));
    const std::vector<RwUInt8> ad = fileBytes(data / numbered("AD%03d.DAT", layout));
    // 13 bytes, a placement, then three placed captions of at most 30
    // bytes (ended by a zero when shorter), the count and the billboards.
    size_t at = 17;
    // Walks the captions to find where the count lies, as their lengths vary. With three
    // two-letter texts, each takes 4 + 2 + 1 = 7 bytes, so the count is at 17 + 21 = 38.
    for (int caption = 0; caption < 3; ++caption) {
        at += 4;
        size_t length = 0;
        while (length < 30 && at + length < ad.size() && ad[at + length] != 0) ++length;
        // A text that fills all 30 bytes has no ending zero to step over. If the file ends inside
        // a text, the extra 1 carries the offset past the end, which the test below catches.
        at += length < 30 ? length + 1 : 30;
    }
    if (at >= ad.size()) return;
    const RwInt32 count = std::min<RwInt32>(ad[at], 2);
    // Billboard records are 5 bytes long and begin with the picture number: with the count at 38
    // they are read at 39 and 44. A record beyond the file's end stops the loop.
    for (RwInt32 b = 0; b < count && at + 1 + 5 * (size_t)b < ad.size(); ++b) {
        names->push_back(numbered("textures/BB%04d", ad[at + 1 + 5 * (size_t)b]));
    }
}

bool present(const std::filesystem::path &folder, const std::string &name) {
    std::error_code error;
    // Only a texture name without an extension gets the two tries; other names must exist as
    // spelt. The error code makes a failed lookup count as absent instead of throwing.
    if (name.compare(0, 9, "textures/") == 0 && std::filesystem::path(name).extension().empty()) {
        for (const char *extension : {".bmp", ".png"}) {
            if (std::filesystem::is_regular_file(folder / (name + extension), error)) return true;
        }
        return false;
    }
    return std::filesystem::is_regular_file(folder / name, error);
}

}  // namespace

const std::vector<KzGameItem> &kzGameContentTable(void) {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<KzGameItem> table = buildTable();
    return table;
}

RwBool kzGameContentMake(const RwChar *folder, const RwChar *only) {
    // With no name asked for there is nothing to find, so this starts true; otherwise only a
    // matching row sets it.
    bool found = only == nullptr;
    for (const KzGameItem &item : kzGameContentTable()) {
        if (only != nullptr && item.fileName != only) continue;
        found = true;
        const std::filesystem::path path = std::filesystem::path(folder) / item.fileName;
        std::error_code error;
        // The maker is handed a full path, so its folder has to exist first; a folder already
        // there is no error.
        std::filesystem::create_directories(path.parent_path(), error);
        if (error || !item.make(folder, path.string().c_str(), item.variant)) return FALSE;
    }
    return found ? TRUE : FALSE;
}

std::vector<std::string> kzGameFileNames(const RwChar *folder) {
    std::vector<std::string> names;
    for (const char *texture : fixedTextures) names.push_back(std::string("textures/") + texture);
    addFixedModels(&names);
    addFixedSounds(&names);
    names.push_back("data/Language.TAD");
    // The courts and characters are those whose files the catalogues find;
    // the first of each is always looked for.
    std::vector<RwInt32> courts = dataNumbers(folder, "C", 2, ".TAD");
    // Even an empty folder therefore yields court 1's names, and the check can report them as
    // missing.
    if (std::find(courts.begin(), courts.end(), 1) == courts.end()) courts.insert(courts.begin(), 1);
    for (RwInt32 court : courts) {
        names.push_back(numbered("data/C%02d.TAD", court));
        addCourt(&names, court);
        addLayout(&names, folder, court);
    }
    std::vector<RwInt32> characters = dataNumbers(folder, "P", 4, ".TAD");
    if (std::find(characters.begin(), characters.end(), 1) == characters.end()) characters.insert(characters.begin(), 1);
    for (RwInt32 character : characters) {
        names.push_back(numbered("data/P%04d.TAD", character));
        addCharacter(&names, character);
    }
    return names;
}

// Keeps the list's order and any repeats, so a layout shared by two courts is reported twice. A
// missing texture appears without an extension, since neither format was found.
std::vector<std::string> kzGameContentMissing(const RwChar *folder) {
    std::vector<std::string> missing;
    for (const std::string &name : kzGameFileNames(folder)) {
        if (!present(folder, name)) missing.push_back(name);
    }
    return missing;
}

// These counts are fixed numbers and do not limit kzGameFileNames, which follows the data files it
// finds: five court files there give five courts.
RwInt32 kzGameCourtCount(void) { return courtCount; }
RwInt32 kzGameCharacterCount(void) { return characterCount; }
