/*
 * Runs an engine for each texture test and feeds it pictures that exist only in memory. A test
 * names a picture, which stores its description here and puts a placeholder file in the memory
 * file system; when the engine opens that file, the registered "tst" reader finds the description
 * by base name, counts the read and builds the pixels. A small plugin counts textures as they are
 * made and destroyed, so tests can look for leaks. The maps and the count are static, because the
 * engine's callbacks get no fixture, and SetUp clears them.
 */
#include "texturetest.h"

#include <cstring>

namespace kztest {

namespace {

std::map<std::string, FakePicture> pictures;
std::map<std::string, int> reads;

// "path/wood.tst" -> "wood".
std::string baseName(const std::string &fullName) {
    // Cutting at the last slash of either kind comes before the search for the dot, so a dot in a
    // folder name is not taken for the extension.
    size_t slash = fullName.find_last_of("/\\");
    std::string base = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

std::vector<std::string> DictionaryNames(RwTexDictionary *dict) {
    std::vector<std::string> names;
    // Returning the texture keeps the walk going. The textures must have names, since a null one
    // cannot become a string.
    RwTexDictionaryForAllTextures(
        dict,
        [](RwTexture *texture, void *data) {
            ((std::vector<std::string> *)data)->push_back(RwTextureGetName(texture));
            return texture;
        },
        &names);
    return names;
}

void TextureTest::SetUp() {
    pictures.clear();
    reads.clear();
    liveTextures = 0;
    ASSERT_TRUE(engine_.Init());
    // Plugins must be registered between Init and Open; once the engine is open, registration
    // fails.
    ASSERT_GE(RwTextureRegisterPlugin(4, kCounterPlugin, construct, destruct, nullptr), 0);
    RegisterPlugins();
    ASSERT_TRUE(engine_.Open());
    ASSERT_TRUE(engine_.Start());
    debug_ = std::make_unique<DebugCapture>();
    files_ = std::make_unique<MemoryFiles>();
    ASSERT_TRUE(RwImageRegisterImageFormat("tst", readPicture, nullptr));
}

void TextureTest::TearDown() {
    // SetUp may have stopped at a failed assertion before the files were made.
    if (files_) {
        EXPECT_EQ(files_->OpenHandles(), 0) << "a stream was left open";
    }
    files_.reset();
    debug_.reset();
    engine_.Down();
    // Closing the texture module destroys every dictionary with its
    // textures; textures in none go with their pool.
}

RwError TextureTest::TakeError() {
    RwError error;
    RwErrorGet(&error);
    return error;
}

void TextureTest::Picture(const std::string &name, const FakePicture &picture) {
    pictures[name] = picture;
    // The content is never parsed; the file only has to exist so that it can be opened.
    files_->Put(name + ".tst", "picture");
}

int TextureTest::Reads(const std::string &name) const {
    auto found = reads.find(name);
    return found == reads.end() ? 0 : found->second;
}

// The texture takes over the raster. If creating the texture fails, the raster still belongs here
// and is destroyed.
RwTexture *TextureTest::MakeTexture(const char *name, RwInt32 width, RwInt32 height,
                                    RwInt32 format) {
    RwRaster *raster = RwRasterCreate(width, height, 0, rwRASTERTYPETEXTURE | format);
    if (raster == nullptr) return nullptr;
    RwTexture *texture = RwTextureCreate(raster);
    if (texture == nullptr) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    if (name != nullptr) RwTextureSetName(texture, name);
    return texture;
}

void *TextureTest::construct(void *object, RwInt32, RwInt32) {
    ++liveTextures;
    return object;
}

void *TextureTest::destruct(void *object, RwInt32, RwInt32) {
    --liveTextures;
    return object;
}

RwImage *TextureTest::readPicture(const RwChar *fullName) {
    std::string name = baseName(fullName);
    auto found = pictures.find(name);
    if (found == pictures.end()) return nullptr;
    // Counted before the allocations, so a read that then runs out of memory counts too.
    reads[name]++;
    const FakePicture &p = found->second;
    RwImage *image = RwImageCreate(p.width, p.height, p.depth);
    if (image == nullptr) return nullptr;
    if (RwImageAllocatePixels(image) == nullptr) {
        RwImageDestroy(image);
        return nullptr;
    }
    for (RwInt32 y = 0; y < p.height; ++y) {
        RwUInt8 *row = image->cpPixels + (size_t)y * (size_t)image->stride;
        for (RwInt32 x = 0; x < p.width; ++x) {
            if (p.depth == 8) {
                // The index wraps after 255, so wide pictures stay within the palette.
                row[x] = (RwUInt8)((x + y) & 255);
            } else {
                std::memcpy(row + 4 * x, &p.colour, sizeof p.colour);
            }
        }
    }
    if (p.depth == 8) {
        for (int i = 0; i < 256; ++i) {
            // Red equals the index, so a colour read back tells which entry it came from.
            image->palette[i] = {(RwUInt8)i, (RwUInt8)(255 - i), (RwUInt8)(i / 2), 255};
        }
    }
    return image;
}

}  // namespace kztest
