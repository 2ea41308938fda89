// Fixture of the image suites: the engine up on the memory driver, debug
// messages captured and files kept in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "coretest.h"
#include "enginetest.h"
#include "image.h"
#include "rwcolour.h"
#include "rwimage.h"
#include "rwstream.h"

namespace kztest {

class ImageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Messages go to the capture rather than to a log file among the
        // memory files.
        debug_ = std::make_unique<DebugCapture>();
        files_ = std::make_unique<MemoryFiles>();
    }
    void TearDown() override {
        for (RwImage *image : images_) RwImageDestroy(image);
        if (files_) {
            EXPECT_EQ(files_->OpenHandles(), 0) << "a stream was left open";
        }
        files_.reset();
        debug_.reset();
        EngineTest::TearDown();
    }

    // An image with pixels that the fixture destroys at the end.
    RwImage *Make(RwInt32 width, RwInt32 height, RwInt32 depth) {
        RwImage *image = RwImageCreate(width, height, depth);
        if (image == nullptr) return nullptr;
        if (RwImageAllocatePixels(image) == nullptr) {
            RwImageDestroy(image);
            return nullptr;
        }
        return Keep(image);
    }
    RwImage *Keep(RwImage *image) {
        if (image != nullptr) images_.push_back(image);
        return image;
    }
    static RwRGBA *Pixel(RwImage *image, RwInt32 x, RwInt32 y) {
        return (RwRGBA *)(static_cast<void *>(image->cpPixels + y * image->stride + 4 * x));
    }
    static RwUInt8 *Index(RwImage *image, RwInt32 x, RwInt32 y) {
        return image->cpPixels + y * image->stride + x;
    }

    std::unique_ptr<DebugCapture> debug_;
    std::unique_ptr<MemoryFiles> files_;
    std::vector<RwImage *> images_;
};

// A colour compared and printed by value in expectations.
struct Colour {
    int red, green, blue, alpha;
    Colour(const RwRGBA &c) : red(c.red), green(c.green), blue(c.blue), alpha(c.alpha) {}
    Colour(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}
    bool operator==(const Colour &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Colour &c) {
        return out << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
    }
};

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back((char)(unsigned char)v);
    return s;
}

}  // namespace kztest
