// The still decoder and the bitmap helpers: what is accepted and refused,
// how pixels are packed, and reads that stay inside the data.
#include <gtest/gtest.h>

#include <string.h>

#include "gif_builder.h"
#include "picture_test_host.h"
#include "setup_picture.h"

using giftest::Builder;
using giftest::Bytes;
using picturetest::pixelsOf;
using picturetest::RecordingHost;

namespace {

// Decodes from a heap block of exactly the data's size, so that a read
// past the end is caught by the address sanitizer.
int decodeExact(const Bytes &gif) {
    std::vector<uint8_t> copy(gif);
    // Spare capacity would let a read just past the end land in memory the vector owns, where the
    // sanitizer sees nothing.
    copy.shrink_to_fit();
    // Empty input goes in as a null pointer with size 0, which is what the shortest cut of the
    // truncation test passes.
    return SetupGifDecodeStill(copy.empty() ? nullptr : copy.data(), copy.size());
}

// Test pixels below modulo: the i / 3 term shifts the step of 7 every third pixel, so the values
// start 0, 7, 14, 22, 29. Callers pass a modulo no larger than the number of literal codes, or the
// encoder would take a pixel for a clear or end code.
Bytes ramp(size_t n, uint32_t modulo) {
    Bytes p;
    for (size_t i = 0; i < n; ++i) p.push_back((uint8_t)((i * 7 + i / 3) % modulo));
    return p;
}

// pixelsOf gives one uint32_t per pixel, so the byte pixels must be widened before the two vectors
// can be compared.
std::vector<uint32_t> widen(const Bytes &b) {
    return std::vector<uint32_t>(b.begin(), b.end());
}

TEST(GifStill, VersionBytesAreNotExamined) {
    RecordingHost host;
    const Bytes pixels = ramp(12, 256);
    for (const char *version : {"87a", "89a", "9x!"}) {
        SCOPED_TRACE(version);
        Builder b;
        b.header(4, 3, 7, 0, version).image(0, 0, 4, 3, pixels).trailer();
        ASSERT_EQ(decodeExact(b.out), 1);
        EXPECT_EQ(pixelsOf(&SetupPicture), widen(pixels));
    }
    // The same file as the accepted ones but for one signature byte, "GIG" in place of "GIF", so
    // the refusal can only come from the signature.
    Builder notGif;
    notGif.header(4, 3).image(0, 0, 4, 3, pixels).trailer();
    notGif.out[2] = 'G';
    EXPECT_EQ(decodeExact(notGif.out), 0);
}

TEST(GifStill, MinimumCodeSizeMustBeTwoToNine) {
    RecordingHost host;
    const struct {
        uint32_t size;
        int result;
    } cases[] = {{1, 0}, {2, 1}, {8, 1}, {9, 1}, {10, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        // Pixels 0 and 1 fit every code size from 1 up.
        const Bytes pixels = ramp(6, 2);
        Builder b;
        // The codes are packed for the size under test, so the streams for 1 and 10 are well
        // formed too and only the size itself is at fault. For size 1 the clear code is 2, the end
        // code 3 and the first width 2 bits.
        b.header(3, 2, 0).descriptor(0, 0, 3, 2).data(c.size, giftest::packCodes(giftest::lzwCodes(pixels, c.size, false)));
        b.trailer();
        EXPECT_EQ(decodeExact(b.out), c.result);
    }
}

TEST(GifStill, FirstCodeEndGivesAFrameOfZeros) {
    RecordingHost host;
    Builder b;
    // With minimum code size 8 the clear code is 256 and the end code 257, at 9 bits. The end code
    // stands here without a clear code before it and is accepted; a clear code followed directly
    // by the end code is refused in BrokenImageDataFails.
    b.header(5, 2).descriptor(0, 0, 5, 2).data(8, giftest::packCodes({{257, 9}})).trailer();
    ASSERT_EQ(decodeExact(b.out), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), std::vector<uint32_t>(10, 0));
}

TEST(GifStill, EndCodeBeforeTheLastRowLeavesTheRestZero) {
    RecordingHost host;
    Builder b;
    // Clear, two literals, end: the stream stops one pixel short of finishing the first row, so
    // both the rest of that row and the whole second row must read as zero.
    b.header(3, 2).descriptor(0, 0, 3, 2).data(8, giftest::packCodes({{256, 9}, {5, 9}, {6, 9}, {257, 9}})).trailer();
    ASSERT_EQ(decodeExact(b.out), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{5, 6, 0, 0, 0, 0}));
}

TEST(GifStill, InterlacedRowsComeInFourPasses) {
    RecordingHost host;
    // Stored order of an interlaced image 3 rows high: rows 0, 2, 1.
    const struct {
        // The passes take rows 0, 8, 16..., then 4, 12..., then 2, 6, 10..., then the odd rows.
        // Height 10 gives 0 8, 4, 2 6, 1 3 5 7 9. Heights 3 and 1 have passes without a row, which
        // must be skipped without using up stored data.
        uint32_t height;
        std::vector<uint32_t> storedRows;
    } cases[] = {{3, {0, 2, 1}}, {1, {0}}, {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        Bytes stored;
        // Two different pixels a row, the row number and the row number plus 100, show a misplaced
        // row as well as swapped columns.
        for (uint32_t row : c.storedRows) stored.insert(stored.end(), {(uint8_t)row, (uint8_t)(row + 100)});
        Builder b;
        // Flag 0x40 is the descriptor's interlace bit; the builder writes the rows just as they
        // are stored.
        b.header(2, c.height).image(0, 0, 2, c.height, stored, 8, 0x40).trailer();
        ASSERT_EQ(decodeExact(b.out), 1);
        std::vector<uint32_t> expected;
        for (uint32_t row = 0; row < c.height; ++row) expected.insert(expected.end(), {row, row + 100});
        EXPECT_EQ(pixelsOf(&SetupPicture), expected);
    }
}

TEST(GifStill, NoColourTableGivesEightBitsOfBlack) {
    RecordingHost host;
    Builder b;
    // A size field of -1 leaves out the global table, and image() adds no local one by default, so
    // the decoder has no colours at all.
    b.header(3, 1, -1).image(0, 0, 3, 1, {1, 2, 3}).trailer();
    ASSERT_EQ(decodeExact(b.out), 1);
    const SetupDibHeader &h = SetupPicture.info->header;
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 0u);
    for (const SetupDibColor &c : SetupPicture.info->colors) {
        ASSERT_EQ(c.rgbRed | c.rgbGreen | c.rgbBlue | c.rgbReserved, 0);
    }
}

TEST(GifStill, TableSizeGivesDepthAndPacking) {
    RecordingHost host;
    // Width 11 leaves a partly filled last byte at every depth.
    const struct {
        // Two entries need 1 bit, 4 to 16 entries take 4 bits, and larger tables take 8; there is
        // no 2-bit depth, so 4 entries also get 4. Eleven pixels are then 11, 44 or 88 bits, which
        // round up to 4, 8 or 12 bytes a row.
        int sizeField;
        uint16_t bits;
        uint32_t rowBytes;
    } cases[] = {{0, 1, 4}, {1, 4, 8}, {2, 4, 8}, {3, 4, 8}, {4, 8, 12}, {7, 8, 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sizeField);
        const uint32_t entries = 1u << (c.sizeField + 1);
        const Bytes pixels = ramp(22, entries);
        Builder b;
        // The LZW minimum code size stays at 8 for each table size, so the depth has to come from
        // the table and not from the code size.
        b.header(11, 2, c.sizeField).image(0, 0, 11, 2, pixels).trailer();
        ASSERT_EQ(decodeExact(b.out), 1);
        const SetupDibHeader &h = SetupPicture.info->header;
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biClrUsed, entries);
        EXPECT_EQ(h.biSizeImage, c.rowBytes * 2);
        EXPECT_EQ(SetupDibRowSize(11, c.bits), c.rowBytes);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biHeight, 2);
        // The last entry shows that the whole table was copied and in the right channel order.
        // With 256 entries it is red 255, green 510 mod 256 = 254, blue 765 mod 256 = 253.
        const SetupDibColor &last = SetupPicture.info->colors[entries - 1];
        EXPECT_EQ(last.rgbRed, (uint8_t)(entries - 1));
        EXPECT_EQ(last.rgbGreen, (uint8_t)(2 * (entries - 1)));
        EXPECT_EQ(last.rgbBlue, (uint8_t)(3 * (entries - 1)));
        // The top row is stored last; first pixel in the high bits.
        const uint8_t *top = SetupPicture.pixels + c.rowBytes;
        // Starting from zeros makes the comparison cover the unused bits and the padding bytes
        // too. At 1 bit, pixel 10 sits in byte 1 at bit 5, and the bits and bytes after it must
        // stay zero.
        Bytes expected(c.rowBytes, 0);
        for (uint32_t x = 0; x < 11; ++x) {
            const uint32_t v = pixels[x];
            if (c.bits == 1) expected[x / 8] |= (uint8_t)(v << (7 - x % 8));
            if (c.bits == 4) expected[x / 2] |= (uint8_t)(x % 2 ? v : v << 4);
            if (c.bits == 8) expected[x] = (uint8_t)v;
        }
        EXPECT_EQ(Bytes(top, top + c.rowBytes), expected);
    }
}

TEST(GifStill, RowSizeRoundsBitsUpToWholeDoubleWords) {
    // Widths on both sides of a boundary: 32 pixels of 1 bit fill 4 bytes and the 33rd starts
    // another 4. At 8 bits, 65535 pixels round up to 65536 bytes, a size that no longer fits in 16
    // bits.
    const struct {
        int32_t width;
        uint32_t bits, size;
    } cases[] = {{1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {8, 4, 4}, {9, 4, 8}, {1, 8, 4}, {4, 8, 4}, {5, 8, 8},
                 {65535, 8, 65536}};
    for (const auto &c : cases) EXPECT_EQ(SetupDibRowSize(c.width, c.bits), c.size) << c.width << " " << c.bits;
}

TEST(GifStill, BrokenImageDataFails) {
    RecordingHost host;
    // After the clear code and literal 1 the next free code is 6, so 6 would still be a legal code
    // and 7 is the first that is not. Byte 0x0C holds, low bits first, clear (4), literal 1 and
    // two spare bits, so the decoder must ask for more data and meets the zero size or the end of
    // the data.
    const struct {
        const char *name;
        Bytes data;  // minimum code size 2 (clear 4, end 5), then sub-blocks
    } cases[] = {
        {"clear then end", giftest::join(Bytes{2}, giftest::subBlocks(giftest::packCodes({{4, 3}, {5, 3}})))},
        {"code above next free", giftest::join(Bytes{2}, giftest::subBlocks(giftest::packCodes({{4, 3}, {1, 3}, {7, 3}, {5, 3}})))},
        {"empty first sub-block", Bytes{2, 0}},
        {"zero-size sub-block inside the image", Bytes{2, 1, 0x0C, 0}},
        {"data ends inside a sub-block", Bytes{2, 5, 0x0C}},
        {"data ends before the code size", Bytes{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        // table() appends bytes unchanged, which lets the broken data follow the descriptor as it
        // is, without the builder adding sizes or a terminator.
        b.header(4, 4, 1).descriptor(0, 0, 4, 4).table(c.data);
        EXPECT_EQ(decodeExact(b.out), 0);
        // No decode in this test succeeds, so there must still be no picture, not a half-built
        // one.
        EXPECT_EQ(SetupPicture.info, nullptr);
    }
}

TEST(GifStill, UnknownBlockBeforeTheImageFails) {
    RecordingHost host;
    for (uint8_t kind : {0x3B, 0x00, 0x2B}) {
        Builder b;
        // The comment extension comes first so that the decoder has already skipped one block when
        // it meets the unknown kind.
        b.header(2, 1).comment("x");
        b.out.push_back(kind);
        // A good image follows the odd byte, so a decoder that merely stepped over the byte would
        // succeed and fail the test. 0x3B is the trailer, and 0x2B is one below the image
        // separator.
        b.image(0, 0, 2, 1, {1, 2}).trailer();
        EXPECT_EQ(decodeExact(b.out), 0) << (int)kind;
    }
}

TEST(GifStill, FramesOfSizeZeroAreRefused) {
    RecordingHost host;
    for (auto wh : {std::pair<uint32_t, uint32_t>{0, 3}, {3, 0}}) {
        Builder b;
        // Each pair sets one side to zero while the logical screen stays 3 by 3, so the zero size
        // is found in the image descriptor alone.
        b.header(3, 3).descriptor(0, 0, wh.first, wh.second).data(2, giftest::packCodes({{4, 3}, {5, 3}}));
        EXPECT_EQ(decodeExact(b.out), 0);
    }
}

TEST(GifStill, EveryTruncationStaysInsideTheData) {
    RecordingHost host;
    Builder b;
    // One block of each kind the builder knows, and flags 0x83 for a local table of 16 entries, so
    // the cuts fall inside each of these structures.
    b.header(9, 7, 3).loop().control(2, true, 5, 1).comment("hello").image(0, 0, 9, 7, ramp(63, 16), 4, 0x83,
                                                                            giftest::rampTable(3));
    const size_t imageEnd = b.out.size();
    b.trailer();
    for (size_t n = 0; n < b.out.size(); ++n) {
        // imageEnd counts the terminator of the sub-blocks, and n + 1 == imageEnd is the cut that
        // lacks just that byte. The image decodes there already, since the end code lies in the
        // data before it; neither the terminator nor the trailer is needed.
        const Bytes cut(b.out.begin(), b.out.begin() + (long)n);
        // Up to the image data's last byte the image cannot be complete.
        EXPECT_EQ(decodeExact(cut), n + 1 >= imageEnd ? 1 : 0) << n;
    }
}

TEST(GifStill, ExtensionsBeforeTheFirstImageAreSkippedAndLaterFramesIgnored) {
    RecordingHost host;
    Builder b;
    b.header(2, 2).control(0, true, 10, 3).comment("c").image(0, 0, 2, 2, {3, 3, 1, 2});
    // The second frame has other pixels throughout, so a decoder that went on to it would show
    // nines.
    b.control(0, false, 10, 0).image(0, 0, 2, 2, {9, 9, 9, 9}).trailer();
    // The first extension is a control block, and only an application extension directly after the
    // header and table counts as animated.
    EXPECT_EQ(SetupGifIsAnimated(b.out.data(), b.out.size()), 0);
    ASSERT_EQ(decodeExact(b.out), 1);
    // Transparency is ignored: index 3 stays.
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{3, 3, 1, 2}));
}

TEST(GifStill, AnimatedOnlyWhenAnApplicationExtensionComesFirst) {
    Bytes notGif = Builder().header(1, 1).loop().out;
    notGif[1] = 'X';
    const struct {
        const char *name;
        Bytes gif;
        int animated;
    } cases[] = {
        {"application extension", Builder().header(1, 1).loop().out, 1},
        {"without global table", Builder().header(1, 1, -1).loop().out, 1},
        {"control extension first", Builder().header(1, 1).control(0, false, 1, 0).loop().out, 0},
        {"image first", Builder().header(1, 1).image(0, 0, 1, 1, {0}).out, 0},
        {"comment first", Builder().header(1, 1).comment("x").loop().out, 0},
        {"not GIF", notGif, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> exact(c.gif);
        EXPECT_EQ(SetupGifIsAnimated(exact.data(), exact.size()), c.animated);
    }
    // Data that ends inside the three bytes looked at is not animated.
    const Bytes gif = cases[0].gif;
    // loop() adds 19 bytes, so size - 19 is where the extension starts. Here that is 13 header
    // bytes plus 768 table bytes, 781, and the longest cut has 783 bytes: it holds 0x21 and 0xFF
    // but not the length byte 0x0B.
    for (size_t n = 0; n < gif.size() - 19 + 3; ++n) {
        std::vector<uint8_t> cut(gif.begin(), gif.begin() + (long)n);
        EXPECT_EQ(SetupGifIsAnimated(cut.data(), cut.size()), 0) << n;
    }
}

TEST(GifStill, DeferredClearCodeKeepsDecodingAtTwelveBits) {
    RecordingHost host;
    // Noise fills the table quickly; without a clear code the encoder goes
    // on with the full table, which the decoder must follow.
    Bytes pixels;
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    uint32_t s = 12345;
    for (int i = 0; i < 200 * 100; ++i) {
        s = s * 1103515245u + 12345u;
        pixels.push_back((uint8_t)(s >> 16));
    }
    Builder b;
    // With 8-bit pixels the codes 258 to 4095 are free, 3838 entries, and the encoder adds one for
    // nearly each code it emits. 20000 noisy pixels go well past that, so a long tail uses the
    // full table at 12 bits.
    b.header(200, 100).descriptor(0, 0, 200, 100).data(8, giftest::packCodes(giftest::lzwCodes(pixels, 8, true)));
    b.trailer();
    ASSERT_EQ(decodeExact(b.out), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), widen(pixels));
}

TEST(GifStill, CodesCrossSubBlocksOfAnySize) {
    RecordingHost host;
    const Bytes pixels = ramp(30 * 20, 64);
    // Codes start at 7 bits here, so with one-byte sub-blocks the second code already has its
    // first bit in one block and the rest in the next. 255 is the largest size a sub-block can
    // state, and 254 is just below it.
    for (size_t chunk : {1, 2, 3, 254, 255}) {
        Builder b;
        b.header(30, 20).descriptor(0, 0, 30, 20).data(6, giftest::packCodes(giftest::lzwCodes(pixels, 6, false)), chunk);
        b.trailer();
        ASSERT_EQ(decodeExact(b.out), 1) << chunk;
        EXPECT_EQ(pixelsOf(&SetupPicture), widen(pixels)) << chunk;
    }
}

TEST(GifStill, FailureKeepsThePreviousPictureAndEveryAllocationFailureIsClean) {
    RecordingHost host;
    Builder b;
    b.header(5, 4, 3).image(0, 0, 5, 4, ramp(20, 16)).trailer();
    // Round n makes the nth allocation of the decode fail. The rounds end when n is larger than
    // the number of allocations the decode makes and it succeeds.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(SetupPictureReset(), 1);
        const long before = picturetest::rec().live;
        // The count restarts after the reset, so that failAt counts the decode's own allocations
        // and not those of the reset.
        picturetest::rec().allocations = 0;
        picturetest::rec().failAt = n;
        const int ok = SetupGifDecodeStill(b.out.data(), b.out.size());
        // Switched off straight away, or the reset of the next round could be the one to fail.
        picturetest::rec().failAt = 0;
        if (ok) {
            EXPECT_EQ(SetupPicture.info->header.biWidth, 5);
            // The new picture takes the place of the blank one, so an equal count of live blocks
            // shows that the old one was freed.
            EXPECT_EQ(picturetest::rec().live, before);
            break;
        }
        // Width 16 is that of the blank picture made by the reset, which must survive the failed
        // decode.
        EXPECT_EQ(SetupPicture.info->header.biWidth, 16);
        EXPECT_EQ(picturetest::rec().live, before);
        // Ends the loop if the decode never succeeds.
        ASSERT_LT(n, 10);
    }
}

TEST(PictureBlank, CreateMakesGreyEightBitZeros) {
    RecordingHost host;
    ASSERT_EQ(SetupPictureCreate(5, 3), 1);
    const SetupDibHeader &h = SetupPicture.info->header;
    EXPECT_EQ(h.biBitCount, 8);
    // Five pixels of 8 bits round up to rows of 8 bytes.
    EXPECT_EQ(h.biSizeImage, 8u * 3);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(SetupPicture.info->colors[200].rgbGreen, 200);
    EXPECT_EQ(pixelsOf(&SetupPicture), std::vector<uint32_t>(15, 0));
    ASSERT_EQ(SetupPictureReset(), 1);
    EXPECT_EQ(SetupPicture.info->header.biWidth, 16);
    // Lets the first allocation of the reset pass and fails the second. Unlike a failed decode, a
    // failed reset leaves no picture: both the old one and the half-made new one must be freed.
    picturetest::rec().failAt = picturetest::rec().allocations + 2;
    EXPECT_EQ(SetupPictureReset(), 0);
    EXPECT_EQ(SetupPicture.info, nullptr);
    EXPECT_EQ(picturetest::rec().live, 0);
}

TEST(PictureDib, ColorCountAndPixelAddress) {
    uint8_t info[40] = {40};
    // A non-zero colour-used field decides the count; otherwise it is 2 to the power of the bits
    // up to 8 bits, and 0 above that.
    const struct {
        uint16_t bits;
        uint32_t used, count;
    } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {16, 0, 0}, {8, 7, 7}, {24, 3, 3}};
    for (const auto &c : cases) {
        // Offset 14 is the low byte of the info header's bit count and offset 32 that of its
        // colour-used field, both little-endian.
        info[14] = (uint8_t)c.bits;
        info[15] = 0;
        info[32] = (uint8_t)c.used;
        EXPECT_EQ(SetupDibColorCount(info), c.count) << c.bits << " " << c.used;
    }
    // A core header: bit count at its own place; bytes that would be an
    // info header's colour-used field do not count.
    uint8_t core[40] = {12, 0, 0, 0, 4, 0, 4, 0, 1, 0, 4, 0};
    core[32] = 9;
    // Bit count 4 at offset 10 gives 16 colours; a reader that took the header for an info header
    // would return the 9.
    EXPECT_EQ(SetupDibColorCount(core), 16u);

    SetupDibHeader h = {};
    h.biWidth = 10;
    h.biHeight = 3;
    h.biBitCount = 4;
    uint8_t pixels[24];
    // Rows of 8 bytes, bottom-up: y 0 is the last row.
    EXPECT_EQ(SetupDibPixelAddress(&h, pixels, 0, 0), pixels + 16);
    // Row 2 of 3 is the bottom row and so comes first in memory; at 4 bits pixel 9 is in byte 9 /
    // 2 = 4.
    EXPECT_EQ(SetupDibPixelAddress(&h, pixels, 9, 2), pixels + 4);
    h.biBitCount = 1;
    // At 1 bit the rows shrink to 4 bytes: row 1 starts at 4, and pixel 9 is in byte 9 / 8 = 1 of
    // it.
    EXPECT_EQ(SetupDibPixelAddress(&h, pixels, 9, 1), pixels + 4 + 1);
}

}  // namespace
