/*
 * Gives tests a folder of their own, game data made from text descriptions, and the program
 * running headless. The fixtures stack: DataTest makes the folder and opens the file layer,
 * HeadlessGameTest adds the data and the running program, SpriteTextTest adds the overlay and
 * font, and tear-down goes the other way. Two logs put recording functions in front of the
 * platform's and the engine's file calls. Their lists and saved interfaces are shared at file
 * scope, so no more than one log of each kind may live at a time.
 */
#include "gametest.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "kzdatafile.h"
#include "spritetext.h"

namespace gametest {

// Reads the file on the first call and keeps the text for the rest of the run. A file that cannot
// be read gives an empty text.
const std::string &FixtureDescription() {
    static const std::string text = [] {
        std::ifstream in(KZ_GAME_FIXTURE, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    return text;
}

ScratchFolder::ScratchFolder() {
    FixtureDescription();  // read before the current folder changes
    previous_ = std::filesystem::current_path().string();
    // A folder no other test program has (suites run side by side): made
    // here, or another name tried.
    static std::random_device random;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::filesystem::path dir;
    do {
        // create_directory returns true only to the caller that made the folder, so two programs
        // drawing the same number cannot share it.
        dir = base / ("kzgame-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir));
    path_ = dir.string();
    std::filesystem::current_path(dir);
}

// Goes back to the old folder before removing this one, as some systems refuse to delete the
// current folder. The error codes keep the destructor from throwing.
ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    // Names may contain folders, which are made first because opening a stream does not create
    // them.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    ASSERT_TRUE(out.good()) << p;
}

void ScratchFolder::Write(const std::string &name, const std::string &bytes) const {
    Write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void ScratchFolder::Remove(const std::string &name) const {
    std::error_code ignored;
    // A file that is not there counts as removed.
    std::filesystem::remove(std::filesystem::path(path_) / name, ignored);
}

void ScratchFolder::WriteData(const std::string &description) const {
    std::vector<KzDataFile> files;
    std::string error;
    ASSERT_TRUE(kzDataParse(description, &files, &error)) << error;
    // Writes by the full path, so it works even if a test has changed the current folder.
    ASSERT_TRUE(kzDataWriteFolder(files, (std::filesystem::path(path_) / "data").string(), &error)) << error;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A name that is not
// found fails the test and gives no bytes.
std::vector<uint8_t> DataBytes(const std::string &description, const std::string &fileName) {
    std::vector<KzDataFile> files;
    std::string error;
    EXPECT_TRUE(kzDataParse(description, &files, &error)) << error;
    for (const KzDataFile &file : files) {
        if (file.name == fileName) return file.bytes;
    }
    ADD_FAILURE() << "no file " << fileName;
    return {};
}

// Acts on the current folder, so a ScratchFolder must be alive. `content` should be an absolute
// path, since a relative one would be looked up inside the scratch folder.
void UseGameFolder(const std::string &content) {
    namespace fs = std::filesystem;
    const fs::path folder = content;
    // Checked before anything is removed, so a wrong path leaves the present data in place.
    ASSERT_TRUE(fs::exists(folder / "data")) << content;
    fs::remove_all("data");
    // The data is copied, so what a test writes there stays out of the source folder; the larger
    // folders are linked to avoid copying them.
    fs::copy(folder / "data", "data");
    for (const char *sub : {"models", "textures", "sfx", "music"}) fs::create_directory_symlink(folder / sub, sub);
}

}  // namespace gametest

#include "gwplatform.h"

namespace gametest {

namespace {

std::vector<std::string> openedNames;
std::vector<std::string> writtenNames;
std::vector<std::string> failedNames;
const RsPlatformInterface *platformBefore = nullptr;
RsPlatformInterface recordingPlatform;

// Whether an fopen mode writes to the file.
bool writes(const RwChar *mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// The name is noted before the call, so a failed opening also appears in the list of names, in its
// place.
FILE *recordingOpen(const RwChar *name, const RwChar *mode) {
    openedNames.push_back(name);
    // A mode such as "r+" counts as writing too, because of its plus sign.
    if (writes(mode)) writtenNames.push_back(name);
    FILE *file = platformBefore->fileOpen(name, mode);
    if (file == nullptr) failedNames.push_back(name);
    return file;
}

}  // namespace

FileOpenLog::FileOpenLog() {
    openedNames.clear();
    writtenNames.clear();
    failedNames.clear();
    platformBefore = RsPlatform();
    // Copies the whole interface and replaces one entry, so the other platform calls go on as
    // before. The copy is static because the library is handed its address.
    recordingPlatform = *platformBefore;
    recordingPlatform.fileOpen = recordingOpen;
    RsPlatformSet(&recordingPlatform);
}

// Puts the earlier interface back. The lists stay until the next log clears them.
FileOpenLog::~FileOpenLog() { RsPlatformSet(platformBefore); }

const std::vector<std::string> &FileOpenLog::Names() const { return openedNames; }

std::vector<std::string> FileOpenLog::Written() const { return writtenNames; }

std::vector<std::string> FileOpenLog::Failed() const { return failedNames; }

void FileOpenLog::Clear() {
    openedNames.clear();
    writtenNames.clear();
    failedNames.clear();
}

void DataTest::SetUp() {
    folder_ = new ScratchFolder();
    GWFileInit();
}

void DataTest::TearDown() {
    // The file layer is closed before the folder it worked in is deleted.
    _gwFileReset();
    delete folder_;
    folder_ = nullptr;
}

void HeadlessGameTest::SetUp() {
    DataTest::SetUp();
    // The data has to be on disk before the program starts.
    Folder()->WriteData(FixtureDescription());
    ASSERT_TRUE(GWHeadlessStart(nullptr, nullptr));
    GWFileInit();
}

void HeadlessGameTest::TearDown() {
    GWHeadlessStop();
    DataTest::TearDown();
}

void SpriteTextTest::SetUp() {
    HeadlessGameTest::SetUp();
    // A failed ASSERT in the base set-up returns only from that function, so it must be asked for
    // here before the engine is used.
    if (HasFatalFailure()) return;
    GW2DInit();
    TextInit();
    TextSetFont("fnt001");
}

}  // namespace gametest

#include "clumpmod.h"
#include "rwengine.h"
#include "scenetest.h"
#include "worldstreamtest.h"

namespace gametest {

namespace {

std::vector<std::string> engineNames;
std::vector<std::string> engineWritten;
std::vector<std::string> engineFailed;
RwOsFileInterface engineFilesBefore;

// Works like recordingOpen, for the files the engine opens through its own interface.
void *recordingFopen(const RwChar *name, const RwChar *mode) {
    engineNames.push_back(name);
    if (writes(mode)) engineWritten.push_back(name);
    void *file = engineFilesBefore.rwfopen(name, mode);
    if (file == nullptr) engineFailed.push_back(name);
    return file;
}

RwBool recordingExist(const RwChar *name) {
    // Existence tests go into the same list with a leading "?", which keeps their order among the
    // openings.
    engineNames.push_back(std::string("?") + name);
    return engineFilesBefore.rwfexist(name);
}

// Called once per used entry; `data` points to the caller's counter.
void countEntry(void *, void *data) { ++*(RwInt32 *)data; }

}  // namespace

EngineFileLog::EngineFileLog() {
    engineNames.clear();
    engineWritten.clear();
    engineFailed.clear();
    // The interface is part of the engine's globals, so the engine must be up both here and in the
    // destructor. It is saved whole and two of its functions are replaced.
    engineFilesBefore = RWSRCGLOBAL(fileInterface);
    RWSRCGLOBAL(fileInterface).rwfopen = recordingFopen;
    RWSRCGLOBAL(fileInterface).rwfexist = recordingExist;
}

EngineFileLog::~EngineFileLog() { RWSRCGLOBAL(fileInterface) = engineFilesBefore; }

const std::vector<std::string> &EngineFileLog::Names() const { return engineNames; }

std::vector<std::string> EngineFileLog::Opened() const {
    std::vector<std::string> opened;
    for (const std::string &name : engineNames) {
        // Drops the marked existence tests; an empty name is kept and must not be indexed.
        if (name.empty() || name[0] != '?') opened.push_back(name);
    }
    return opened;
}

std::vector<std::string> EngineFileLog::Written() const { return engineWritten; }

std::vector<std::string> EngineFileLog::Failed() const { return engineFailed; }

void EngineFileLog::Clear() {
    engineNames.clear();
    engineWritten.clear();
    engineFailed.clear();
}

// Builds a model, writes it out and destroys it, so the clump does not show in later counts. The
// bytes then serve for the rest of the run.
const std::string &ClumpFileBytes() {
    static const std::string bytes = [] {
        RpClump *clump = kztest::MakeModel(nullptr);
        std::string written = kztest::WriteClump(clump);
        RpClumpDestroy(clump);
        return written;
    }();
    return bytes;
}

const std::string &WorldFileBytes() {
    static const std::string bytes = [] {
        RpWorld *world = kztest::MakeRowWorld(1, 1);
        std::string written = kztest::WriteWorld(world);
        RpWorldDestroy(world);
        return written;
    }();
    return bytes;
}

RwInt32 LiveClumps() {
    RwInt32 count = 0;
    // Walks the clump module's own list, so clumps that no game table refers to are counted as
    // well.
    RwFreeListForAllUsed(_rpClumpGetGlobals()->clumpFreeList, countEntry, &count);
    return count;
}

}  // namespace gametest
