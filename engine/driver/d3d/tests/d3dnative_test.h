// The engine's streams, images, rasters and textures without a display, for
// the native-texture tests and fuzz target: rasters carry the driver's
// extension and get their surfaces from memory levels, and the device lists
// a fake set of texture formats.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "coretest.h"
#include "d3dchain.h"
#include "d3ddds.h"
#include "d3dmachine.h"
#include "d3dpixel.h"

namespace kztest {

// A texture-format entry's description as the memory binding reads it.
inline RwD3DSurfaceDesc FormatDesc(const RwD3DPixelFormat &format) {
    RwD3DSurfaceDesc desc = {};
    desc.size = rwD3DDDSDESCSIZE;
    desc.flags = 0x1 | 0x1000;  // caps and pixel format
    desc.pixelFormatSize = 32;
    desc.pixelFormat = format;
    desc.caps[0] = rwD3DDDSCAPSTEXTURE;
    return desc;
}

inline RwD3DPixelFormat FourCCFormat(int n) {
    return RwD3DPixelFormat{rwD3DPFFOURCC, rwD3DFOURCCDXT(n), 0, 0, 0, 0, 0};
}

class NativeTextureEngine {
public:
    // Brings the engine up with the given texture formats listed (the
    // preferred formats chosen from them) and the renderer's filter caps.
    bool Up(const std::vector<RwD3DPixelFormat> &formats, RwUInt32 filterCaps) {
        if (!CoreInit()) return false;
        up_ = true;
        if (engine_.RegisterErrorModule() < 0 ||
            engine_.RegisterModule(rwSTREAMGLOBALSSIZE, rwID_STREAMMODULE, _rwStreamModuleOpen,
                                   _rwStreamModuleClose) < 0 ||
            engine_.RegisterModule(_rwImageGlobalsSize(), 0x406, _rwImageOpen, _rwImageClose) < 0 ||
            engine_.RegisterModule(rwRASTERGLOBALSSIZE, rwID_RASTERMODULE, _rwRasterOpen,
                                   _rwRasterClose) < 0 ||
            engine_.RegisterModule(rwTEXTUREGLOBALSSIZE, rwID_TEXTUREMODULE, _rwTextureOpen,
                                   _rwTextureClose) < 0) {
            return false;
        }
        savedOffset_ = d3dRasterExtOffset;
        d3dRasterExtOffset = RwRasterRegisterPlugin((RwInt32)sizeof(RwD3DRasterExt),
                                                    rwID_D3DDRIVER, nullptr, nullptr, nullptr);
        if (d3dRasterExtOffset < 0 || !engine_.Start()) return false;
        RwStandardFunc *standards = RWSRCGLOBAL(standards);
        for (int i = 0; i < rwSTANDARDNUMOFSTANDARD; ++i) standards[i] = rwD3DNullStandard;
        standards[rwSTANDARDRASTERCREATE] = _rwD3DMemoryRasterCreate;
        standards[rwSTANDARDRASTERDESTROY] = _rwD3DMemoryRasterDestroy;
        standards[rwSTANDARDTEXTURESETRASTER] = _rwD3DTextureSetRaster;
        savedLevels_ = _rwD3DSetSurfaceOps(&_rwD3DMemorySurfaceOps);
        savedTextures_ = _rwD3DSetTextureOps(&_rwD3DMemoryTextureOps);
        savedCaps_ = d3dTextureCaps;
        d3dTextureCaps = RwD3DTextureCaps{0, filterCaps, 1, 1, 4096, 4096};
        savedDisplay_ = d3dDisplayPixelFormat;
        d3dDisplayPixelFormat = RwD3DPixelFormat{0, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
        _rwD3DTexCacheOpen();
        if (!_rwD3DTextureFormatsOpen()) return false;
        started_ = true;
        for (const RwD3DPixelFormat &format : formats) {
            RwD3DTextureFormat *node = newFormatinList();
            if (node == nullptr) return false;
            const RwD3DSurfaceDesc desc = FormatDesc(format);
            _rwD3DSurfaceDescEncode(&desc, node->surfaceDesc);
            node->code = _rwD3DpixelFormatToRwFormat(&format);
            _rwD3DTextureFormatClassify(node);
        }
        _rwD3DChoosePreferredFormats(TRUE, TRUE);
        return true;
    }
    void Down() {
        if (started_) {
            _rwD3DTextureFormatsClose();
            d3dTextureCaps = savedCaps_;
            d3dDisplayPixelFormat = savedDisplay_;
            _rwD3DSetSurfaceOps(savedLevels_);
            _rwD3DSetTextureOps(savedTextures_);
            started_ = false;
        }
        engine_.Stop();
        if (up_) {
            CoreShutdown();
            d3dRasterExtOffset = savedOffset_;
            up_ = false;
        }
    }
    ~NativeTextureEngine() { Down(); }

private:
    TestEngine engine_;
    bool up_ = false;
    bool started_ = false;
    RwInt32 savedOffset_ = -1;
    const RwD3DSurfaceOps *savedLevels_ = nullptr;
    const RwD3DTextureOps *savedTextures_ = nullptr;
    RwD3DTextureCaps savedCaps_ = {};
    RwD3DPixelFormat savedDisplay_ = {};
};

// The formats of a device without compressed textures.
inline std::vector<RwD3DPixelFormat> PlainFormats() {
    return {
        {0, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
        {rwD3DPFALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {rwD3DPFALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {rwD3DPFALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {0x20, 0, 8, 0, 0, 0, 0},
        {0x8, 0, 4, 0, 0, 0, 0},
    };
}

// A stored DDS block: magic, description and body bytes.
inline std::string DDSBlock(const RwD3DSurfaceDesc &desc, const std::string &body) {
    RwUInt8 header[rwD3DDDSHEADERSIZE];
    std::memcpy(header, rwD3DDDSMAGIC, 4);
    _rwD3DSurfaceDescEncode(&desc, header + 4);
    return std::string((const char *)header, sizeof header) + body;
}

// A description of a texture of `format`, `levels` mip levels (1: none).
inline RwD3DSurfaceDesc TextureDesc(RwUInt32 width, RwUInt32 height,
                                    const RwD3DPixelFormat &format, RwUInt32 levels) {
    RwD3DSurfaceDesc desc = FormatDesc(format);
    desc.flags |= 0x2 | 0x4;  // height and width
    desc.width = width;
    desc.height = height;
    if (levels > 1) {
        desc.flags |= rwD3DDDSDMIPMAPCOUNT;
        desc.mipMapCount = levels;
        desc.caps[0] |= rwD3DDDSCAPSMIPMAP | rwD3DDDSCAPSCOMPLEX;
    }
    return desc;
}

}  // namespace kztest
