// What the Direct3D driver offers beyond the engine's device interface:
// textures stored in the device's own formats.
#pragma once

#include "rwcore.h"

// A new texture read from the ".dds" file of `name` in the image path,
// named `name` with the mask name `maskName` (none: empty). Null when the
// file is missing or unreadable (E_RW_NULLP for no name).
RwTexture *RwD3DLoadNativeTexture(const RwChar *name, const RwChar *maskName);

// Whether the device textures from compressed ("DXT") formats.
RwBool RwD3DDeviceSupportsNativeTexture(void);
