// The name check shared by every program that extracts archive members
// into a folder of its own choosing.
#ifndef UNZIP_NAME_H
#define UNZIP_NAME_H

// True when a member name, '/' or '\\' separated, stays inside the folder it
// is extracted to: relative, no drive, no ".." component.
int UnzipNameIsContained(const char *name);
// True when a member name, '\\' separated, may be joined to a destination:
// relative, without drive, UNC prefix or a component of only dots (two or
// more) and blanks, which Windows would read as a step up.
int UnzipExtractNameIsSafe(const char *name);

#endif
