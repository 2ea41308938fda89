// The file interface and the small OS helpers: file-exists test, absolute
// path test and the time text.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "rwengine.h"
#include "rwerror.h"
#include "rwos.h"

namespace {

// Fills the engine's file table with wrappers around the C stdio functions, and adds a path test
// and a time text. The wrappers carry the FILE pointer as void *, so a handle must go back to
// functions of the same table that opened it. _rwFileSystemOpen needs a current engine, because
// the table lives in its globals.
void *fileOpen(const RwChar *name, const RwChar *mode) { return std::fopen(name, mode); }
int fileClose(void *file) { return std::fclose((FILE *)file); }
size_t fileRead(void *buffer, size_t size, size_t count, void *file) {
    return std::fread(buffer, size, count, (FILE *)file);
}
size_t fileWrite(const void *buffer, size_t size, size_t count, void *file) {
    return std::fwrite(buffer, size, count, (FILE *)file);
}
RwChar *fileGets(RwChar *buffer, int size, void *file) {
    return std::fgets(buffer, size, (FILE *)file);
}
int filePuts(const RwChar *text, void *file) { return std::fputs(text, (FILE *)file); }
int fileEof(void *file) { return std::feof((FILE *)file); }
int fileSeek(void *file, long offset, int origin) {
    return std::fseek((FILE *)file, offset, origin);
}
int fileFlush(void *file) { return std::fflush((FILE *)file); }

}  // namespace

// Exists here means that it opens for reading: a file that cannot be opened gives FALSE too. The
// call goes through the table's slots, so replaced open and close functions are honoured.
RwBool rwfexist(const RwChar *name) {
    if (_rwEngineCurrent == nullptr || name == nullptr) return FALSE;
    RwOsFileInterface *files = &RWSRCGLOBAL(fileInterface);
    void *file = files->rwfopen(name, "rb");
    if (file == nullptr) return FALSE;
    files->rwfclose(file);
    return TRUE;
}

RwBool _rwFileSystemOpen(void) {
    if (_rwEngineCurrent == nullptr) return FALSE;
    RwOsFileInterface *files = &RWSRCGLOBAL(fileInterface);
    files->rwfexist = rwfexist;
    files->rwfopen = fileOpen;
    files->rwfclose = fileClose;
    files->rwfread = fileRead;
    files->rwfwrite = fileWrite;
    files->rwfgets = fileGets;
    files->rwfputs = filePuts;
    files->rwfeof = fileEof;
    files->rwfseek = fileSeek;
    files->rwfflush = fileFlush;
    return TRUE;
}

void _rwFileSystemClose(void) {}

RwOsFileInterface *RwOsGetFileInterface(void) {
    RWAPIFUNCTION();
    return _rwEngineCurrent != nullptr ? &RWSRCGLOBAL(fileInterface) : nullptr;
}

// Accepts a leading backslash or a drive letter with a colon: "\\data" and "c:data" give TRUE,
// "/data" and "data" give FALSE. path[1] is read only after a letter, so an empty string is not
// overrun.
RwBool _rwPathIsAbsolute(const RwChar *path) {
    if (path == nullptr) return FALSE;
    if (path[0] == '\\') return TRUE;
    bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
    return letter && path[1] == ':' ? TRUE : FALSE;
}

RwChar *_rwOsGetTimeString(RwChar *buffer, RwInt32 size) {
    if (buffer == nullptr || size <= 0) return nullptr;
    std::time_t now = std::time(nullptr);
    const std::tm *local = std::localtime(&now);
    if (local == nullptr) return nullptr;
    // asctime ends its text with a newline, which the caller receives as well.
    const char *text = std::asctime(local);
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text);
    if (length >= (size_t)size - 1) return nullptr;
    // The text sits in storage that later time calls reuse, hence the copy; the extra byte is the
    // terminator.
    std::memcpy(buffer, text, length + 1);
    return buffer;
}
