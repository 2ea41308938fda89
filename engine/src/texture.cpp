// The texture module: its globals, open and close, texture records with
// their names and modes, reading textures by name and the default read
// callback that makes them from image files.
#include <cstring>

#include "rwimage.h"
#include "rwimageraster.h"
#include "rwpluginstream.h"
#include "texture.h"

// globalsOffset stays at -1 until _rwTextureOpen records the real one. RWTEXTUREGLOBAL works out
// its address from it, so the globals must not be touched before then. A numInstances of 0 means
// closed, the only state in which plugins may register.
rwTextureModule textureModule = {-1, 0};

RwPluginRegistry textureTKList = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwTexture), 0);

namespace {

const RwInt32 kTexturesPerBlock = 7;
const RwInt32 kDictionariesPerBlock = 3;

// The copy is RwMalloc memory that the texture then owns, so replaceName and releaseTexture give
// it back with RwFree. The count includes the terminator: a three-letter name takes 4 bytes.
// `text` must not be null; the public setters check that.
RwChar *copyString(const RwChar *text) {
    size_t bytes = RWSRCGLOBAL(stringInterface).rwstrlen(text) + 1;
    RwChar *copy = (RwChar *)RwMalloc(bytes);
    if (copy == nullptr) {
        TEXTUREERROR(E_RW_NOMEM, (RwInt32)bytes);
        return nullptr;
    }
    std::memcpy(copy, text, bytes);
    return copy;
}

// Replaces `*slot` with a copy of `text` (copied first: it may be the
// string in the slot); the slot is left empty when the copy fails.
RwTexture *replaceName(RwTexture *texture, RwChar **slot, const RwChar *text) {
    RwChar *copy = copyString(text);
    if (*slot != nullptr) RwFree(*slot);
    *slot = copy;
    // Counted even when the copy failed: the old name is gone by then, so the texture has changed
    // either way.
    texture->state++;
    return copy != nullptr ? texture : nullptr;
}

// Releases the record of a texture whose last reference has gone.
void releaseTexture(RwTexture *texture) {
    // Plugin destructors run first, while the raster, the names and the dictionary link are still
    // there for them to use.
    rwPluginRegistryDeInitObject(&textureTKList, texture);
    if (texture->dictionary != nullptr) {
        // Must happen before the record goes back to the free list, or the dictionary's list would
        // run through a freed record.
        rwLLLinkRemove(&texture->dictionaryLink);
        texture->dictionary = nullptr;
    }
    // The texture owns its raster, so one still attached dies with it. To keep the raster, detach
    // it first with RwTextureSetRaster(texture, nullptr).
    if (texture->raster != nullptr) RwRasterDestroy(texture->raster);
    if (texture->name != nullptr) RwFree(texture->name);
    if (texture->maskName != nullptr) RwFree(texture->maskName);
    RwFreeListFree(RWTEXTUREGLOBAL(textureFreeList), texture);
}

// Looks the name up: in the current dictionary, or with none current in
// every dictionary, newest first.
RwTexture *findTexture(const RwChar *name) {
    RwTexDictionary *current = RWTEXTUREGLOBAL(currentDictionary);
    // The answer of the current dictionary is final: a name missing there gives null even when
    // another dictionary holds it.
    if (current != nullptr) return RwTexDictionaryFindNamedTexture(current, name);
    RwLinkList *dictionaries = &RWTEXTUREGLOBAL(dictionaryList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(dictionaries);
         link != rwLinkListGetTerminator(dictionaries); link = link->next) {
        RwTexDictionary *dict = rwLLLinkGetData(link, RwTexDictionary, listLink);
        RwTexture *texture = RwTexDictionaryFindNamedTexture(dict, name);
        if (texture != nullptr) return texture;
    }
    return nullptr;
}

// ---- Default read callback -----------------------------------------------

// The scratch buffer grown to at least `size` bytes; it never shrinks. Its
// size is kept in 16 bits, so longer requests are refused rather than
// recorded wrongly. Null with E_RW_NOMEM.
RwChar *scratchBuffer(size_t size) {
    if (size > INT16_MAX) {
        TEXTUREERROR(E_RW_NOMEM, (RwInt32)(size > INT32_MAX ? INT32_MAX : size));
        return nullptr;
    }
    // After a request for 300 bytes, one for 200 gets the same block back and one for 400 goes on
    // to reallocate. The size starts at 0, so the first real request always allocates.
    if ((size_t)RWTEXTUREGLOBAL(scratchSize) >= size) return (RwChar *)RWTEXTUREGLOBAL(scratchMem);
    void *old = RWTEXTUREGLOBAL(scratchMem);
    void *grown = old != nullptr ? RwRealloc(old, size) : RwMalloc(size);
    if (grown == nullptr) {
        TEXTUREERROR(E_RW_NOMEM, (RwInt32)size);
        return nullptr;
    }
    // Pointer and size change together, and only after success; a failure above leaves both as
    // they were. The block may have moved, so a pointer from an earlier call must not be used
    // after this.
    RWTEXTUREGLOBAL(scratchMem) = grown;
    RWTEXTUREGLOBAL(scratchSize) = (RwInt16)size;
    return (RwChar *)grown;
}

// The callback's buffer of `size` bytes: the scratch buffer, or, for names
// longer than its 16-bit size can record, a block of this call's own that
// releaseNameBuffer frees. Null with E_RW_NOMEM.
RwChar *nameBuffer(size_t size) {
    if (size <= (size_t)INT16_MAX) return scratchBuffer(size);
    RwChar *own = (RwChar *)RwMalloc(size);
    if (own == nullptr) TEXTUREERROR(E_RW_NOMEM, (RwInt32)(size > INT32_MAX ? INT32_MAX : size));
    return own;
}

// Tells the two kinds of buffer apart by address, so it needs the pointer that nameBuffer
// returned, not one into its middle. The scratch block is left for the next read and is freed by
// _rwTextureClose.
void releaseNameBuffer(RwChar *buffer) {
    if (buffer != (RwChar *)RWTEXTUREGLOBAL(scratchMem)) RwFree(buffer);
}

// TRUE when a texture name stays inside the image path: no root, drive or
// other colon, and no ".." part that climbs above where the name starts.
// Names come from model files, and a file look-up takes them as they stand.
bool nameStaysInImagePath(const RwChar *name) {
    if (name[0] == '\\' || name[0] == '/' || std::strchr(name, ':') != nullptr) return false;
    // Counts the folders entered so far. "a/../b" goes 1, 0, 1 and passes; "a/../../b" goes 1, 0,
    // -1 and is refused at the second "..".
    RwInt32 depth = 0;
    for (const RwChar *part = name;; ++part) {
        // Both kinds of slash end a part whatever the platform, so a name gets the same answer
        // everywhere.
        const size_t length = std::strcspn(part, "\\/");
        const bool up = length == 2 && part[0] == '.' && part[1] == '.';
        // Empty parts, from doubled or trailing slashes, and "." leave the depth alone. If they
        // counted as folders, "a//../../b" would pass although it climbs out.
        const bool here = length == 0 || (length == 1 && part[0] == '.');
        // The decrement runs only for a ".." part, because && stops early for the others. Testing
        // at each part, not at the end, catches names that climb out and come back in, such as
        // "../a/b".
        if (up && --depth < 0) return false;
        if (!up && !here) ++depth;
        // `part` now stands on a slash or on the terminator. The return below has to come before
        // the loop's ++part, which would otherwise step past the end of the string.
        part += length;
        if (*part == '\0') return true;
    }
}

// Bytes a file name needs in the scratch buffer: the name, the longest
// extension a format can register, and the terminator.
size_t fileNameSlot(const RwChar *name) {
    return RWSRCGLOBAL(stringInterface).rwstrlen(name) + rwIMAGEEXTENSIONSIZE;
}

// Writes `name` and the extension under which its image file exists (when
// one does) into `slot`, which fileNameSlot sized.
void buildFileName(RwChar *slot, const RwChar *name) {
    size_t length = RWSRCGLOBAL(stringInterface).rwstrlen(name);
    std::memcpy(slot, name, length);
    slot[length] = '\0';
    const RwChar *extension = RwImageFindFileType(name);
    // The slot already holds the bare name with its terminator, so without a matching file that
    // name is what gets passed on to the image reader.
    if (extension == nullptr) return;
    size_t extensionLength = RWSRCGLOBAL(stringInterface).rwstrlen(extension);
    // Keeps the write inside the slot: fileNameSlot added rwIMAGEEXTENSIONSIZE bytes to the name's
    // length, and one of them is for the terminator. A longer extension is cut.
    if (extensionLength >= rwIMAGEEXTENSIONSIZE) extensionLength = rwIMAGEEXTENSIONSIZE - 1;
    std::memcpy(slot + length, extension, extensionLength);
    slot[length + extensionLength] = '\0';
}

// A new 32-bit image of `width` x `height` with pixels, or null (nothing
// left allocated).
RwImage *newTrueColourImage(RwInt32 width, RwInt32 height) {
    RwImage *image = RwImageCreate(width, height, 32);
    if (image == nullptr) return nullptr;
    if (RwImageAllocatePixels(image) == nullptr) {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

// Brings `image` to `width` x `height`, through a 32-bit copy when it is an
// 8-bit one. Returns the image to go on with (the one given is destroyed
// when replaced); null with every image destroyed.
RwImage *fitImageToRaster(RwImage *image, RwInt32 width, RwInt32 height) {
    if (image->width == width && image->height == height) return image;
    if (image->depth == 8) {
        // The pixels of an 8-bit image are palette indices, and blending indices would give
        // unrelated colours, so they are turned into real colours at the old size first. An 8-bit
        // image of 100 x 60 meant for 128 x 64 becomes 32-bit at 100 x 60, then 128 x 64.
        RwImage *trueColour = newTrueColourImage(image->width, image->height);
        if (trueColour == nullptr || RwImageCopy(trueColour, image) == nullptr) {
            if (trueColour != nullptr) RwImageDestroy(trueColour);
            RwImageDestroy(image);
            return nullptr;
        }
        RwImageDestroy(image);
        image = trueColour;
    }
    RwImage *resampled = newTrueColourImage(width, height);
    if (resampled == nullptr || RwImageResample(resampled, image) == nullptr) {
        if (resampled != nullptr) RwImageDestroy(resampled);
        RwImageDestroy(image);
        return nullptr;
    }
    // The source goes only after the resampling has read it; from here on the caller owns the new
    // image alone.
    RwImageDestroy(image);
    return resampled;
}

// A texture raster holding `image` in the format the driver asks for;
// destroys the image on every path. Null on failure.
RwRaster *rasterFromImage(RwImage *image) {
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    RwInt32 request = rwRASTERTYPETEXTURE;
    // The setting is read as each raster is made, so changing it affects later reads and leaves
    // loaded textures as they are.
    if (RWTEXTUREGLOBAL(autoMipMap)) request |= rwRASTERMIPMAPPED;
    if (RwImageFindRasterFormat(image, request, &width, &height, &depth, &format) == nullptr) {
        RwImageDestroy(image);
        TEXTUREERROR(E_RW_INVIMAGEFORMAT);
        return nullptr;
    }
    image = fitImageToRaster(image, width, height);
    // Nothing to release here: fitImageToRaster has already destroyed every image when it returns
    // null.
    if (image == nullptr) return nullptr;
    // Runs on the image at its final size, just before the pixels go into the raster. The image
    // belongs to this function, so changing it in place disturbs nobody else.
    RwImageGammaCorrect(image);
    RwRaster *raster = RwRasterCreate(width, height, depth, format);
    if (raster == nullptr) {
        RwImageDestroy(image);
        return nullptr;
    }
    if (RwRasterSetFromImage(raster, image) == nullptr) {
        RwRasterDestroy(raster);
        RwImageDestroy(image);
        return nullptr;
    }
    RwImageDestroy(image);
    return raster;
}

}  // namespace

// ---- Module -------------------------------------------------------------------

void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size) {
    // Returns `instance` for success and null for failure. A block too small for the globals is
    // turned down before anything is written to it.
    if (size < rwTEXTUREGLOBALSSIZE) return nullptr;
    textureModule.globalsOffset = offset;
    rwTextureGlobals *globals = RWENGINEGLOBALS(rwTextureGlobals, offset);
    std::memset(globals, 0, sizeof *globals);
    // Clearing the memory is not enough for the list: an empty one has links that point back at
    // its own terminator, and the walks and the empty test rely on that.
    rwLinkListInitialize(&globals->dictionaryList);
    // The record size is fixed here from the registry's total, plugin data included. Plugins
    // registered later would have no room in these records, which is why
    // _rwTextureRegistryAddPlugin refuses them while the module is open.
    globals->textureFreeList = RwFreeListCreate(textureTKList.totalSize, kTexturesPerBlock);
    if (globals->textureFreeList == nullptr) return nullptr;
    globals->texDictFreeList = RwFreeListCreate(texDictTKList.totalSize, kDictionariesPerBlock);
    if (globals->texDictFreeList == nullptr) {
        RwFreeListDestroy(globals->textureFreeList);
        return nullptr;
    }
    // Open before the default dictionary is made, which needs the module.
    textureModule.numInstances++;
    RwTexDictionary *defaultDictionary = RwTexDictionaryCreate();
    if (defaultDictionary == nullptr) {
        RwFreeListDestroy(globals->texDictFreeList);
        RwFreeListDestroy(globals->textureFreeList);
        // Takes back the early count, so that a failed open leaves the module closed again.
        textureModule.numInstances--;
        return nullptr;
    }
    globals->currentDictionary = defaultDictionary;
    globals->autoMipMap = FALSE;
    globals->readCallBack = _rwTextureDefaultRead;
    globals->scratchMem = nullptr;
    globals->scratchSize = 0;
    return instance;
}

// The order matters: the dictionaries are destroyed while the module still counts as open and both
// free lists exist, since their records come from those lists. The lists go next, and the instance
// count drops last.
void *_rwTextureClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/) {
    if (RWTEXTUREGLOBAL(scratchMem) != nullptr) RwFree(RWTEXTUREGLOBAL(scratchMem));
    RWTEXTUREGLOBAL(scratchMem) = nullptr;
    RWTEXTUREGLOBAL(scratchSize) = 0;
    if (RWTEXTUREGLOBAL(textureFreeList) != nullptr && RWTEXTUREGLOBAL(texDictFreeList) != nullptr) {
        RwLinkList *dictionaries = &RWTEXTUREGLOBAL(dictionaryList);
        while (!rwLinkListEmpty(dictionaries)) {
            // Takes the head afresh on each pass instead of following `next`, because the record
            // holding that link is destroyed below. The loop ends because destroying a dictionary
            // also takes it off the list.
            RwLLLink *first = rwLinkListGetFirstLLLink(dictionaries);
            RwTexDictionaryDestroy(rwLLLinkGetData(first, RwTexDictionary, listLink));
        }
        RwFreeListDestroy(RWTEXTUREGLOBAL(textureFreeList));
        RwFreeListDestroy(RWTEXTUREGLOBAL(texDictFreeList));
        RWTEXTUREGLOBAL(textureFreeList) = nullptr;
        RWTEXTUREGLOBAL(texDictFreeList) = nullptr;
    }
    textureModule.numInstances--;
    return instance;
}

// ---- Textures -----------------------------------------------------------------

RwTexture *RwTextureCreate(RwRaster *raster) {
    // The new texture has one reference, the caller's. It takes the raster over only on success:
    // after a null return the raster still belongs to the caller.
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(raster == nullptr, nullptr);
    RwTexture *texture = (RwTexture *)RwFreeListAlloc(RWTEXTUREGLOBAL(textureFreeList));
    if (texture == nullptr) return nullptr;
    texture->raster = raster;
    texture->state = 0;
    texture->dictionary = nullptr;
    // `dictionary` is what tells whether the texture is linked; releaseTexture tests it before it
    // touches these links.
    texture->dictionaryLink.next = texture->dictionaryLink.prev = nullptr;
    texture->name = nullptr;
    texture->maskName = nullptr;
    texture->refCount = 1;
    texture->filterMode = rwFILTERNEAREST;
    texture->addressing = rwTEXTUREADDRESSWRAP;
    // Comes last so that plugin constructors see a filled-in record. On failure the record goes
    // straight back to the free list, not through releaseTexture, which would destroy the caller's
    // raster.
    if (rwPluginRegistryInitObject(&textureTKList, texture) == nullptr) {
        RwFreeListFree(RWTEXTUREGLOBAL(textureFreeList), texture);
        return nullptr;
    }
    return texture;
}

// Takes the raster over on every path: it ends up in the texture or is destroyed. A null raster
// gives null, so the result of rasterFromImage can be passed in unchecked.
RwTexture *_rwTextureCreateNamed(RwRaster *raster, const RwChar *name, const RwChar *maskName) {
    if (raster == nullptr) return nullptr;
    RwTexture *texture = RwTextureCreate(raster);
    if (texture == nullptr) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTextureSetName(texture, name);
    if (maskName != nullptr) RwTextureSetMaskName(texture, maskName);
    return texture;
}

// Drops one reference and releases the texture at zero. After RwTextureCreate and one
// RwTextureAddRef the count is 2, so the first call leaves 1 and the second frees the record. TRUE
// means the reference was dropped, not that the texture is gone.
RwBool RwTextureDestroy(RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(FALSE);
    TEXTURECHECKNULL(texture == nullptr, FALSE);
    if (--texture->refCount == 0) releaseTexture(texture);
    return TRUE;
}

// Each call must be matched by one more RwTextureDestroy, or the texture is never released.
RwTexture *RwTextureAddRef(RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    texture->refCount++;
    return texture;
}

RwTexture *RwTextureSetRaster(RwTexture *texture, RwRaster *raster) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    // Detaching only clears the pointer. The raster is not destroyed, so the caller should fetch
    // it with RwTextureGetRaster first if nothing else refers to it.
    if (raster == nullptr) {
        texture->raster = nullptr;
        return texture;
    }
    if ((raster->cType & rwRASTERTYPEMASK) != rwRASTERTYPETEXTURE) return nullptr;
    // The driver's function does the attaching; `raster` is not assigned here. When the driver
    // refuses, the state count stays as it was.
    if (!RWSRCGLOBAL(standards)[rwSTANDARDTEXTURESETRASTER](texture, raster, 0)) return nullptr;
    texture->state++;
    return texture;
}

RwRaster *RwTextureGetRaster(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    return texture->raster;
}

RwTexture *RwTextureSetName(RwTexture *texture, const RwChar *name) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr || name == nullptr, nullptr);
    return replaceName(texture, &texture->name, name);
}

RwTexture *RwTextureSetMaskName(RwTexture *texture, const RwChar *maskName) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr || maskName == nullptr, nullptr);
    return replaceName(texture, &texture->maskName, maskName);
}

// Hands out the texture's own string, not a copy. It is valid until the name is next set or the
// texture is released, and the caller must not free it.
RwChar *RwTextureGetName(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    return texture->name;
}

RwChar *RwTextureGetMaskName(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    return texture->maskName;
}

RwTexture *RwTextureSetFilterMode(RwTexture *texture, RwInt32 filtering) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    texture->filterMode = filtering;
    texture->state++;
    return texture;
}

RwTexture *RwTextureSetAddressing(RwTexture *texture, RwInt32 addressing) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    texture->addressing = addressing;
    texture->state++;
    return texture;
}

RwInt32 RwTextureGetFilterMode(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(0);
    TEXTURECHECKNULL(texture == nullptr, 0);
    return texture->filterMode;
}

RwInt32 RwTextureGetAddressing(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(0);
    TEXTURECHECKNULL(texture == nullptr, 0);
    return texture->addressing;
}

// Null can mean a texture that is in no dictionary as well as a failed check.
RwTexDictionary *RwTextureGetDictionary(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    return texture->dictionary;
}

// A change counter, not a status: setting a name, a mask name, the filter mode, the addressing or
// a new raster raises it. The returned byte wraps from 255 to 0, so compare it with a saved value
// for difference, not for order.
RwUInt8 RwTextureGetState(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(0);
    TEXTURECHECKNULL(texture == nullptr, 0);
    return texture->state;
}

// A texture that is already loaded gains a reference for the caller; one made by the default
// callback arrives with its single reference from RwTextureCreate. The match is on `name` alone,
// so a loaded texture keeps the mask it was read with, whatever `maskName` says.
RwTexture *RwTextureRead(const RwChar *name, const RwChar *maskName) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(name == nullptr, nullptr);
    RwTexture *texture = findTexture(name);
    if (texture != nullptr) return RwTextureAddRef(texture);
    texture = RWTEXTUREGLOBAL(readCallBack)(name, maskName);
    if (texture == nullptr) {
        // The substitute text keeps a null pointer out of the error's string arguments.
        TEXTUREERROR(E_RW_READTEXMASK, name, maskName != nullptr ? maskName : "(null)");
        return nullptr;
    }
    RwTexDictionary *current = RWTEXTUREGLOBAL(currentDictionary);
    // Filed so that the next read of this name finds it without going to the file. With no
    // dictionary current, the texture is returned without being filed here.
    if (current != nullptr) RwTexDictionaryAddTexture(current, texture);
    return texture;
}

// Null is refused because RwTextureRead calls the pointer without testing it. To go back to the
// standard behaviour, pass _rwTextureDefaultRead.
RwBool RwTextureSetReadCallBack(RwTextureReadCallBack fpCallBack) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(FALSE);
    TEXTURECHECKNULL(fpCallBack == nullptr, FALSE);
    RWTEXTUREGLOBAL(readCallBack) = fpCallBack;
    return TRUE;
}

RwTextureReadCallBack RwTextureGetReadCallBack(void) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    return RWTEXTUREGLOBAL(readCallBack);
}

RwBool RwTextureSetAutoMipMapState(RwBool enable) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(FALSE);
    RWTEXTUREGLOBAL(autoMipMap) = enable;
    return TRUE;
}

RwBool RwTextureGetAutoMipMapState(void) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(FALSE);
    return RWTEXTUREGLOBAL(autoMipMap);
}

// Goes from names to file names, to a masked image, to a raster and finally to a named texture.
// Any step that fails gives null, with the memory of the earlier steps released.
RwTexture *_rwTextureDefaultRead(const RwChar *name, const RwChar *maskName) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(name == nullptr, nullptr);
    bool wantMask = maskName != nullptr && maskName[0] != '\0';
    // A name that would reach outside the image path is read as missing.
    if (!nameStaysInImagePath(name) || (wantMask && !nameStaysInImagePath(maskName))) {
        // Reports the name at fault: if the texture name passes the test, it was the mask name
        // that failed.
        TEXTUREERROR(E_RW_BADOPEN, nameStaysInImagePath(name) ? maskName : name);
        return nullptr;
    }
    size_t nameSlot = fileNameSlot(name);
    // One block holds both file names, the mask's starting at nameSlot. They must come from a
    // single request, since a second one could move the scratch buffer under the first name.
    RwChar *buffer = nameBuffer(nameSlot + (wantMask ? fileNameSlot(maskName) : 0));
    if (buffer == nullptr) return nullptr;
    buildFileName(buffer, name);
    RwChar *maskFile = nullptr;
    if (wantMask) {
        maskFile = buffer + nameSlot;
        buildFileName(maskFile, maskName);
    }
    RwImage *image = RwImageReadMaskedImage(buffer, maskFile);
    // The file names are finished with once the image is read. The texture is named from the
    // caller's strings, which carry no added extension.
    releaseNameBuffer(buffer);
    if (image == nullptr) return nullptr;
    return _rwTextureCreateNamed(rasterFromImage(image), name, maskName != nullptr ? maskName : "");
}

// ---- Plugins --------------------------------------------------------------------

RwInt32 _rwTextureRegistryAddPlugin(RwPluginRegistry *registry, RwInt32 size, RwInt32 pluginID,
                                    RwPluginConstructorFn constructCB,
                                    RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    // Shared by the texture and dictionary registries, whose totals set the record sizes when the
    // module opens. Growing one later would place plugin data beyond the end of records already
    // handed out.
    if (textureModule.numInstances != 0) {
        TEXTUREERROR(E_RW_PLUGININIT);
        return -1;
    }
    // Zero is accepted, so a plugin can register its callbacks without any data of its own.
    if (size < 0) {
        TEXTUREERROR(E_RW_BADPARAM, "Invalid data block size specified");
        return -1;
    }
    return rwPluginRegistryAddPlugin(registry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 _rwTextureRegistryAddPluginStream(RwPluginRegistry *registry, RwInt32 pluginID,
                                          RwPluginStreamReadFn readCB,
                                          RwPluginStreamWriteFn writeCB,
                                          RwPluginStreamGetSizeFn getSizeCB) {
    // There is no test for an open module here: stream callbacks add nothing to the record size.
    TEXTURECHECKNULL(readCB == nullptr || writeCB == nullptr || getSizeCB == nullptr, -1);
    return rwPluginRegistryAddPluginStream(registry, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwInt32 pluginID, RwPluginConstructorFn constructCB,
                                RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    RWAPIFUNCTION();
    return _rwTextureRegistryAddPlugin(&textureTKList, size, pluginID, constructCB, destructCB,
                                       copyCB);
}

RwInt32 RwTextureGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    // Works while the module is closed too, since the registry is a static object and not part of
    // the engine's globals.
    return rwPluginRegistryGetPluginOffset(&textureTKList, pluginID);
}

RwBool RwTextureValidatePlugins(const RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(FALSE);
    TEXTURECHECKNULL(texture == nullptr, FALSE);
    return rwPluginRegistryValidateObject(&textureTKList, texture);
}
