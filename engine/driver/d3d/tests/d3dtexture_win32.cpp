// Textures on a started windowed device: images reach their surfaces
// through the engine's texture read, mip levels hold the box-filtered
// image, ".dds" files load (compressed ones as they are when the device
// lists their format, converted otherwise) and native textures survive a
// texture dictionary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3dconvert.h"
#include "d3ddds.h"
#include "d3dwin32.h"
#include "rwd3d.h"

namespace {

// Checks texture contents on a windowed device by reading surfaces back and comparing them with
// values worked out here. One engine start serves the whole suite, so state such as the image
// search path carries over from case to case. Gradient supplies a source image and Pixel reads
// images, while bitsOf and truncated turn a format's masks into the precision expected of each
// channel. Other cases walk mip chains with getNextMipmap, load compressed files, and pass a
// texture through a dictionary in a memory stream.
class D3DTextureDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KelzamarTextureTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowA(windowClass.lpszClassName, "Kelzamar textures", WS_OVERLAPPEDWINDOW,
                                0, 0, 320, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
        // Static storage keeps this function table valid after the set-up function returns.
        static RwOsMemoryInterface memory = {std::malloc, std::free, std::realloc, std::calloc};
        RwEngineOpenParams params = {window_};
        // The chain stops at the first step that fails, and up_ keeps the outcome. SetUp then
        // fails each case instead of letting it run without a device.
        up_ = window_ != nullptr && RwEngineInit(&memory) && RwEngineOpen(&params) &&
              RwEngineStart();
        // The first test writes and reads a ".bmp" file, which needs handlers registered for that
        // extension.
        if (up_) RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    }
    static void TearDownTestSuite() {
        // The set-up is undone in reverse order, with the window last because the engine was
        // opened on it.
        RwEngineStop();
        RwEngineClose();
        RwEngineShutdown();
        DestroyWindow(window_);
    }
    void SetUp() override { ASSERT_TRUE(up_); }

    // A 64 x 64 image of opaque gradients, dark corner included.
    static RwImage *Gradient() {
        RwImage *image = RwImageCreate(64, 64, 32);
        if (image == nullptr || RwImageAllocatePixels(image) == nullptr) return nullptr;
        for (RwInt32 y = 0; y < 64; ++y) {
            // Rows are reached through the stride, which may be larger than the width times four
            // bytes.
            RwRGBA *row = (RwRGBA *)(image->cpPixels + (ptrdiff_t)y * image->stride);
            for (RwInt32 x = 0; x < 64; ++x) {
                // No channel overflows a byte: red is 252 at x = 63, and blue is 252 at x = y =
                // 63. Pixel (0, 0) is opaque black, which exercises the colour-key lift.
                row[x] = RwRGBA{(RwUInt8)(x * 4), (RwUInt8)(y * 4), (RwUInt8)((x + y) * 2), 255};
            }
        }
        return image;
    }
    static RwRGBA Pixel(const RwImage *image, RwInt32 x, RwInt32 y) {
        return ((const RwRGBA *)(image->cpPixels + (ptrdiff_t)y * image->stride))[x];
    }

    static HWND window_;
    static bool up_;
};

HWND D3DTextureDeviceTest::window_ = nullptr;
bool D3DTextureDeviceTest::up_ = false;

RwInt32 bitsOf(RwUInt32 mask) {
    RwInt32 count = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0x07E0 gives 6 and a
    // zero mask gives 0.
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

// A channel truncated to `bits` bits, as the surface keeps it.
int truncated(int value, RwInt32 bits) {
    // For 5 bits, 0xFF << 3 is 0x7F8 and the last mask cuts it to 0xF8, so 255 becomes 248.
    // Returning early for 8 bits or more avoids a negative shift.
    return bits >= 8 ? value : value & (0xFF << (8 - bits)) & 0xFF;
}

TEST_F(D3DTextureDeviceTest, AnImageReachesItsTextureQuantised) {
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
    const std::string name = std::string(folder) + "kzgradient.bmp";
    RwImage *image = Gradient();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(RwImageWrite(image, name.c_str()), nullptr);
    RwImageDestroy(image);
    // Expected colours come from the file as read back, so a change made by the BMP round trip is
    // not blamed on the texture.
    RwImage *stored = RwImageRead(name.c_str());
    ASSERT_NE(stored, nullptr);
    RwImageSetPath(folder);
    RwTexture *texture = RwTextureRead("kzgradient", nullptr);
    ASSERT_NE(texture, nullptr);
    RwRaster *raster = RwTextureGetRaster(texture);
    const RwD3DPixelFormat format = rwD3DRasterGetExt(raster)->rasFormat->pixelFormat;
    std::printf("texture format 0x%02X, masks %08lX %08lX %08lX\n", raster->cPixelFormat,
                (unsigned long)format.redMask, (unsigned long)format.greenMask,
                (unsigned long)format.blueMask);
    RwImage *back = RwImageCreate(raster->width, raster->height, 32);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(RwImageAllocatePixels(back), nullptr);
    ASSERT_NE(RwImageSetFromRaster(back, raster), nullptr);

    const RwInt32 bits[3] = {bitsOf(format.redMask), bitsOf(format.greenMask),
                             bitsOf(format.blueMask)};
    int mismatches = 0;
    for (RwInt32 y = 0; y < raster->height; ++y) {
        for (RwInt32 x = 0; x < raster->width; ++x) {
            const RwRGBA in = Pixel(stored, x, y);
            int c[3] = {in.red, in.green, in.blue};
            // An opaque colour below every colour-key threshold is lifted to them.
            bool dark = true;
            for (int k = 0; k < 3; ++k) {
                if (c[k] >= (int)_rwD3DColorKeyThreshold(k, bits[k])) dark = false;
            }
            for (int k = 0; k < 3 && dark; ++k) c[k] = (int)_rwD3DColorKeyThreshold(k, bits[k]);
            const RwRGBA out = Pixel(back, x, y);
            const int got[3] = {out.red, out.green, out.blue};
            for (int k = 0; k < 3; ++k) {
                // The low bits must read back as zero, not as copies of the high ones: 100 in a
                // 5-bit channel comes back as 96. Every mismatch is counted, but only the first
                // four are reported.
                if (got[k] != truncated(c[k], bits[k]) && ++mismatches < 5) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") channel " << k << ": " << got[k]
                                  << " for " << c[k];
                }
            }
            if (out.alpha != 255 && ++mismatches < 5) ADD_FAILURE() << "alpha at " << x << "," << y;
        }
    }
    EXPECT_EQ(mismatches, 0);
    RwImageDestroy(back);
    RwImageDestroy(stored);
    // The texture takes its raster with it, so the raster is not destroyed separately.
    RwTextureDestroy(texture);
    DeleteFileA(name.c_str());
}

TEST_F(D3DTextureDeviceTest, MipLevelsHoldTheBoxFilteredImage) {
    RwImage *image = Gradient();
    ASSERT_NE(image, nullptr);
    RwRaster *raster =
        RwRasterCreate(64, 64, 0, rwRASTERTYPETEXTURE | rwRASTERPIXEL565 | rwRASTERMIPMAPPED);
    if (raster == nullptr) {
        // The skip returns from the test body, so the image has to be freed first.
        RwImageDestroy(image);
        GTEST_SKIP() << "the device lists no 565 textures";
    }
    ASSERT_NE(RwRasterSetFromImage(raster, image), nullptr);
    const RwD3DPixelFormat format565 = {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    // D3DConvertPixel takes no format argument and relies on this set-up, so the call must come
    // before the expected values are computed.
    D3DSetUpForDepthConversion(&format565);
    IDirectDrawSurface4 *level = rwD3DRasterGetExt(raster)->ddSurface;
    // The loop releases every level it visits. Without this extra reference, its first Release
    // would drop the one that the raster holds.
    level->AddRef();
    RwInt32 levels = 0;
    for (RwInt32 side = 64; level != nullptr; side /= 2, ++levels) {
        DDSURFACEDESC2 desc;
        ASSERT_TRUE(D3DLockSurfaceForRead(level, &desc)) << levels;
        EXPECT_EQ((RwInt32)desc.dwWidth, side);
        // One texel here covers block x block source pixels: at side 16 the block is 4, and 16
        // pixels are averaged with the remainder dropped.
        const RwInt32 block = 64 / side;
        // Large levels are sampled at four positions per axis, so side 64 visits 0, 16, 32 and 48.
        // Levels of side 4 or less are checked in full.
        for (RwInt32 y = 0; y < side; y += side > 4 ? side / 4 : 1) {
            for (RwInt32 x = 0; x < side; x += side > 4 ? side / 4 : 1) {
                RwUInt32 sum[3] = {0, 0, 0};
                for (RwInt32 j = 0; j < block; ++j) {
                    for (RwInt32 i = 0; i < block; ++i) {
                        const RwRGBA c = Pixel(image, x * block + i, y * block + j);
                        sum[0] += c.red;
                        sum[1] += c.green;
                        sum[2] += c.blue;
                    }
                }
                const RwUInt32 n = (RwUInt32)(block * block);
                const RwUInt32 expected =
                    D3DConvertPixel((RwUInt8)(sum[0] / n), (RwUInt8)(sum[1] / n), (RwUInt8)(sum[2] / n), 255);
                RwUInt16 got;
                // The row offset uses lPitch because a surface row may be longer than two bytes
                // per texel.
                std::memcpy(&got, (const BYTE *)desc.lpSurface + y * desc.lPitch + 2 * x, 2);
                EXPECT_EQ(got, expected) << "level " << levels << " at " << x << "," << y;
            }
        }
        D3DUnlockSurface(level);
        // The next level is fetched while this one is still held, since the pointer must not be
        // used after its Release.
        IDirectDrawSurface4 *next = getNextMipmap(level);
        level->Release();
        level = next;
    }
    // Sides 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(levels, 7);
    RwRasterDestroy(raster);
    RwImageDestroy(image);
}

TEST_F(D3DTextureDeviceTest, CompressedFilesLoadAsTheDeviceAllows) {
    RwImageSetPath(KZ_SOURCE_DIR "/tests/fixtures/");
    RwTexture *texture = RwD3DLoadNativeTexture("dxt1_64", nullptr);
    ASSERT_NE(texture, nullptr);
    RwRaster *raster = RwTextureGetRaster(texture);
    EXPECT_EQ(raster->width, 64);
    EXPECT_EQ(raster->height, 64);
    EXPECT_STREQ(texture->name, "dxt1_64");
    if (RwD3DDeviceSupportsNativeTexture() && _rwD3DFindTextureFormat((RwInt32)rwD3DFOURCCDXT(1))) {
        std::printf("DXT1 is listed: loaded as it is\n");
        EXPECT_EQ(raster->cPixelFormat, 0x81);
        // A raster kept compressed must refuse a read lock, whereas the converted one in the other
        // branch must grant it.
        EXPECT_EQ(RwRasterLock(raster, rwRASTERACCESSREAD), nullptr);
    } else {
        RwD3DTextureFormat *best = findBestPixelFormatMatch(rwD3DFOURCCDXT(1));
        ASSERT_NE(best, nullptr);
        std::printf("DXT1 is not listed: converted to 0x%04X\n", (unsigned)best->code);
        // The raster stores the high byte of the format code with 0x80 set, so a code of 0x0200
        // would give 0x82.
        EXPECT_EQ(raster->cPixelFormat, (RwUInt8)((best->code >> 8) | 0x80));
        ASSERT_NE(RwRasterLock(raster, rwRASTERACCESSREAD), nullptr);
        RwRasterUnlock(raster);
    }
    RwInt32 levels = 0;
    IDirectDrawSurface4 *level = rwD3DRasterGetExt(raster)->ddSurface;
    level->AddRef();
    while (level != nullptr) {
        ++levels;
        IDirectDrawSurface4 *next = getNextMipmap(level);
        level->Release();
        level = next;
    }
    EXPECT_EQ(levels, 7);
    RwTextureDestroy(texture);
    EXPECT_EQ(RwD3DLoadNativeTexture("missing", nullptr), nullptr);
}

TEST_F(D3DTextureDeviceTest, NativeTexturesSurviveADictionary) {
    RwImage *image = Gradient();
    ASSERT_NE(image, nullptr);
    RwRaster *raster = RwRasterCreate(64, 64, 0, rwRASTERTYPETEXTURE);
    ASSERT_NE(raster, nullptr);
    ASSERT_NE(RwRasterSetFromImage(raster, image), nullptr);
    RwImageDestroy(image);
    RwTexture *texture = RwTextureCreate(raster);
    ASSERT_NE(texture, nullptr);
    RwTextureSetName(texture, "court");
    RwTexDictionary *dict = RwTexDictionaryCreate();
    ASSERT_NE(dict, nullptr);
    // The dictionary owns the texture from here on. The original raster therefore stays valid for
    // the comparison until dict is destroyed at the end.
    RwTexDictionaryAddTexture(dict, texture);

    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(RwTexDictionaryStreamWrite(dict, out), nullptr);
    RwMemoryBlock block = {};
    // Closing the written stream hands its memory to block, which the test must free itself, and
    // only after the reading stream is closed.
    RwStreamClose(out, &block);
    RwStream *in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block);
    RwTexDictionary *again = nullptr;
    // If the chunk is not found, again stays null, and the stream and memory are still released
    // before the assertion reports it.
    if (RwStreamFindChunk(in, rwCHUNK_TEXDICTIONARY, nullptr, nullptr)) {
        again = RwTexDictionaryStreamRead(in);
    }
    RwStreamClose(in, nullptr);
    RwFree(block.start);
    ASSERT_NE(again, nullptr);
    RwTexture *copy = RwTexDictionaryFindNamedTexture(again, "court");
    ASSERT_NE(copy, nullptr);
    RwRaster *copied = RwTextureGetRaster(copy);
    EXPECT_EQ(copied->cPixelFormat, raster->cPixelFormat);
    const RwUInt8 *a = RwRasterLock(raster, rwRASTERACCESSREAD);
    // Each stride is read while its raster is locked, and each side is stepped by its own, as the
    // two pitches may differ.
    const RwInt32 strideA = raster->stride;
    const RwUInt8 *b = RwRasterLock(copied, rwRASTERACCESSREAD);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Only pixel bytes are compared, 128 a row at 16 bits, because padding up to the stride need
    // not match.
    const size_t row = (size_t)(raster->depth / 8) * 64;
    for (RwInt32 y = 0; y < 64; ++y) {
        ASSERT_EQ(std::memcmp(a + (ptrdiff_t)y * strideA, b + (ptrdiff_t)y * copied->stride, row), 0)
            << "row " << y;
    }
    RwRasterUnlock(copied);
    RwRasterUnlock(raster);
    RwTexDictionaryDestroy(again);
    RwTexDictionaryDestroy(dict);
}

}  // namespace
