// The setup program's Windows side: the run's state, messages, file
// installation, cabinets and the system changes after the copy.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "setup.h"

// Everything one run of the program knows.
struct SetupRun {
    SetupScript script;
    SetupFolders folders;     // folders.temp is the working temp folder
    std::string backupFolder;
    int32_t osKind = 0;
    HWND owner = nullptr;     // owner of every message
    HWND sheet = nullptr;     // the wizard sheet, offered every message first
    HWND background = nullptr;  // waiting for a program ends when it is gone
    HWND progressBar = nullptr, progressText = nullptr;
    int32_t progress = 0;
    bool cancel = false, installDone = false, restartRequired = false, restartNow = false;
    bool fontsAdded = false, yesToAll = false, backupMade = false;
    // Cleared when the wizard was left without its Finish button: the end
    // of setup then runs neither the launch command nor the program.
    bool startPrograms = true;
    std::string pendingList;     // "source;target|" pairs of targets in use
    std::string selfRegister;    // "target|" of the files to register
    std::vector<const char *> cabTodo;  // cabinets still to extract; NULL when taken
    std::string cabTarget;       // the member being written, for messages
    std::string targetFolderMade;  // the folder an install run made last
    bool cabMessageShown = false;
    std::string controlFile;     // the control INI file of the first stage
    HICON scriptIcon = nullptr;  // the window icon made from the script's block 3
    HFONT messageFont = nullptr; // given to the message dialog (NULL: its own)
};

extern SetupRun gSetup;

// ---- Messages ------------------------------------------------------------------

// Shows message `number` with its argument (NULL: none) and answers the
// button; a message whose caption is empty answers 1 unshown (not 14, 15).
int SetupMessage(int32_t number, const char *argument);
// The same with the field's text, which the message may edit (message 17),
// and the text's argument when it differs from the field (NULL: the field).
int SetupMessageEdit(int32_t number, std::string *field, const char *textArgument = nullptr);

// Test programs answer messages themselves: the hook gets every message
// that would be shown, with its text's argument (NULL: none) and field, and
// answers it in its place.
typedef int (*SetupMessageHook)(int32_t number, const char *argument, std::string *field);
extern SetupMessageHook gSetupMessageHook;

// ---- Files ----------------------------------------------------------------------

// 0 none, 1 file, 2 folder; no critical-error boxes.
int SetupFileExists(const char *path);
bool SetupFileInUse(const char *path);
bool SetupIsRemovable(const char *path);
bool SetupDriveReady(const char *path);
// Creates every missing folder of path (a folder path); answers false when
// one cannot be made.
bool SetupMakeFolders(const std::string &path);
bool SetupCopyFile(const char *source, const char *target);
// One copy, as CopyFileA makes it (its last error kept on failure).
bool SetupCopyOnce(const char *source, const char *target, bool failIfExists);
// Tests fill a drive: the hook sees every copy first and may make it in
// its own way, answering true with *copied its result (the last error set
// on failure), or false to leave it to the system.
typedef bool (*SetupCopyHook)(const char *source, const char *target, bool failIfExists, bool *copied);
extern SetupCopyHook gSetupCopyHook;
void SetupPumpMessages();
// Fills gSetup.folders from the system (temp, exe and install are left).
void SetupSystemFolders(SetupFolders *f);

// Installs the file list: answers 1, or 0 on failure or cancel.
int SetupInstall();
// Tests hold the install between entries: called after each entry is done
// and the messages are pumped, before the cancel flag is looked at.
typedef void (*SetupEntryHook)();
extern SetupEntryHook gSetupEntryHook;
// Removes the temporary sources after the exit confirmation.
void SetupUndoCopy();

// ---- Cabinets ---------------------------------------------------------------------

// Extracts every cabinet of the script from folder into gSetup.folders.temp.
int CabExtractList(const std::string &folder);
int CabExtract(const std::string &path);
// Tests hold the extraction: called when a member is written, before it is
// closed, after the messages are pumped.
extern SetupEntryHook gSetupMemberHook;

// ---- After the copy ----------------------------------------------------------------

void SetupPostCopy();
void SetupWriteDataFiles();
void SetupShortcuts();
void SetupRegWriteLines(const std::vector<uint8_t> &block);
void SetupSelfRegister(const char *path);
// Runs a command line; waits for it when wait is set. Answers 1 or 0.
int SetupRunCommand(const std::string &command, bool wait, bool batch, int show, const std::string &folder);

// ---- Run, end of setup and second stage -------------------------------------------

int32_t SetupOsKind();
// The program's own folder, with its trailing separator.
std::string SetupModuleFolder();
bool SetupRegSetString(HKEY root, const char *key, const char *name, const char *value);
void SetupRegDeleteValue(HKEY root, const char *key, const char *name);
// Deletes the RunOnce value that starts the second stage.
void SetupDeleteRunOnce();
// Removes the working temp folder when sources are deleted after use: only
// when empty, never an empty path or a drive's root.
void SetupRemoveTempFolder();
// The end-of-setup program's command line and folder; false when nothing runs.
bool SetupBuildProgram(std::string *command, std::string *folder);
// End of setup; answers 0 when setup must end with exit code 0.
int SetupFinish();
// Writes the pending-work file; false on failure, *file then what could not
// be written (the file, or the folder where none could be made) and the
// last error why.
bool SetupWritePending(std::string *file);
void SetupSecondStage(const char *pendingFile);
void SetupSelfRemove();

// Reboots; tests replace it so that nothing reboots (answers the result).
typedef bool (*SetupRebootHook)();
extern SetupRebootHook gSetupRebootHook;

// The silent run (no wizard page): install, the steps after the copy, and
// with files in use the restart question until it is decided. Answers false
// when setup goes no further than the clean-up.
bool SetupSilentRun();
// With files in use (a pending list), asks message 15 (restart) and
// message 0 (exit) in turn until one decides: false when the user chose to
// exit, the copy then undone and the install no longer done.
bool SetupAskRestart();

// Whether the display has a palette: -1 asks the display, 0 or 1 decide
// (tests reach the palette branches on any display).
extern int gSetupPaletteDisplay;

// The background window, its class given the script's icon (made from
// block 3, which is then released; gSetup.scriptIcon, destroyed by the
// caller after the window) or else icon resource 102.
HWND SetupCreateBackground(HINSTANCE instance);

// The wizard pages' picture: the BMP that the picture area shows on this
// display (picture 1, or picture 2 on displays without a palette when it is
// there); false when that picture is a GIF or there is none.
bool SetupPagePicture(const uint8_t **data, size_t *size);

// Gives wnd and each of its children font: the window's width scaled by
// the new to the old average character width and its height by the line
// heights, keeping its centre; each child's edges scaled the same way in
// wnd's client coordinates (a combo box with its dropped-down rectangle).
void SetupApplyFont(HWND wnd, HFONT font);
