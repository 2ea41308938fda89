// Shared fixture of the engine's command tests: an attached thread, a fresh
// folder, and a message display that records what the engine shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tzunzip.h"
#include "zip_builder.h"

struct ShownMessage {
    int type, style, a, b;
    std::string text, caption;
};

struct DisplayRecorder {
    std::vector<ShownMessage> shown;     // every call but translation offers
    std::vector<int> translated;         // ids offered for translation
    // A test replaces this to press another button; the result goes back to the engine as the
    // user's answer.
    std::function<int(const ShownMessage &)> answer = [](const ShownMessage &) { return 1; };

    static int Display(int type, int style, int a, int b, char *text, char *caption, void *data) {
        DisplayRecorder *self = static_cast<DisplayRecorder *>(data);
        // Type 13 offers a text for translation, with its id in a. Returning 0 declines, and
        // answer is not asked.
        if (type == 13) {
            self->translated.push_back(a);
            return 0;
        }
        // The texts are copied, so they can be checked after the engine has returned.
        ShownMessage m{type, style, a, b, text, caption};
        self->shown.push_back(m);
        return self->answer(m);
    }
    bool Showed(const std::string &part) const {
        for (const ShownMessage &m : shown)
            if (m.text.find(part) != std::string::npos) return true;
        return false;
    }
};

class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process is attached before the thread, and TearDown undoes both in reverse.
        ASSERT_EQ(UnzipProcessAttach(nullptr), 1);
        ASSERT_EQ(UnzipThreadAttach(), 1);
        folder = ZipTestFolder();
    }
    void TearDown() override {
        UnzipThreadDetach();
        UnzipProcessDetach();
        ZipTestFolderRemove(folder);
    }
    std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) {
        std::string path = folder + "/" + name;
        EXPECT_TRUE(ZipWriteFile(path, bytes));
        return path;
    }
    // A current record for `function` on `archive`, shown through `display`.
    UNZIPCMDSTRUCT Cmd(int function, const std::string &archive) {
        UNZIPCMDSTRUCT c;
        PkgUnzipCmdInit(&c);
        c.Function = function;
        // The record points into this member, so the next call of Cmd spoils the file name of an
        // earlier record.
        path = archive;
        c.lpszZIPFile = path.empty() ? nullptr : &path[0];
        c.lpMessageDisplay = DisplayRecorder::Display;
        c.lpMessageDisplayData = &display;
        return c;
    }
    int Count(const std::string &archive) {
        UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, archive);
        int code = UnzipCommand(&c);
        // Errors come back negative, so they cannot pass for a count.
        return code == 0 ? c.returnCount : -code;
    }
    // Names handed out by next member information until the end.
    std::vector<std::string> Names(const std::string &archive, uint16_t options = 0) {
        std::vector<std::string> names;
        // The same record must serve the count and the walk that follows it.
        UNZIPCMDSTRUCT c = Cmd(UNZIP_MEMBERCOUNT, archive);
        c.wUnzipSubOptions = options;
        if (UnzipCommand(&c) != 0) return names;
        // The engine fills this on each call, so it has to outlive the loop. An error ends the
        // walk just as the last member does.
        UNZIPZINFO info;
        c.zInfo = &info;
        c.Function = UNZIP_NEXTMEMBERINFO;
        while (UnzipCommand(&c) == 0) names.push_back(info.szFileName);
        return names;
    }
    std::string folder;
    std::string path;
    DisplayRecorder display;
};
