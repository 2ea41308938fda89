// The PNG reader over the fixtures of tests/fixtures (written by pnggen):
// the depth and palette each layout reads as, and files that must fail
// without leaving anything open or allocated.
#include <zlib.h>

#include <cstdio>
#include <string>

#include "imagetest.h"
#include "rtpng.h"

namespace kztest {
namespace {

// Reads a fixture whole in binary mode. A file that cannot be opened gives an empty string and no
// error, so callers have to check for emptiness themselves.
std::string fixture(const std::string &name) {
    std::string bytes;
    const std::string path = std::string(KZ_SOURCE_DIR) + "/tests/fixtures/" + name;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

class PngTest : public ImageTest {
protected:
    // Puts the fixture into files_ under its own name, then reads it by that name. A missing
    // fixture is reported but does not end the test, and the reader then meets an empty file.
    RwImage *Read(const std::string &name) {
        const std::string bytes = fixture(name);
        EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
        files_->Put(name, bytes);
        return Keep(RwImageReadPNG(name.c_str()));
    }
};

// The expected values follow the formulas in pnggen: pixel x holds index x (x & 1 for the
// two-colour file), and colour i is (i * 16, 255 - i, i * 3).
TEST_F(PngTest, PaletteFilesReadAsIndicesWithTheirColours) {
    struct Case {
        const char *name;
        int width, colours;
    } cases[] = {{"pal1.png", 8, 2}, {"pal2.png", 4, 4}, {"pal4.png", 16, 16}};
    for (const Case &c : cases) {
        RwImage *image = Read(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->depth, 8);
        EXPECT_EQ(image->width, c.width);
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(*Index(image, x, 0), c.colours == 2 ? (x & 1) : x) << c.name;
        }
        const int last = c.colours - 1;
        // The last colour shows that the whole palette was copied. For 16 colours it is entry 15,
        // which is (240, 240, 45).
        EXPECT_EQ(Colour(image->palette[last]), Colour(last * 16, 255 - last, last * 3, 255));
        // Entries the file does not give keep the grey ramp.
        EXPECT_EQ(Colour(image->palette[c.colours]), Colour(c.colours, c.colours, c.colours, 255));
    }
    RwImage *image = Read("pal8.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height, 2);
    // pnggen stores x * 5 + y here, so pixel (2, 1) is 2 * 5 + 1 = 11. Looking at the second row
    // also exercises the image's stride.
    EXPECT_EQ(*Index(image, 2, 1), 11);
    EXPECT_EQ(Colour(image->palette[11]), Colour(176, 244, 33, 255));
}

// The file has five colours but only three alphas: 0, 128 and 255. Entry 3 has a colour without an
// alpha and entry 200 has neither, and both must stay opaque.
TEST_F(PngTest, PaletteTransparencyGoesIntoTheAlphas) {
    RwImage *image = Read("pal8_trns.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->palette[0].alpha, 0);
    EXPECT_EQ(image->palette[1].alpha, 128);
    EXPECT_EQ(image->palette[2].alpha, 255);
    EXPECT_EQ(image->palette[3].alpha, 255);
    EXPECT_EQ(image->palette[200].alpha, 255);
}

// Levels below 8 bits are spread over 0 to 255, and the transparent level must move with them:
// level 5 of a 4-bit file becomes 5 * 255 / 15 = 85. A 16-bit sample keeps its high byte, so
// 0x1234 reads as 0x12.
TEST_F(PngTest, GreyFilesReadThroughTheGreyRamp) {
    struct Case {
        const char *name;
        std::vector<int> pixels;
        int transparent;  // palette entry with alpha 0, -1: none
    } cases[] = {
        {"grey1.png", {0, 255, 0, 255, 0, 255, 0, 255}, -1},
        {"grey2.png", {0, 85, 170, 255}, -1},
        {"grey8.png", {0, 127, 255}, -1},
        {"grey16.png", {0x12, 0xFF}, -1},
        {"grey1_trns.png", {0, 255, 0, 255, 0, 255, 0, 255}, 0},
        {"grey4_trns.png", {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}, 85},
        {"grey8_trns.png", {76, 77, 78}, 77},
        {"interlaced_grey2.png", {0, 85, 170, 255, 0, 85, 170}, -1},
    };
    for (const Case &c : cases) {
        RwImage *image = Read(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->depth, 8) << c.name;
        // This has to stop the test, because the loop below indexes the expected pixels by the
        // image's own width.
        ASSERT_EQ(image->width, (RwInt32)c.pixels.size()) << c.name;
        for (int x = 0; x < image->width; ++x) EXPECT_EQ(*Index(image, x, 0), c.pixels[x]) << c.name;
        // All 256 entries are compared, so a transparent level written to the wrong entry fails
        // twice: once where it landed and once where it is missing.
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(Colour(image->palette[i]), Colour(i, i, i, i == c.transparent ? 0 : 255))
                << c.name << " entry " << i;
        }
    }
}

// The transparency chunk of rgb_trns.png names the very colour of its pixels, yet alpha stays 255
// because the reader does not apply it to RGB files. In rgb16.png the red of pixel 1 is 0x1234 +
// 0x100 = 0x1334, which reads as 0x13.
TEST_F(PngTest, ColourFilesReadAs32Bits) {
    struct Case {
        const char *name;
        int x, y;
        Colour colour;
    } cases[] = {
        {"rgb.png", 1, 1, Colour(100, 100, 7, 255)},
        {"rgb_trns.png", 0, 0, Colour(9, 9, 9, 255)},
        {"rgba.png", 1, 0, Colour(1, 61, 121, 181)},
        {"greyalpha.png", 0, 0, Colour(10, 10, 10, 20)},
        {"greyalpha.png", 1, 0, Colour(200, 200, 200, 255)},
        {"rgb16.png", 1, 0, Colour(0x13, 0x57, 0x9B, 255)},
        {"rgba16.png", 0, 0, Colour(0x20, 0x40, 0x60, 0x80)},
        {"interlaced.png", 4, 3, Colour(200, 150, 7, 255)},
        {"interlaced.png", 1, 2, Colour(50, 100, 3, 255)},
    };
    for (const Case &c : cases) {
        RwImage *image = Read(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->depth, 32) << c.name;
        EXPECT_EQ(image->palette, nullptr);
        EXPECT_EQ(Colour(*Pixel(image, c.x, c.y)), c.colour) << c.name;
    }
}

// Each failure must give null and leave no file handle open. The error code is not compared in the
// loops, since a libpng failure sets no engine error of its own.
TEST_F(PngTest, DamagedFilesFailCleanly) {
    for (const char *name : {"truncated.png", "bad_crc.png"}) {
        EXPECT_EQ(Read(name), nullptr) << name;
        EXPECT_EQ(files_->OpenHandles(), 0) << name;
        TakeError();
    }
    // Cutting a valid file reaches different stages of the read. Eight bytes are the PNG signature
    // alone; twenty add the header chunk's length, type and width and stop before the height.
    const std::string good = fixture("rgb.png");
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"signature only", good.substr(0, 8)},
        {"header cut", good.substr(0, 20)},
        {"not a PNG", "BM this is something else entirely"},
    };
    for (const Case &c : cases) {
        files_->Put("x.png", c.bytes);
        EXPECT_EQ(Keep(RwImageReadPNG("x.png")), nullptr) << c.what;
        EXPECT_EQ(files_->OpenHandles(), 0) << c.what;
        TakeError();
    }
    EXPECT_EQ(RwImageReadPNG(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwImageReadPNG("missing.png"), nullptr);
}

// `bytes` (a PNG file) with the header's width and height replaced and its
// check sum made good again.
std::string withSize(std::string bytes, RwUInt32 width, RwUInt32 height) {
    // Width and height are big-endian at offsets 16 and 20, so 16385 is written as 00 00 40 01.
    // The caller must pass at least 33 bytes, the signature plus the whole header chunk.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = (char)(RwUInt8)(width >> (24 - 8 * i));
        bytes[20 + i] = (char)(RwUInt8)(height >> (24 - 8 * i));
    }
    // The check sum covers the chunk's type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right behind them at offset 29. Without this step libpng would reject the header
    // before the size check is reached.
    const uLong sum = crc32(0, (const Bytef *)bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = (char)(RwUInt8)(sum >> (24 - 8 * i));
    return bytes;
}

// A header may state any size; past the largest side a reader takes, the
// image is refused before its pixels are allocated.
TEST_F(PngTest, SidesPastTheLargestAreRefused) {
    const std::string good = fixture("rgb.png");
    ASSERT_GT(good.size(), 33u);
    for (RwUInt32 side : {16385u, 20000u}) {
        // Swapping the sides tries 16385 x 20000 as well as 20000 x 16385, so neither width nor
        // height can be the only one examined.
        for (bool wide : {true, false}) {
            SCOPED_TRACE(std::to_string(side) + (wide ? " wide" : " tall"));
            files_->Put("big.png", withSize(good, wide ? side : 20000, wide ? 20000 : side));
            EXPECT_EQ(Keep(RwImageReadPNG("big.png")), nullptr);
            EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGESIZE);
            EXPECT_EQ(files_->OpenHandles(), 0);
        }
    }
}

TEST_F(PngTest, EveryAllocationFailureIsCleanedUp) {
    files_->Put("p.png", fixture("interlaced.png"));
    // A later allocation is made to fail on each pass, until n lies beyond the last one the reader
    // makes and an image comes back. The upper bound ends the loop if that never happens.
    for (long n = 1; n < 200; ++n) {
        RwImage *image = nullptr;
        {
            FailingMemoryScope failing(n);
            // The image is not handed to Keep, so the test destroys it below, once the failing
            // scope has ended.
            image = RwImageReadPNG("p.png");
        }
        TakeError();
        EXPECT_EQ(files_->OpenHandles(), 0) << "allocation " << n;
        if (image != nullptr) {
            RwImageDestroy(image);
            return;
        }
    }
    FAIL() << "never succeeded";
}

// The image is asked for by its bare name, so a result shows that the path was put in front and
// that the extension led to the registered reader.
TEST_F(PngTest, ReadThroughTheFormatRegistry) {
    ASSERT_TRUE(RwImageRegisterImageFormat("png", RwImageReadPNG, nullptr));
    RwImageSetPath("textures\\");
    files_->Put("textures\\ball.png", fixture("rgba.png"));
    RwImage *image = Keep(RwImageRead("ball.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
}

}  // namespace
}  // namespace kztest
