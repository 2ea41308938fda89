// The setup program's portable core: the setup script and the pending-work
// file, the string pool, the file-list, shortcut and registry-line syntax,
// folder macros, the overwrite rules and the message table. The Windows
// program (setup_*_win32.cpp) does the file, registry, shell and window work
// around these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Settings record ---------------------------------------------------------

enum : uint32_t {
    kSetupRecordSize = 3240,
    kSetupPathWidth = 260,
    kSetupFontTextWidth = 96,
    kSetupPageCount = 7,
    kSetupShortcutLists = 5,
    kSetupFaceWidth = 32,
};

// Text fields keep their full stored width and one NUL after it, so a field
// that fills its width without a NUL is cut there and still round-trips.
typedef char SetupPath[kSetupPathWidth + 1];

// The page font as stored: the 60-byte ANSI LOGFONT.
struct SetupLogFont {
    int32_t height, width, escapement, orientation, weight;
    uint8_t italic, underline, strikeOut, charSet;
    uint8_t outPrecision, clipPrecision, quality, pitchAndFamily;
    char faceName[kSetupFaceWidth + 1];
};

struct SetupSettings {
    uint32_t bmp1Size, bmp2Size, picture1Size, picture2Size;  // within block 4
    SetupPath title1, title2;
    char titleFont1[kSetupFontTextWidth + 1], titleFont2[kSetupFontTextWidth + 1];
    uint32_t titleFormat1, titleFormat2, titleShadow1, titleShadow2;
    uint32_t backgroundStyle, stretch, picturePosition;
    uint32_t backgroundColour, titleColour, shadowColour;
    uint32_t windowMode;
    SetupPath windowTitle;
    uint32_t pageEnabled[kSetupPageCount];
    uint32_t pageTemplate[kSetupPageCount];
    uint32_t pageRichText[kSetupPageCount];
    uint32_t pageColour[kSetupPageCount];
    uint32_t launchFlag;
    uint32_t pageSetting1148;
    uint8_t area1152[96];  // carried, not read
    uint32_t launchShow;
    SetupPath defaultFolder;
    uint32_t overwriteMode, readOnlyOverwrite, backups;
    SetupPath backupFolder;
    uint32_t shortcutCount[kSetupShortcutLists];
    uint32_t dataFiles;
    uint8_t area1808[260];  // carried, not read
    SetupPath dataFilePath;
    uint8_t area2328[264];  // carried, not read
    uint32_t cabinetCount, deleteSources, sourceMode;
    uint32_t background2604[2];
    uint32_t captionStrip;
    uint32_t diskCount;
    uint32_t pageSetting2620;
    SetupPath launcherText, argumentText;
    uint32_t moduleFolder, folderDialog1008, customFont;
    SetupLogFont pageFont;
    uint32_t programBatch, programShow, programWait;
    uint32_t pictureKind[2];
    uint32_t allUsers;
};

// Field by field, little-endian, from and to the 3240 stored bytes.
void SetupSettingsRead(const uint8_t *bytes, SetupSettings *s);
void SetupSettingsWrite(const SetupSettings &s, uint8_t *bytes);

// ---- String pool ---------------------------------------------------------------

// Messages 0 to 19 have their fixed places in the pool. Message 20 (a
// folder whose files' paths would be too long) is a caption and a text
// after the cabinet names, where older scripts end: without them, or with
// either of them empty, it takes message 4's (the folder cannot be created).
enum : int32_t { kSetupMessageCount = 21, kSetupMessageFolderTooLong = 20 };

// Where each text of the pool begins; every pointer lies inside the pool
// and is NUL-terminated there.
struct SetupStrings {
    const char *program, *launchCommand, *fileList;
    const char *pageTitle[kSetupPageCount], *pageHeading[kSetupPageCount], *pageBody[kSetupPageCount];
    const char *pageYes, *pageNo;
    const char *product, *edition, *publisher, *fullTitle, *web, *notice;
    const char *buttonOk, *buttonCancel, *buttonIgnore, *buttonYes, *buttonNo, *buttonBrowse,
        *buttonYesToAll, *buttonNetwork, *buttonAbort;
    const char *caption[kSetupMessageCount], *text[kSetupMessageCount];
    const char *folderCaption, *foldersLabel, *drivesLabel;
    const char *restartNow, *restartLater;
    const char *programsFolder;  // "" when the programs list is empty
    std::vector<const char *> shortcuts[kSetupShortcutLists];
    const char *selfRegister, *diskList;
    std::vector<const char *> cabinets;
};

// Walks the pool in its fixed order, the counts taken from the record.
// Answers 0 when the pool ends before the last text it must hold.
int SetupParseStrings(const char *pool, size_t size, const SetupSettings &s, SetupStrings *out);

// ---- Script and pending-work file ----------------------------------------------

struct SetupScript {
    std::vector<uint8_t> block[8];         // blocks 1 to 8 as stored
    std::vector<std::string> pageTexts;    // block 5's items, one per page that has one
    int32_t pageTextIndex[kSetupPageCount];  // page -> item of pageTexts, -1 = none
    SetupSettings settings;
    std::vector<char> pool;  // as stored, with a NUL after it
    SetupStrings strings;
};

// Reads a script from memory. Every length is checked against what holds
// it: the file, block 4 (picture sizes) and block 5 (page items); the pool
// must hold every text. Answers 1, or 0 when the script is refused.
int SetupScriptParse(const uint8_t *data, size_t size, SetupScript *out);
// The same from a file; 0 when it cannot be read.
int SetupReadScript(const char *path, SetupScript *out);

// What the first stage leaves for the second.
struct SetupPending {
    std::string pendingList, selfRegister;
    std::vector<uint8_t> registryLines;
    std::string launchCommand;  // "" = absent
    std::string programCommand, programFolder;
    SetupSettings settings;
    std::vector<char> pool;  // as stored, with a NUL after it
    SetupStrings strings;
};

// The pending-work file from the script's pieces: the record is written
// with the default folder replaced by installFolder, every other byte as read.
std::vector<uint8_t> SetupPendingBuild(const SetupScript &script, const std::string &pendingList,
                                       const std::string &selfRegister, const std::string &launchCommand,
                                       const std::string &programCommand, const std::string &programFolder,
                                       const char *installFolder);
// Reads it back with the same checks as a script. Answers 1 or 0.
int SetupPendingParse(const uint8_t *data, size_t size, SetupPending *out);

// ---- Folder macros ---------------------------------------------------------------

// The folders the macros stand for, filled by the program (a seam for tests).
struct SetupFolders {
    std::string windows, system, programFiles, commonFiles, fonts, winTemp, temp, exe, install;
};

// The three ways a path's leading macro is read.
enum SetupMacroColumn { kSetupColumnTarget, kSetupColumnFolder, kSetupColumnCommand };

// Path join: a backslash between unless a is empty or ends in '\' or '/';
// one leading backslash of b is dropped.
std::string SetupJoin(const std::string &a, const char *b);
// The file-name part (after the last ':' or '\').
const char *SetupFileName(const char *path);
// The folder part of a path, without its trailing backslash; a file in a
// root lies in the root, which keeps it ("C:\", "\"), since "C:" alone is
// the drive's current folder. "" for a bare file name.
std::string SetupFolderOf(const std::string &path);
// Where the second data file goes beside the first at path: its extension
// replaced by "dat" (".dat" appended when the file name has no '.'); when
// that is path itself (it already ends in ".dat"), ".dat" is appended, so the
// second never replaces the first.
std::string SetupSecondDataPath(const std::string &path);

// Expands the leading macro of path by the column's rules. isFont is set when
// a target lies under <Fonts>.
std::string SetupExpandLeading(const char *path, SetupMacroColumn column, const SetupFolders &f, bool *isFont = nullptr);
// Every macro of a command text replaced where it stands (command column).
std::string SetupExpandMacros(const char *text, const SetupFolders &f);
// The installation folder from the record's default folder.
std::string SetupDefaultFolder(const char *defaultFolder, const char *product, const SetupFolders &f);

// The platform's path limits, in characters without the NUL: a file's path
// fits MAX_PATH (260 with its NUL); a folder that is created leaves room
// for an 8.3 file name in it (MAX_PATH - 12 with its NUL).
enum : size_t { kSetupFilePathMax = 259, kSetupFolderPathMax = 247 };

// A typed folder as Windows reads it and as it is stored: '/' written as
// '', trailing backslashes dropped, except the one of a drive's root
// ("C:"), without which the folder would be the drive's current folder.
std::string SetupFolderNormal(const char *typed);

// Whether every path that installing fileList (for osKind) under folder
// makes stays within the platform's limits: each file target under
// <InstallFolder> at most kSetupFilePathMax characters, and the folder
// itself, each such target's folder and each folder entry under it at most
// kSetupFolderPathMax. When it does not, *longest (may be NULL) is the first
// path found past its limit.
bool SetupFolderHoldsFiles(const std::string &folder, const char *fileList, int32_t osKind, std::string *longest);

// The program file that a command line runs, as the system reads the
// line: a quoted program is the text between its quotes (to the end when
// the closing quote is missing); an unquoted one is the first prefix of
// the line that ends before a blank (or at the end) and for which
// isProgram answers true, shortest first, as the system tries them (the
// caller's test adds ".exe" to a name without an extension as the system
// does). When none answers true, the text up to the first blank.
std::string SetupCommandProgram(const std::string &command, bool (*isProgram)(const std::string &path));

// ---- File list -------------------------------------------------------------------

enum : int32_t { kSetupOsOther = 0, kSetupOs95 = 1, kSetupOs98 = 2, kSetupOsNt = 3 };

struct SetupFileEntry {
    bool isFolder;        // ";target": create the folder
    std::string source;   // relative to the working temp folder
    std::string target;   // OS-specific target applied, macro not expanded
    bool setAttributes;
    uint32_t attributes;
    int32_t mode;         // per-file overwrite override
};

// Splits the file list at each '|' (an unterminated tail counts too).
std::vector<std::string> SetupSplitList(const char *list, char separator = '|');
// Parses one entry for the OS kind; answers 0 when its target is empty.
int SetupParseFileEntry(const std::string &entry, int32_t osKind, SetupFileEntry *out);

// ---- Overwrite rules -------------------------------------------------------------

struct SetupFileFacts {
    bool hasVersion;
    uint64_t version;    // most significant 32 bits first
    uint64_t writeTime;  // comparable last-write time
    bool readOnly;
};

// A read-only target that the script does not let setup replace is kept,
// and setup goes on: the script's author chose so.
enum SetupOverwrite { kSetupKeep, kSetupReplace, kSetupAsk };

// The decision for an existing target; *question is the message to ask when
// the answer is kSetupAsk.
SetupOverwrite SetupOverwriteDecide(uint32_t overwriteMode, int32_t fileMode, bool readOnlyAllowed, bool yesToAll,
                                    const SetupFileFacts &source, const SetupFileFacts &target, int32_t *question);
// A question's answer: No keeps, Cancel fails (answers -1), Yes to all sets
// *yesToAll; everything else replaces. Answers kSetupKeep or kSetupReplace.
int SetupOverwriteAnswer(int32_t answer, bool *yesToAll);

// ---- Shortcuts -------------------------------------------------------------------

struct SetupShortcut {
    std::string target, arguments, name, iconFile, workFolder;
    int32_t iconIndex;
    uint16_t hotKey;   // 0 = none; high byte the modifiers (Ctrl 2, Alt 4)
    int32_t showCmd;   // -1 = not set
};

// Parses one entry; inherit holds the previous entry of the list (reset it
// with SetupShortcutReset at each list's start). Answers 0 for an entry
// without target or name, or whose name leaves the list's folder or names a
// device (skipped). Macros are not expanded here.
void SetupShortcutReset(SetupShortcut *inherit);
int SetupParseShortcut(const char *entry, SetupShortcut *inherit, SetupShortcut *out);

// ---- Registry lines ---------------------------------------------------------------

enum SetupRegRoot { kRegClassesRoot, kRegLocalMachine, kRegCurrentUser, kRegUsers, kRegCurrentConfig, kRegDynData };
enum SetupRegType { kRegString, kRegExpandString, kRegMultiString, kRegDword, kRegBinary };

struct SetupRegLine {
    SetupRegRoot root;
    std::string subKey, valueName;  // valueName "" = the key's default value
    SetupRegType type;
    std::vector<uint8_t> data;      // as written, strings with their NUL
    std::string text;               // string data before expansion
};

// Parses one line; answers 0 when the line is skipped (a missing part, an
// unknown root, or data that does not convert). String data keeps its
// leading macro: SetupRegExpand finishes it.
int SetupParseRegLine(const std::string &line, SetupRegLine *out);
// Expands a string value's leading macro when it holds '<' and '>'.
void SetupRegExpand(SetupRegLine *line, const SetupFolders &f);
// "0a 1B ff" -> bytes; 0 when the text is not pairs separated by one blank.
int SetupHexToBytes(const char *text, std::vector<uint8_t> *out);
// "\r" separates strings, "\n" is dropped; every string and the list end in NUL.
std::vector<uint8_t> SetupMultiString(const char *text);

// ---- Messages ----------------------------------------------------------------------

enum : int32_t {
    kSetupAnswerOk = 1, kSetupAnswerCancel = 2, kSetupAnswerIgnore = 5,
    kSetupAnswerYes = 6, kSetupAnswerNo = 7, kSetupAnswerYesToAll = 103,
    kSetupMessageTextMax = 600,
};

enum SetupButton { kBtnOk = 1, kBtnYes = 2, kBtnYesToAll = 4, kBtnNo = 8, kBtnCancel = 16, kBtnIgnore = 32 };

struct SetupMessageKind {
    bool dialog;      // message dialog 106, else a message box
    uint32_t buttons; // SetupButton bits
    bool field;       // shows its argument in the field
    bool editable;
    bool radios;      // message 15
};
const SetupMessageKind &SetupMessageKindOf(int32_t number);
// True when an empty caption makes the message answer 1 unshown.
bool SetupMessageSilent(int32_t number, const char *caption);
// The text with the one argument put in place of the first "%s" or "%d";
// "%%" gives "%", any other '%' stays. At most 600 characters.
std::string SetupFormatMessage(const char *text, const char *argument);
// The dialog's four slots from the left: button bits in the order OK, Yes,
// Yes to all, No, Cancel, Ignore; 0 = empty slot.
void SetupButtonSlots(uint32_t buttons, uint32_t slots[4]);
// The message for a copy that failed with the system's error code: 12 when
// the destination drive is full (ERROR_DISK_FULL 112, ERROR_HANDLE_DISK_FULL
// 39), else 11 (the file could not be written).
int32_t SetupCopyFailedMessage(uint32_t error);

// ---- Program run ---------------------------------------------------------------------

enum SetupStage { kSetupExit, kSetupFirstStage, kSetupSecondStage };

struct SetupCommandLine {
    SetupStage stage;
    std::string control, script;  // first stage
    std::string pending;          // second stage: the pending-work file
};

// Splits the arguments (the command line after the program's name). "-s "
// at their start is the second stage, as the restart's command line has
// it; "-t " anywhere names the script; else control file, one blank, script.
// No blank and no "-t ": kSetupExit.
SetupCommandLine SetupSplitCommandLine(const char *arguments);

// The first stage copies the program for the restart into a folder of its
// own that GetTempFileNameA names in the Windows temp folder with this
// prefix ("qxs" + hexadecimal digits + ".tmp").
extern const char kSetupCopyPrefix[];
// True when program (a full path) lies in such a folder directly below
// windowsTemp: only that copy removes itself and its folder at the end of
// the second stage. Long paths, compared without regard to case.
bool SetupIsRestartCopy(const std::string &program, const std::string &windowsTemp);

// 1 = Windows 9x minor version 0, 2 = 9x with a later minor version, 3 = NT,
// 0 = anything else (platform ids: 1 the 9x platform, 2 NT).
int32_t SetupOsKindOf(uint32_t platformId, uint32_t minorVersion);

// ---- Background and page texts ---------------------------------------------------------

// Top-left corner of a w x h picture at position code 0..12 in a W x H
// client area; codes outside the range are read as 0.
void SetupPicturePosition(uint32_t code, int32_t W, int32_t H, int32_t w, int32_t h, int32_t *x, int32_t *y);

enum SetupAlign { kAlignLeft, kAlignCentre, kAlignRight };
// A title's box: the measured text size w x h placed by its placement code,
// and its horizontal alignment.
void SetupTitlePlace(uint32_t code, int32_t W, int32_t H, int32_t w, int32_t h, int32_t *x, int32_t *y,
                     SetupAlign *align);

struct SetupTitleFont {
    int32_t height, width, weight;
    bool italic, underline, strikeOut;
    std::string face;
};
// "height,width,weight,italic,underline,strikeout,face"; missing or
// malformed numbers read as 0 and a missing face as "". Answers the number
// of fields present.
int SetupParseTitleFont(const char *text, SetupTitleFont *out);

enum : size_t { kSetupPageTextMax = 5000 };
// The rich-text template: each "%s" in turn takes one of the six texts,
// further ones are dropped.
std::string SetupFillRtf(const char *templ, const char *const texts[6]);
// The general template: the first "%t" takes first, the second second.
std::string SetupFillGeneral(const char *templ, const char *first, const char *second);

// How a window and its children are scaled for a new font: widths by the
// average character widths, heights by the line heights.
struct SetupFontScale {
    int32_t widthNew, widthOld, heightNew, heightOld;
};
// The window's new rectangle, keeping its centre.
void SetupScaleWindow(const SetupFontScale &s, int32_t *left, int32_t *top, int32_t *right, int32_t *bottom);
// A child's rectangle in the parent's client coordinates, each edge scaled.
void SetupScaleChild(const SetupFontScale &s, int32_t *left, int32_t *top, int32_t *right, int32_t *bottom);

// A BMP file's layout, checked against its size: a header of at least 40
// bytes, 1, 4, 8, 16, 24 or 32 bits uncompressed (or bit fields for 16
// and 32), no more colours than the bit count allows, and the colour table
// and every row within the file. Answers false for anything else.
struct SetupBmpLayout {
    uint32_t pixelOffset;
    int32_t width, height;  // height as stored (negative: top-down)
    int32_t bits;
};
bool SetupBmpCheck(const uint8_t *data, size_t size, SetupBmpLayout *out);

// The script's icon (block 3): one icon image as an icon resource holds it,
// a BITMAPINFOHEADER whose height counts the colour rows and the mask rows,
// its colour table, the colour rows and the 1-bit mask rows. Checked against
// its size before the window icon is made from it: a header of at least 40
// bytes, 1, 4, 8, 16, 24 or 32 bits uncompressed, no more colours than the
// bit count allows, a width and icon height of 1 to 256, and the table and
// both sets of rows within the data. Answers false for anything else.
struct SetupIconLayout {
    int32_t width, height;  // of the icon, not of its stored bitmap
    int32_t bits;
    uint32_t size;          // bytes that the image uses from its start
};
bool SetupIconCheck(const uint8_t *data, size_t size, SetupIconLayout *out);

// Which pictures of block 4 the background and its picture area draw
// (0 background BMP 1, 1 BMP 2, 2 picture 1, 3 picture 2; -1 none): BMP 1
// and picture 1 on palette displays, else BMP 2 and picture 2 when present.
struct SetupPicturePick {
    int32_t background, picture;
};
SetupPicturePick SetupPickPictures(const SetupSettings &s, bool paletteDisplay, bool haveBlock4);
