// BMP and Sun raster files: writer goldens, round trips, reader layouts and
// the damaged files every reader must refuse cleanly.
#include <cstring>

#include "imagetest.h"

namespace kztest {
namespace {

// Byte strings of stored formats, built field by field.
struct FileBytes {
    // The append methods below return the object itself, so a header reads as one chain of fields
    // in stored order.
    std::string bytes;
    // The cast through unsigned char keeps the low eight bits, so values above 127 need no special
    // care from callers.
    FileBytes &u8(int v) {
        bytes.push_back((char)(unsigned char)v);
        return *this;
    }
    FileBytes &le16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Takes long long so that both a negative number and an unsigned one above 0x7FFFFFFF can be
    // stored in four bytes. For example -2 gives the halves 0xFFFE and 0xFFFF, stored as FE FF FF
    // FF.
    FileBytes &le32(long long v) { return le16((int)(v & 0xFFFF)).le16((int)((v >> 16) & 0xFFFF)); }
    FileBytes &be32(long long v) {
        return u8((int)(v >> 24) & 0xFF).u8((int)(v >> 16) & 0xFF).u8((int)(v >> 8) & 0xFF).u8((int)v & 0xFF);
    }
    FileBytes &raw(const std::string &s) {
        bytes += s;
        return *this;
    }
    FileBytes &fill(size_t n, int v) {
        bytes.append(n, (char)(unsigned char)v);
        return *this;
    }
};

// The fields are not checked against each other, which lets a test state one thing and store
// another. The defaults describe a valid 2 by 2 picture of 24 bits without a table.
struct BmpLayout {
    long long width = 2, height = 2;
    int bits = 24;
    long long compression = 0;
    // Only the number stated in the header; tableEntries decides how many entries are really
    // stored.
    long long coloursUsed = 0;
    long long headerSize = 40;
    int tableEntries = 0;      // colour table entries written
    long long offset = -1;     // -1: straight after the table
};

// Headers and colour table (entry i = blue i, green 2i, red 3i) of a BMP.
std::string BmpHead(const BmpLayout &l) {
    // A header size of 12 selects the short form: 16-bit width and height, no fields after the bit
    // count, and table entries of three bytes instead of four.
    const bool core = l.headerSize == 12;
    const long long tableBytes = (long long)l.tableEntries * (core ? 3 : 4);
    // The default counts the 14-byte file header, the stated information header and the table. A
    // 40-byte header with 4 entries gives 14 + 40 + 16 = 70. A stated header size that is not
    // stored in full therefore moves this offset too.
    const long long offset = l.offset >= 0 ? l.offset : 14 + l.headerSize + tableBytes;
    FileBytes f;
    // The file size field is left at 0 for every layout, so the reading tests also require that a
    // reader does not depend on it.
    f.u8('B').u8('M').le32(0).le16(0).le16(0).le32(offset).le32(l.headerSize);
    if (core) {
        f.le16((int)l.width).le16((int)l.height).le16(1).le16(l.bits);
    } else {
        // These fields and the size already written make up 40 bytes. A longer header is filled
        // with zeros up to its stated size, so 124 adds 84 bytes before the table.
        f.le32(l.width).le32(l.height).le16(1).le16(l.bits).le32(l.compression).le32(0).le32(0).le32(0)
            .le32(l.coloursUsed).le32(0);
        // Headers too long for a reader are stated, not stored.
        if (l.headerSize > 40 && l.headerSize <= 2000) f.fill((size_t)(l.headerSize - 40), 0);
    }
    // The masks let the colours wrap: entry 255 has blue 255, green 510 & 0xFF = 254 and red 765 &
    // 0xFF = 253. The three channels differ in nearly every entry, so a reader that swaps them is
    // caught.
    for (int i = 0; i < l.tableEntries; ++i) {
        f.u8(i & 0xFF).u8((2 * i) & 0xFF).u8((3 * i) & 0xFF);
        if (!core) f.u8(0);
    }
    return f.bytes;
}

// Reads `bytes` as a file through `reader`; the fixture keeps the image.
template <RwImageReadFn reader>
class ReaderTest : public ImageTest {
protected:
    // The same file name is used for each call, so a test can read many byte strings in a loop. A
    // refused file comes back as null through Keep, which the tests for damaged files rely on.
    RwImage *Read(const std::string &bytes) {
        files_->Put("file", bytes);
        return Keep(reader("file"));
    }
};

using BmpTest = ReaderTest<RwImageReadBMP>;

// Rows of three pixels take 9 bytes and are padded to 12, so the stated file size is 54 + 2 * 12 =
// 78. The differing alpha values 255, 0 and 7 must leave no trace in the output.
TEST_F(BmpTest, WritesThreeByTwoAsGoldenBytes) {
    RwImage *image = Make(3, 2, 32);
    const RwRGBA top[3] = {{10, 20, 30, 255}, {40, 50, 60, 0}, {70, 80, 90, 7}};
    const RwRGBA bottom[3] = {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}};
    for (int x = 0; x < 3; ++x) {
        *Pixel(image, x, 0) = top[x];
        *Pixel(image, x, 1) = bottom[x];
    }
    ASSERT_EQ(RwImageWriteBMP(image, "out.bmp"), image);
    const std::string golden = Bytes({
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,               // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,             // size, width, height, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,               // compression .. yres
        0, 0, 0, 0, 0, 0, 0, 0,                                       // colours used, important
        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0,                           // bottom row first
        30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0,
    });
    EXPECT_EQ(files_->Get("out.bmp"), golden);
    // Writing a 32-bit image succeeds, but the writer must still report that it stores only 24
    // bits per pixel.
    EXPECT_TRUE(debug_->Contains(rwDEBUGMESSAGE, "error - Using 24 bits per pixel"));
}

// Five pixels make 15 bytes, so each row carries one byte of padding that the reader has to pass
// over. Alpha is 255 throughout because the file has no room for it and the reader fills in 255.
TEST_F(BmpTest, TwentyFourBitRoundTripKeepsEveryPixel) {
    RwImage *image = Make(5, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) *Pixel(image, x, y) = {(RwUInt8)(x * 50), (RwUInt8)(y * 90), (RwUInt8)(x ^ y), 255};
    ASSERT_EQ(RwImageWriteBMP(image, "rt.bmp"), image);
    RwImage *back = Keep(RwImageReadBMP("rt.bmp"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->depth, 32);
    ASSERT_EQ(back->width, 5);
    ASSERT_EQ(back->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Colour(*Pixel(back, x, y)), Colour(*Pixel(image, x, y)));
}

// The writer looks each index up in the palette, so the file comes back with depth 32 and no
// palette indices. The palette's alpha of 3 is lost on the way and read back as 255.
TEST_F(BmpTest, EightBitImageIsWrittenAsItsPaletteColours) {
    RwImage *image = Make(2, 2, 8);
    image->palette[1] = {200, 100, 50, 3};
    image->palette[2] = {9, 8, 7, 3};
    *Index(image, 0, 0) = 1;
    *Index(image, 1, 0) = 2;
    *Index(image, 0, 1) = 2;
    *Index(image, 1, 1) = 1;
    ASSERT_EQ(RwImageWriteBMP(image, "p.bmp"), image);
    RwImage *back = Keep(RwImageReadBMP("p.bmp"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->depth, 32);
    EXPECT_EQ(Colour(*Pixel(back, 0, 0)), Colour(200, 100, 50, 255));
    EXPECT_EQ(Colour(*Pixel(back, 1, 0)), Colour(9, 8, 7, 255));
    EXPECT_EQ(Colour(*Pixel(back, 1, 1)), Colour(200, 100, 50, 255));
}

TEST_F(BmpTest, FailedWritesReturnNullAndCloseTheFile) {
    RwImage *image = Make(3, 4, 32);
    std::memset(image->cpPixels, 0x41, (size_t)(image->stride * 4));
    // Each pass makes a different write fail, which covers failures in the headers as well as in
    // later output. The image has four rows so that there are enough writes for all six passes to
    // reach a failure.
    for (long n = 1; n <= 6; ++n) {
        files_->FailWriteAt(n);
        EXPECT_EQ(RwImageWriteBMP(image, "full.bmp"), nullptr) << "write " << n;
        EXPECT_EQ(files_->OpenHandles(), 0);
        TakeError();
    }
    files_->FailWriteAt(0);
    EXPECT_EQ(RwImageWriteBMP(nullptr, "x.bmp"), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

// Two pixels take 6 bytes, padded to 8. The first stored row belongs to y = 1, and its bytes 1, 2,
// 3 are blue, green, red, hence the expected colour 3, 2, 1.
TEST_F(BmpTest, TwentyFourBitRowsArePaddedAndBottomUp) {
    BmpLayout l;
    RwImage *image = Read(BmpHead(l) + Bytes({1, 2, 3, 4, 5, 6, 0, 0, 11, 12, 13, 14, 15, 16, 0, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Colour(*Pixel(image, 0, 1)), Colour(3, 2, 1, 255));
    EXPECT_EQ(Colour(*Pixel(image, 1, 1)), Colour(6, 5, 4, 255));
    EXPECT_EQ(Colour(*Pixel(image, 1, 0)), Colour(16, 15, 14, 255));
}

// A stated count of 0 means the full table for the bit depth, and a count above that is cut down
// to it: 17 becomes 16 at 4 bits, and 300 becomes 256 at 8 bits. A smaller count, such as 16 at 8
// bits, is taken as it stands.
TEST_F(BmpTest, PaletteSizesAndPixelOffset) {
    struct Case {
        long long used;
        int bits, entries;
        int expectedColours;  // palette entries taken from the table
    } cases[] = {
        {0, 4, 16, 16}, {17, 4, 16, 16}, {16, 8, 16, 16}, {300, 8, 256, 256}, {2, 1, 2, 2},
    };
    for (const Case &c : cases) {
        BmpLayout l;
        l.width = 1;
        l.height = 1;
        l.bits = c.bits;
        l.coloursUsed = c.used;
        l.tableEntries = c.entries;
        // Pixel data two bytes beyond the table: the reader skips to it.
        l.offset = 14 + 40 + 4 * c.entries + 2;
        const int last = c.expectedColours - 1;
        // The leftmost pixel sits in the highest bits of its byte. With 16 colours the last index
        // is 15, stored as 15 << 4 = 0xF0; at 1 bit, index 1 is stored as 0x80.
        const int pixel = c.bits == 8 ? last : c.bits == 4 ? last << 4 : 0x80;
        // The two 0xEE bytes fill the gap before the stated offset. A reader that went straight on
        // from the table would see index 238 at 8 bits, or 14 at 4 bits, instead of the last one.
        // The three zeros pad the row to four bytes.
        RwImage *image = Read(BmpHead(l) + Bytes({0xEE, 0xEE, pixel, 0, 0, 0}));
        ASSERT_NE(image, nullptr) << c.used;
        EXPECT_EQ(image->depth, 8);
        EXPECT_EQ(*Index(image, 0, 0), c.bits == 1 ? 1 : last);
        EXPECT_EQ(Colour(image->palette[last]),
                  Colour((3 * last) & 0xFF, (2 * last) & 0xFF, last & 0xFF, 255));
        // Palette entries beyond the stored table must be opaque black. The check is skipped for a
        // full table, since index 256 would lie outside the palette.
        if (c.expectedColours < 256) {
            EXPECT_EQ(Colour(image->palette[c.expectedColours]), Colour(0, 0, 0, 255));
        }
    }
}

// The short header has no field for the number of colours, so the reader has to take all 256
// entries from the bit count alone. Reading them as four bytes each would shift every entry after
// the first and also the pixels.
TEST_F(BmpTest, CoreHeaderHasShortFieldsAndThreeByteEntries) {
    BmpLayout l;
    l.headerSize = 12;
    l.width = 3;
    l.height = 1;
    l.bits = 8;
    l.tableEntries = 256;
    RwImage *image = Read(BmpHead(l) + Bytes({0, 1, 255, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(*Index(image, 2, 0), 255);
    EXPECT_EQ(Colour(image->palette[1]), Colour(3, 2, 1, 255));
    EXPECT_EQ(Colour(image->palette[255]), Colour((3 * 255) & 0xFF, (2 * 255) & 0xFF, 255, 255));
}

// The reader has to pass over the 84 bytes after the first 40 to reach the table. If it did not,
// entry 3 would come out of the zero filling and not as blue 3, green 6, red 9.
TEST_F(BmpTest, LongerInformationHeadersAreRead) {
    BmpLayout l;
    l.headerSize = 124;
    l.width = 1;
    l.height = 1;
    l.bits = 8;
    l.tableEntries = 4;
    l.coloursUsed = 4;
    RwImage *image = Read(BmpHead(l) + Bytes({3, 0, 0, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Colour(image->palette[*Index(image, 0, 0)]), Colour(9, 6, 3, 255));
}

TEST_F(BmpTest, RunLengthRows) {
    BmpLayout l;
    l.width = 6;
    l.height = 3;
    l.bits = 8;
    l.compression = 1;
    l.tableEntries = 8;
    l.coloursUsed = 8;
    // In each pair a nonzero first byte is a repeat count. After a zero, 0 ends the row, 1 ends
    // the picture, and 3 or more is the length of a literal, which is padded to an even number of
    // bytes.
    const std::string rle = Bytes({
        3, 7, 0, 3, 1, 2, 3, 0, 0, 0,  // bottom row: run of three 7s, literal 1 2 3 (padded)
        2, 5, 0, 0,                    // middle row ends early: the rest is kept from below
        0, 1,                          // end of picture: the top row is this row's bytes
    });
    RwImage *image = Read(BmpHead(l) + rle);
    ASSERT_NE(image, nullptr);
    const int bottom[6] = {7, 7, 7, 1, 2, 3};
    const int middle[6] = {5, 5, 7, 1, 2, 3};
    // The decoder's row is not cleared between rows. The middle row writes only 5 5 over 7 7 7 1 2
    // 3, giving 5 5 7 1 2 3, and the top row writes nothing and so repeats it.
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(*Index(image, x, 2), bottom[x]);
        EXPECT_EQ(*Index(image, x, 1), middle[x]);
        EXPECT_EQ(*Index(image, x, 0), middle[x]);
    }
}

// The end mark completes the row being decoded, here the bottom one, and stops there. Rows never
// started must hold zeros, not a copy of the last row or whatever the memory held.
TEST_F(BmpTest, EarlyEndOfPictureLeavesTheOtherRowsAtZero) {
    BmpLayout l;
    l.width = 4;
    l.height = 3;
    l.bits = 8;
    l.compression = 1;
    l.tableEntries = 8;
    l.coloursUsed = 8;
    RwImage *image = Read(BmpHead(l) + Bytes({4, 6, 0, 1}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*Index(image, 3, 2), 6);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(*Index(image, x, y), 0);
}

TEST_F(BmpTest, DamagedFilesAreRefused) {
    // Starts from a valid 4 by 2 picture of 8 bits with 4 colours and lets each case alter it, so
    // that the altered field is the reason for the refusal.
    auto head = [](auto change) {
        BmpLayout l;
        l.width = 4;
        l.height = 2;
        l.bits = 8;
        l.tableEntries = 4;
        l.coloursUsed = 4;
        change(l);
        return BmpHead(l);
    };
    // The basic picture needs only 8 of these 16 bytes. The surplus keeps cases about other fields
    // from failing for lack of pixels; the 24-bit and 32-bit cases append it twice.
    const std::string rows(16, '\1');
    // Some cases rest on arithmetic. A width of 0x7FFFFFFF rounded up to four bytes no longer fits
    // a signed 32-bit number, and 65536 * 65536 wraps to 0 in 32 bits. The offset 62 lies inside a
    // table that ends at 70. In the short table, 200 entries need 800 bytes; its offset of 70 also
    // lies inside that stated table, so the expected error requires the table to be read before
    // the offset is judged.
    struct Case {
        const char *what;
        std::string bytes;
        RwInt32 error;  // E_RW_NOERROR: fails without an error of its own
    } cases[] = {
        {"signature", "BX" + head([](BmpLayout &) {}).substr(2) + rows, E_RW_NOERROR},
        {"empty", "", E_RW_NOERROR},
        {"header size 13", head([](BmpLayout &l) { l.headerSize = 13; }) + rows, E_RW_INVIMAGEFORMAT},
        {"header size 39", head([](BmpLayout &l) { l.headerSize = 39; }) + rows, E_RW_INVIMAGEFORMAT},
        {"header size 1029", head([](BmpLayout &l) { l.headerSize = 1029; }) + rows, E_RW_INVIMAGEFORMAT},
        {"header size huge", head([](BmpLayout &l) { l.headerSize = 0xFFFFFFF0LL; }) + rows, E_RW_INVIMAGEFORMAT},
        {"16 bits", head([](BmpLayout &l) { l.bits = 16; l.tableEntries = 0; l.coloursUsed = 65536; }) + rows, E_RW_INVIMAGEFORMAT},
        {"32 bits", head([](BmpLayout &l) { l.bits = 32; l.tableEntries = 0; }) + rows + rows, E_RW_INVIMAGEFORMAT},
        {"2 bits", head([](BmpLayout &l) { l.bits = 2; }) + rows, E_RW_INVIMAGEFORMAT},
        {"run-length 4-bit", head([](BmpLayout &l) { l.bits = 4; l.compression = 2; }) + rows, E_RW_INVIMAGEFORMAT},
        {"compression 3", head([](BmpLayout &l) { l.compression = 3; }) + rows, E_RW_INVIMAGEFORMAT},
        {"24 bits run-length 4-bit", head([](BmpLayout &l) { l.bits = 24; l.tableEntries = 0; l.compression = 2; }) + rows + rows, E_RW_INVIMAGEFORMAT},
        {"width 0", head([](BmpLayout &l) { l.width = 0; }) + rows, E_RW_INVIMAGESIZE},
        {"height 0", head([](BmpLayout &l) { l.height = 0; }) + rows, E_RW_INVIMAGESIZE},
        {"negative height", head([](BmpLayout &l) { l.height = -2; }) + rows, E_RW_INVIMAGESIZE},
        {"negative width", head([](BmpLayout &l) { l.width = -4; }) + rows, E_RW_INVIMAGESIZE},
        {"row bytes overflow", head([](BmpLayout &l) { l.width = 0x7FFFFFFF; l.height = 1; }) + rows, E_RW_INVIMAGESIZE},
        {"image bytes overflow", head([](BmpLayout &l) { l.width = 65536; l.height = 65536; }) + rows, E_RW_INVIMAGESIZE},
        {"offset inside the table", head([](BmpLayout &l) { l.offset = 14 + 40 + 8; }) + rows, E_RW_INVIMAGEFORMAT},
        {"offset past the end", head([](BmpLayout &l) { l.offset = 100000; }) + rows, E_RW_INVIMAGESIZE},
        {"short table", head([](BmpLayout &l) { l.coloursUsed = 200; }) + rows, E_RW_ENDOFSTREAM},
        // Rows the file cannot hold are refused before the image is made.
        {"short rows", head([](BmpLayout &) {}) + rows.substr(0, 5), E_RW_INVIMAGESIZE},
        {"rows beyond the file", head([](BmpLayout &l) { l.width = 8000; l.height = 8000; }) + rows, E_RW_INVIMAGESIZE},
        {"run-length picture wider than the largest side", head([](BmpLayout &l) { l.compression = 1; l.width = 16385; l.height = 1; }) + Bytes({0, 1}), E_RW_INVIMAGESIZE},
        {"run-length picture taller than the largest side", head([](BmpLayout &l) { l.compression = 1; l.width = 1; l.height = 16385; }) + Bytes({0, 1}), E_RW_INVIMAGESIZE},
        {"run past the row", head([](BmpLayout &l) { l.compression = 1; }) + Bytes({5, 1, 0, 0, 0, 1}), E_RW_NOERROR},
        {"runs past the row", head([](BmpLayout &l) { l.compression = 1; }) + Bytes({3, 1, 3, 1, 0, 1}), E_RW_NOERROR},
        {"literal past the row", head([](BmpLayout &l) { l.compression = 1; }) + Bytes({0, 5, 1, 2, 3, 4, 5, 0, 0, 1}), E_RW_NOERROR},
        {"position jump", head([](BmpLayout &l) { l.compression = 1; }) + Bytes({0, 2, 1, 1, 0, 1}), E_RW_NOERROR},
        {"run-length cut short", head([](BmpLayout &l) { l.compression = 1; }) + Bytes({2, 1}), E_RW_ENDOFSTREAM},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
        const RwError error = TakeError();
        // A file may be refused without any error, or after the stream module has reported one
        // while reading. Both are accepted, but an error raised by another module is not.
        if (c.error == E_RW_NOERROR) {
            EXPECT_TRUE(error.errorCode == E_RW_NOERROR || error.pluginID == rwID_STREAMMODULE) << c.what;
        } else {
            EXPECT_EQ(error.errorCode, c.error) << c.what;
        }
        // Each refusal must also close the file, whichever step of the reader gave up.
        EXPECT_EQ(files_->OpenHandles(), 0) << c.what;
    }
    // A null name is a caller's mistake and sets an error. For a missing file only the null result
    // is checked.
    EXPECT_EQ(RwImageReadBMP(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwImageReadBMP("missing.bmp"), nullptr);
}

TEST_F(BmpTest, ReaderReleasesEverythingWhenMemoryRunsOut) {
    BmpLayout l;
    l.width = 3;
    l.height = 2;
    l.bits = 8;
    l.tableEntries = 2;
    l.coloursUsed = 2;
    files_->Put("m.bmp", BmpHead(l) + std::string(8, '\1'));
    // Fails the first allocation, then the second, and so on, until a read needs fewer than n
    // allocations and succeeds. That walks through each point where the reader can run out of
    // memory. Should the reader ever need 19 or more allocations, the limit has to be raised.
    for (long n = 1; n < 20; ++n) {
        RwImage *image = nullptr;
        {
            // The scope ends before the checks, so that collecting the error and destroying the
            // image run with memory working normally.
            FailingMemoryScope failing(n);
            image = RwImageReadBMP("m.bmp");
        }
        TakeError();
        EXPECT_EQ(files_->OpenHandles(), 0);
        if (image != nullptr) {
            RwImageDestroy(image);
            return;
        }
    }
    FAIL() << "never succeeded";
}

// ---- Sun raster ---------------------------------------------------------

struct RasLayout {
    // The defaults describe a valid 2 by 2 picture of 8 bits without a colour map, which needs
    // exactly four bytes of pixels.
    long long width = 2, height = 2, depth = 8, type = 1, mapType = 0, mapLength = 0;
};

std::string RasHead(const RasLayout &l) {
    FileBytes f;
    // Eight big-endian words make a 32-byte header. The fifth, the length of the pixel data, is
    // left at 0, so the readers must work out the size from the other fields.
    f.be32(0x59A66A95).be32(l.width).be32(l.height).be32(l.depth).be32(0).be32(l.type).be32(l.mapType).be32(l.mapLength);
    return f.bytes;
}

using RasTest = ReaderTest<RwImageReadRAS>;

// Rows are padded to an even length: 9 bytes of pixels become 10, and the header states that
// length. The extra byte repeats the last pixel's blue, 9, and the pixels are stored blue first.
// Alpha is dropped, so the stated depth is 24.
TEST_F(RasTest, WritesThirtyTwoBitRowsWithTheLastBlueAsPadding) {
    RwImage *image = Make(3, 1, 32);
    *Pixel(image, 0, 0) = {1, 2, 3, 255};
    *Pixel(image, 1, 0) = {4, 5, 6, 255};
    *Pixel(image, 2, 0) = {7, 8, 9, 255};
    ASSERT_EQ(RwImageWriteRAS(image, "o.ras"), image);
    FileBytes expected;
    expected.be32(0x59A66A95).be32(3).be32(1).be32(24).be32(10).be32(1).be32(1).be32(0)
        .raw(Bytes({3, 2, 1, 6, 5, 4, 9, 8, 7, 9}));
    EXPECT_EQ(files_->Get("o.ras"), expected.bytes);
}

TEST_F(RasTest, WritesEightBitRowsPaddedWithZero) {
    RwImage *image = Make(3, 2, 8);
    // Fills the whole stride, including any bytes past the third pixel. The zero expected at the
    // end of each stored row must therefore come from the writer and not from the image's own
    // memory.
    std::memset(image->cpPixels, 0xAB, (size_t)(image->stride * 2));
    for (int i = 0; i < 256; ++i) image->palette[i] = {(RwUInt8)i, (RwUInt8)(i / 2), (RwUInt8)(255 - i), 0};
    ASSERT_EQ(RwImageWriteRAS(image, "o.ras"), image);
    const std::string file = files_->Get("o.ras");
    // 32 bytes of header, three planes of 256 colours, and two rows of 3 pixels padded to 4.
    ASSERT_EQ(file.size(), 32u + 768u + 8u);
    EXPECT_EQ(file.substr(12, 4), Bytes({0, 0, 0, 8}));
    // The length of the colour map, 768, is 0x0300.
    EXPECT_EQ(file.substr(28, 4), Bytes({0, 0, 3, 0}));
    EXPECT_EQ((unsigned char)file[32 + 200], 200);        // reds
    EXPECT_EQ((unsigned char)file[32 + 256 + 200], 100);  // greens
    EXPECT_EQ((unsigned char)file[32 + 512 + 200], 55);   // blues
    EXPECT_EQ(file.substr(800), Bytes({0xAB, 0xAB, 0xAB, 0, 0xAB, 0xAB, 0xAB, 0}));
}

TEST_F(RasTest, WritesColoursWithoutTheirGammaCorrection) {
    ASSERT_TRUE(RwImageGammaCorrectionSetGamma(2.2f));
    RwImage *image = Make(1, 1, 32);
    *Pixel(image, 0, 0) = {64, 128, 255, 255};
    // The flag is set by hand to mark the pixels as already corrected, so the writer has to undo
    // the correction. At gamma 2.2, 128 becomes 255 * (128 / 255)^2.2, about 56, and 64 becomes
    // about 12, while 255 stays. The image itself holds the uncorrected numbers used as input.
    image->flags |= rwIMAGEGAMMAAPPLIED;
    ASSERT_EQ(RwImageWriteRAS(image, "g.ras"), image);
    EXPECT_EQ(files_->Get("g.ras").substr(32), Bytes({255, 56, 12, 255}));
}

// Both widths are odd, so padding is written and skipped at either depth. The palettes are
// compared with their alpha, which has to be 255 here because the colour map stores none.
TEST_F(RasTest, RoundTrips) {
    RwImage *wide = Make(3, 2, 32);
    RwImage *narrow = Make(5, 3, 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) *Pixel(wide, x, y) = {(RwUInt8)(x * 80), (RwUInt8)(y * 7), 99, 255};
    for (int i = 0; i < 256; ++i) narrow->palette[i] = {(RwUInt8)i, (RwUInt8)(i * 3), 17, 255};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) *Index(narrow, x, y) = (RwUInt8)(x * 40 + y);
    ASSERT_NE(RwImageWriteRAS(wide, "w.ras"), nullptr);
    ASSERT_NE(RwImageWriteRAS(narrow, "n.ras"), nullptr);
    RwImage *w = Keep(RwImageReadRAS("w.ras"));
    RwImage *n = Keep(RwImageReadRAS("n.ras"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(n, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Colour(*Pixel(w, x, y)), Colour(*Pixel(wide, x, y)));
    EXPECT_EQ(std::memcmp(n->palette, narrow->palette, 1024), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(*Index(n, x, y), *Index(narrow, x, y));
}

TEST_F(RasTest, WriterRefusals) {
    RwImage *image = Make(2, 2, 32);
    EXPECT_EQ(RwImageWriteRAS(image, nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    image->depth = 16;
    EXPECT_EQ(RwImageWriteRAS(image, "d.ras"), nullptr);
    // The depth is put back before the write failures below; otherwise those writes would be
    // refused for their depth before reaching the file.
    image->depth = 32;
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEDEPTH);
    // The depth must be checked before the file is opened, or a refused write would leave an empty
    // file behind.
    EXPECT_FALSE(files_->Exists("d.ras"));
    for (long n = 1; n <= 3; ++n) {
        files_->FailWriteAt(n);
        EXPECT_EQ(RwImageWriteRAS(image, "f.ras"), nullptr);
        TakeError();
        EXPECT_EQ(files_->OpenHandles(), 0);
    }
}

// Types 0 and 1 store blue first and type 3 stores red first. The 32-bit picture is of type 1 as
// well, yet its bytes are expected as red, green, blue, with the fourth byte ignored and alpha set
// to 255.
TEST_F(RasTest, TwentyFourBitPixelOrderFollowsTheType) {
    struct Case {
        long long type;
        Colour first;
    } cases[] = {{0, Colour(3, 2, 1, 255)}, {1, Colour(3, 2, 1, 255)}, {3, Colour(1, 2, 3, 255)}};
    for (const Case &c : cases) {
        RasLayout l;
        l.width = 1;
        l.height = 1;
        l.depth = 24;
        l.type = c.type;
        RwImage *image = Read(RasHead(l) + Bytes({1, 2, 3, 0}));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Colour(*Pixel(image, 0, 0)), c.first) << c.type;
    }
    RasLayout l;
    l.width = 1;
    l.height = 1;
    l.depth = 32;
    RwImage *image = Read(RasHead(l) + Bytes({1, 2, 3, 4}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Colour(*Pixel(image, 0, 0)), Colour(1, 2, 3, 255));
}

// Without a colour map the palette is a grey ramp spread over the depth's range: at 4 bits, index
// 5 is 5 * 255 / 15 = 85. Small pixels are taken from the high bits of the byte, and each row has
// a second byte as padding.
TEST_F(RasTest, DefaultPalettes) {
    struct Case {
        long long depth;
        std::string row;
        int index;
        Colour colour;
    } cases[] = {
        {8, Bytes({77, 0}), 77, Colour(77, 77, 77, 255)},
        {1, Bytes({0x80, 0}), 1, Colour(255, 255, 255, 255)},
        {1, Bytes({0x00, 0}), 0, Colour(0, 0, 0, 255)},
        {4, Bytes({0x50, 0}), 5, Colour(85, 85, 85, 255)},
        {4, Bytes({0xF0, 0}), 15, Colour(255, 255, 255, 255)},
    };
    for (const Case &c : cases) {
        RasLayout l;
        l.width = 1;
        l.height = 1;
        l.depth = c.depth;
        RwImage *image = Read(RasHead(l) + c.row);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(*Index(image, 0, 0), c.index);
        EXPECT_EQ(Colour(image->palette[c.index]), c.colour) << c.depth;
        // Entries beyond the range of a small depth still hold the plain ramp, where entry i is
        // grey i.
        EXPECT_EQ(Colour(image->palette[200]), Colour(200, 200, 200, 255));
    }
}

TEST_F(RasTest, ColourMaps) {
    // Planes of 300 entries: 256 are kept and the rest passed over.
    RasLayout l;
    l.width = 1;
    l.height = 1;
    l.mapType = 1;
    l.mapLength = 900;
    FileBytes map;
    // Each plane is shifted by its number so that the channels can be told apart. Entry 255 gives
    // red 255, green 256 & 0xFF = 0 and blue 257 & 0xFF = 1. The index 255 after the map is found
    // only if the 44 surplus entries of the last plane are skipped as well.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 300; ++i) map.u8((i + p) & 0xFF);
    RwImage *image = Read(RasHead(l) + map.bytes + Bytes({255, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*Index(image, 0, 0), 255);
    EXPECT_EQ(Colour(image->palette[255]), Colour(255, 0, 1, 255));
    EXPECT_EQ(Colour(image->palette[10]), Colour(10, 11, 12, 255));

    // The expected colours show how type 2 is read: one byte per entry, used for all three
    // channels. Entry 1 is grey 8, and entry 3, past the end of the map, keeps the default grey.
    l.mapType = 2;
    l.mapLength = 3;
    image = Read(RasHead(l) + Bytes({9, 8, 7, 1, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Colour(image->palette[1]), Colour(8, 8, 8, 255));
    EXPECT_EQ(Colour(image->palette[3]), Colour(3, 3, 3, 255));

    l.mapLength = 400;
    // The pixel 42 follows 400 map bytes. Stopping after the 256 that fit the palette would read a
    // 5 instead.
    image = Read(RasHead(l) + std::string(400, '\5') + Bytes({42, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*Index(image, 0, 0), 42);

    // A 24-bit file's map has nowhere to go and is passed over.
    l.depth = 24;
    l.mapType = 1;
    l.mapLength = 6;
    image = Read(RasHead(l) + std::string(6, '\7') + Bytes({1, 2, 3, 0}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Colour(*Pixel(image, 0, 0)), Colour(3, 2, 1, 255));
}

TEST_F(RasTest, ByteEncodedRows) {
    RasLayout l;
    l.width = 4;
    l.height = 3;
    l.type = 2;
    // A run of six 0x33 crosses into the second row; an escaped 0x80; then
    // a run longer than what is left, which stops after the last row.
    const std::string data = Bytes({1, 2, 0x80, 0x05, 0x33, 0x80, 0x00, 9, 0x80, 0xFF, 0x44});
    RwImage *image = Read(RasHead(l) + data);
    ASSERT_NE(image, nullptr);
    const int rows[3][4] = {{1, 2, 0x33, 0x33}, {0x33, 0x33, 0x33, 0x33}, {0x80, 9, 0x44, 0x44}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(*Index(image, x, y), rows[y][x]) << x << "," << y;
}

TEST_F(RasTest, DamagedFilesAreRefused) {
    auto head = [](auto change) {
        RasLayout l;
        change(l);
        return RasHead(l);
    };
    // Exactly the four bytes the basic picture needs, so dropping one is enough for the short rows
    // case.
    const std::string rows(4, '\1');
    // A height of 0xFFFFFFFF is read as -1, and 0x40000000 * 8 wraps to 0 in 32 bits. A
    // byte-encoded picture can be larger than its file, so its sides are limited instead. The
    // short encoding ends between a run's count and its value.
    struct Case {
        const char *what;
        std::string bytes;
        RwInt32 error;
    } cases[] = {
        {"magic", Bytes({0x59, 0xA6, 0x6A, 0x94}) + head([](RasLayout &) {}).substr(4) + rows, E_RW_NOERROR},
        {"short header", head([](RasLayout &) {}).substr(0, 20), E_RW_ENDOFSTREAM},
        {"depth 16", head([](RasLayout &l) { l.depth = 16; }) + rows, E_RW_INVIMAGEFORMAT},
        {"type 4", head([](RasLayout &l) { l.type = 4; }) + rows, E_RW_INVIMAGEFORMAT},
        {"width 0", head([](RasLayout &l) { l.width = 0; }) + rows, E_RW_INVIMAGESIZE},
        {"negative height", head([](RasLayout &l) { l.height = 0xFFFFFFFF; }) + rows, E_RW_INVIMAGESIZE},
        {"overflow", head([](RasLayout &l) { l.width = 0x40000000; l.height = 8; }) + rows, E_RW_INVIMAGESIZE},
        // Rows the file cannot hold are refused before the image is made.
        {"short rows", head([](RasLayout &) {}) + rows.substr(0, 3), E_RW_INVIMAGESIZE},
        {"rows beyond the file", head([](RasLayout &l) { l.width = 10000; l.height = 10000; }) + rows, E_RW_INVIMAGESIZE},
        {"byte-encoded picture wider than the largest side", head([](RasLayout &l) { l.type = 2; l.width = 16385; }) + rows, E_RW_INVIMAGESIZE},
        {"short map", head([](RasLayout &l) { l.mapType = 1; l.mapLength = 768; }) + rows, E_RW_ENDOFSTREAM},
        {"huge map", head([](RasLayout &l) { l.mapType = 1; l.mapLength = 0xFFFFFFFF; }) + rows, E_RW_ENDOFSTREAM},
        {"short encoding", head([](RasLayout &l) { l.type = 2; }) + Bytes({0x80, 0x01}), E_RW_ENDOFSTREAM},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
        // The expected error is compared exactly here, so a wrong magic number must leave no error
        // at all.
        EXPECT_EQ(TakeError().errorCode, c.error) << c.what;
        EXPECT_EQ(files_->OpenHandles(), 0) << c.what;
    }
    EXPECT_EQ(RwImageReadRAS(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

}  // namespace
}  // namespace kztest
