// giflib as the yardstick: decodes GIF data from memory into each frame's
// colour indices and control values.
#ifndef SETUP_GIF_ORACLE_H
#define SETUP_GIF_ORACLE_H

#include <gif_lib.h>
#include <string.h>

#include <vector>

namespace giforacle {

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    int localEntries = 0;  // 0: no local table
    bool hasControl = false;
    int disposal = 0;
    // -1 stands for no transparent index, so index 0 can still be a transparent one.
    int transparent = -1;
    int delay = 0;
    std::vector<uint32_t> indices;  // row by row from the top
};

struct Gif {
    bool ok = false;
    int globalEntries = 0;
    std::vector<Frame> frames;
};

// pos never goes beyond size, which keeps the subtraction in readSource from wrapping.
struct Source {
    const uint8_t *data;
    size_t size, pos;
};

// giflib's read callback. Near the end it returns fewer bytes than asked for, which giflib takes
// as a read error, so cut data fails instead of being read past its end.
inline int readSource(GifFileType *g, GifByteType *out, int n) {
    Source *s = (Source *)g->UserData;
    const size_t left = s->size - s->pos;
    const size_t take = (size_t)n < left ? (size_t)n : left;
    memcpy(out, s->data + s->pos, take);
    s->pos += take;
    return (int)take;
}

// ok stays false when opening or reading fails, and the frames are then empty.
inline Gif decode(const std::vector<uint8_t> &bytes) {
    Gif out;
    // giflib keeps a pointer to src, which therefore has to outlive g.
    Source src = {bytes.data(), bytes.size(), 0};
    int err = 0;
    GifFileType *g = DGifOpen(&src, readSource, &err);
    if (g == nullptr) return out;
    if (DGifSlurp(g) == GIF_OK) {
        out.ok = true;
        out.globalEntries = g->SColorMap != nullptr ? g->SColorMap->ColorCount : 0;
        for (int i = 0; i < g->ImageCount; ++i) {
            const SavedImage &s = g->SavedImages[i];
            Frame f;
            f.left = s.ImageDesc.Left;
            f.top = s.ImageDesc.Top;
            f.width = s.ImageDesc.Width;
            f.height = s.ImageDesc.Height;
            f.localEntries = s.ImageDesc.ColorMap != nullptr ? s.ImageDesc.ColorMap->ColorCount : 0;
            GraphicsControlBlock gcb;
            // Fails for a frame without a control block, which then keeps the defaults of Frame.
            if (DGifSavedExtensionToGCB(g, i, &gcb) == GIF_OK) {
                f.hasControl = true;
                f.disposal = gcb.DisposalMode;
                f.transparent = gcb.TransparentColor;
                f.delay = gcb.DelayTime;
            }
            // Copied because DGifCloseFile frees the saved images.
            f.indices.assign(s.RasterBits, s.RasterBits + (size_t)f.width * (size_t)f.height);
            out.frames.push_back(f);
        }
    }
    DGifCloseFile(g, &err);
    return out;
}

}  // namespace giforacle

#endif
