// The setup script, its settings record and string pool, and the
// pending-work file that carries them across a restart. Both files come
// from outside (the script from the authoring tool, the pending file from a
// temp folder): every length is checked against what holds it.
#include "setup.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t getU32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void putU32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The record's layout as one walk, shared by the reader and the writer so
// the two cannot disagree on an offset.
template <typename Io>
void walkSettings(Io &io, SetupSettings &s) {
    io.u32(0, s.bmp1Size);
    io.u32(4, s.bmp2Size);
    io.u32(8, s.picture1Size);
    io.u32(12, s.picture2Size);
    io.text(16, s.title1, kSetupPathWidth);
    io.text(276, s.title2, kSetupPathWidth);
    io.text(536, s.titleFont1, kSetupFontTextWidth);
    io.text(632, s.titleFont2, kSetupFontTextWidth);
    io.u32(728, s.titleFormat1);
    io.u32(732, s.titleFormat2);
    io.u32(736, s.titleShadow1);
    io.u32(740, s.titleShadow2);
    io.u32(744, s.backgroundStyle);
    io.u32(748, s.stretch);
    io.u32(752, s.picturePosition);
    io.u32(756, s.backgroundColour);
    io.u32(760, s.titleColour);
    io.u32(764, s.shadowColour);
    io.u32(768, s.windowMode);
    io.text(772, s.windowTitle, kSetupPathWidth);
    for (uint32_t i = 0; i < kSetupPageCount; ++i) {
        io.u32(1032 + 4 * i, s.pageEnabled[i]);
        io.u32(1060 + 4 * i, s.pageTemplate[i]);
        io.u32(1088 + 4 * i, s.pageRichText[i]);
        io.u32(1116 + 4 * i, s.pageColour[i]);
    }
    io.u32(1144, s.launchFlag);
    io.u32(1148, s.pageSetting1148);
    io.bytes(1152, s.area1152, sizeof s.area1152);
    io.u32(1248, s.launchShow);
    io.text(1252, s.defaultFolder, kSetupPathWidth);
    io.u32(1512, s.overwriteMode);
    io.u32(1516, s.readOnlyOverwrite);
    io.u32(1520, s.backups);
    io.text(1524, s.backupFolder, kSetupPathWidth);
    for (uint32_t i = 0; i < kSetupShortcutLists; ++i) io.u32(1784 + 4 * i, s.shortcutCount[i]);
    io.u32(1804, s.dataFiles);
    io.bytes(1808, s.area1808, sizeof s.area1808);
    io.text(2068, s.dataFilePath, kSetupPathWidth);
    io.bytes(2328, s.area2328, sizeof s.area2328);
    io.u32(2592, s.cabinetCount);
    io.u32(2596, s.deleteSources);
    io.u32(2600, s.sourceMode);
    io.u32(2604, s.background2604[0]);
    io.u32(2608, s.background2604[1]);
    io.u32(2612, s.captionStrip);
    io.u32(2616, s.diskCount);
    io.u32(2620, s.pageSetting2620);
    io.text(2624, s.launcherText, kSetupPathWidth);
    io.text(2884, s.argumentText, kSetupPathWidth);
    io.u32(3144, s.moduleFolder);
    io.u32(3148, s.folderDialog1008);
    io.u32(3152, s.customFont);
    SetupLogFont &f = s.pageFont;
    io.i32(3156, f.height);
    io.i32(3160, f.width);
    io.i32(3164, f.escapement);
    io.i32(3168, f.orientation);
    io.i32(3172, f.weight);
    io.u8(3176, f.italic);
    io.u8(3177, f.underline);
    io.u8(3178, f.strikeOut);
    io.u8(3179, f.charSet);
    io.u8(3180, f.outPrecision);
    io.u8(3181, f.clipPrecision);
    io.u8(3182, f.quality);
    io.u8(3183, f.pitchAndFamily);
    io.text(3184, f.faceName, kSetupFaceWidth);
    io.u32(3216, s.programBatch);
    io.u32(3220, s.programShow);
    io.u32(3224, s.programWait);
    io.u32(3228, s.pictureKind[0]);
    io.u32(3232, s.pictureKind[1]);
    io.u32(3236, s.allUsers);
}

struct SettingsReader {
    const uint8_t *p;
    void u32(size_t at, uint32_t &v) { v = getU32(p + at); }
    void i32(size_t at, int32_t &v) { v = static_cast<int32_t>(getU32(p + at)); }
    void u8(size_t at, uint8_t &v) { v = p[at]; }
    void bytes(size_t at, uint8_t *v, size_t n) { memcpy(v, p + at, n); }
    // The stored width is kept whole and a NUL put after it.
    void text(size_t at, char *v, size_t width) {
        memcpy(v, p + at, width);
        v[width] = '\0';
    }
};

struct SettingsWriter {
    uint8_t *p;
    void u32(size_t at, uint32_t &v) { putU32(p + at, v); }
    void i32(size_t at, int32_t &v) { putU32(p + at, static_cast<uint32_t>(v)); }
    void u8(size_t at, uint8_t &v) { p[at] = v; }
    void bytes(size_t at, uint8_t *v, size_t n) { memcpy(p + at, v, n); }
    // The bytes after the text's NUL are written as they were read, so an
    // unchanged field goes back byte for byte.
    void text(size_t at, char *v, size_t width) { memcpy(p + at, v, width); }
};

// A cursor over stored bytes that refuses to step past their end.
struct Cursor {
    const uint8_t *p;
    size_t size, at;
    bool block(std::vector<uint8_t> *out) {
        if (size - at < 4) return false;
        uint32_t n = getU32(p + at);
        at += 4;
        if (size - at < n) return false;
        out->assign(p + at, p + at + n);
        at += n;
        return true;
    }
};

// One pool text: answers its start and steps past its NUL, or NULL when the
// pool ends first.
const char *take(const char *pool, size_t size, size_t *at) {
    if (*at >= size) return nullptr;
    const char *s = pool + *at;
    const void *nul = memchr(s, '\0', size - *at);
    if (nul == nullptr) return nullptr;
    *at += static_cast<size_t>(static_cast<const char *>(nul) - s) + 1;
    return s;
}

// Block 5: one u32 length and text per enabled page whose text is not built
// from the templates, in page order; none may run past the block. Without
// block 5 every page takes its text from the templates.
bool readPageTexts(const std::vector<uint8_t> &block, const SetupSettings &s, SetupScript *out) {
    out->pageTexts.clear();
    Cursor c{block.data(), block.size(), 0};
    for (uint32_t i = 0; i < kSetupPageCount; ++i) {
        out->pageTextIndex[i] = -1;
        if (block.empty() || s.pageEnabled[i] == 0 || s.pageTemplate[i] != 0) continue;
        std::vector<uint8_t> item;
        if (!c.block(&item)) return false;
        out->pageTextIndex[i] = static_cast<int32_t>(out->pageTexts.size());
        out->pageTexts.emplace_back(item.begin(), item.end());
    }
    return true;
}

bool picturesFit(const SetupSettings &s, size_t block4) {
    uint64_t sum = static_cast<uint64_t>(s.bmp1Size) + s.bmp2Size + s.picture1Size + s.picture2Size;
    return sum <= block4;
}

// The pool as stored with a NUL after it, parsed against the record.
bool takePool(const uint8_t *p, size_t n, const SetupSettings &s, std::vector<char> *pool, SetupStrings *strings) {
    if (n == 0) return false;
    pool->assign(p, p + n);
    pool->push_back('\0');
    return SetupParseStrings(pool->data(), n, s, strings) != 0;
}

}  // namespace

void SetupSettingsRead(const uint8_t *bytes, SetupSettings *s) {
    SettingsReader r{bytes};
    walkSettings(r, *s);
}

void SetupSettingsWrite(const SetupSettings &s, uint8_t *bytes) {
    SettingsWriter w{bytes};
    SetupSettings copy = s;
    walkSettings(w, copy);
}

int SetupParseStrings(const char *pool, size_t size, const SetupSettings &s, SetupStrings *out) {
    size_t at = 0;
    bool ok = true;
    auto next = [&]() -> const char * {
        const char *t = ok ? take(pool, size, &at) : nullptr;
        if (t == nullptr) ok = false;
        return t != nullptr ? t : "";
    };
    out->program = next();
    out->launchCommand = next();
    out->fileList = next();
    for (auto &t : out->pageTitle) t = next();
    for (auto &t : out->pageHeading) t = next();
    for (auto &t : out->pageBody) t = next();
    out->pageYes = next();
    out->pageNo = next();
    out->product = next();
    out->edition = next();
    out->publisher = next();
    out->fullTitle = next();
    out->web = next();
    out->notice = next();
    for (const char **b : {&out->buttonOk, &out->buttonCancel, &out->buttonIgnore, &out->buttonYes, &out->buttonNo,
                           &out->buttonBrowse, &out->buttonYesToAll, &out->buttonNetwork, &out->buttonAbort})
        *b = next();
    for (int32_t m = 0; m <= 13; ++m) {
        out->caption[m] = next();
        out->text[m] = next();
    }
    out->folderCaption = next();
    out->foldersLabel = next();
    out->drivesLabel = next();
    for (int32_t m = 14; m <= 15; ++m) {
        out->caption[m] = next();
        out->text[m] = next();
    }
    out->restartNow = next();
    out->restartLater = next();
    for (int32_t m = 16; m <= 19; ++m) {
        out->caption[m] = next();
        out->text[m] = next();
    }
    out->programsFolder = s.shortcutCount[0] != 0 ? next() : "";
    // The counts come from the record: each text holds at least its NUL, so
    // a count above the bytes left is refused before anything is built for
    // it, and the texts must then all be there.
    auto takeList = [&](uint32_t count, std::vector<const char *> *list) {
        list->clear();
        if (!ok || count > size - at) {
            ok = false;
            return;
        }
        list->reserve(count);
        for (uint32_t i = 0; ok && i < count; ++i) list->push_back(next());
    };
    for (uint32_t l = 0; l < kSetupShortcutLists; ++l) takeList(s.shortcutCount[l], &out->shortcuts[l]);
    out->selfRegister = next();
    out->diskList = next();
    takeList(s.cabinetCount, &out->cabinets);
    const char *caption = ok ? take(pool, size, &at) : nullptr;
    const char *text = caption != nullptr ? take(pool, size, &at) : nullptr;
    // An empty caption would show nothing, and the folder page's refusal
    // must always say why.
    const bool own = text != nullptr && caption[0] != '\0' && text[0] != '\0';
    out->caption[kSetupMessageFolderTooLong] = own ? caption : out->caption[4];
    out->text[kSetupMessageFolderTooLong] = own ? text : out->text[4];
    return ok ? 1 : 0;
}

int SetupScriptParse(const uint8_t *data, size_t size, SetupScript *out) {
    Cursor c{data, size, 0};
    for (auto &b : out->block)
        if (!c.block(&b)) return 0;
    if (size - c.at < kSetupRecordSize) return 0;
    SetupSettingsRead(data + c.at, &out->settings);
    c.at += kSetupRecordSize;
    if (!picturesFit(out->settings, out->block[3].size())) return 0;
    if (!readPageTexts(out->block[4], out->settings, out)) return 0;
    return takePool(data + c.at, size - c.at, out->settings, &out->pool, &out->strings) ? 1 : 0;
}

int SetupReadScript(const char *path, SetupScript *out) {
    FILE *f = fopen(path, "rb");
    if (f == nullptr) return 0;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) return 0;
    return SetupScriptParse(bytes.data(), bytes.size(), out);
}

namespace {

void putBlock(std::vector<uint8_t> *out, const void *p, size_t n) {
    uint8_t len[4];
    putU32(len, static_cast<uint32_t>(n));
    out->insert(out->end(), len, len + 4);
    const uint8_t *b = static_cast<const uint8_t *>(p);
    out->insert(out->end(), b, b + n);
}

// A text item with its NUL; an empty text is absent (length 0).
void putText(std::vector<uint8_t> *out, const std::string &t, bool absentWhenEmpty) {
    if (absentWhenEmpty && t.empty())
        putBlock(out, nullptr, 0);
    else
        putBlock(out, t.c_str(), t.size() + 1);
}

std::string textOf(const std::vector<uint8_t> &b) {
    std::string t(b.begin(), b.end());
    size_t nul = t.find('\0');
    if (nul != std::string::npos) t.resize(nul);
    return t;
}

}  // namespace

std::vector<uint8_t> SetupPendingBuild(const SetupScript &script, const std::string &pendingList,
                                       const std::string &selfRegister, const std::string &launchCommand,
                                       const std::string &programCommand, const std::string &programFolder,
                                       const char *installFolder) {
    std::vector<uint8_t> out;
    putText(&out, pendingList, false);
    putText(&out, selfRegister, false);
    putBlock(&out, script.block[5].data(), script.block[5].size());
    putText(&out, launchCommand, true);
    putText(&out, programCommand, false);
    putText(&out, programFolder, false);
    SetupSettings s = script.settings;
    memset(s.defaultFolder, 0, sizeof s.defaultFolder);
    strncpy(s.defaultFolder, installFolder, kSetupPathWidth);
    size_t at = out.size();
    out.resize(at + kSetupRecordSize);
    SetupSettingsWrite(s, out.data() + at);
    // The pool as stored, without the NUL the reader put after it, counted
    // like every item but the record.
    putBlock(&out, script.pool.data(), script.pool.size() - 1);
    return out;
}

int SetupPendingParse(const uint8_t *data, size_t size, SetupPending *out) {
    Cursor c{data, size, 0};
    std::vector<uint8_t> item[6];
    for (auto &b : item)
        if (!c.block(&b)) return 0;
    if (size - c.at < kSetupRecordSize) return 0;
    out->pendingList = textOf(item[0]);
    out->selfRegister = textOf(item[1]);
    out->registryLines = item[2];
    out->launchCommand = textOf(item[3]);
    out->programCommand = textOf(item[4]);
    out->programFolder = textOf(item[5]);
    SetupSettingsRead(data + c.at, &out->settings);
    c.at += kSetupRecordSize;
    std::vector<uint8_t> pool;
    if (!c.block(&pool)) return 0;
    return takePool(pool.data(), pool.size(), out->settings, &out->pool, &out->strings) ? 1 : 0;
}
