// Colours to pixel values and back, and the raster format an image gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coretest.h"
#include "d3dconvert.h"
#include "d3dmachine.h"
#include "d3dpixel.h"

namespace {

using kztest::CoreTest;

// Checks the driver's conversions between colours and pixel values, and the raster format and size
// it picks for an image. The conversions run from tables of cases without an engine; they depend
// on the display's format code, a global that a small guard sets for one test, because format 0
// stands for it. The choice tests need an engine and a format list, which the fixture fills, sorts
// by class and picks the preferred formats from before an image is judged. They also change the
// global texture caps, which the fixture puts back.
struct PixelColour {
    int r, g, b, a;
    bool operator==(const PixelColour &) const = default;
};

// Lets a failed comparison print the channels as numbers.
std::ostream &operator<<(std::ostream &out, const PixelColour &c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The casts are needed because braces do not accept an int narrowed to a byte.
RwRGBA pixelRgba(int r, int g, int b, int a) {
    return RwRGBA{(RwUInt8)r, (RwUInt8)g, (RwUInt8)b, (RwUInt8)a};
}

// Keeps the display's format code for one test.
class DisplayFormat {
public:
    explicit DisplayFormat(RwInt32 code) : saved_(d3dDisplayRasterFormat) {
        d3dDisplayRasterFormat = code;
    }
    // Restoring in the destructor also covers a test that returns early, and two guards in one
    // test undo their changes in reverse order.
    ~DisplayFormat() { d3dDisplayRasterFormat = saved_; }

private:
    RwInt32 saved_;
};

TEST(D3DPixel, ColourToPixel) {
    DisplayFormat display(0x200);
    // Worked for 200, 100, 50, 128 in 565: the channels shift down to 25, 25 and 6, and 25 << 11 |
    // 25 << 5 | 6 is 0xCB26. In 1555 green keeps five bits, 12, and alpha 128 sets the top bit,
    // giving 0xE586. In a format without alpha, 0 is the key pixel, so an opaque colour that comes
    // out as 0 is raised to 1; 7, 3, 7 shows that this happens after the truncation.
    struct Case {
        PixelColour colour;
        RwInt32 format;
        RwUInt32 pixel;
    } cases[] = {
        {{0, 0, 0, 255}, 0x200, 0x0001},
        {{0, 0, 0, 255}, 0x600, 0x000001},
        {{0, 0, 0, 255}, 0x100, 0x8000},
        {{0, 0, 0, 255}, 0x300, 0xF000},
        {{200, 100, 50, 128}, 0x100, 0xE586},
        {{200, 100, 50, 128}, 0x300, 0x8C63},
        {{200, 100, 50, 128}, 0x200, 0xCB26},
        {{200, 100, 50, 128}, 0x500, 0x80C86432},
        {{200, 100, 50, 128}, 0x600, 0xC86432},
        // Palette and mip-map flags do not change the conversion.
        {{200, 100, 50, 128}, 0xA200, 0xCB26},
        // The display's format (565 here) lifts black off the key too.
        {{0, 0, 0, 255}, 0x000, 0x0001},
        {{200, 100, 50, 128}, 0x000, 0xCB26},
        // Alpha 0 is the key pixel where there is no alpha channel...
        {{200, 100, 50, 0}, 0x200, 0},
        {{200, 100, 50, 0}, 0x600, 0},
        {{200, 100, 50, 0}, 0x000, 0},
        // ... and keeps its colour where there is one.
        {{200, 100, 50, 0}, 0x100, 0x6586},
        {{0, 0, 0, 0}, 0x300, 0},
        // Channels are truncated, never rounded.
        {{7, 3, 7, 255}, 0x200, 0x0001},
        {{255, 255, 255, 255}, 0x200, 0xFFFF},
    };
    for (const Case &c : cases) {
        RwRGBA colour = pixelRgba(c.colour.r, c.colour.g, c.colour.b, c.colour.a);
        // Filled beforehand so that a 16-bit result also has to clear the upper half.
        RwUInt32 pixel = 0xDEADBEEF;
        EXPECT_TRUE(_rwD3DRGBToPixel(&pixel, &colour, c.format)) << c.colour << std::hex << c.format;
        EXPECT_EQ(pixel, c.pixel) << c.colour << " in " << std::hex << c.format;
    }
}

TEST(D3DPixel, PixelToColour) {
    DisplayFormat display(0x600);
    // The bits a format drops come back as zeros, with no spreading to the full range: 100 went
    // into 1555 as 12 and returns as 96, and full white in 565 is 248, 252, 248. Without an alpha
    // channel the pixel 0 reads as transparent and other values as opaque.
    struct Case {
        RwUInt32 pixel;
        RwInt32 format;
        PixelColour colour;
    } cases[] = {
        {0xE586, 0x100, {200, 96, 48, 255}},
        {0x6586, 0x100, {200, 96, 48, 0}},
        {0xFFFF, 0x200, {248, 252, 248, 255}},
        {0x0000, 0x200, {0, 0, 0, 0}},
        {0x8C63, 0x300, {192, 96, 48, 128}},
        {0x80C86432, 0x500, {200, 100, 50, 128}},
        {0xC86432, 0x600, {200, 100, 50, 255}},
        {0, 0x600, {0, 0, 0, 0}},
        // The display's format (888 here).
        {0xC86432, 0x000, {200, 100, 50, 255}},
        {0, 0x000, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // Start values that no case expects, so a channel left unwritten shows up.
        RwRGBA colour = pixelRgba(1, 2, 3, 4);
        EXPECT_TRUE(_rwD3DPixelToRGB(&colour, (void *)&c.pixel, c.format)) << std::hex << c.pixel;
        EXPECT_EQ((PixelColour{colour.red, colour.green, colour.blue, colour.alpha}), c.colour)
            << std::hex << c.pixel << " in " << c.format;
    }
}

TEST(D3DPixel, FormatsOutsideTheTablesAreRefusedWithNothingWritten) {
    DisplayFormat display(0x200);
    // 0x2400 has the palette flag over 0x400: taking the flag off still leaves a code with no
    // conversion.
    for (RwInt32 format : {0x400, 0x700, 0x800, 0x900, 0xA00, 0xF00, 0x2400}) {
        RwRGBA colour = pixelRgba(200, 100, 50, 255);
        RwUInt32 pixel = 0xDEADBEEF;
        EXPECT_FALSE(_rwD3DRGBToPixel(&pixel, &colour, format)) << std::hex << format;
        EXPECT_EQ(pixel, 0xDEADBEEFu) << std::hex << format;
        RwRGBA back = pixelRgba(1, 2, 3, 4);
        EXPECT_FALSE(_rwD3DPixelToRGB(&back, &pixel, format)) << std::hex << format;
        // The start colour has to survive whole, so a refusal comes before the first channel is
        // written.
        EXPECT_EQ((PixelColour{back.red, back.green, back.blue, back.alpha}), (PixelColour{1, 2, 3, 4}));
    }
    // A display in a format of its own cannot stand for the default.
    DisplayFormat odd(0x900);
    RwRGBA colour = pixelRgba(200, 100, 50, 255);
    RwUInt32 pixel = 7;
    // Format 0 turns into the display's 0x900, which is refused like the same code given directly.
    EXPECT_FALSE(_rwD3DRGBToPixel(&pixel, &colour, 0));
    EXPECT_FALSE(_rwD3DPixelToRGB(&colour, &pixel, 0));
    EXPECT_EQ(pixel, 7u);
}

// The driver front's converter lifts opaque black to its colour-key
// thresholds; the standard function only keeps it off 0. Both on purpose.
TEST(D3DPixel, TheTwoConvertersTreatBlackDifferently) {
    const RwD3DPixelFormat format565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    // Sets the pixel layout that D3DConvertPixel works with, so it has to come first.
    D3DSetUpForDepthConversion(&format565);
    // 0x0841 is 1 << 11 | 2 << 5 | 1, a step of 8 in each of the three channels, where the
    // standard function raises only blue.
    EXPECT_EQ(D3DConvertPixel(0, 0, 0, 255), 0x0841u);
    RwRGBA black = pixelRgba(0, 0, 0, 255);
    RwUInt32 pixel = 0;
    ASSERT_TRUE(_rwD3DRGBToPixel(&pixel, &black, 0x200));
    EXPECT_EQ(pixel, 0x0001u);
}

TEST(D3DPixel, PowerOfTwoRoundsDown) {
    // Zero and negative sizes give 0, an exact power stays as it is, and the largest positive
    // value gives 0x40000000, where doubling past it would overflow.
    const RwInt32 cases[][2] = {{0, 0}, {-5, 0}, {1, 1}, {2, 2}, {3, 2}, {300, 256}, {256, 256},
                                {0x7FFFFFFF, 0x40000000}};
    for (const auto &c : cases) EXPECT_EQ(_rwD3DRoundDownToPowerOfTwo(c[0]), c[1]) << c[0];
}

// The format choice runs on a fake device: 565, 1555, 4444 and 8-bit
// palettised textures, with alpha blending and colour keys, so that each
// class of image has its own preferred format.
class D3DFormatChoiceTest : public CoreTest {
protected:
    // The order matters: the list needs a running core, a node is classified by the code it was
    // just given, and the preferred formats are chosen once all four nodes are in.
    void SetUp() override {
        CoreTest::SetUp();
        ASSERT_TRUE(_rwD3DTextureFormatsOpen());
        for (RwInt32 code : {0x200, 0x100, 0x300, 0x2600}) {
            RwD3DTextureFormat *node = newFormatinList();
            ASSERT_NE(node, nullptr);
            node->code = code;
            _rwD3DTextureFormatClassify(node);
        }
        ASSERT_TRUE(_rwD3DChoosePreferredFormats(TRUE, TRUE));
        savedCaps_ = d3dTextureCaps;
        // Sides from 1 to 256 with mip-map filtering; tests change single caps from here.
        d3dTextureCaps = RwD3DTextureCaps{0, rwD3DPTFILTERCAPSMIPMAPS, 1, 1, 256, 256};
    }
    // Runs backwards through SetUp, closing the format list while the core is still up.
    void TearDown() override {
        d3dTextureCaps = savedCaps_;
        _rwD3DTextureFormatsClose();
        CoreTest::TearDown();
    }

    // A 32-bit image of the given alphas, one row.
    RwImage TrueColour(std::vector<RwRGBA> &pixels) {
        // The image only points at the caller's pixels, so the vector has to stay alive and
        // unchanged in size while the image is in use.
        return RwImage{0, (RwInt32)pixels.size(), 1, 32, (RwInt32)(4 * pixels.size()),
                       (RwUInt8 *)pixels.data(), nullptr, 0};
    }
    RwD3DTextureCaps savedCaps_;
};

TEST_F(D3DFormatChoiceTest, TransparencyChoosesTheFormat) {
    const RwInt32 translucent = d3dFormatSlots.trueColour[rwD3DTRANSLUCENT]->code;
    const RwInt32 masked = d3dFormatSlots.trueColour[rwD3DMASKED]->code;
    const RwInt32 opaque = d3dFormatSlots.trueColour[rwD3DOPAQUE]->code;
    // The three codes have to differ, or the cases below could not tell one class from another.
    ASSERT_EQ(translucent, 0x300);
    ASSERT_EQ(masked, 0x100);
    ASSERT_EQ(opaque, 0x200);
    // In a 32-bit image a single alpha from 16 to 254 makes it translucent, tested at both ends.
    // An alpha of 15 or less counts as a hole and needs only a mask; 255 alone is opaque.
    struct Case {
        const char *what;
        std::vector<int> alphas;
        RwInt32 code;
    } cases[] = {
        {"all opaque", {255, 255, 255}, opaque},
        {"255 and 0", {255, 0, 255, 0}, masked},
        {"alpha 15 is a mask", {255, 15}, masked},
        {"one alpha 16", {255, 0, 16, 255}, translucent},
        {"alpha 254", {254}, translucent},
    };
    for (const Case &c : cases) {
        std::vector<RwRGBA> pixels;
        for (int a : c.alphas) pixels.push_back(pixelRgba(10, 20, 30, a));
        RwImage image = TrueColour(pixels);
        RwRaster raster = {};
        ASSERT_TRUE(_rwD3DImageFindRasterFormat(&raster, &image, rwRASTERTYPETEXTURE)) << c.what;
        // The raster keeps the code without its low eight bits, so shifting it back up gives the
        // listed code.
        EXPECT_EQ((RwInt32)raster.cPixelFormat << 8, c.code) << c.what;
        EXPECT_EQ(raster.depth, 0) << c.what;
        EXPECT_EQ(raster.cType, rwRASTERTYPETEXTURE) << c.what;
    }
}

TEST_F(D3DFormatChoiceTest, PalettisedImagesJudgeOnlyTheEntriesTheyUse) {
    RwRGBA palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = pixelRgba(i, i, i, 0);  // unused: transparent
    palette[3] = pixelRgba(1, 2, 3, 240);
    palette[9] = pixelRgba(1, 2, 3, 255);
    // Only entries 3 and 9 are used. If the other 254, all with alpha 0, were judged too, the
    // image would not come out opaque.
    RwUInt8 indices[4] = {3, 9, 9, 3};
    RwImage image = {0, 2, 2, 8, 2, indices, palette, 0};
    RwRaster raster = {};
    ASSERT_TRUE(_rwD3DImageFindRasterFormat(&raster, &image, rwRASTERTYPETEXTURE));
    EXPECT_EQ((RwInt32)raster.cPixelFormat << 8, 0x2600);
    // One below the 240 that entry 3 still passes as opaque. Palettes are judged more loosely than
    // 32-bit images, where 254 is already translucent.
    palette[9].alpha = 239;
    ASSERT_TRUE(_rwD3DImageFindRasterFormat(&raster, &image, rwRASTERTYPETEXTURE));
    EXPECT_EQ((RwInt32)raster.cPixelFormat << 8,
              d3dFormatSlots.palettised[rwD3DTRANSLUCENT]->code);
}

TEST_F(D3DFormatChoiceTest, SizesFollowTheRenderersLimits) {
    std::vector<RwRGBA> pixels(300 * 200, pixelRgba(1, 2, 3, 255));
    RwImage image = {0, 300, 200, 32, 1200, (RwUInt8 *)pixels.data(), nullptr, 0};
    // The image is 300 x 200 and the limit 256. Mip-mapping, or the caps asking for powers of two,
    // rounds each side down to 256 x 128, and square-only then takes the smaller side for both.
    // Otherwise the width is only cut to the limit and 200 stays. Without mip-map filtering the
    // flag goes before the size is settled, so that case ends like the plain one.
    struct Case {
        const char *what;
        RwUInt32 textureCaps;
        RwUInt32 filterCaps;
        RwInt32 flags;
        RwInt32 width, height;
        RwUInt8 formatByte;
    } cases[] = {
        {"mip-mapped", 0, rwD3DPTFILTERCAPSMIPMAPS, 0x8000, 256, 128, 0x82},
        {"mip-mapped, square only", rwD3DPTEXTURECAPSSQUAREONLY, rwD3DPTFILTERCAPSMIPMAPS, 0x8000,
         128, 128, 0x82},
        {"plain", 0, rwD3DPTFILTERCAPSMIPMAPS, 0, 256, 200, 0x02},
        {"powers of two asked for", rwD3DPTEXTURECAPSPOW2, 0, 0, 256, 128, 0x02},
        {"no mip-map filtering drops the flag", 0, 0x3, 0x8000, 256, 200, 0x02},
    };
    for (const Case &c : cases) {
        // Only these two caps change from case to case; the size limits stay as SetUp left them.
        d3dTextureCaps.textureCaps = c.textureCaps;
        d3dTextureCaps.filterCaps = c.filterCaps;
        RwRaster raster = {};
        ASSERT_TRUE(_rwD3DImageFindRasterFormat(&raster, &image,
                                                rwRASTERTYPETEXTURE | rwRASTERNOPIXELS | c.flags))
            << c.what;
        EXPECT_EQ(raster.width, c.width) << c.what;
        EXPECT_EQ(raster.height, c.height) << c.what;
        EXPECT_EQ(raster.cPixelFormat, c.formatByte) << c.what;
        // The mip-map flag is not among the create flags; it shows only as 0x80 in the format
        // byte.
        EXPECT_EQ(raster.cCreateFlags, rwRASTERNOPIXELS) << c.what;
    }
    // A minimum lifts a small side.
    d3dTextureCaps = RwD3DTextureCaps{0, 0, 8, 8, 256, 256};
    // Both sides lie under the new minimum of 8, and the pixels are the first few of the same
    // vector.
    RwImage tiny = {0, 2, 3, 32, 8, (RwUInt8 *)pixels.data(), nullptr, 0};
    RwRaster raster = {};
    ASSERT_TRUE(_rwD3DImageFindRasterFormat(&raster, &tiny, rwRASTERTYPETEXTURE));
    EXPECT_EQ(raster.width, 8);
    EXPECT_EQ(raster.height, 8);
}

TEST_F(D3DFormatChoiceTest, OtherTypesGetNoFormat) {
    // Alpha 0 would choose a format with alpha for a texture, so an image judged for these types
    // would show in the format byte.
    std::vector<RwRGBA> pixels(4, pixelRgba(1, 2, 3, 0));
    RwImage image = TrueColour(pixels);
    for (RwInt32 type : {rwRASTERTYPEPLAIN, rwRASTERTYPEZBUFFER, rwRASTERTYPECAMERA}) {
        RwRaster raster = {};
        // Marks the byte to prove that it is left alone, while the depth set next to it has to be
        // reset to 0.
        raster.cPixelFormat = 0x77;
        raster.depth = 16;
        ASSERT_TRUE(_rwD3DImageFindRasterFormat(&raster, &image, type)) << type;
        EXPECT_EQ(raster.cPixelFormat, 0x77) << "no format for type " << type;
        EXPECT_EQ(raster.depth, 0);
        EXPECT_EQ(raster.width, 4);
        EXPECT_EQ(raster.cType, type);
    }
    // Values that are no raster type: the call fails and raises an error.
    for (RwInt32 type : {3, 5, 6, 7}) {
        RwRaster raster = {};
        EXPECT_FALSE(_rwD3DImageFindRasterFormat(&raster, &image, type)) << type;
        // Takes the error in each round, so the next type has to raise its own.
        EXPECT_EQ(TakeError().errorCode, E_RW_INVRASTERFORMAT) << type;
    }
}

}  // namespace
