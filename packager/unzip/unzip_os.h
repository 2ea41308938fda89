// The unzip engine's view of the platform. unzip_os_win32.cpp implements it
// with Win32; unzip_os_posix.cpp is the portable substitute used by the
// native builds (backslashes in paths become slashes, no drive is removable,
// the "Windows folder" is $WINDIR or /tmp, member names go through a fixed
// OEM 437 to Windows-1252 table).
#ifndef UNZIP_OS_H
#define UNZIP_OS_H

#include <stddef.h>
#include <stdint.h>

// An open file; NULL stands for "none".
typedef struct UnzipOsFile UnzipOsFile;

// What a directory search tells about a path.
typedef struct UnzipFileInfo {
    int drive;          // 1..26, 0 when unknown
    uint32_t mode;      // 0x81B6 file, 0x41B6 folder
    int64_t size;
    int64_t accessTime; // calendar times (seconds since 1970)
    int64_t writeTime;
    int64_t createTime;
    uint32_t dosDateTime; // last write as DOS date (high half) and time (low half), local time
} UnzipFileInfo;

#define UNZIP_MODE_FILE 0x81B6u
#define UNZIP_MODE_FOLDER 0x41B6u

// Files --------------------------------------------------------------------

// Opens an existing file for reading (shared); NULL when it cannot.
UnzipOsFile *UnzipOsOpenRead(const char *path);
// Opens or creates a file for appending, shared for reading and writing.
UnzipOsFile *UnzipOsOpenAppend(const char *path);
// Closes a file; NULL is allowed.
void UnzipOsClose(UnzipOsFile *f);
// Reads up to n bytes; answers the count read (0 at the end), -1 on error.
int64_t UnzipOsRead(UnzipOsFile *f, void *buffer, size_t n);
// Writes n bytes at the end; answers the count written, -1 on error.
int64_t UnzipOsWrite(UnzipOsFile *f, const void *data, size_t n);
// Moves to an absolute offset; answers it, or -1.
int64_t UnzipOsSeek(UnzipOsFile *f, int64_t offset);
// Size of an open file, or -1.
int64_t UnzipOsFileSize(UnzipOsFile *f);
// Directory-search information of a path; 0, or -1 when nothing is there.
int UnzipOsFileInfoOf(const char *path, UnzipFileInfo *info);
// Full path of `path` into out (capacity cap, NUL included); 0, or -1 when
// it cannot be resolved or does not fit.
int UnzipOsFullPath(const char *path, char *out, size_t cap);

// Drives and folders -------------------------------------------------------

// The current drive, 1..26 (posix: 3, as a fixed "C:").
int UnzipOsCurrentDrive(void);
// True when the drive (1..26, 0 = current) is removable.
int UnzipOsDriveIsRemovable(int drive);
// True when a destination path names its root completely (a drive letter
// and colon, or a UNC "\\server" path; posix also takes '/').
int UnzipOsPathIsRooted(const char *path);
// The Windows folder without a trailing separator; 0, or -1.
int UnzipOsWindowsFolder(char *out, size_t cap);

// Text ---------------------------------------------------------------------

// Converts a member name from the OEM to the ANSI code page in place.
void UnzipOsOemToAnsi(char *text, size_t len);
// True when c leads a double-byte character of the ANSI code page.
int UnzipOsIsLeadByte(unsigned char c);
// Upper-cases a text in place by the ANSI code page's rules.
void UnzipOsUpper(char *text);
// Today's date and the time as the runtime shows them ("MM/DD/YY",
// "HH:MM:SS"), each into a buffer of at least 9 bytes.
void UnzipOsDateTimeText(char *date, char *time);

// Thread-local slot ----------------------------------------------------------

// Allocates the slot; 0, or -1 when none is free.
int UnzipOsTlsAlloc(void);
void UnzipOsTlsFree(void);
void *UnzipOsTlsGet(void);
// 0, or -1 when the slot cannot be set.
int UnzipOsTlsSet(void *value);

#endif
