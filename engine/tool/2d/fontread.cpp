// Reading fonts from metrics files: METRICS1 (one image, glyph rectangles
// listed), METRICS2 (up to four images whose glyph cells are found from
// separator lines) and METRICS3 (outline glyphs as paths). Metrics files
// and their images are untrusted: every value is checked before it is
// used, and a read that fails leaves nothing allocated.
#include <cstdio>
#include <cstring>
#include <string>

#include "fontpriv.h"

namespace {

// Line reads take at most this many characters with the terminator.
const int lineSize = 80;

// Longest file name the reader forms.
const size_t fileNameSize = 256;

struct MetricsFile {
    RwOsFileInterface *io;
    void *handle;

    // The next line (a longer one comes in pieces); false at the end.
    bool ReadLine(RwChar *line) { return io->rwfgets(line, lineSize, handle) != nullptr; }
};

// Reads `name` from the font folder; null when it cannot be read.
RwImage *readFontImage(const RwChar *name) {
    RwImageSetPath(rt2dFontGlobals.path);
    RwImage *img = RwImageRead(name);
    RWASSERT(NULL != img);
    return img;
}

// A texture raster holding `image`; null when it cannot be had.
RwRaster *rasterFromImage(RwImage *image) {
    RwRaster *raster =
        RwRasterCreate(RwImageGetWidth(image), RwImageGetHeight(image), 0, rwRASTERTYPETEXTURE);
    if (raster == nullptr) {
        return nullptr;
    }
    if (RwRasterSetFromImage(raster, image) == nullptr) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

// Turns `mask` into a mask, applies it to `image` and destroys it.
void applyMask(RwImage *image, RwImage *mask) {
    if (RwImageMakeMask(mask) != nullptr) {
        RwImageApplyMask(image, mask);
    }
    RwImageDestroy(mask);
}

Rt2dFontGlyph &glyphOf(Rt2dFont *font, int code) { return font->glyphs[(RwUInt8)code]; }

// ---- METRICS1 -------------------------------------------------------------------

bool readMetrics1(Rt2dFont *font, MetricsFile &file) {
    RwChar line[lineSize];
    RwChar imageName[lineSize];
    if (!file.ReadLine(line) || std::sscanf(line, "%79[^\n]", imageName) != 1) {
        return false;
    }
    RwImage *image = readFontImage(imageName);
    if (image == nullptr) {
        return false;
    }
    RwChar maskName[lineSize + 1];
    std::snprintf(maskName, sizeof maskName, "m%s", imageName);
    // The mask is optional: without one the image keeps its own alpha.
    RwImage *mask = RwImageRead(maskName);
    if (mask != nullptr) {
        applyMask(image, mask);
    }
    const RwInt32 width = RwImageGetWidth(image);
    const RwInt32 height = RwImageGetHeight(image);
    font->rasters[0] = rasterFromImage(image);
    RwImageDestroy(image);
    if (font->rasters[0] == nullptr) {
        return false;
    }

    int baseline = 0;
    if (file.ReadLine(line)) {
        std::sscanf(line, "%d", &baseline);
    }
    int glyphHeight = 0;
    while (file.ReadLine(line)) {
        int c, left, top, right, bottom;
        if (std::sscanf(line, "%i %i %i %i %i\n", &c, &left, &top, &right, &bottom) != 5) {
            continue;
        }
        // A glyph of no height has no advance to give.
        if (bottom == top) {
            continue;
        }
        Rt2dFontGlyph &g = glyphOf(font, c);
        g.uvLeft = (RwReal)left / (RwReal)width;
        g.uvTop = (RwReal)top / (RwReal)height;
        g.uvRight = (RwReal)right / (RwReal)width;
        g.uvBottom = (RwReal)bottom / (RwReal)height;
        g.raster = font->rasters[0];
        g.width = ((RwReal)right - (RwReal)left) / ((RwReal)bottom - (RwReal)top);
        glyphHeight = bottom - top;
    }
    font->isOutline = FALSE;
    font->intergapSpacing = 0.0f;
    if (glyphHeight != 0) {
        font->height = (RwReal)glyphHeight;
        font->baseline = (RwReal)baseline / font->height;
    }
    return true;
}

// ---- METRICS2 -------------------------------------------------------------------

// One image page of a METRICS2 font, scanned for its separator lines.
struct Atlas {
    RwImage *image;
    RwInt32 width;
    RwInt32 height;
    RwInt32 bytesPerPixel;

    const RwUInt8 *Pixel(RwInt32 x, RwInt32 y) const {
        return RwImageGetPixels(image) + (size_t)y * (size_t)RwImageGetStride(image) +
               (size_t)x * (size_t)bytesPerPixel;
    }
    bool IsSeparator(RwInt32 x, RwInt32 y) const {
        return std::memcmp(Pixel(x, y), Pixel(0, 0), (size_t)bytesPerPixel) == 0;
    }
};

// Finds the glyph cells of page `p` and reads their characters from the
// file. False when the cells are too small to hold a glyph.
bool scanCells(Rt2dFont *font, MetricsFile &file, const Atlas &atlas, int page, int *cellHeight) {
    RwInt32 g = 0;
    for (RwInt32 r = 1; r < atlas.height; r++) {
        if (atlas.IsSeparator(0, r)) {
            g = r;
            break;
        }
    }
    // A cell keeps a border of two pixels inside each separator: below
    // three rows it holds nothing, and with no separator row at all the
    // rows of cells would never advance.
    if (g < 3) {
        return false;
    }
    *cellHeight = g;
    for (RwInt32 y = 0; y < atlas.height; y += g) {
        RwInt32 x0 = 0;
        for (RwInt32 x = 1; x < atlas.width; x++) {
            if (!atlas.IsSeparator(x, y)) {
                continue;
            }
            if (x - x0 == 1) {
                break;
            }
            RwChar c[2];
            if (file.io->rwfgets(c, 2, file.handle) == nullptr) {
                return true;  // the file has no more characters
            }
            Rt2dFontGlyph &glyph = glyphOf(font, c[0]);
            glyph.uvLeft = (RwReal)(x0 + 2) / (RwReal)atlas.width;
            glyph.uvTop = (RwReal)(y + 2) / (RwReal)atlas.height;
            glyph.uvRight = (RwReal)(x - 2) / (RwReal)atlas.width;
            glyph.uvBottom = (RwReal)(y + g - 2) / (RwReal)atlas.height;
            glyph.raster = font->rasters[page];
            glyph.width = (RwReal)(x - x0 - 4) / (RwReal)(g - 2);
            x0 = x;
        }
    }
    return true;
}

bool readMetrics2(Rt2dFont *font, MetricsFile &file) {
    RwChar line[lineSize];
    int baseline = 0;
    int cellHeight = 0;
    for (int page = 0; page < rt2dFONTRASTERS; page++) {
        RwChar imageName[lineSize];
        RwChar maskName[lineSize];
        if (!file.ReadLine(line)) {
            break;
        }
        // The characters of the page before end their line.
        if (line[0] == '\n' && !file.ReadLine(line)) {
            break;
        }
        if (std::sscanf(line, "%79s %79s\n", imageName, maskName) != 2) {
            break;
        }
        RwImage *image = readFontImage(imageName);
        RwImage *mask = image != nullptr ? readFontImage(maskName) : nullptr;
        if (mask == nullptr) {
            if (image != nullptr) RwImageDestroy(image);
            return false;
        }
        font->rasters[page] = RwRasterCreate(RwImageGetWidth(image), RwImageGetHeight(image), 0,
                                             rwRASTERTYPETEXTURE);
        bool ok = font->rasters[page] != nullptr;
        if (ok && file.ReadLine(line)) {
            std::sscanf(line, "%d", &baseline);
        }
        const Atlas atlas = {image, RwImageGetWidth(image), RwImageGetHeight(image),
                             RwImageGetDepth(image) / 8};
        ok = ok && atlas.bytesPerPixel > 0 && scanCells(font, file, atlas, page, &cellHeight);
        if (ok) {
            applyMask(image, mask);
            mask = nullptr;
            ok = RwRasterSetFromImage(font->rasters[page], image) != nullptr;
        }
        if (mask != nullptr) RwImageDestroy(mask);
        RwImageDestroy(image);
        if (!ok) {
            return false;
        }
    }
    font->isOutline = FALSE;
    font->intergapSpacing = 0.0f;
    if (cellHeight >= 3) {
        font->height = (RwReal)(cellHeight - 2);
        font->baseline = (RwReal)baseline / font->height;
    }
    return true;
}

// ---- METRICS3 -------------------------------------------------------------------

bool readMetrics3(Rt2dFont *font, MetricsFile &file) {
    RwChar line[lineSize];
    RwChar name[lineSize];
    font->isOutline = TRUE;
    font->height = 1.0f;
    font->baseline = 0.0f;
    font->intergapSpacing = 0.0f;
    if (!file.ReadLine(line) || std::sscanf(line, "%79[^\n]", name) != 1) {
        return true;
    }
    int current = -1;  // the character being defined
    Rt2dPath *path = nullptr;
    RwReal lastFirst = 0.0f;  // first number of the last command
    while (file.ReadLine(line)) {
        RwReal v[6];
        RwChar c;
        if (std::strcmp(line, "begin\n") == 0) {
            // A second begin starts the glyph again.
            if (path != nullptr) Rt2dPathDestroy(path);
            path = Rt2dPathCreate();
        } else if (std::strcmp(line, "end\n") == 0) {
            if (current < 0 || path == nullptr) {
                continue;  // nothing to end
            }
            Rt2dFontGlyph &g = glyphOf(font, current);
            if (g.path != nullptr) Rt2dPathDestroy(g.path);  // defined again
            g.path = _rt2dPathOptimize(path);
            g.width = lastFirst;
            path = nullptr;
            current = -1;
        } else if (current < 0 && std::sscanf(line, "'%c'\n", &c) == 1) {
            current = (RwUInt8)c;
        } else if (path == nullptr) {
            continue;
        } else if (std::sscanf(line, "moveto %f %f\n", &v[0], &v[1]) == 2) {
            Rt2dPathMoveto(path, v[0], v[1]);
            lastFirst = v[0];
        } else if (std::sscanf(line, "lineto %f %f\n", &v[0], &v[1]) == 2) {
            Rt2dPathLineto(path, v[0], v[1]);
            lastFirst = v[0];
        } else if (std::sscanf(line, "curveto %f %f %f %f %f %f\n", &v[0], &v[1], &v[2], &v[3],
                               &v[4], &v[5]) == 6) {
            Rt2dPathCurveto(path, v[0], v[1], v[2], v[3], v[4], v[5]);
            lastFirst = v[0];
        } else if (std::strcmp(line, "closepath\n") == 0) {
            Rt2dPathClose(path);
        }
    }
    if (path != nullptr) Rt2dPathDestroy(path);  // a glyph never ended
    return true;
}

}  // namespace

// ---- Font records -------------------------------------------------------------------

RwBool Rt2dFontDestroy(Rt2dFont *font) {
    RWAPIFUNCTION();
    if (font == nullptr) {
        return FALSE;
    }
    for (Rt2dFontGlyph &g : font->glyphs) {
        if (g.path != nullptr) Rt2dPathDestroy(g.path);
    }
    for (RwRaster *raster : font->rasters) {
        if (raster != nullptr) RwRasterDestroy(raster);
    }
    RwFreeListFree(rt2dFontGlobals.freeList, font);
    return TRUE;
}

Rt2dFont *Rt2dFontRead(const RwChar *name) {
    RWAPIFUNCTION();
    if (name == nullptr || rt2dFontGlobals.freeList == nullptr) {
        return nullptr;
    }
    RwChar fileName[fileNameSize];
    const int length = std::snprintf(fileName, sizeof fileName, "%s%s.metrics",
                                     rt2dFontGlobals.path, name);
    if (length < 0 || (size_t)length >= sizeof fileName) {
        return nullptr;
    }
    Rt2dFont *font = (Rt2dFont *)RwFreeListAlloc(rt2dFontGlobals.freeList);
    if (font == nullptr) {
        return nullptr;
    }
    std::memset(font, 0, sizeof *font);
    font->isOutline = TRUE;
    font->height = 1.0f;

    MetricsFile file = {RwOsGetFileInterface(), nullptr};
    file.handle = file.io->rwfopen(fileName, "r");
    if (file.handle == nullptr) {
        Rt2dFontDestroy(font);
        return nullptr;
    }
    // The reader points the image path at the font folder: the caller's
    // path is put back afterwards.
    const RwChar *callerPath = RwImageGetPath();
    const std::string savedPath = callerPath != nullptr ? callerPath : "";
    RwChar line[lineSize];
    bool ok = true;
    if (file.ReadLine(line)) {
        if (std::strcmp(line, "METRICS1\n") == 0) {
            ok = readMetrics1(font, file);
        } else if (std::strcmp(line, "METRICS2\n") == 0) {
            ok = readMetrics2(font, file);
        } else if (std::strcmp(line, "METRICS3\n") == 0) {
            ok = readMetrics3(font, file);
        }
    }
    file.io->rwfclose(file.handle);
    RwImageSetPath(savedPath.c_str());
    if (!ok) {
        Rt2dFontDestroy(font);
        return nullptr;
    }
    return font;
}
