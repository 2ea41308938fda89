// Messages, prompts, progress and logs. Every text comes from the numbered
// message table; every question goes through UnzipShowMessage, which offers
// it to the caller's lpMessageDisplay first.
#ifndef UNZIP_MESSAGE_H
#define UNZIP_MESSAGE_H

#include <stddef.h>
#include <stdint.h>

#include "unzip_context.h"

// Message ids the engine uses by name.
enum {
    UNZIP_MSG_FIRST_DISK = 2,
    UNZIP_MSG_DISK = 3,
    UNZIP_MSG_DISK_OF = 4,
    UNZIP_MSG_LAST_DISK = 7,
    UNZIP_MSG_SAME_VOLUME = 9,
    UNZIP_MSG_OPEN_ERROR = 10,
    UNZIP_MSG_READ_ERROR = 11,
    UNZIP_MSG_WRITE_ERROR = 12,
    UNZIP_MSG_ALERT = 13,
    UNZIP_MSG_WARNING = 14,
    UNZIP_MSG_ERROR_BASE = 15,        // error text id = code + 15
    UNZIP_MSG_ERROR = 66,
    UNZIP_MSG_RESPONSE = 67,
    UNZIP_MSG_EXISTS = 68,
    UNZIP_MSG_REQUEST = 69,
    UNZIP_MSG_ENCRYPTED = 70,
    UNZIP_MSG_ITEM_OF = 71,
    UNZIP_MSG_EXTRACTING = 72,
    UNZIP_MSG_TESTING = 73,
    UNZIP_MSG_RETURNCOUNT = 74,
    UNZIP_MSG_RETURNSTRING = 75,
    UNZIP_MSG_DIAG_HEAD = 76,
    UNZIP_MSG_DIAG_LOG = 101,
    UNZIP_MSG_NO_ZIP = 102,
    UNZIP_MSG_READING = 103,
    UNZIP_MSG_NOT_PROVIDED = 104,
    UNZIP_MSG_EMPTY = 105,
    UNZIP_MSG_NO_STRUCT = 106,
    UNZIP_MSG_NO_MORE = 107,
    UNZIP_MSG_OPENING = 108,
    UNZIP_MSG_NEED_DEST = 109,
    UNZIP_MSG_DEST_INCOMPLETE = 110,
    UNZIP_MSG_DEST_DRIVE = 111,
    UNZIP_MSG_LOCAL_HEAP = 112,
    UNZIP_MSG_NO_ZIPNAME = 113,
    UNZIP_MSG_STRUCTURE = 114,
    UNZIP_MSG_INDEX_RANGE = 115,
    UNZIP_MSG_REENTRY = 116,
    UNZIP_MSG_BAD_SIZE = 117,
    UNZIP_MSG_FRESHEN_UPDATE = 118,
    UNZIP_MSG_KEY = 119,
    UNZIP_MSG_NO_DEST = 120,
    UNZIP_MSG_UNKNOWN_FUNCTION = 121,
    UNZIP_MSG_NO_ITEMLIST = 122,
    UNZIP_MSG_INDEX_HIGH = 123,
    UNZIP_MSG_EXTRACT_PROBLEM = 124,
    UNZIP_MSG_NO_MATCH = 125,
    UNZIP_MSG_SELF = 126,
    UNZIP_MSG_READONLY = 128,
    UNZIP_MSG_QUOTES = 129,
    UNZIP_MSG_INDEX_LONGNAME = 130,
    UNZIP_MSG_FILETOMEM = 131,
    UNZIP_MSG_FILE_TO_MEMORY = 132,
    UNZIP_MSG_RENAME = 142,
    UNZIP_MSG_ACTIVITY_LOG = 143,
    UNZIP_MSG_LOG_HEAD = 144,
    UNZIP_MSG_EXTRACTED = 145,
    UNZIP_MSG_TESTED = 146,
    UNZIP_MSG_MEMORY = 147,
    UNZIP_MSG_VERSION = 148,
    UNZIP_MSG_MEM_TO_MEM = 149,
};

// Message types of UnzipShowMessage.
enum {
    UNZIP_SHOW_DISK = 0,        // a = -1 first disk; b != -1 disk a; else last disk
    UNZIP_SHOW_DISK_OF = 1,     // disk a of b
    UNZIP_SHOW_OPEN_ERROR = 2,
    UNZIP_SHOW_READ_ERROR = 3,
    UNZIP_SHOW_WRITE_ERROR = 4,
    UNZIP_SHOW_NOT_REMOVABLE = 5,
    UNZIP_SHOW_SAME_VOLUME = 6,
    UNZIP_SHOW_CONFIRM = 8,     // overwrite question: the confirmation dialog
    UNZIP_SHOW_QUESTION = 9,
    UNZIP_SHOW_FIRST_DISK = 10,
    UNZIP_SHOW_ERROR = 11,      // a = the error code
    UNZIP_SHOW_WARNING = 12,
    UNZIP_SHOW_TRANSLATE = 13,  // offered by UnzipMessageText only
};

// Button styles and answers (the message box's own numbers).
enum {
    UNZIP_MB_OK = 0,
    UNZIP_MB_OKCANCEL = 1,
    UNZIP_MB_ABORTRETRYIGNORE = 2,
    UNZIP_MB_YESNOCANCEL = 3,
    UNZIP_MB_YESNO = 4,
    UNZIP_MB_RETRYCANCEL = 5,
    UNZIP_MB_CONFIRM = 15,      // yes, no, cancel, yes to all, rename
    UNZIP_ID_OK = 1,
    UNZIP_ID_CANCEL = 2,
    UNZIP_ID_ABORT = 3,
    UNZIP_ID_RETRY = 4,
    UNZIP_ID_IGNORE = 5,
    UNZIP_ID_YES = 6,
    UNZIP_ID_NO = 7,
};

// The table's text of id (static storage), "" for ids without one.
const char *UnzipMessageRaw(int id);
// Rows of the table and the id of row n (0 past the end), in table order.
int UnzipMessageCount(void);
int UnzipMessageIdAt(int row);

// Bounded formatting of a table text: each "%s" takes s, each "%d" takes a
// and then b, "%%" is a percent sign; other conversions are copied as they
// stand, so a text rewritten by the caller's display cannot misread the
// arguments. The result is cut to cap - 1 bytes.
void UnzipFormat(char *out, size_t cap, const char *format, const char *s, int a, int b);

// Copies id's text into text slot 0..2 (clamped) and offers it to the
// caller's display for translation; answers the slot. Without a context
// the answer is an empty text.
const char *UnzipMessageText(UnzipContext *ctx, int id, int slot);

// Shows a message of `type` (UNZIP_SHOW_*) with button `style` and answers
// the button pressed (UNZIP_ID_*, UNZIP_ANSWER_YESTOALL, UNZIP_ANSWER_RENAME).
int UnzipShowMessage(UnzipContext *ctx, int type, int style, int a, int b, const char *text);

// True when a display's answer is one that the button style offers.
int UnzipAnswerFitsStyle(int answer, int style);

// Reports an error of the command: "Tarnix UnZIP Error: <text> (<detail>)"
// goes to the logs and, unless quietFlag is set, to the display (type 11).
// detailId 0 means no detail. Answers code.
int UnzipReportError(UnzipContext *ctx, int code, int detailId);

// Percentages: of the item in hand (0 for expected 0, +1, at most 100) and
// of the command (0 for total 0, at most 100).
int UnzipPercentMajor(int64_t done, int64_t expected);
int UnzipPercentMinor(int64_t done, int64_t total);

// Progress of the item in hand after `done` bytes; sets the abort and overrun
// flags when the output passes the expected size by more than 1,000 bytes.
void UnzipProgressMajor(UnzipContext *ctx, int64_t done);
// Progress of the whole command; answers 1 when the caller asks to cancel.
int UnzipProgressMinor(UnzipContext *ctx, const char *text, int64_t total, int64_t done);

// Logs. The activity log (UNZIP_OPT_ACTIVITYLOG) stays open from its first
// use to UnzipLogSessionEnd; the diagnostic log (record word 84) is opened
// and closed per write. Both live in the Windows folder.
void UnzipLogActivity(UnzipContext *ctx, const char *text);
void UnzipLogSessionStart(UnzipContext *ctx);
void UnzipLogSessionEnd(UnzipContext *ctx);
void UnzipLogDiagnostic(UnzipContext *ctx, const UNZIPCMDSTRUCT *cmd);
void UnzipLogResult(UnzipContext *ctx, int code, const UNZIPCMDSTRUCT *cmd);
void UnzipLogError(UnzipContext *ctx, const char *text);
// "Version: 4.00.04 - <date>  <time>" into out.
void UnzipVersionText(UnzipContext *ctx, char *out, size_t cap);

// Platform side (unzip_message_win32.cpp, unzip_message_posix.cpp) --------

// Dispatches waiting window messages unless UNZIP_OPT_NOPUMP is set.
void UnzipPumpMessages(UnzipContext *ctx);
// The engine's own message box, owned by the thread's active window.
int UnzipMessageBox(const char *text, const char *caption, int style);
// The yes / no / cancel / yes to all / rename dialog; answers its button.
int UnzipConfirmDialog(UnzipContext *ctx, const char *text, const char *caption);
// Save-file dialog on path (capacity UNZIP_TEXT_MAX); Cancel empties it.
void UnzipRenameDialog(UnzipContext *ctx, char *path, const char *title);
// Starts "tzprog32" and finds its window; msg.progressInUse tells.
void UnzipStartProgressProgram(UnzipContext *ctx, int closeWhenDone);
void UnzipStopProgressProgram(UnzipContext *ctx);
// Sends the progress block with `code` (0 command, 1 item); answers the reply.
intptr_t UnzipProgressWindowSend(UnzipContext *ctx, int code);

#endif
