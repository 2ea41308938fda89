// The image search path, the format registry and reading by file name.
#include <cstring>

#include "imagetest.h"

namespace kztest {
namespace {

// Names the recording reader was handed, and the one name it reads.
std::vector<std::string> tried;
// The registry takes plain function pointers without room for a context, so the recorders share
// these variables with the tests. While this is empty the reader refuses every name a test gives
// it.
std::string readable;

// Records the name before deciding, so refused attempts show up in the list too.
RwImage *recordingReader(const RwChar *name) {
    tried.push_back(name);
    if (name != readable) return nullptr;
    RwImage *image = RwImageCreate(1, 1, 32);
    return image != nullptr ? RwImageAllocatePixels(image) : nullptr;
}

std::vector<std::string> written;
// Reports success without creating a file; tests look only at the names it was given.
RwImage *recordingWriter(RwImage *image, const RwChar *name) {
    written.push_back(name);
    return image;
}

class ImagePathTest : public ImageTest {
protected:
    // The recorders' variables outlive each test object, so they are cleared here to keep one
    // test's names out of the next.
    void SetUp() override {
        ImageTest::SetUp();
        tried.clear();
        written.clear();
        readable.clear();
    }
    // Registered formats, most recent first.
    std::vector<std::string> Formats() {
        std::vector<std::string> out;
        // Walks the registry's own list, so the result shows its order as well as its contents.
        for (RwImageFileFormat *f = RWIMAGEGLOBAL(formatList); f != nullptr; f = f->next) {
            out.push_back(std::string(f->lowerExtension) + "|" + f->upperExtension);
        }
        return out;
    }
};

// Both files exist, but the reader accepts only the second, so a failed read must move the walk on
// to the next entry. A name without a file under any entry never reaches the reader.
TEST_F(ImagePathTest, EntriesAreTriedInOrderUntilAReadSucceeds) {
    ASSERT_TRUE(RwImageRegisterImageFormat("bmp", recordingReader, nullptr));
    ASSERT_NE(RwImageSetPath("a\\;b\\"), nullptr);
    files_->Put("a\\t.bmp", "x");
    files_->Put("b\\t.bmp", "x");
    readable = "b\\t.bmp";
    RwImage *image = Keep(RwImageRead("t.bmp"));
    EXPECT_NE(image, nullptr);
    EXPECT_EQ(tried, (std::vector<std::string>{"a\\t.bmp", "b\\t.bmp"}));

    // A file found nowhere is no error.
    tried.clear();
    EXPECT_EQ(RwImageRead("u.bmp"), nullptr);
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

// A leading backslash or a drive letter keeps a name away from the path, while a leading slash
// does not. Entry and name are joined as they stand, with no separator added: p and /s/t.bmp give
// p/s/t.bmp. An empty entry stands for the bare name, but a semicolon at the end adds no entry.
TEST_F(ImagePathTest, WhichNamesAreJoinedToThePath) {
    ASSERT_TRUE(RwImageRegisterImageFormat("bmp", recordingReader, nullptr));
    struct Case {
        const char *path;
        const char *name;
        std::vector<std::string> tried;
    } cases[] = {
        {"", "t.bmp", {"t.bmp"}},
        {"p\\;q\\", "\\abs\\t.bmp", {"\\abs\\t.bmp"}},
        {"p\\;q\\", "c:t.bmp", {"c:t.bmp"}},
        {"p;q", "/s/t.bmp", {"p/s/t.bmp", "q/s/t.bmp"}},
        {";p\\", "t.bmp", {"t.bmp", "p\\t.bmp"}},
        {"p\\;;q\\", "t.bmp", {"p\\t.bmp", "t.bmp", "q\\t.bmp"}},
        {"p\\;", "t.bmp", {"p\\t.bmp"}},
    };
    for (const Case &c : cases) {
        // The reader is called only for files that exist. They stay for later cases, so in the
        // last one t.bmp is present and must still not be tried. The reader refuses each name,
        // which makes the walk visit the whole path.
        for (const std::string &name : c.tried) files_->Put(name, "x");
        RwImageSetPath(c.path);
        tried.clear();
        EXPECT_EQ(RwImageRead(c.name), nullptr);
        EXPECT_EQ(tried, c.tried) << "path \"" << c.path << "\" name " << c.name;
    }
}

// Only the all-lower and all-upper forms match, so t.Bmp reaches no reader. A dot in a directory
// name is not taken for an extension, and an unknown extension sets no error.
TEST_F(ImagePathTest, ExtensionsMatchInEitherRegisteredCase) {
    ASSERT_TRUE(RwImageRegisterImageFormat("bmp", recordingReader, nullptr));
    struct Case {
        const char *name;
        bool reaches;
    } cases[] = {
        {"t.bmp", true},          {"T.BMP", true},      {"t.Bmp", false},
        {"dir.old\\name", false}, {"c:pic.bmp", true},  {"x.bmp/name", false},
        {"a:b.png\\c.bmp", true}, {"noextension", false},
    };
    for (const Case &c : cases) {
        files_->Put(c.name, "x");
        tried.clear();
        EXPECT_EQ(RwImageRead(c.name), nullptr);
        EXPECT_EQ(!tried.empty(), c.reaches) << c.name;
        EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    }
}

// Extensions are compared without regard to case, so the second call adds its writer to the first
// entry, and its null reader does not erase the one already there. Names are cut to 18 characters,
// and a dot is always put in front, even before .png.
TEST_F(ImagePathTest, RegistrationKeysAndMerging) {
    ASSERT_TRUE(RwImageRegisterImageFormat("BmP", recordingReader, nullptr));
    ASSERT_TRUE(RwImageRegisterImageFormat("bmp", nullptr, recordingWriter));
    ASSERT_TRUE(RwImageRegisterImageFormat("abcdefghijklmnopqrstuvwxyz", nullptr, nullptr));
    ASSERT_TRUE(RwImageRegisterImageFormat(".png", nullptr, nullptr));
    EXPECT_EQ(Formats(), (std::vector<std::string>{"..png|..PNG",
                                                   ".abcdefghijklmnopqr|.ABCDEFGHIJKLMNOPQR",
                                                   ".bmp|.BMP"}));
    // The newest format comes first and merging does not move an entry, so bmp is still the last
    // of three.
    RwImageFileFormat *bmp = RWIMAGEGLOBAL(formatList)->next->next;
    EXPECT_EQ(bmp->imageRead, recordingReader);
    EXPECT_EQ(bmp->imageWrite, recordingWriter);
    EXPECT_FALSE(RwImageRegisterImageFormat(nullptr, nullptr, nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(ImagePathTest, PathBufferGrowsToFitAndNeverShrinks) {
    const std::string longPath(300, 'p');
    EXPECT_EQ(RWIMAGEGLOBAL(pathBufferSize), 256);
    // The caller's own pointer is returned on success, not the stored copy. The buffer becomes 301
    // bytes: 300 characters and the terminator.
    ASSERT_EQ(RwImageSetPath(longPath.c_str()), longPath.c_str());
    EXPECT_EQ(RWIMAGEGLOBAL(pathBufferSize), 301);
    EXPECT_EQ(std::string(RwImageGetPath()), longPath);
    RwImageSetPath("0123456789");
    EXPECT_EQ(RWIMAGEGLOBAL(pathBufferSize), 301);
    EXPECT_STREQ(RwImageGetPath(), "0123456789");
    {
        // A path of 400 characters needs a larger buffer. When that cannot be had, the old path
        // must stay usable.
        FailingMemoryScope failing(1);
        EXPECT_EQ(RwImageSetPath(std::string(400, 'q').c_str()), nullptr);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_STREQ(RwImageGetPath(), "0123456789");
}

TEST_F(ImagePathTest, FindFileTypeTakesTheNewestFormatFirst) {
    RwImageRegisterImageFormat("bmp", recordingReader, nullptr);
    RwImageRegisterImageFormat("png", recordingReader, nullptr);
    RwImageFileFormat *png = RWIMAGEGLOBAL(formatList);
    RwImageFileFormat *bmp = png->next;
    files_->Put("t.png", "x");
    files_->Put("t.bmp", "x");
    files_->Put("u.BMP", "x");
    // Comparing pointers shows that the result is the format's own string and not a copy to be
    // freed. Both files exist, and png wins because it was registered later.
    EXPECT_EQ(RwImageFindFileType("t"), png->lowerExtension);
    EXPECT_EQ(RwImageFindFileType("u"), bmp->upperExtension);
    EXPECT_EQ(RwImageFindFileType("v"), nullptr);
    RwImageSetPath("a\\;b\\");
    files_->Put("b\\w.png", "x");
    EXPECT_STREQ(RwImageFindFileType("w"), ".png");
}

TEST_F(ImagePathTest, ScratchNamesHoldTheLongestExtension) {
    // An 18-character extension and a long path entry: the full name with
    // the extension appended must fit the scratch buffer.
    RwImageRegisterImageFormat("abcdefghijklmnopqr", recordingReader, nullptr);
    // The full name takes 40001 characters of path, 1 of name, 19 of extension with its dot, and a
    // terminator, 40022 bytes together. The check below asks for more than 40021.
    const std::string entry = std::string(40000, 'd') + "\\";
    RwImageSetPath(entry.c_str());
    files_->Put(entry + "t.ABCDEFGHIJKLMNOPQR", "x");
    EXPECT_STREQ(RwImageFindFileType("t"), ".ABCDEFGHIJKLMNOPQR");
    EXPECT_GT(RWIMAGEGLOBAL(scratchBufferSize), 40000 + 2 + 19);
}

// Running out of memory for the joined name differs from not finding the file: the walk stops with
// an error, and the reader is not called although the file exists.
TEST_F(ImagePathTest, ScratchFailureEndsTheWalk) {
    RwImageRegisterImageFormat("bmp", recordingReader, nullptr);
    RwImageSetPath("a\\");
    files_->Put("a\\t.bmp", "x");
    {
        FailingMemoryScope failing(1);
        EXPECT_EQ(RwImageRead("t.bmp"), nullptr);
    }
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_TRUE(tried.empty());
}

// The path is set but must not affect writing. With only a reader registered the write fails
// without creating a file; registering the writer afterwards completes the same entry.
TEST_F(ImagePathTest, WriteUsesTheNameAsGiven) {
    RwImage *image = Make(1, 1, 32);
    RwImageRegisterImageFormat("bmp", recordingReader, nullptr);
    RwImageSetPath("a\\");
    EXPECT_EQ(RwImageWrite(image, "out.bmp"), nullptr);
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(files_->Exists("out.bmp"));
    RwImageRegisterImageFormat("bmp", nullptr, recordingWriter);
    EXPECT_EQ(RwImageWrite(image, "dir.x\\out.BMP"), image);
    EXPECT_EQ(written, (std::vector<std::string>{"dir.x\\out.BMP"}));
    EXPECT_EQ(RwImageWrite(image, "noext"), nullptr);
    EXPECT_EQ(RwImageWrite(nullptr, "a.bmp"), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(ImagePathTest, MaskedReads) {
    // The real reader and writer are used here, so the images pass through files and lose their
    // alpha before the mask is applied.
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    RwImage *picture = Make(2, 1, 32);
    *Pixel(picture, 0, 0) = {10, 20, 30, 255};
    *Pixel(picture, 1, 0) = {40, 50, 60, 255};
    RwImage *mask = Make(2, 1, 32);
    *Pixel(mask, 0, 0) = {0, 90, 5, 255};
    *Pixel(mask, 1, 0) = {255, 0, 0, 255};
    ASSERT_NE(RwImageWrite(picture, "pic.bmp"), nullptr);
    ASSERT_NE(RwImageWrite(mask, "mask.bmp"), nullptr);

    RwImage *plain = Keep(RwImageReadMaskedImage("pic.bmp", ""));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Colour(*Pixel(plain, 0, 0)), Colour(10, 20, 30, 255));

    // The mask's largest channel becomes the alpha: 0, 90, 5 gives 90 and 255, 0, 0 gives 255. The
    // picture's colours stay as they were.
    RwImage *masked = Keep(RwImageReadMaskedImage("pic.bmp", "mask.bmp"));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->depth, 32);
    EXPECT_EQ(Colour(*Pixel(masked, 0, 0)), Colour(10, 20, 30, 90));
    EXPECT_EQ(Colour(*Pixel(masked, 1, 0)), Colour(40, 50, 60, 255));

    // A mask that is named but cannot be read fails the whole call instead of returning the
    // picture unmasked. A mask of another size fails as well, with an error of its own.
    EXPECT_EQ(RwImageReadMaskedImage("pic.bmp", "missing.bmp"), nullptr);
    RwImage *small = Make(1, 1, 32);
    ASSERT_NE(RwImageWrite(small, "small.bmp"), nullptr);
    EXPECT_EQ(RwImageReadMaskedImage("pic.bmp", "small.bmp"), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEMASK);
    EXPECT_EQ(RwImageReadMaskedImage(nullptr, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

}  // namespace
}  // namespace kztest
