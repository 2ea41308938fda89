// Names read from a file that become paths below a folder of the program's
// choosing: archive and cabinet members, disk-list names, a package's extra
// files, shortcut names. One rule for every program that writes them.
#ifndef MEMBER_NAME_H
#define MEMBER_NAME_H

#include <cstddef>

// True when the component of length bytes is a name that Windows opens as a
// device whatever folder it is in: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1
// to LPT9 (also with the digits 1 to 3 written as superscripts), in any case,
// with or without an extension, and with trailing blanks or dots.
bool MemberNameIsDevice(const char *component, size_t length);

// True when name ('\\' or '/' separated) stays inside the folder it is joined
// to and names files there: not empty, relative, no drive, stream or UNC
// prefix (no ':' anywhere), no component of only dots (two or more) and
// blanks, which Windows reads as a step up, and no device component.
bool MemberNameIsSafe(const char *name);

#endif
