// Texture chain bookkeeping and its listing, over stand-in surfaces.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "coretest.h"
#include "d3dchain.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;
using kztest::FailingMemoryScope;

// Stand-in surfaces: each has a size (or none that can be read) and the
// level below it. Addresses of the records serve as the surfaces.
struct FakeSurface {
    RwInt32 width, height;
    bool readable;
    // Null on the last level, which ends a walk down the chain. The pointer owns nothing; it
    // refers to a record held by the test.
    FakeSurface *below;
};

IDirectDrawSurface4 *asSurface(FakeSurface *s) { return (IDirectDrawSurface4 *)s; }
FakeSurface *asFake(IDirectDrawSurface4 *s) { return (FakeSurface *)s; }

// Goes up for a level fakeNext hands out and down in fakeRelease, so zero after a listing means
// the two calls were balanced.
long references = 0;  // handed out by nextLevel and not yet released

RwBool fakeSize(IDirectDrawSurface4 *surface, RwInt32 *width, RwInt32 *height) {
    FakeSurface *s = asFake(surface);
    // The outputs stay unwritten here, so a caller has to check the result before using them.
    if (!s->readable) return FALSE;
    *width = s->width;
    *height = s->height;
    return TRUE;
}

IDirectDrawSurface4 *fakeNext(IDirectDrawSurface4 *surface) {
    FakeSurface *below = asFake(surface)->below;
    // The end of a chain is a null level, which gives the caller nothing to release, so it is not
    // counted.
    if (below != nullptr) ++references;
    return asSurface(below);
}

void fakeRelease(IDirectDrawSurface4 *) { --references; }

const RwD3DSurfaceReader fakeReader = {fakeSize, fakeNext, fakeRelease};

// A full mip-map chain of a square texture of side `side`.
std::vector<FakeSurface> mipChain(RwInt32 side) {
    // Halving stops once the side reaches zero, so a side of 256 gives nine levels, from 256 down
    // to 1.
    std::vector<FakeSurface> levels;
    for (RwInt32 s = side; s >= 1; s /= 2) levels.push_back({s, s, true, nullptr});
    // Linking waits until all levels are in the vector, because push_back can move the elements
    // and leave earlier pointers dangling. Returning the vector keeps its storage, so the links
    // stay good for the caller.
    for (size_t i = 0; i + 1 < levels.size(); ++i) levels[i].below = &levels[i + 1];
    return levels;
}

class TexChainTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        _rwD3DTexCacheOpen();
    }
    void TearDown() override {
        // One release per record is enough to empty the chain: it removes duplicates too, and does
        // nothing for a record that is not chained. This runs before the base class is torn down.
        for (RwD3DRasterExt &ext : exts_) _rwD3DChainRelease(&ext);
        EXPECT_EQ(_rwD3DChainFirst(), nullptr);
        CoreTest::TearDown();
    }
    // Each call rewrites the record's surface, so Ext(0) without a second argument resets it to
    // null. The returned address is stable and can be compared with chain entries.
    RwD3DRasterExt *Ext(int i, FakeSurface *surface = nullptr) {
        exts_[i].ddSurface = asSurface(surface);
        return &exts_[i];
    }
    std::vector<RwD3DRasterExt *> Chained() const {
        std::vector<RwD3DRasterExt *> chained;
        for (RwD3DTexChainEntry *e = _rwD3DChainFirst(); e != nullptr; e = e->next) {
            chained.push_back(e->rasExt);
        }
        return chained;
    }
    // The MESSAGE texts of a listing, each without its position prefix.
    static std::vector<std::string> Listing(const DebugCapture &capture) {
        std::vector<std::string> lines;
        for (const kztest::CapturedMessage &m : capture.Messages()) {
            if (m.type != rwDEBUGMESSAGE) continue;
            const std::string marker = "_rwD3DPrintChainWith: ";
            size_t at = m.text.find(marker);
            // A message without the marker is kept whole, so an unexpected text shows up in the
            // comparison instead of vanishing.
            lines.push_back(at == std::string::npos ? m.text : m.text.substr(at + marker.size()));
        }
        return lines;
    }
    RwD3DRasterExt exts_[4] = {};
};

TEST_F(TexChainTest, DuplicateIsReportedAndChainedAgainAndReleaseRemovesBoth) {
    DebugCapture capture;
    _rwD3DChainAppend(Ext(0));
    _rwD3DChainAppend(Ext(1));
    _rwD3DChainAppend(Ext(0));
    EXPECT_EQ(capture.Count(rwDEBUGMESSAGE), 1u);
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Attempting to add a chain tex already present\n"));
    EXPECT_EQ(Chained(), (std::vector<RwD3DRasterExt *>{Ext(0), Ext(1), Ext(0)}));

    _rwD3DChainAppend(Ext(2));
    // The chain is 0, 1, 0, 2 at this point, and a single release takes out both entries for
    // record 0 while the others keep their order.
    _rwD3DChainRelease(Ext(0));
    EXPECT_EQ(Chained(), (std::vector<RwD3DRasterExt *>{Ext(1), Ext(2)}));
    _rwD3DChainRelease(Ext(3));  // not chained: nothing changes
    EXPECT_EQ(Chained(), (std::vector<RwD3DRasterExt *>{Ext(1), Ext(2)}));
}

TEST_F(TexChainTest, EntryKeepsTheSurfaceItWasAddedWith) {
    FakeSurface first = {8, 8, true, nullptr};
    FakeSurface later = {16, 16, true, nullptr};
    _rwD3DChainAppend(Ext(0, &first));
    // Changes the record after it was chained; the entry must still hold the first surface.
    Ext(0, &later);
    EXPECT_EQ(_rwD3DChainFirst()->ddSurface, asSurface(&first));
}

TEST_F(TexChainTest, FailedEntryLeavesTheRasterUnchained) {
    std::string output;
    // A lambda that converts to a plain function pointer cannot capture locals, so the output
    // string is reached through a static pointer.
    static std::string *sink;
    sink = &output;
    RwD3DDebugOutputFn previous = _rwD3DSetDebugOutput([](const RwChar *text) { *sink += text; });
    {
        // Makes the first allocation inside this block fail, which is the one for the chain entry.
        FailingMemoryScope failing(1);
        _rwD3DChainAppend(Ext(0));
    }
    _rwD3DSetDebugOutput(previous);
    EXPECT_EQ(output, "Failed to allocate tex chain element\n");
    EXPECT_TRUE(Chained().empty());
}

TEST_F(TexChainTest, EmptyListingPrintsZeroCounts) {
    DebugCapture capture;
    _rwD3DPrintChainWith(&fakeReader);
    EXPECT_EQ(Listing(capture), (std::vector<std::string>{"Total pixel count 0 (approx 0k)",
                                                          "Toplevel pixel count 0 (approx 0k)\n"}));
}

TEST_F(TexChainTest, ListingCountsMipLevelsAndSkipsUnreadableSurfaces) {
    // The chain stores pointers into this vector, so it has to stay alive and unresized until the
    // listing is done.
    std::vector<FakeSurface> mip = mipChain(256);
    FakeSurface plain = {64, 32, true, nullptr};
    FakeSurface unreadable = {1024, 1024, false, nullptr};
    _rwD3DChainAppend(Ext(0, &mip[0]));
    _rwD3DChainAppend(Ext(1, &unreadable));
    _rwD3DChainAppend(Ext(2, &plain));

    DebugCapture capture;
    // The top levels alone are 65536 + 2048 = 67584 pixels. The figures in k match two bytes a
    // pixel, rounded down: 89429 * 2 / 1024 gives 174 and 67584 * 2 / 1024 gives 132. The
    // unreadable surface adds neither a line nor pixels.
    _rwD3DPrintChainWith(&fakeReader);
    // 256x256 with its levels is 87381 pixels; with 64x32, 89429.
    EXPECT_EQ(Listing(capture),
              (std::vector<std::string>{"Mipmap 256x256", "64x32",
                                        "Total pixel count 89429 (approx 174k)",
                                        "Toplevel pixel count 67584 (approx 132k)\n"}));
    EXPECT_EQ(references, 0) << "every level handed out is released";
}

}  // namespace
