// The animation player, its drawing recorded: frame order and timing,
// transparency, disposal, the restart, failures, and composition that
// stays inside the picture.
#include <gtest/gtest.h>

#include "gif_builder.h"
#include "picture_test_host.h"
#include "setup_picture.h"

using giftest::Builder;
using giftest::Bytes;
using picturetest::DrawCall;
using picturetest::pixelsOf;
using picturetest::rec;
using picturetest::RecordingHost;

namespace {

// The recording host's functions take the window without reading it, so a made-up handle is enough
// to call the player.
SetupWindow const kWindow = (SetupWindow)0x1234;

// One GIF under test with the bytes it is made of. gif points into bytes, so a copied Player would
// still refer to the original's buffer; build each one in place and keep it alive while its
// animation runs.
struct Player {
    std::vector<uint8_t> bytes;
    SetupGifData gif;
    explicit Player(const Bytes &data, uint32_t style = 0, uint32_t color = 0x00332211) : bytes(data) {
        // Asks for a buffer no larger than the data, so that a read beyond the GIF also leaves the
        // allocation and a memory checker can notice it.
        bytes.shrink_to_fit();
        // Must follow the trimming, which may move the bytes and leave an earlier pointer
        // dangling.
        gif = {bytes.data(), bytes.size(), style, color};
    }
    // Plays from the first frame over a blank picture. The record is cleared after the reset, so
    // it holds only what the player itself did. The picture is placed at 100, 50, which is added
    // to each frame's own offset in the expected positions.
    int start() {
        SetupPictureReset();
        rec().calls.clear();
        return SetupGifPlay(&gif, 1, SETUP_GIF_TIMER, kWindow, 100, 50);
    }
    // Goes on to the next frame, as the window's timer would. Clearing the record first makes each
    // check see one call only, but it also invalidates pointers that find returned earlier.
    int tick() {
        rec().calls.clear();
        return SetupGifPlay(&gif, 0, SETUP_GIF_TIMER, kWindow, 100, 50);
    }
};

// Gives the first recorded call of that kind, or null. The pointer leads into the recorder's
// vector, so use it before another call is recorded or the record is cleared.
const DrawCall *find(const char *what) {
    for (const DrawCall &c : rec().calls) {
        if (c.what == what) return &c;
    }
    return nullptr;
}

// The timer period the call set, or -1 when it set none.
long timerSet() {
    const DrawCall *c = find("set");
    return c != nullptr ? (long)c->value : -1;
}

Bytes fill(size_t n, uint8_t v) { return Bytes(n, v); }

TEST(GifPlayer, StartMakesTheFirstFrameThePictureAndTicksDrawTheNext) {
    RecordingHost host;
    Builder b;
    b.header(4, 2).loop().control(0, false, 7, 0).image(0, 0, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    b.control(0, false, 0, 0).image(1, 1, 2, 1, {9, 9}).trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    // The timer is stopped before anything else happens, and started again only at a successful
    // end; a call that fails in between therefore leaves the animation stopped.
    EXPECT_EQ(rec().calls.front().what, "kill");
    EXPECT_EQ(rec().calls.front().value, (uint32_t)SETUP_GIF_TIMER);
    // A start composes the picture but does not draw it in the window: that is left to the caller,
    // which finds the pixels in SetupPicture.
    EXPECT_EQ(find("draw"), nullptr);
    EXPECT_NE(find("palette"), nullptr);
    // GIF delays count hundredths of a second and the timer milliseconds, so the delay of 7
    // becomes 70.
    EXPECT_EQ(timerSet(), 70);
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    ASSERT_EQ(p.tick(), 1);
    EXPECT_EQ(rec().calls.front().what, "kill");
    const DrawCall *draw = find("draw");
    ASSERT_NE(draw, nullptr);
    // The frame's offset of 1, 1 added to the picture's place of 100, 50.
    EXPECT_EQ(draw->x, 101);
    EXPECT_EQ(draw->y, 51);
    EXPECT_EQ(draw->pixels, (std::vector<uint32_t>{9, 9}));
    // A delay of 0 is shown a tenth of a second.
    EXPECT_EQ(timerSet(), 100);
    // The 2 x 1 frame at column 1 of row 1 replaces only the sixth and seventh pixels, 6 and 7,
    // and the rest of the first frame stays.
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{1, 2, 3, 4, 5, 9, 9, 8}));
}

TEST(GifPlayer, FrameWithoutControlKeepsDelayAndTransparencyWithDisposalNone) {
    RecordingHost host;
    Builder b;
    // Disposal 2, transparent index 5 and a delay of 4 for the first frame. The two frames after
    // it have no control extension and show which of these values carry over.
    b.header(3, 1).loop().control(2, true, 4, 5).image(0, 0, 3, 1, {5, 1, 2});
    b.image(0, 0, 3, 1, {3, 5, 4});
    b.image(0, 0, 3, 1, {6, 6, 6}).trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    // The first frame shows the transparent index in its own colour.
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{5, 1, 2}));
    ASSERT_EQ(p.tick(), 1);
    // Disposal 2 of the first frame fills its rectangle.
    EXPECT_NE(find("fill"), nullptr);
    // Index 5 is still transparent, so the middle pixel shows the picture's 1. It is there
    // although disposal 2 has run, because the fill goes to the window and leaves the picture's
    // pixels alone.
    EXPECT_EQ(find("draw")->pixels, (std::vector<uint32_t>{3, 1, 4}));
    EXPECT_EQ(timerSet(), 40);
    ASSERT_EQ(p.tick(), 1);
    // The second frame had no control extension: disposal 0, no fill.
    EXPECT_EQ(find("fill"), nullptr);
    EXPECT_EQ(timerSet(), 40);
}

TEST(GifPlayer, TransparentPixelsShowThePictureAndFollowItsPlace) {
    RecordingHost host;
    Builder b;
    b.header(4, 3).loop().control(0, true, 1, 0).image(0, 0, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    b.control(0, true, 1, 0).image(1, 1, 2, 2, {0, 20, 21, 0}).trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    ASSERT_EQ(p.tick(), 1);
    // The frame covers 6, 7 in the second row and 10, 11 in the third. Its first and last pixels
    // are transparent and take 6 and 11; the bitmap drawn is already composed, with no holes left
    // for the window to fill.
    EXPECT_EQ(find("draw")->pixels, (std::vector<uint32_t>{6, 20, 21, 11}));
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 20, 8, 9, 21, 11, 12}));
}

TEST(GifPlayer, DisposalTwoFillsWithTheBackgroundColour) {
    // Table field n stands for 2^(n+1) entries: 7 gives 256 and 1 gives 4, so index 4 is just past
    // the end of the latter, and -1 leaves the table out. Without a usable entry, style 0 falls
    // back to the Player's colour 0x00332211 and the other styles to 0.
    const struct {
        const char *name;
        int tableField;
        uint8_t backgroundIndex;
        uint32_t style;
        uint32_t expected;
    } cases[] = {
        // Ramp entry i is (i, 2i, 3i): COLORREF 0x00BBGGRR.
        {"table entry", 7, 10, 0, 0x1E140A},
        {"table entry under another style", 7, 10, 1, 0x1E140A},
        {"index beyond the table, style 0", 1, 4, 0, 0x00332211},
        {"index beyond the table, other style", 1, 4, 2, 0},
        {"no global table, style 0", -1, 0, 0, 0x00332211},
        {"no global table, other style", -1, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        // Both frames bring their own four colours, so they decode at the same depth in every row,
        // including those without a global table.
        const Bytes local = giftest::rampTable(1);
        Builder b;
        b.header(6, 5, c.tableField, c.backgroundIndex).loop().control(2, false, 1, 0);
        b.image(2, 1, 3, 2, fill(6, 1), 2, 0x81, local).control(0, false, 1, 0);
        b.image(0, 0, 1, 1, {2}, 2, 0x81, local).trailer();
        Player p(b.out, c.style);
        ASSERT_EQ(p.start(), 1);
        ASSERT_EQ(p.tick(), 1);
        const DrawCall *f = find("fill");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->value, c.expected);
        // The first frame's rectangle moved by the picture position.
        EXPECT_EQ(f->x, 102);
        EXPECT_EQ(f->y, 51);
        EXPECT_EQ(f->w, 3);
        EXPECT_EQ(f->h, 2);
        // The fill comes before the new frame is drawn.
        EXPECT_LT(f - rec().calls.data(), find("draw") - rec().calls.data());
    }
}

TEST(GifPlayer, DisposalThreeRestoresTheSavedCopy) {
    RecordingHost host;
    Builder b;
    // Disposal 3 takes effect when the next frame arrives, so the first frame is still seen whole
    // after the start.
    b.header(3, 1).loop().control(3, false, 1, 0).image(0, 0, 3, 1, {1, 2, 3});
    b.control(3, true, 1, 9).image(1, 0, 1, 1, {7});
    b.control(0, true, 1, 9).image(0, 0, 3, 1, {9, 9, 9}).trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    // Restoring after the first frame brings back the saved copy's start:
    // the blank picture's zeros.
    ASSERT_EQ(p.tick(), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{0, 7, 0}));
    ASSERT_EQ(p.tick(), 1);
    // The last frame is entirely transparent, so it shows just what the restore left: the 7 is
    // gone and the blank zeros are back.
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(find("draw")->pixels, (std::vector<uint32_t>{0, 0, 0}));
    // Restoring works on the picture and asks for no background fill.
    EXPECT_EQ(find("fill"), nullptr);
}

// After the last frame the next tick meets the trailer and, in the same call, shows the first
// frame again. The comment extension puts another block in front of the first control extension,
// where the restart must also work.
TEST(GifPlayer, TrailerSendsTheNextTickToTheRestart) {
    const struct {
        const char *name;
        bool comment;
    } cases[] = {{"restart at the control extension", false}, {"restart at the comment", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Builder b;
        b.header(2, 1).loop();
        if (c.comment) b.comment("first");
        b.control(0, false, 1, 0).image(0, 0, 2, 1, {1, 1});
        b.control(0, false, 2, 0).image(0, 0, 2, 1, {2, 2});
        b.control(0, false, 3, 0).image(0, 0, 2, 1, {3, 3}).trailer();
        Player p(b.out);
        ASSERT_EQ(p.start(), 1);
        std::vector<uint32_t> seen;
        std::vector<long> delays;
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(p.tick(), 1) << i;
            seen.push_back(find("draw")->pixels[0]);
            delays.push_back(timerSet());
        }
        // The start showed frame 1, so five ticks give 2, 3, then round to 1, 2, 3.
        EXPECT_EQ(seen, (std::vector<uint32_t>{2, 3, 1, 2, 3}));
        // The first frame's delay of 1 comes out as 100 ms, not 10, while delays of 2 and 3 are
        // taken as they are.
        EXPECT_EQ(delays, (std::vector<long>{20, 30, 100, 20, 30}));
    }
}

// The period is the larger of the delay and four times the cost. At delay 10, a cost of 20 ms
// needs 80 and the delay's 100 wins, while 50 ms needs 200. Parts of a millisecond round up: 4 x
// 5001 microseconds is 20.004 ms, hence 21.
TEST(GifPlayer, TimerPeriodFollowsTheDelayWithShortDelaysSlowedAndCostlyFramesPaced) {
    // Each reading of the host's clock moves it on by the cost, so a call
    // takes that long; its timer then waits at least four times as long.
    const struct {
        const char *name;
        uint32_t delay;
        uint64_t costMicroseconds;
        long period;
    } cases[] = {
        {"delay 0", 0, 0, 100},           {"delay 1", 1, 0, 100},
        {"delay 2", 2, 0, 20},            {"delay 50", 50, 0, 500},
        {"cheap frame", 10, 20000, 100},  {"costly frame", 10, 50000, 200},
        {"costly delay 0", 0, 100000, 400}, {"part of a millisecond", 2, 5001, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        // Set after the host is built, since its constructor replaces the whole recorder and would
        // clear the step.
        rec().clockStep = c.costMicroseconds;
        Builder b;
        b.header(2, 1).loop();
        b.control(0, false, c.delay, 0).image(0, 0, 2, 1, {1, 1});
        b.control(0, false, c.delay, 0).image(0, 0, 2, 1, {2, 2}).trailer();
        Player p(b.out);
        ASSERT_EQ(p.start(), 1);
        EXPECT_EQ(timerSet(), c.period);
        ASSERT_EQ(p.tick(), 1);
        EXPECT_EQ(timerSet(), c.period);
    }
}

// With a single frame each tick runs into the trailer and restarts at the same frame, which is
// drawn and timed anew.
TEST(GifPlayer, OneFrameAnimationRedrawsAtEveryTick) {
    RecordingHost host;
    Builder b;
    b.header(2, 2).loop().control(0, false, 25, 0).image(0, 0, 2, 2, {4, 3, 2, 1}).trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(p.tick(), 1);
        EXPECT_EQ(find("draw")->pixels, (std::vector<uint32_t>{4, 3, 2, 1}));
        EXPECT_EQ(timerSet(), 250);
    }
}

TEST(GifPlayer, CorruptLaterFrameStopsAndAStartBeginsAgain) {
    RecordingHost host;
    Builder b;
    b.header(2, 1).loop().control(0, false, 1, 0).image(0, 0, 2, 1, {1, 1});
    b.control(0, false, 1, 0).image(0, 0, 2, 1, {2, 2});
    // A clear code followed by the end code.
    b.control(0, false, 1, 0).descriptor(0, 0, 2, 1).data(8, giftest::packCodes({{256, 9}, {257, 9}}));
    b.trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    ASSERT_EQ(p.tick(), 1);
    // The third frame's codes hold no pixels. The tick fails before it draws or sets a timer, and
    // the picture keeps the second frame.
    EXPECT_EQ(p.tick(), 0);
    EXPECT_EQ(timerSet(), -1);
    EXPECT_EQ(find("draw"), nullptr);
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{2, 2}));
    // A failure is not final: a start needs nothing from the stopped run and plays from the first
    // frame again.
    ASSERT_EQ(p.start(), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{1, 1}));
    ASSERT_EQ(p.tick(), 1);
    EXPECT_EQ(find("draw")->pixels, (std::vector<uint32_t>{2, 2}));
}

TEST(GifPlayer, RefusedCallsSetNoTimer) {
    RecordingHost host;
    Builder good;
    // Ends right after the first frame, without a trailer, so that the bytes each case appends are
    // the first thing a tick reads. Table field 3 gives 16 colours and so a 4-bit picture.
    good.header(4, 4, 3).loop().control(0, false, 1, 0).image(0, 0, 4, 4, fill(16, 1));
    const struct {
        const char *name;
        Bytes later;
    } cases[] = {
        {"frame of width 0", Builder().descriptor(0, 0, 0, 2).data(2, giftest::packCodes({{4, 3}, {5, 3}})).out},
        {"frame of height 0", Builder().descriptor(0, 0, 2, 0).data(2, giftest::packCodes({{4, 3}, {5, 3}})).out},
        // A two-entry local table makes a 1-bit frame in a 4-bit picture.
        {"another colour depth", Builder().image(0, 0, 2, 2, {1, 0, 0, 1}, 2, 0x80, giftest::rampTable(0)).out},
        {"trailer after an extension", Builder().control(0, false, 1, 0).trailer().out},
        {"unknown block", Bytes{0x2B, 0, 0}},
        {"end of data", Bytes{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Player p(giftest::join(good.out, c.later));
        ASSERT_EQ(p.start(), 1);
        // Taken after the good start, to show that a refused tick leaves every pixel as it was.
        const std::vector<uint32_t> before = pixelsOf(&SetupPicture);
        EXPECT_EQ(p.tick(), 0);
        EXPECT_EQ(timerSet(), -1);
        EXPECT_EQ(find("draw"), nullptr);
        EXPECT_EQ(pixelsOf(&SetupPicture), before);
    }
    // A tick before any start, and a start on bad data.
    SetupPictureFree();
    // The data is good, but no picture has been started that a next frame could be composed on.
    Player p(good.out);
    EXPECT_EQ(p.tick(), 0);
    Player bad(Bytes{'G', 'I', 'F'});
    EXPECT_EQ(bad.start(), 0);
    // The start's reset put the blank picture, 16 pixels wide, in place, and the failed decode has
    // not replaced it.
    EXPECT_EQ(SetupPicture.info->header.biWidth, 16);
    EXPECT_EQ(timerSet(), -1);
}

TEST(GifPlayer, FramesBeyondThePictureAreClipped) {
    RecordingHost host;
    Builder b;
    // The picture takes its size from the first frame, 3 x 2, and not from the 4 x 4 screen in the
    // header; clipping goes by the former.
    b.header(4, 4).loop().control(0, true, 1, 0).image(0, 0, 3, 2, {1, 2, 3, 4, 5, 6});
    // Reaches 2 columns and a row beyond the 3 x 2 picture; transparent
    // pixels there keep their own index.
    b.control(0, true, 1, 0).image(1, 1, 4, 2, {7, 0, 8, 0, 0, 9, 0, 0});
    // Lies wholly outside the picture, with offsets near the top of their 16-bit range, so no
    // pixel of it may be stored.
    b.control(0, false, 1, 0).image(60000, 60000, 1, 1, {5}).trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    ASSERT_EQ(p.tick(), 1);
    // Only 7 and a transparent pixel of the second frame fall inside: 7 replaces the 5, and the 6
    // beside it stays.
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{1, 2, 3, 4, 7, 6}));
    // Clipping applies to the stored picture only. The window gets the full 4 x 2 frame, with 8
    // and 9 from beyond the edge.
    EXPECT_EQ(find("draw")->pixels, (std::vector<uint32_t>{7, 6, 8, 0, 0, 9, 0, 0}));
    ASSERT_EQ(p.tick(), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{1, 2, 3, 4, 7, 6}));
    // A frame that misses the picture is still handed to the window, at 60000 + 100.
    EXPECT_EQ(find("draw")->x, 60100);
}

TEST(GifPlayer, SavedCopyFollowsThePictureItIsCopiedFrom) {
    RecordingHost host;
    // The first start sizes the saved copy for a large picture; a second
    // GIF with a small picture must neither read nor write past either.
    Builder big;
    // Disposal 3 on the first frame makes the next tick restore from the saved copy, so a copy of
    // the wrong size would be used at once.
    big.header(64, 64).loop().control(3, false, 1, 0).image(0, 0, 64, 64, fill(64 * 64, 3));
    big.control(0, false, 1, 0).image(0, 0, 1, 1, {1}).trailer();
    Builder small;
    small.header(2, 2).loop().control(3, false, 1, 0).image(0, 0, 2, 2, {1, 2, 3, 4});
    small.control(0, false, 1, 0).image(0, 0, 1, 1, {9}).trailer();
    Player a(big.out), c(small.out);
    ASSERT_EQ(a.start(), 1);
    ASSERT_EQ(a.tick(), 1);
    // A repaint with the other GIF, without the blank picture in between.
    rec().calls.clear();
    // Calls the player directly because start() would put the blank picture in first and hide the
    // change from one size to the other.
    ASSERT_EQ(SetupGifPlay(&c.gif, 1, SETUP_GIF_TIMER, kWindow, 0, 0), 1);
    ASSERT_EQ(c.tick(), 1);
    // The 9 is the new frame; the three zeros come from the restored copy, where 2, 3 and 4 would
    // remain had nothing been restored.
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{9, 0, 0, 0}));
    // And back to the large one from the small picture.
    rec().calls.clear();
    ASSERT_EQ(SetupGifPlay(&a.gif, 1, SETUP_GIF_TIMER, kWindow, 0, 0), 1);
    ASSERT_EQ(a.tick(), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture)[0], 1u);
    // A zero and not the first frame's 3: the restore worked at the large size too.
    EXPECT_EQ(pixelsOf(&SetupPicture)[1], 0u);
}

TEST(GifPlayer, ImageDataLeftOverAfterTheLastRowIsPassedOver) {
    RecordingHost host;
    // The end code in a sub-block of its own after the image is complete.
    Builder b;
    b.header(2, 1).loop().control(0, false, 1, 0).descriptor(0, 0, 2, 1);
    // The image data is put together by hand: code size 8, one sub-block with a clear code and
    // both pixels, then a further two-byte sub-block and the 0 that ends the chain. The image is
    // complete after the first sub-block, so the tick finds the next frame only if the rest has
    // been skipped.
    b.out.push_back(8);
    const Bytes codes = giftest::packCodes({{256, 9}, {1, 9}, {2, 9}});
    b.out.push_back((uint8_t)codes.size());
    b.out.insert(b.out.end(), codes.begin(), codes.end());
    b.out.insert(b.out.end(), {2, 0x01, 0x02, 0});
    b.control(0, false, 1, 0).image(0, 0, 2, 1, {3, 4}).trailer();
    Player p(b.out);
    ASSERT_EQ(p.start(), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), (std::vector<uint32_t>{1, 2}));
    ASSERT_EQ(p.tick(), 1);
    EXPECT_EQ(find("draw")->pixels, (std::vector<uint32_t>{3, 4}));
}

TEST(GifPlayer, EveryAllocationFailureIsCleanAtStartAndTick) {
    Builder b;
    // Disposal 3 and a transparent index bring the saved copy and the composing of frames into the
    // run as well.
    b.header(5, 4, 3).loop().control(3, true, 1, 2).image(0, 0, 5, 4, fill(20, 1));
    b.control(0, true, 1, 2).image(1, 1, 2, 2, {2, 5, 6, 2}).trailer();
    bool startDone = false, tickDone = false;
    // Fails the first allocation, then the second and so on, each time with a fresh host whose
    // destructor reports leaked blocks. Low counts hit the start and higher ones the tick, until a
    // run gets through both; the limit of 20 ends the loop if that never happens, and the checks
    // below then fail.
    for (long n = 1; n < 20 && !(startDone && tickDone); ++n) {
        SCOPED_TRACE(n);
        RecordingHost host;
        Player p(b.out);
        // The reset comes before the count is zeroed, so that n counts the player's allocations
        // alone. start() would mix the two.
        SetupPictureReset();
        rec().allocations = 0;
        rec().failAt = n;
        const int started = SetupGifPlay(&p.gif, 1, SETUP_GIF_TIMER, kWindow, 0, 0);
        if (!started) {
            // A start that fails leaves the blank picture usable.
            EXPECT_EQ(SetupPicture.info->header.biWidth, 16);
            continue;
        }
        startDone = true;
        const int ticked = p.tick();
        if (ticked) tickDone = true;
        // Whether or not the tick failed, the started picture must still be there at its own
        // width.
        EXPECT_EQ(SetupPicture.info->header.biWidth, 5);
    }
    EXPECT_TRUE(startDone);
    EXPECT_TRUE(tickDone);
}

}  // namespace
