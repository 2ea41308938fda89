// Shared fixture of the packager's tests: a fresh current folder holding a
// stand-in packager program, and the boxes the code shows, recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pkg.h"
#include "pkgfile.h"
#include "zip_builder.h"

struct ShownBox {
    std::string caption, text;
};

inline std::vector<ShownBox> &ShownBoxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
}

inline void RecordBox(const char *caption, const char *text) { ShownBoxes().push_back({caption, text}); }

inline std::vector<uint8_t> Bytes(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class PkgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShownBoxes().clear();
        PkgSetMessageSink(RecordBox);
        folder_ = ZipTestFolder();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // The program's own file: any bytes serve as the stub.
        ASSERT_TRUE(ZipWriteFile("Packager.exe", Bytes("MZ stub of the packager\x01\xfe")));
        ctx_.ownPath = "Packager.exe";
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        ZipTestFolderRemove(folder_);
        PkgSetMessageSink(nullptr);
    }
    // Builds Game.exe around an installer; answers the package's bytes.
    std::vector<uint8_t> BuildGame(const char *previous = nullptr, const char *exe2 = "exe2stub -x",
                                   const char *data = "Data") {
        EXPECT_TRUE(ZipWriteFile("setup.exe", Bytes("MZ installer")));
        EXPECT_EQ(PkgBuild(ctx_, "setup.exe", "Game.exe", previous, "Kelzamar", PKG_FLAG_NOWAVCHOP, exe2, data), 0);
        return FileBytes("Game.exe");
    }
    static std::vector<uint8_t> FileBytes(const std::string &path) { return Bytes(ZipReadFile(path)); }
    static std::string LastBox() { return ShownBoxes().empty() ? std::string() : ShownBoxes().back().text; }

    std::string folder_;
    std::filesystem::path previous_;
    PkgToolContext ctx_;
};
