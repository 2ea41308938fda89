// Failures injected through the engine's memory and file table: every
// allocation, read and write of an extraction fails in turn. Each run must
// end with a clear code, leave no partial file and give back every block.
#include <filesystem>
#include <map>
#include <set>

#include "item_archive.h"
#include "unzip_sys.h"
#include "unzip_test_util.h"

namespace {

namespace fs = std::filesystem;

enum class Fail { Alloc, Read, ReadShort, Create, WriteError, WriteShort, DiskFull, WriteStalls };

// The platform's table with one kind of call failing from its Nth use on
// (only the Nth for everything but a full disk), counting live blocks.
struct Injector {
    static Fail kind;
    static int failAt;
    static int calls;
    static bool injected;
    static long live;

    static bool strike(Fail k) {
        if (k != kind) return false;
        ++calls;
        bool hit = kind == Fail::DiskFull ? calls >= failAt
                   : kind == Fail::WriteStalls ? calls >= failAt && calls < failAt + 5
                                                : calls == failAt;
        injected |= hit;
        return hit;
    }
    static void *alloc(size_t n) {
        if (strike(Fail::Alloc)) return nullptr;
        void *p = UnzipSysPlatform()->alloc(n);
        if (p != nullptr) ++live;
        return p;
    }
    static void *resize(void *b, size_t n) {
        if (strike(Fail::Alloc)) return nullptr;
        void *p = UnzipSysPlatform()->resize(b, n);
        if (p != nullptr && b == nullptr) ++live;
        return p;
    }
    static void release(void *b) {
        --live;
        UnzipSysPlatform()->release(b);
    }
    static int64_t read(UnzipOsFile *f, void *buf, size_t n) {
        if (strike(Fail::Read)) return -1;
        if (strike(Fail::ReadShort)) return UnzipSysPlatform()->read(f, buf, n / 2);
        return UnzipSysPlatform()->read(f, buf, n);
    }
    static UnzipOutFile *create(const char *path) {
        return strike(Fail::Create) ? nullptr : UnzipSysPlatform()->createOutput(path);
    }
    static int64_t write(UnzipOutFile *f, const void *data, size_t n) {
        if (strike(Fail::WriteError)) return -1;
        if (strike(Fail::WriteShort)) return UnzipSysPlatform()->writeOutput(f, data, n / 2);
        if (strike(Fail::DiskFull) || strike(Fail::WriteStalls)) return 0;
        return UnzipSysPlatform()->writeOutput(f, data, n);
    }
};
Fail Injector::kind;
int Injector::failAt;
int Injector::calls;
bool Injector::injected;
long Injector::live;

std::vector<size_t> gWriteSizes;

const UnzipSysTable kInjecting = {Injector::alloc, Injector::resize, Injector::release, UnzipOsOpenRead,
                                  Injector::read,  Injector::create, Injector::write};

class UnzipFailureTest : public UnzipTest {
protected:
    void SetUp() override {
        UnzipTest::SetUp();
        UnzipThreadDetach();  // each run attaches its own context through the table
        dest = folder + "/out";
        Bytes text = TextData(150000, 31);
        members = {{.name = "a.txt", .plain = text, .level = 9},
                   {.name = "sub/b.bin", .plain = RandomData(70000, 32), .method = 0},
                   {.name = "sub/c.txt", .plain = TextData(90000, 33), .method = 8, .level = 1},
                   {.name = "d.txt", .plain = TextData(5000, 34), .method = 1}};
        archive = Write("many.zip", ItemArchive(members));
    }
    void TearDown() override {
        UnzipSysInstall(nullptr);
        UnzipTest::TearDown();
    }
    // One extraction of every member with `kind` failing at its nth call.
    int Run(Fail kind, int nth) {
        fs::remove_all(dest);
        fs::create_directory(dest);
        Injector::kind = kind;
        Injector::failAt = nth;
        Injector::calls = 0;
        Injector::injected = false;
        Injector::live = 0;
        UnzipSysInstall(&kInjecting);
        UNZIPCMDSTRUCT c = Cmd(UNZIP_EXTRACTFILES, archive);
        filespec = "*.*";
        c.lpszFilespec = &filespec[0];
        c.lpszDestination = &dest[0];
        c.noDirectoryNamesFlag = 0;
        c.quietFlag = 1;
        int code = UnzipCommand(&c);
        UnzipThreadDetach();
        UnzipSysInstall(nullptr);
        return code;
    }
    // Every file under dest is a whole member; answers how many there are.
    int WholeFiles() {
        std::map<std::string, const Bytes *> want;
        for (const ItemSpec &m : members) want[m.name] = &m.plain;
        int n = 0;
        for (auto &e : fs::recursive_directory_iterator(dest)) {
            if (!e.is_regular_file()) continue;
            std::string name = fs::relative(e.path(), dest).generic_string();
            auto it = want.find(name);
            EXPECT_TRUE(it != want.end()) << name;
            if (it == want.end()) continue;
            EXPECT_EQ(ZipReadFile(e.path().string()), std::string(it->second->begin(), it->second->end()))
                << name << " is partial";
            ++n;
        }
        return n;
    }
    std::string dest, archive, filespec;
    std::vector<ItemSpec> members;
};

TEST_F(UnzipFailureTest, EveryFailureEndsCleanly) {
    ASSERT_EQ(Run(Fail::Alloc, 0), 0);  // nothing fails
    ASSERT_EQ(WholeFiles(), 4);
    struct Case {
        const char *what;
        Fail kind;
        std::set<int> codes;  // what a failing run may answer
    } cases[] = {
        // A file that cannot be opened for want of memory answers as it
        // would for any other reason.
        {"allocation", Fail::Alloc,
         {UNZIP_ERR_LOCALMEM, UNZIP_ERR_GLOBALMEM, UNZIP_ERR_NOTFOUND, UNZIP_ERR_CREATE, UNZIP_ERR_OPEN}},
        {"read error", Fail::Read, {UNZIP_ERR_EOF, UNZIP_ERR_STRUCTURE}},
        {"short read", Fail::ReadShort, {UNZIP_ERR_EOF, UNZIP_ERR_STRUCTURE}},
        {"output not created", Fail::Create, {UNZIP_ERR_CREATE}},
        {"write error", Fail::WriteError, {UNZIP_ERR_DISKFULL}},
        {"short write", Fail::WriteShort, {UNZIP_ERR_DISKFULL}},
        {"full disk", Fail::DiskFull, {UNZIP_ERR_DISKFULL}},
    };
    for (const Case &k : cases) {
        int runs = 0;
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(k.what) + " at call " + std::to_string(nth));
            int code = Run(k.kind, nth);
            EXPECT_EQ(Injector::live, 0) << "blocks not given back";
            if (!Injector::injected) {
                EXPECT_EQ(code, 0);
                break;
            }
            ++runs;
            // A failure the engine could work around (a buffer taken again
            // later) may still extract everything.
            int whole = WholeFiles();
            if (code == 0) {
                EXPECT_EQ(whole, 4);
            } else {
                EXPECT_TRUE(k.codes.count(code) == 1) << "answered " << code;
            }
        }
        EXPECT_GT(runs, 0) << k.what;
    }
}

TEST_F(UnzipFailureTest, OutputGoesOutInFullLoadsAndStallsAreRetried) {
    // A write that writes nothing is tried again (up to 20 times in all).
    for (int nth : {1, 3}) {
        EXPECT_EQ(Run(Fail::WriteStalls, nth), 0) << nth;
        EXPECT_TRUE(Injector::injected);
        EXPECT_EQ(WholeFiles(), 4);
        EXPECT_EQ(Injector::live, 0);
    }
    // Every write but a member's last is a whole 61,440-byte load.
    UnzipSysTable counting = *UnzipSysPlatform();
    counting.writeOutput = [](UnzipOutFile *f, const void *data, size_t n) {
        gWriteSizes.push_back(n);
        return UnzipSysPlatform()->writeOutput(f, data, n);
    };
    UnzipSysInstall(&counting);
    ASSERT_EQ(UnzipThreadAttach(), 1);
    fs::remove_all(dest);
    fs::create_directory(dest);
    UNZIPCMDSTRUCT c = Cmd(UNZIP_EXTRACTFILES, archive);
    c.lpszFilespec = &(filespec = "a.txt")[0];
    c.lpszDestination = &dest[0];
    c.quietFlag = 1;
    ASSERT_EQ(UnzipCommand(&c), 0);
    UnzipThreadDetach();
    UnzipSysInstall(nullptr);
    std::vector<size_t> expect = {61440, 61440, 150000 - 2 * 61440};
    EXPECT_EQ(gWriteSizes, expect);
}

}  // namespace
