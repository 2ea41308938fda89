// The packing tools: -input builds a package, -add and -restore write an
// edited copy of the own package, -exinfo lists its extra files, and the
// first run unpacks them.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "member_name.h"
#include "pkg.h"
#include "pkgfile.h"

namespace {

// Makes and edits packages as whole files in memory, and unpacks the extra files of one. PkgBuild
// joins the own exe, the settings and the installer; PkgAddExtraFiles and PkgRestore take the own
// package apart at its trailer and write the result under PkgEditedName, leaving the own file as
// it is. The trailer they write holds the size of the extra area, the stub size and last the byte
// sum, which is appended only after the rest is in the file. PkgUnpackExtraFiles reads the entries
// that PkgAddExtraFiles stored.
bool writeWhole(const char *path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path, "wb");
    if (f == nullptr) return false;
    const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only then.
    return fclose(f) == 0 && written;
}

// Writes `bytes`, then their byte sum read back from the file.
bool writeWithChecksum(const std::string &path, const std::vector<uint8_t> &bytes) {
    return writeWhole(path.c_str(), bytes) && PkgChecksumAppend(path.c_str(), bytes.size());
}

void showCorrupt(const PkgToolContext &ctx) {
    const char *p = ctx.ownPath.c_str();
    PkgMessageBox(kPkgCaption, PkgRunMessage(45, ctx.lang), p, p, p, p, p, p);
}

// The own file read whole and checked as a package (its checksum aside).
bool loadOwnPackage(const PkgToolContext &ctx, std::vector<uint8_t> *bytes, PkgPackage *package) {
    // An unreadable file gets the same 0045 box as a file that is no package.
    if (PkgReadFile(ctx.ownPath.c_str(), bytes) && PkgRead(bytes->data(), bytes->size(), package)) return true;
    showCorrupt(ctx);
    return false;
}

}  // namespace

bool PkgReadFile(const char *path, std::vector<uint8_t> *bytes) {
    bytes->clear();
    FILE *f = fopen(path, "rb");
    if (f == nullptr) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    // fread gives 0 both at the end and on an error, so ferror has to tell them apart. On false,
    // the part read so far may still be in the vector.
    const bool ok = ferror(f) == 0;
    fclose(f);
    return ok;
}

bool PkgFileExists(const char *path) {
    FILE *f = fopen(path, "rb");
    if (f == nullptr) return false;
    fclose(f);
    return true;
}

// Cuts four characters, whatever they are, and lowers the whole path: "C:\Dl\Game.exe" gives
// "c:\dl\game_new.exe", and a path under four characters gives just "_new.exe".
std::string PkgEditedName(const std::string &ownPath) {
    std::string name = ownPath.substr(0, ownPath.size() < 4 ? 0 : ownPath.size() - 4) + "_new.exe";
    for (char &c : name) c = (char)tolower((unsigned char)c);
    return name;
}

int PkgBuild(const PkgToolContext &ctx, const char *input, const char *output, const char *previousGame,
             const char *game, uint32_t flags, const char *exe2, const char *dataFolder) {
    std::vector<uint8_t> installer, stub;
    if (!PkgReadFile(input, &installer)) {
        PkgMessageBox(kPkgBuildCaption, "Input file %s does not exist.", input);
        return PKG_EXIT_FAILED;
    }
    if (!PkgReadFile(ctx.ownPath.c_str(), &stub)) {
        PkgMessageBox(kPkgBuildCaption, "Exe file %s could not be opened for binary read.", ctx.ownPath.c_str());
        return PKG_EXIT_FAILED;
    }
    PkgBody body;
    body.lang = ctx.lang;
    body.flags = flags;
    const struct {
        PkgText *field;
        const char *value;
    } texts[] = {{&body.previousGame, previousGame}, {&body.game, game}, {&body.exe2, exe2},
                 {&body.dataFolder, dataFolder}};
    for (const auto &t : texts) {
        // Null means that the option is absent, while an empty text is stored as present.
        t.field->present = t.value != nullptr;
        if (t.value != nullptr) t.field->text = t.value;
    }
    std::vector<uint8_t> bytes = PkgEncode(stub, body, installer);
    // Without this the file would end in two sums, as writeWithChecksum appends its own.
    bytes.erase(bytes.end() - 4, bytes.end());  // the file gets the sum as written
    if (!writeWithChecksum(output, bytes)) {
        PkgMessageBox(kPkgBuildCaption, "Output file %s could not be opened.", output);
        return PKG_EXIT_FAILED;
    }
    return PKG_EXIT_OK;
}

int PkgAddExtraFiles(const PkgToolContext &ctx, int count, const char *const *names) {
    std::vector<uint8_t> bytes;
    PkgPackage package;
    if (!loadOwnPackage(ctx, &bytes, &package)) return PKG_EXIT_FAILED;
    // The trailer describes a single area, so a package that has one must go through PkgRestore
    // before other files can be added.
    if (package.trailer.areaSize != 0) {
        PkgMessageBox(kPkgCaption, "Error 3: There are already extra files in this package.");
        return 3;
    }
    // Names are used relative to the install folder at first run: one that
    // leads elsewhere never enters a package.
    for (int i = 0; i < count; i++) {
        if (!MemberNameIsSafe(names[i])) {
            PkgMessageBox(kPkgCaption, kPkgInvalidArgument, names[i]);
            return PKG_EXIT_FAILED;
        }
    }
    std::vector<uint8_t> out(bytes.begin(), bytes.end() - PKG_TRAILER_BYTES);
    const size_t areaStart = out.size();
    PkgAppendU32(out, (uint32_t)count);
    for (int i = 0; i < count; i++) {
        out.insert(out.end(), names[i], names[i] + strlen(names[i]) + 1);
        std::vector<uint8_t> content;
        // The first run takes size 0 as an order to delete the file. Naming a file that can't be
        // read here therefore stores a deletion, and so does an empty file.
        if (!PkgReadFile(names[i], &content)) content.clear();
        PkgAppendU32(out, (uint32_t)content.size());
        out.insert(out.end(), content.begin(), content.end());
    }
    // Counts the area up to here but not this field: one unreadable "a.txt" gives 4 bytes for the
    // count, 6 for the name with its terminator and 4 for the size, so 14. PkgRestore cuts by this
    // number.
    PkgAppendU32(out, (uint32_t)(out.size() - areaStart));
    PkgAppendU32(out, package.trailer.stubSize);
    if (!writeWithChecksum(PkgEditedName(ctx.ownPath), out)) {
        PkgMessageBox(kPkgCaption, "Error 2: Unable to open output file.");
        return 2;
    }
    return PKG_EXIT_OK;
}

int PkgRestore(const PkgToolContext &ctx) {
    std::vector<uint8_t> bytes;
    PkgPackage package;
    if (!loadOwnPackage(ctx, &bytes, &package)) return PKG_EXIT_FAILED;
    // The area size has to lie within the file, or the end would fall before the start. Without
    // extra files it is 0, and only the trailer is cut and written anew.
    std::vector<uint8_t> out(bytes.begin(), bytes.end() - PKG_TRAILER_BYTES - package.trailer.areaSize);
    PkgAppendU32(out, 0);
    PkgAppendU32(out, package.trailer.stubSize);
    if (!writeWithChecksum(PkgEditedName(ctx.ownPath), out)) {
        PkgMessageBox(kPkgCaption, "Error 2: Unable to open output file.");
        return 2;
    }
    return PKG_EXIT_OK;
}

std::string PkgExtraListText(const PkgPackage &package) {
    if (package.extras.empty()) return "No extra files in this package.";
    char head[64];
    // The buffer is large enough: 51 fixed characters, at most 10 digits and the terminator make
    // 62.
    snprintf(head, sizeof head, "There are %d extra files in this package.\nFilenames:\n",
             (int)package.extras.size());
    std::string text = head;
    for (const PkgExtraFile &f : package.extras) {
        text += f.name;
        if (f.size == 0) text += " [DEL]";
        text += "\n";
    }
    return text;
}

int PkgListExtraFiles(const PkgToolContext &ctx) {
    std::vector<uint8_t> bytes;
    PkgPackage package;
    if (!loadOwnPackage(ctx, &bytes, &package)) return PKG_EXIT_FAILED;
    // A long listing is cut at the box's buffer.
    PkgMessageBox(kPkgCaption, "%s", PkgExtraListText(package).c_str());
    return PKG_EXIT_OK;
}

// Names resolve against the current folder, which has to be the install folder by now, and the
// offsets count from `data`. It stops at the first failure; files already written or deleted stay
// that way.
bool PkgUnpackExtraFiles(const uint8_t *data, const PkgPackage &package) {
    for (const PkgExtraFile &f : package.extras) {
        const char *name = f.name.c_str();
        // Checked here as well as in PkgAddExtraFiles, before remove or fopen can touch a path
        // outside the folder.
        if (!MemberNameIsSafe(name)) {
            PkgMessageBox(kPkgCaption, PkgRunMessage(50, 0), name);
            return false;
        }
        if (f.size == 0) {
            remove(name);
            continue;
        }
        FILE *out = fopen(name, "wb");
        if (out == nullptr) {
            PkgMessageBox(kPkgCaption, PkgRunMessage(50, 0), name);
            return false;
        }
        // A full drive takes part of the file, or only refuses it when the
        // last of it is flushed: a file not written whole is no extra file.
        const bool written = fwrite(data + f.offset, 1, f.size, out) == f.size;
        // The file is closed before remove, which Windows refuses for a file still open this way.
        if (fclose(out) != 0 || !written) {
            remove(name);
            PkgMessageBox(kPkgCaption, PkgRunMessage(50, 0), name);
            return false;
        }
    }
    return true;
}
