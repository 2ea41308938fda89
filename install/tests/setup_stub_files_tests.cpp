// The stub installer's writes through a file table that fails where a case
// says: a file made, written or closed badly fails the unpack, whichever
// file it is (the control file too), and a failed copy of the program
// leaves nothing of itself.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "setup_stub.h"

namespace {

// A drive in memory whose Nth create, write or close fails (-1: none). A
// failed write takes half of its bytes, as a drive that fills does; a
// failed copy leaves half of the file.
struct FakeDrive {
    std::map<std::string, std::string> files;
    int creates, writes, closes;
    int failCreate, failWrite, failClose;
    bool failCopy;
};

FakeDrive gDrive;

struct OpenFile {
    std::string path;
};

void *fakeCreate(const char *path) {
    if (gDrive.creates++ == gDrive.failCreate) return nullptr;
    gDrive.files[path].clear();
    return new OpenFile{path};
}

size_t fakeWrite(void *file, const uint8_t *data, size_t size) {
    const size_t put = gDrive.writes++ == gDrive.failWrite ? size / 2 : size;
    gDrive.files[static_cast<OpenFile *>(file)->path].append(reinterpret_cast<const char *>(data), put);
    return put;
}

bool fakeClose(void *file) {
    delete static_cast<OpenFile *>(file);
    return gDrive.closes++ != gDrive.failClose;
}

bool fakeCopy(const char *from, const char *to) {
    const std::string &bytes = gDrive.files[from];
    gDrive.files[to] = gDrive.failCopy ? bytes.substr(0, bytes.size() / 2) : bytes;
    return !gDrive.failCopy;
}

bool fakeRemove(const char *path) {
    return gDrive.files.erase(path) != 0;
}

const SetupStubFiles kFake = {fakeCreate, fakeWrite, fakeClose, fakeCopy, fakeRemove};

void freshDrive() {
    gDrive = FakeDrive();
    gDrive.failCreate = gDrive.failWrite = gDrive.failClose = -1;
}

const char kFolder[] = "C:\\Temp\\kzs1.tmp\\";
const char kExeFolder[] = "C:\\Dl\\";
const uint8_t kInstall[] = {'M', 'Z', 1, 2, 3, 4};
const uint8_t kScript[] = {'s', 'c', 'r'};

std::vector<SetupStubEntry> payload() {
    return {{"install.exe", kInstall, sizeof kInstall}, {"setup.scr", kScript, sizeof kScript},
            {"empty.cab", kScript, 0}};
}

TEST(SetupStubUnpack, WritesTheControlFileAndEveryFile) {
    freshDrive();
    ASSERT_TRUE(SetupStubUnpack(&kFake, kFolder, kExeFolder, payload()));
    const std::map<std::string, std::string> want = {
        {"C:\\Temp\\kzs1.tmp\\ztrtp.ini", "[ZTRTP]\r\nExePath=C:\\Dl\\\r\nTempDir=C:\\Temp\\kzs1.tmp\\\r\n"},
        {"C:\\Temp\\kzs1.tmp\\install.exe", std::string("MZ\x01\x02\x03\x04", 6)},
        {"C:\\Temp\\kzs1.tmp\\setup.scr", "scr"},
        {"C:\\Temp\\kzs1.tmp\\empty.cab", ""},
    };
    EXPECT_EQ(gDrive.files, want);
}

// Files are made in order: the control file (0), install.exe (1), the
// script (2), the empty cabinet (3); the empty one is made and closed but
// never written.
TEST(SetupStubUnpack, AFileMadeWrittenOrClosedBadlyFailsIt) {
    const struct {
        const char *what;
        int FakeDrive::*fail;
        int count;
    } kinds[] = {
        {"create", &FakeDrive::failCreate, 4},
        {"write", &FakeDrive::failWrite, 3},
        {"close", &FakeDrive::failClose, 4},
    };
    for (const auto &k : kinds) {
        for (int n = 0; n < k.count; ++n) {
            freshDrive();
            gDrive.*k.fail = n;
            EXPECT_FALSE(SetupStubUnpack(&kFake, kFolder, kExeFolder, payload())) << k.what << " " << n;
            // Nothing after the failed file is made.
            EXPECT_LE(gDrive.creates, n + 1) << k.what << " " << n;
        }
    }
}

TEST(SetupStubLeaveCopy, OnlyAWholeCopyStays) {
    const struct {
        bool failCopy;
        bool left;
    } cases[] = {{false, true}, {true, false}};
    for (const auto &c : cases) {
        freshDrive();
        gDrive.files["C:\\Dl\\sKelzamar.exe"] = "MZ stub and payload";
        gDrive.failCopy = c.failCopy;
        EXPECT_EQ(SetupStubLeaveCopy(&kFake, "C:\\Dl\\sKelzamar.exe", "C:\\Temp\\Kelzamar.exe"), c.left);
        EXPECT_EQ(gDrive.files.count("C:\\Temp\\Kelzamar.exe"), c.left ? 1u : 0u) << c.failCopy;
        if (c.left) {
            EXPECT_EQ(gDrive.files["C:\\Temp\\Kelzamar.exe"], "MZ stub and payload");
        }
    }
}

}  // namespace
