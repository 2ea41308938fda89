// The colour-keyed pixel converter.
#include "d3dconvert.h"

namespace {

// In a 5-6-5 format red (mask 0xF800, top bit 15) has left = true, shift 8, bits 5, while blue
// (mask 0x001F, top bit 4) has left = false, shift 3, bits 5.
struct Channel {
    RwUInt32 mask;
    RwUInt16 shift;
    bool left;     // shift direction from the 8-bit value to the pixel
    RwUInt16 bits; // set bits of the mask
};

enum { red, green, blue, alpha, channelCount };

// Shared by the conversion functions and overwritten by each D3DSetUpForDepthConversion call, so
// conversions to two formats cannot be interleaved without setting up again.
Channel channels[channelCount];

// Filled with rwD3DTHRESHOLDSTART on first use.
RwUInt32 thresholds[3][rwD3DTHRESHOLDCOUNT];
bool thresholdsReady = false;

void prepareThresholds() {
    if (thresholdsReady) return;
    for (auto &table : thresholds) {
        for (RwUInt32 &entry : table) entry = rwD3DTHRESHOLDSTART;
    }
    thresholdsReady = true;
}

// The threshold entry for colour `c` at its current bit count, or null for
// a count the tables do not reach.
RwUInt32 *thresholdFor(int c) {
    prepareThresholds();
    const RwUInt16 bits = channels[c].bits;
    return bits < rwD3DTHRESHOLDCOUNT ? &thresholds[c][bits] : nullptr;
}

RwUInt16 countBits(RwUInt32 mask) {
    RwUInt16 count = 0;
    // Each round clears the lowest set bit, so 0xF800 takes five rounds.
    for (; mask != 0; mask &= mask - 1) ++count;
    return count;
}

void setUpChannel(Channel &channel, RwUInt32 mask) {
    // An empty mask gives top 0 and bits 0; its shift does not matter, because masking with 0
    // leaves nothing of the value.
    const RwInt32 top = _TopBitPos(mask);
    channel.mask = mask;
    channel.left = top >= 7;
    channel.shift = (RwUInt16)(top >= 7 ? top - 7 : 7 - top);
    channel.bits = countBits(mask);
}

RwUInt32 toPixel(const Channel &channel, RwUInt8 value) {
    const RwUInt32 moved = channel.left ? (RwUInt32)value << channel.shift
                                        : (RwUInt32)value >> channel.shift;
    // The mask cuts off the low bits without rounding: red 255 << 8 is 0xFF00, and 0xF800 remains.
    return moved & channel.mask;
}

// The bits lost in toPixel come back as zeros, so white in 5-6-5 returns as 248, 252, 248 and not
// 255.
RwUInt8 fromPixel(const Channel &channel, RwUInt32 pixel) {
    const RwUInt32 bits = pixel & channel.mask;
    return (RwUInt8)(channel.left ? bits >> channel.shift : bits << channel.shift);
}

}  // namespace

RwInt32 _TopBitPos(RwUInt32 mask) {
    if (mask & 0x80000000u) return 31;
    // Keeps the set bits whose upper neighbour is clear, that is, the top of each run. For 0x0F0F
    // these are bits 3 and 11, and the loop below returns the lower, 3.
    const RwUInt32 runTops = mask & ~(mask >> 1);
    if (runTops == 0) return 0;
    RwInt32 index = 0;
    while ((runTops & (1u << index)) == 0) ++index;
    return index;
}

void D3DSetUpForDepthConversion(const RwD3DPixelFormat *dest) {
    RWASSERT(dest);
    if (dest == nullptr) return;
    setUpChannel(channels[red], dest->redMask);
    setUpChannel(channels[green], dest->greenMask);
    setUpChannel(channels[blue], dest->blueMask);
    setUpChannel(channels[alpha], (dest->flags & rwD3DPFALPHAPIXELS) ? dest->alphaMask : 0);
}

// Thresholds are filed by bit count, not by format, so a red value raised for a 5-bit channel also
// holds for other formats with 5-bit red. The destination must be set up first, as its bit counts
// choose the entries.
void D3DSetColorKeyThreshold(RwUInt8 redValue, RwUInt8 greenValue, RwUInt8 blueValue) {
    const RwUInt8 values[3] = {redValue, greenValue, blueValue};
    for (int c = red; c <= blue; ++c) {
        RwUInt32 *entry = thresholdFor(c);
        if (entry != nullptr && values[c] > *entry) *entry = values[c];
    }
}

RwUInt32 D3DConvertPixel(RwUInt8 redValue, RwUInt8 greenValue, RwUInt8 blueValue,
                         RwUInt8 alphaValue) {
    RwUInt8 values[3] = {redValue, greenValue, blueValue};
    if (alphaValue > 127) {
        // An opaque pixel must never come out as the key colour.
        RwUInt32 *limits[3] = {thresholdFor(red), thresholdFor(green), thresholdFor(blue)};
        bool allBelow = true;
        for (int c = red; c <= blue; ++c) {
            // One channel at or above its limit is enough to leave the colour alone. A null limit
            // also clears allBelow, which keeps the dereference below from meeting a null pointer.
            if (limits[c] == nullptr || values[c] >= *limits[c]) allBelow = false;
        }
        if (allBelow) {
            // In 5-6-5 an opaque (3, 3, 3) would shift and mask to 0, the key colour. Lifted to
            // the starting threshold 8, it becomes 0x0800 | 0x0040 | 0x0001 = 0x0841.
            for (int c = red; c <= blue; ++c) values[c] = (RwUInt8)*limits[c];
        }
    } else if (channels[alpha].mask == 0) {
        values[red] = values[green] = values[blue] = 0;
    }
    return toPixel(channels[red], values[red]) | toPixel(channels[green], values[green]) |
           toPixel(channels[blue], values[blue]) | toPixel(channels[alpha], alphaValue);
}

RwBool D3DUnconvertPixel(RwUInt8 *redOut, RwUInt8 *greenOut, RwUInt8 *blueOut, RwUInt8 *alphaOut,
                         RwUInt32 pixel) {
    RWASSERT(redOut && greenOut && blueOut && alphaOut);
    if (redOut == nullptr || greenOut == nullptr || blueOut == nullptr || alphaOut == nullptr) {
        return FALSE;
    }
    const RwUInt32 colourBits = channels[red].mask | channels[green].mask | channels[blue].mask;
    // Bits outside the masks are ignored, so an unused top bit does not make a black pixel opaque.
    // With an alpha mask, one set alpha bit is enough to count as opaque.
    const bool transparent = channels[alpha].mask == 0 ? (pixel & colourBits) == 0
                                                       : (pixel & channels[alpha].mask) == 0;
    if (transparent) {
        *redOut = *greenOut = *blueOut = *alphaOut = 0;
        return TRUE;
    }
    *redOut = fromPixel(channels[red], pixel);
    *greenOut = fromPixel(channels[green], pixel);
    *blueOut = fromPixel(channels[blue], pixel);
    *alphaOut = 255;
    return TRUE;
}

RwUInt32 _rwD3DColorKeyThreshold(RwInt32 channel, RwInt32 bits) {
    if (channel < red || channel > blue || bits < 0 || bits >= rwD3DTHRESHOLDCOUNT) return 0;
    // Lets a query made before the first conversion see the starting values.
    prepareThresholds();
    return thresholds[channel][bits];
}
