/*
 * The packager's portable core: the package format and its tools, the
 * command line, "user.dat", the message tables and the names and command
 * lines that the first run makes. Nothing here includes windows.h; the
 * Windows entry, boxes, registry, shell and process starts live in the
 * program's *_win32.cpp files.
 *
 * A package is the packager program (the stub) with a body, an optional
 * extra-file area and a 12-byte trailer appended; every number is a
 * little-endian u32, read and written field by field.
 */
#ifndef PKG_H
#define PKG_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

/* Exit codes. */
#define PKG_EXIT_OK 0
#define PKG_EXIT_FAILED 42
#define PKG_EXIT_REGISTRY 2000

/* PackageFlags. */
#define PKG_FLAG_QOVHACK 0x1u   /* write the win.ini section "QOV 10" */
#define PKG_FLAG_NOWAVCHOP 0x2u /* " -nochop" for the audio tool */
#define PKG_FLAG_TXHACK 0x4u    /* " -out .dat " for the audio tool */
#define PKG_FLAG_NODAT 0x8u     /* the companion archive may be missing */

#define PKG_TRAILER_BYTES 12
#define PKG_TEXT_BUFFER 10240   /* formatted message texts, "\r\n" included */
#define PKG_WORD_MAX 259        /* longest command-line word */
#define PKG_WORDS_MAX 100       /* most command-line words after the own path */
#define PKG_USERDAT_MAX 65536   /* a larger "user.dat" counts as not found */
#define PKG_LANGUAGES 6

/* ---- Package format ----------------------------------------------------- */

struct PkgTrailer {
    uint32_t areaSize;  /* extra-file area, 0 = none */
    uint32_t stubSize;
    uint32_t checksum;
};

/* A counted string of the body: absent when its length is 0. */
struct PkgText {
    bool present = false;
    std::string text;
};

struct PkgBody {
    uint32_t lang = 0;
    uint32_t flags = 0;
    PkgText previousGame;
    PkgText game;
    size_t installerOffset = 0; /* into the package's bytes */
    uint32_t installerSize = 0;
    PkgText exe2;
    PkgText dataFolder;
};

struct PkgExtraFile {
    std::string name;
    size_t offset = 0; /* of its bytes, into the package's bytes */
    uint32_t size = 0; /* 0: delete the file of that name */
};

/* A package checked against the bytes that hold it: every offset and size
 * lies inside them and every name ends with a NUL inside its field. */
struct PkgPackage {
    PkgTrailer trailer = {};
    PkgBody body;
    std::vector<PkgExtraFile> extras;
};

/* The 32-bit sum of `count` bytes, each taken as 0..255. */
uint32_t PkgByteSum(const uint8_t *data, size_t count);

/* Reads the trailer of `size` bytes. False when there are fewer than 12
 * bytes or the stub and area it names do not fit before it. */
bool PkgReadTrailer(const uint8_t *data, size_t size, PkgTrailer *trailer);

/* Reads trailer, body and extra-file area. False (nothing of `package`
 * to rely on) when any size or offset leads outside the bytes, a counted
 * string or name lacks its NUL, or the area holds fewer files than it
 * claims. The checksum is not checked (see PkgChecksumMatches). */
bool PkgRead(const uint8_t *data, size_t size, PkgPackage *package);

/* True when the last four bytes are the byte sum of all before them. */
bool PkgChecksumMatches(const uint8_t *data, size_t size);

/* The bytes of a package: stub, body and a trailer without extra files,
 * checksum included. */
std::vector<uint8_t> PkgEncode(const std::vector<uint8_t> &stub, const PkgBody &body,
                               const std::vector<uint8_t> &installer);

/* Appends the byte sum of the first `count` bytes of the file at `path` to
 * the file. False when it cannot be read or written. */
bool PkgChecksumAppend(const char *path, size_t count);

/* ---- Tools -------------------------------------------------------------- */

/* What a tool needs of the program: the own file and the language index
 * that -lang set. */
struct PkgToolContext {
    std::string ownPath;
    uint32_t lang = 0;
};

/* -input: builds a package around `input`; returns 0 or 42. */
int PkgBuild(const PkgToolContext &ctx, const char *input, const char *output, const char *previousGame,
             const char *game, uint32_t flags, const char *exe2, const char *dataFolder);

/* -add: writes the own package with an extra-file area of `names` to the
 * edited name; returns 0, 2, 3 or 42. */
int PkgAddExtraFiles(const PkgToolContext &ctx, int count, const char *const *names);

/* -restore: writes the own package without its extra-file area to the
 * edited name; returns 0, 2 or 42. */
int PkgRestore(const PkgToolContext &ctx);

/* -exinfo: shows the extra files of the own package; returns 0 or 42. */
int PkgListExtraFiles(const PkgToolContext &ctx);

/* The listing's text, without the box's "\r\n". */
std::string PkgExtraListText(const PkgPackage &package);

/* Writes or deletes the extra files of `package` (whose bytes are `data`)
 * in the current folder. A name that cannot be created or written whole
 * (its partly written file is removed), or that would lead outside the
 * folder, shows message 0050 and stops the unpacking: answers false. */
bool PkgUnpackExtraFiles(const uint8_t *data, const PkgPackage &package);

/* The editing tools' output: the own path with its last four characters
 * replaced by "_new.exe", in lower case. */
std::string PkgEditedName(const std::string &ownPath);

/* ---- Command line ------------------------------------------------------- */

struct PkgCommandLine {
    std::string ownPath;
    std::vector<std::string> words;
    bool overLimit = false;  /* too many words, or one too long */
    std::string offending;   /* the word that broke the limit */
};

/* Splits the program's whole command line (own path first). */
PkgCommandLine PkgSplitCommandLine(const char *line);

enum PkgAction {
    PKG_RUN,            /* no -input: first run */
    PKG_BUILD,          /* -input */
    PKG_ADD,            /* -add: addNames are the words after it */
    PKG_RESTORE,
    PKG_EXINFO,
    PKG_INVALID,        /* invalidWord is not an option */
    PKG_NOTPART1_ALONE, /* -notpart1 without -gamename */
    PKG_NO_GAMENAME     /* -input without -gamename */
};

struct PkgOptions {
    PkgAction action = PKG_RUN;
    std::string input, output, game, exe2, dataFolder, invalidWord;
    bool haveInput = false, haveOutput = false, haveGame = false, haveExe2 = false,
         haveDataFolder = false, notPart1 = false;
    uint32_t lang = 0;
    uint32_t flags = 0;
    std::vector<std::string> addNames;
};

/* Examines the words left to right; -add, -restore and -exinfo end the
 * examination where they stand. */
PkgOptions PkgParseOptions(const std::vector<std::string> &words);

/* Runs tool mode for a split command line: answers the exit code, or -1
 * when the command line asks for the first run. */
int PkgRunTools(const PkgCommandLine &line);

/* ---- Messages ----------------------------------------------------------- */

/* Shows a text in a box: the platform's box, or the hook a test sets. The
 * text already ends in "\r\n". */
typedef void (*PkgMessageSink)(const char *caption, const char *text);
void PkgSetMessageSink(PkgMessageSink sink); /* null: the platform's box */
void PkgShowPlatformMessage(const char *caption, const char *text);

/* Formats at most PKG_TEXT_BUFFER bytes (cutting what does not fit),
 * appends "\r\n", writes the text to the debugger output and shows it with
 * the exclamation icon. */
void PkgMessageBox(const char *caption, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

extern const char *const kPkgCaption;         /* "Gandrovia" */
extern const char *const kPkgBuildCaption;    /* "Missing input file" */
extern const char *const kPkgInvalidArgument; /* "Invalid: %s. ..." */
/* "GANDROVIA_LANG": the environment variable in which the first run hands
 * its language index (decimal) to the installer it starts, whose own
 * failures are shown with these texts. */
extern const char *const kPkgLanguageVariable;

/* Run-mode message texts: code 1, 45 to 50; the language index picks
 * (clamped). 0001 and 0045 hold "%s" six times, 0050 once. 0049 is ready
 * to show. */
const char *PkgRunMessage(int code, uint32_t lang);

/* "English" ... "Dutch" by language index (clamped). */
const char *PkgLanguageName(uint32_t lang);

/* A language index as a table index: 0..5, anything else 0. */
uint32_t PkgLanguageSlot(uint32_t lang);

/* ---- First run ---------------------------------------------------------- */

struct PkgUserDat {
    std::string firstName, lastName;
    int32_t userId = 0, pageId = 0, lang = 0;
};

/* Parses "user.dat" within its `size` bytes. */
PkgUserDat PkgParseUserDat(const uint8_t *data, size_t size);

/* Finds "user.dat" in the companion archive through the unzip engine and
 * parses it. False when the archive has none (or one over 64 KiB). */
bool PkgReadUserDat(const char *companion, PkgUserDat *user);

/* The unzip engine's message display for the commands above: null (the
 * engine's own boxes, as the first run wants) or the caller's function. */
void PkgSetUnzipDisplay(int (*display)(int, int, int, int, char *, char *, void *), void *data);

/* Unpacks every member of the companion into `folder` (which exists) and
 * deletes the copy of "user.dat" there. False when the engine failed to
 * unpack a member (it has told the user why); members the user chose not
 * to replace are no failure. */
bool PkgUnpackCompanion(const char *companion, const char *folder);

/* The companion names to try in order: the own path with its last three
 * characters replaced by "dat", that + ".dat", that + "..dat". */
std::vector<std::string> PkgCompanionNames(const std::string &ownPath);

/* The installer's temporary name: "\s", the process id in base 32, ".",
 * and the base-32 counter when it is not 0. */
std::string PkgTempName(uint32_t processId, uint32_t counter);

/* Where the installer leaves its copy: the system temporary folder (with
 * its closing backslash), the temporary name from its third character,
 * "exe". */
std::string PkgInstallerCopyPath(const std::string &tempFolder, const std::string &tempName);

/* The audio tool's command line for the install folder and flags. */
std::string PkgAudioToolCommand(const std::string &installFolder, uint32_t flags);

/* The second program: the first word of the -exe2 text, ".exe" appended
 * when it holds no dot. */
std::string PkgSecondProgram(const std::string &exe2);

/* Whether the installer's exit code says that setup finished. From 90 on
 * it did not: the installer's own codes (90 a bad payload, 91 a file it
 * could not write, 92 setup not started, 93 setup cancelled or failed)
 * and the codes of a program that crashed. */
bool PkgSetupFinished(uint32_t installerExitCode);

/* `Episode` after a first run: increased when it exists and is not 0. */
uint32_t PkgNextEpisode(uint32_t episode);

/* True when a list of NUL-ended section names (ended by an empty one, or
 * by `size`) holds `section`, compared without regard to case. */
bool PkgHasSection(const char *names, size_t size, const char *section);

#endif /* PKG_H */
