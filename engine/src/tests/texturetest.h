// Fixture of the texture suites: the engine up on the memory driver with a
// texture plugin that counts live textures, image files kept in memory and
// read by a test format ("tst") whose pictures the test describes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chunkio.h"
#include "coretest.h"
#include "enginetest.h"
#include "rwcore.h"
#include "rwimageraster.h"
#include "rwtexture.h"

namespace kztest {

// A picture the "tst" reader makes: `depth` 8 images use a palette whose
// entry i is (i, 255 - i, i / 2, 255) and every pixel index (x + y) & 255;
// depth 32 ones are filled with `colour`.
struct FakePicture {
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwRGBA colour;
};

// A colour compared and printed by value in expectations.
struct PixelColour {
    int red, green, blue, alpha;
    PixelColour(const RwRGBA &c) : red(c.red), green(c.green), blue(c.blue), alpha(c.alpha) {}
    PixelColour(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}
    bool operator==(const PixelColour &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const PixelColour &c) {
        return out << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
    }
};

// The names of a dictionary's textures, in its order.
std::vector<std::string> DictionaryNames(RwTexDictionary *dict);

class TextureTest : public ::testing::Test {
protected:
    static constexpr RwInt32 kCounterPlugin = 0x1F2;

    void SetUp() override;
    void TearDown() override;
    // Registers further plugins between initialisation and open.
    virtual void RegisterPlugins() {}

    // The held error, cleared by reading it.
    RwError TakeError();

    // Describes the picture of the image file `name` (its extension "tst"
    // added) and puts a file of that name among the memory files.
    void Picture(const std::string &name, const FakePicture &picture);
    // How often the "tst" reader has read `name` ("name.tst").
    int Reads(const std::string &name) const;

    // A texture raster of the given size and format (0: 8888) with a
    // texture on it, named `name` (not listed in any dictionary).
    RwTexture *MakeTexture(const char *name, RwInt32 width = 4, RwInt32 height = 4,
                           RwInt32 format = 0);

    // Textures whose plugin data is constructed and not yet destroyed.
    static int LiveTextures() { return liveTextures; }

    MemoryEngine engine_;
    std::unique_ptr<DebugCapture> debug_;
    std::unique_ptr<MemoryFiles> files_;

private:
    static void *construct(void *object, RwInt32 offset, RwInt32 size);
    static void *destruct(void *object, RwInt32 offset, RwInt32 size);
    static RwImage *readPicture(const RwChar *fullName);
    static inline int liveTextures = 0;
};

}  // namespace kztest
