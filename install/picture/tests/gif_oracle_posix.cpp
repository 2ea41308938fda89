// Every fixture made by gifsicle and ImageMagick, and an encoder's stream
// with a deferred clear code, decoded frame by frame against giflib; and
// the player's drawing of each fixture against composition worked out from
// giflib's frames.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>

#include "gif_builder.h"
#include "gif_internal.h"
#include "gif_oracle_test_util.h"
#include "picture_test_host.h"

using giftest::Bytes;
using picturetest::pixelsOf;
using picturetest::rec;
using picturetest::RecordingHost;

namespace {

Bytes readFile(const std::filesystem::path &p) {
    Bytes b;
    FILE *f = fopen(p.string().c_str(), "rb");
    // A file that cannot be opened gives empty data, which giflib then refuses, so the caller's
    // check of ok reports it.
    if (f == nullptr) return b;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    return b;
}

std::vector<std::filesystem::path> fixtures() {
    std::vector<std::filesystem::path> v;
    for (const auto &e : std::filesystem::directory_iterator(KZ_SOURCE_DIR "/tests/fixtures")) {
        if (e.path().extension() == ".gif") v.push_back(e.path());
    }
    // Directory order is unspecified; sorting keeps the order of the fixtures the same from run to
    // run.
    std::sort(v.begin(), v.end());
    return v;
}

// Each image of the data through the decoder's own steps, without the
// player's composition: the colour indices of every frame.
std::vector<std::vector<uint32_t>> decodeFrames(const Bytes &bytes) {
    std::vector<std::vector<uint32_t>> frames;
    GifCursor cur = {bytes.data(), bytes.size(), 0};
    GifScreen screen;
    // Lives outside the loop and is handed to each image in turn, so what one image leaves in it
    // is what the next one starts from.
    GifColorTable table = {};
    if (!gifReadHeader(&cur, &screen, &table)) return frames;
    for (;;) {
        uint8_t kind, label;
        // The trailer, the end of the data and each failure below all return the frames gathered
        // so far. An early stop therefore shows up as a frame count that differs from giflib's.
        if (!gifCursorByte(&cur, &kind) || kind == 0x3B) return frames;
        if (kind == 0x21) {
            // The label is read but not looked at: each extension is a label and then sub-blocks,
            // so one skip serves all kinds.
            if (!gifCursorByte(&cur, &label) || !gifSkipSubBlocks(&cur)) return frames;
            continue;
        }
        GifDescriptor desc;
        uint32_t depth;
        SetupDib frame;
        // The order matters, and || keeps it: the local table follows the descriptor in the data,
        // and creating the frame needs the table and the depth that reading it gives. The cursor
        // is then at the image data.
        if (kind != 0x2C || !gifReadImageDesc(&cur, &desc) || !gifReadLocalTable(&cur, &desc, &table, &depth) ||
            !gifFrameCreate(&frame, &desc, &table, depth)) {
            return frames;
        }
        const int ok = gifDecodeImage(&cur, &desc, &frame, nullptr);
        if (ok) frames.push_back(pixelsOf(&frame));
        // The pixels have been copied by now; the frame is freed before ok is tested so that a
        // failed decode does not leak it.
        dibFree(&frame);
        if (!ok) return frames;
    }
}

// Bits per pixel for a table of this many entries: 4 entries give 4, 17 give 8, and no table gives
// 8 as well.
uint32_t depthOf(int entries) {
    return entries == 0 ? 8 : entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
}

TEST(GifOracle, EveryFixtureDecodesFrameByFrameAsGiflib) {
    RecordingHost host;
    const auto files = fixtures();
    // Without this a missing set of fixtures would leave the loop empty and the test would pass.
    ASSERT_GE(files.size(), 10u);
    for (const auto &path : files) {
        SCOPED_TRACE(path.filename().string());
        const Bytes bytes = readFile(path);
        const giforacle::Gif expected = giforacle::decode(bytes);
        ASSERT_TRUE(expected.ok);
        const auto frames = decodeFrames(bytes);
        // Must hold before the loop below, which indexes giflib's frames by the same i.
        ASSERT_EQ(frames.size(), expected.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], expected.frames[i].indices) << "frame " << i;
        // The still decoder shows the first image.
        ASSERT_EQ(SetupGifDecodeStill(bytes.data(), bytes.size()), 1);
        EXPECT_EQ(pixelsOf(&SetupPicture), expected.frames[0].indices);
    }
}

TEST(GifOracle, DeferredClearCodeStreamDecodesAsGiflib) {
    RecordingHost host;
    Bytes pixels;
    uint32_t s = 99;
    for (int i = 0; i < 160 * 120; ++i) {
        s = s * 1664525u + 1013904223u;
        // Runs of noise and of a few colours, so that the full table keeps
        // giving both literals and long strings.
        pixels.push_back((uint8_t)((i / 4000) % 2 ? (s >> 24) : (s >> 28)));
    }
    giftest::Builder b;
    b.header(160, 120).descriptor(0, 0, 160, 120).data(8, giftest::packCodes(giftest::lzwCodes(pixels, 8, true)));
    b.trailer();
    const giforacle::Gif expected = giforacle::decode(b.out);
    ASSERT_TRUE(expected.ok);
    ASSERT_EQ(expected.frames.size(), 1u);
    // Checks giflib against the source pixels first, so a fault in the test's own encoder is not
    // blamed on the decoder.
    EXPECT_EQ(expected.frames[0].indices, std::vector<uint32_t>(pixels.begin(), pixels.end()));
    ASSERT_EQ(SetupGifDecodeStill(b.out.data(), b.out.size()), 1);
    EXPECT_EQ(pixelsOf(&SetupPicture), expected.frames[0].indices);
}

// The composed picture and each drawn frame, worked out from giflib's
// frames as the player composes them.
TEST(GifOracle, PlayerDrawsEachFixtureAsComposedFromGiflibFrames) {
    const SetupWindow window = (SetupWindow)0x42;
    for (const auto &path : fixtures()) {
        SCOPED_TRACE(path.filename().string());
        RecordingHost host;
        std::vector<uint8_t> bytes = readFile(path);
        const giforacle::Gif g = giforacle::decode(bytes);
        ASSERT_TRUE(g.ok);
        SetupGifData data = {bytes.data(), bytes.size(), 0, 0};
        // Gives each fixture the same blank picture to start from.
        SetupPictureReset();
        ASSERT_EQ(SetupGifPlay(&data, 1, SETUP_GIF_TIMER, window, 7, 9), 1);
        const giforacle::Frame &f0 = g.frames[0];
        // This model of the player keeps the composed picture and, in saved, the picture as it was
        // before the latest frame was drawn. Before the first frame that is all zeros.
        std::vector<uint32_t> picture = f0.indices, saved(picture.size(), 0);
        EXPECT_EQ(pixelsOf(&SetupPicture), picture);
        // The first frame's size, not the logical screen's, bounds the composed picture.
        const int w = f0.width, h = f0.height;
        int lastDisposal = f0.disposal, transparent = f0.transparent;
        int entries = f0.localEntries != 0 ? f0.localEntries : g.globalEntries;
        const uint32_t pictureDepth = depthOf(entries);
        const size_t n = g.frames.size();
        // Runs t from 1 to 2n, so each frame is drawn twice and the wrap to frame 0 is crossed
        // twice. With 3 frames the order is 1, 2, 0, 1, 2, 0.
        for (size_t t = 1; t < 2 * n + 1; ++t) {
            SCOPED_TRACE(t);
            const giforacle::Frame &f = g.frames[t % n];
            // A local table stays in force for later frames that have none of their own, also
            // across the wrap. The transparent index likewise lasts until the next control block.
            if (f.localEntries != 0) entries = f.localEntries;
            if (f.hasControl) transparent = f.transparent;
            // Cleared before the step so that the counts and last calls below belong to this frame
            // alone.
            rec().calls.clear();
            const int ok = SetupGifPlay(&data, 0, SETUP_GIF_TIMER, window, 7, 9);
            // The picture's depth is fixed by the first frame. A table that needs another depth
            // makes the step fail, and this fixture ends there.
            if (depthOf(entries) != pictureDepth) {
                EXPECT_EQ(ok, 0);
                break;
            }
            ASSERT_EQ(ok, 1);
            // Disposal 3 takes back the previous frame, and must do so before saved is overwritten
            // for this one.
            if (lastDisposal == 3) picture = saved;
            saved = picture;
            std::vector<uint32_t> drawn;
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    uint32_t v = f.indices[(size_t)y * (size_t)f.width + (size_t)x];
                    const int px = f.left + x, py = f.top + y;
                    const bool inside = px < w && py < h;
                    // A transparent pixel is drawn with what the picture holds beneath it. Outside
                    // the picture there is nothing beneath, so the index itself is drawn and not
                    // stored.
                    if (transparent >= 0 && v == (uint32_t)transparent && inside) v = picture[(size_t)py * w + px];
                    if (inside) picture[(size_t)py * w + px] = v;
                    drawn.push_back(v);
                }
            }
            const picturetest::DrawCall *d = host.last("draw");
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->x, 7 + f.left);
            EXPECT_EQ(d->y, 9 + f.top);
            EXPECT_EQ(d->pixels, drawn);
            EXPECT_EQ(pixelsOf(&SetupPicture), picture);
            // Disposal 2 of the previous frame shows as one fill on the window; the composed
            // picture keeps its pixels.
            EXPECT_EQ(host.count("fill"), lastDisposal == 2 ? 1 : 0);
            const uint32_t delay = f.hasControl ? (uint32_t)f.delay : 0;
            // Delays are in hundredths of a second and the timer takes milliseconds. Delays 0 and
            // 1 are replaced by 10, giving 100 ms, while a delay of 5 gives 50 ms.
            EXPECT_EQ(host.last("set")->value, (delay < 2 ? 10 : delay) * 10);
            // Unlike the transparent index, disposal does not carry over: a frame without a
            // control block counts as 0.
            lastDisposal = f.hasControl ? f.disposal : 0;
        }
    }
}

}  // namespace
