// The stub installer's files: its control INI file, the payload it unpacks
// and the copy of itself that it leaves, each written whole or not at all.
#include "setup_stub.h"

const char kSetupStubControlName[] = "ztrtp.ini";

bool SetupStubWriteWhole(const SetupStubFiles *io, const std::string &path, const uint8_t *data, size_t size) {
    void *file = io->create(path.c_str());
    if (file == nullptr) return false;
    // A full drive may take a part of a write and fail the rest, or take
    // all of it and fail only as the file closes.
    const bool written = size == 0 || io->write(file, data, size) == size;
    return io->close(file) && written;
}

bool SetupStubUnpack(const SetupStubFiles *io, const std::string &folder, const std::string &exeFolder,
                     const std::vector<SetupStubEntry> &entries) {
    // The control file is written as the files are, every byte checked: the
    // system's profile functions report success for a file that a full
    // drive left empty, and install would then read no folders at all.
    const std::string control = "[ZTRTP]\r\nExePath=" + exeFolder + "\r\nTempDir=" + folder + "\r\n";
    if (!SetupStubWriteWhole(io, folder + kSetupStubControlName, reinterpret_cast<const uint8_t *>(control.data()),
                             control.size()))
        return false;
    for (const SetupStubEntry &e : entries)
        if (!SetupStubWriteWhole(io, folder + e.name, e.data, e.size)) return false;
    return true;
}

bool SetupStubLeaveCopy(const SetupStubFiles *io, const char *self, const char *copy) {
    if (io->copy(self, copy)) return true;
    io->remove(copy);
    return false;
}
