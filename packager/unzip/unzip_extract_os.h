// What item extraction needs of the platform beyond unzip_os.h: output
// files, folders, attributes and file times. unzip_extract_os_win32.cpp
// implements it with Win32; unzip_extract_os_posix.cpp is the portable
// substitute of the native builds (backslashes read as slashes, the
// read-only attribute as the lack of write permission, hidden, system and
// archive bits ignored).
#ifndef UNZIP_EXTRACT_OS_H
#define UNZIP_EXTRACT_OS_H

#include <stddef.h>
#include <stdint.h>

// An output file open for writing; NULL stands for "none".
typedef struct UnzipOutFile UnzipOutFile;

// DOS attribute bits.
#define UNZIP_ATTRIB_READONLY 0x01u
#define UNZIP_ATTRIB_HIDDEN 0x02u
#define UNZIP_ATTRIB_SYSTEM 0x04u
#define UNZIP_ATTRIB_FOLDER 0x10u
#define UNZIP_ATTRIB_ARCHIVE 0x20u

// Creates the file afresh (an existing one is truncated) for sequential
// writing; NULL when it cannot.
UnzipOutFile *UnzipOsCreateOutput(const char *path);
// Writes n bytes; answers the count written (0 when nothing could be
// written), -1 on error.
int64_t UnzipOsWriteOutput(UnzipOutFile *f, const void *data, size_t n);
// Closes the file, first giving it the DOS date and time (local time, date
// in the high half) as creation, access and write time unless it is 0.
void UnzipOsCloseOutput(UnzipOutFile *f, uint32_t dosDateTime);

// DOS attributes of a path into *attributes; 0, or -1 when nothing is there.
int UnzipOsGetAttributes(const char *path, uint32_t *attributes);
// Sets the read-only, hidden, system and archive bits; 0, or -1.
int UnzipOsSetAttributes(const char *path, uint32_t attributes);
// Deletes a file; 0, or -1.
int UnzipOsDeleteFile(const char *path);
// Creates one folder (its parent exists); 0, or -1.
int UnzipOsCreateFolder(const char *path);
// The volume label of the drive holding path into out (capacity cap); 0, or
// -1 when it has none that can be read.
int UnzipOsVolumeLabel(const char *path, char *out, size_t cap);

#endif
