// The image search path, the registry of image file formats keyed by
// extension, and reading and writing images by file name.
#include <cstring>

#include "image.h"
#include "rwerror.h"
#include "rwos.h"

namespace {

// Finds the files behind image names and the reader or writer behind an extension. RwImageRead
// picks a format by extension and walks the search path, with a callback that tries the reader on
// each full name; RwImageFindFileType walks the same path with a callback that appends the
// registered extensions. RwImageWrite uses the name as given, without the path. Full names are
// built in one shared scratch buffer, so a pointer into it lasts only until that buffer grows or
// is refilled. Formats must be registered before names can be matched to them.
#define RWSTRING(fn) (RWSRCGLOBAL(stringInterface).fn)

RwBool fileExists(const RwChar *name) { return RWSRCGLOBAL(fileInterface).rwfexist(name); }

// The name's extension (from its last dot, the dot included) as
// RwImageRead sees it: only the part after the last colon, slash and
// backslash counts, so a dot in a folder name is no extension.
const RwChar *readExtension(const RwChar *name) {
    // Each search begins at the previous match, so the tail shrinks step by step: "C:art.d/wood"
    // becomes ":art.d/wood" and then "/wood", which has no dot and gives null.
    const RwChar *start = name;
    if (const RwChar *p = RWSTRING(rwstrrchr)(start, ':')) start = p;
    if (const RwChar *p = RWSTRING(rwstrrchr)(start, '/')) start = p;
    if (const RwChar *p = RWSTRING(rwstrrchr)(start, '\\')) start = p;
    return RWSTRING(rwstrrchr)(start, '.');
}

// First format whose lower- or upper-case text equals `extension`; with
// `needWriter`, the first such format that has a writer.
RwImageFileFormat *findFormat(const RwChar *extension, RwBool needWriter) {
    for (RwImageFileFormat *f = RWIMAGEGLOBAL(formatList); f != nullptr; f = f->next) {
        if (needWriter && f->imageWrite == nullptr) continue;
        // Only the two stored spellings match: ".bmp" and ".BMP" are found, ".Bmp" is not.
        if (RWSTRING(rwstrcmp)(f->lowerExtension, extension) == 0 ||
            RWSTRING(rwstrcmp)(f->upperExtension, extension) == 0) {
            return f;
        }
    }
    return nullptr;
}

// A dot and at most rwIMAGEEXTENSIONCHARS characters of `extension`.
void buildExtensionKey(RwChar *key, const RwChar *extension) {
    key[0] = '.';
    RWSTRING(rwstrncpy)(key + 1, extension, rwIMAGEEXTENSIONCHARS);
    // A bounded copy leaves out the terminator when the extension fills the limit, so the last
    // byte is set here. Longer extensions are cut.
    key[rwIMAGEEXTENSIONCHARS + 1] = '\0';
}

// Carries the reader into the path walk and the resulting image back out through the callback's
// data pointer.
struct ReadAttempt {
    RwImageReadFn reader;
    RwImage *image;
};

// Path callback: null ends the walk, and the name asks for the next prefix. A file that exists but
// cannot be decoded does not end it, so a later prefix may still supply the image.
RwChar *_tryToReadTheImage(RwChar *fullName, void *data) {
    ReadAttempt *attempt = (ReadAttempt *)data;
    if (fileExists(fullName)) {
        attempt->image = attempt->reader(fullName);
        if (attempt->image != nullptr) return nullptr;
    }
    return fullName;
}

// Writes each extension over the one tried before it, directly behind the name, so the buffer
// needs the spare bytes that RwImageFindFileType asks for. The result points into the format
// record, not the scratch buffer, and stays readable after the buffer is reused.
RwChar *_tryToFindExtender(RwChar *fullName, void *data) {
    const RwChar **found = (const RwChar **)data;
    const size_t end = RWSTRING(rwstrlen)(fullName);
    for (RwImageFileFormat *f = RWIMAGEGLOBAL(formatList); f != nullptr; f = f->next) {
        RWSTRING(rwstrcpy)(fullName + end, f->lowerExtension);
        if (fileExists(fullName)) {
            *found = f->lowerExtension;
            return nullptr;
        }
        RWSTRING(rwstrcpy)(fullName + end, f->upperExtension);
        if (fileExists(fullName)) {
            *found = f->upperExtension;
            return nullptr;
        }
    }
    // Takes the last extension tried off again, so the callback hands back the name as it received
    // it.
    fullName[end] = '\0';
    return fullName;
}

// Scratch memory for a prefix, the name with its terminator and `extra`
// spare bytes; null (E_RW_NOMEM) when that passes 2^31 - 1 bytes or cannot
// be had.
RwChar *fullNameBuffer(size_t prefixLength, size_t nameLength, RwInt32 extra) {
    // For the prefix "art/", the name "wood" and 5 spare bytes this asks for 4 + 4 + 1 + 5 = 14
    // bytes. A negative extra counts as 0.
    const RwInt64 size = (RwInt64)prefixLength + (RwInt64)nameLength + 1 + (extra > 0 ? extra : 0);
    if (size > INT32_MAX) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, INT32_MAX);
        return nullptr;
    }
    return rwImageGetScratchMem((RwInt32)size);
}

}  // namespace

// The buffer only grows, and growing may move it and invalidate pointers handed out earlier. If it
// cannot grow, the old buffer and its size stay in place.
RwChar *rwImageGetScratchMem(RwInt32 size) {
    RwImageGlobals *g = RWENGINEGLOBALS(RwImageGlobals, imageModule.globalsOffset);
    if (size > g->scratchBufferSize) {
        RwChar *grown = (RwChar *)RwRealloc(g->scratchBuffer, (size_t)size);
        if (grown == nullptr) {
            RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, size);
            return nullptr;
        }
        g->scratchBuffer = grown;
        g->scratchBufferSize = size;
    }
    return g->scratchBuffer;
}

// Returns the name once the walk has run, whether or not the callback found anything; null means
// only that no buffer could be had. Callers get their result through data.
const RwChar *rwImagePathForAllFullNames(const RwChar *name, RwInt32 extra,
                                         RwImagePathCallBack callback, void *data) {
    const size_t nameLength = RWSTRING(rwstrlen)(name);
    const RwChar *path = RWIMAGEGLOBAL(pathBuffer);
    // An absolute name, or an empty path, leaves a single candidate: the name itself.
    if (_rwPathIsAbsolute(name) || path == nullptr || path[0] == '\0') {
        RwChar *full = fullNameBuffer(0, nameLength, extra);
        if (full == nullptr) return nullptr;
        std::memcpy(full, name, nameLength + 1);
        callback(full, data);
        return name;
    }
    const RwChar *entry = path;
    // Prefixes are joined as they are, so they must bring their own slash: "art/;tex/" with
    // "wood.bmp" gives "art/wood.bmp", then "tex/wood.bmp". The bare name is tried only for an
    // empty entry, as between two semicolons. A trailing semicolon adds no entry, because the loop
    // then stands on the terminator.
    while (*entry != '\0') {
        const RwChar *separator = RWSTRING(rwstrchr)(entry, ';');
        const size_t entryLength =
            separator != nullptr ? (size_t)(separator - entry) : RWSTRING(rwstrlen)(entry);
        RwChar *full = fullNameBuffer(entryLength, nameLength, extra);
        if (full == nullptr) return nullptr;
        // The path lives in its own buffer, never in the scratch buffer,
        // so growing the scratch buffer leaves `entry` valid.
        std::memcpy(full, entry, entryLength);
        // The extra byte copies the name's terminator along with it.
        std::memcpy(full + entryLength, name, nameLength + 1);
        if (callback(full, data) == nullptr || separator == nullptr) break;
        entry = separator + 1;
    }
    return name;
}

const RwChar *RwImageSetPath(const RwChar *path) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (path == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    RwImageGlobals *g = RWENGINEGLOBALS(RwImageGlobals, imageModule.globalsOffset);
    const size_t needed = RWSTRING(rwstrlen)(path) + 1;
    if (needed > (size_t)INT32_MAX) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, INT32_MAX);
        return nullptr;
    }
    if ((RwInt32)needed > g->pathBufferSize) {
        RwChar *grown = (RwChar *)RwRealloc(g->pathBuffer, needed);
        if (grown == nullptr) {
            RWERRORID(rwID_IMAGEMODULE, E_RW_NOMEM, (RwInt32)needed);
            return nullptr;
        }
        g->pathBuffer = grown;
        g->pathBufferSize = (RwInt32)needed;
    }
    // The path passed in may be the buffer itself, as returned by RwImageGetPath, so the copy must
    // allow overlap. In that case the length already fits and the buffer is not moved above.
    std::memmove(g->pathBuffer, path, needed);
    return path;
}

RwChar *RwImageGetPath(void) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    // This is the module's own buffer, not a copy: RwImageSetPath overwrites it and may move it.
    return RWIMAGEGLOBAL(pathBuffer);
}

RwBool RwImageRegisterImageFormat(const RwChar *extension, RwImageReadFn imageRead,
                                  RwImageWriteFn imageWrite) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return FALSE;
    if (extension == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return FALSE;
    }
    RwChar key[rwIMAGEEXTENSIONSIZE];
    buildExtensionKey(key, extension);
    // Records are matched by their lower-case key, so registering "BMP" after "bmp" updates the
    // same record. The extension is passed without its dot, which the key adds.
    RWSTRING(rwstrlwr)(key);
    RwImageFileFormat *format = RWIMAGEGLOBAL(formatList);
    while (format != nullptr && RWSTRING(rwstrcmp)(format->lowerExtension, key) != 0) {
        format = format->next;
    }
    if (format == nullptr) {
        format = (RwImageFileFormat *)RwFreeListAlloc(RWIMAGEGLOBAL(formatFreeList));
        if (format == nullptr) return FALSE;
        std::memcpy(format->lowerExtension, key, sizeof key);
        buildExtensionKey(format->upperExtension, extension);
        RWSTRING(rwstrupr)(format->upperExtension);
        format->imageRead = nullptr;
        format->imageWrite = nullptr;
        // New formats go to the front of the list and are therefore tried first.
        format->next = RWIMAGEGLOBAL(formatList);
        RWIMAGEGLOBAL(formatList) = format;
    }
    // A null function leaves the earlier one in place, so a format's reader and writer can be
    // registered by separate calls.
    if (imageRead != nullptr) format->imageRead = imageRead;
    if (imageWrite != nullptr) format->imageWrite = imageWrite;
    return TRUE;
}

RwImage *RwImageRead(const RwChar *imageName) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (imageName == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    const RwChar *extension = readExtension(imageName);
    if (extension == nullptr) return nullptr;
    RwImageFileFormat *format = findFormat(extension, FALSE);
    // The first record that matches decides, so a format with only a writer ends the read here
    // with null.
    if (format == nullptr || format->imageRead == nullptr) return nullptr;
    ReadAttempt attempt = {format->imageRead, nullptr};
    rwImagePathForAllFullNames(imageName, 5, _tryToReadTheImage, &attempt);
    // Still null if no candidate existed or none could be decoded.
    return attempt.image;
}

RwImage *RwImageWrite(RwImage *image, const RwChar *imageName) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (image == nullptr || imageName == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    const RwChar *extension = RWSTRING(rwstrrchr)(imageName, '.');
    if (extension == nullptr) return nullptr;
    // Records without a writer are passed over in the search, so the function called below is
    // never null.
    RwImageFileFormat *format = findFormat(extension, TRUE);
    if (format == nullptr) return nullptr;
    return format->imageWrite(image, imageName);
}

const RwChar *RwImageFindFileType(const RwChar *imageName) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (imageName == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    const RwChar *found = nullptr;
    // Room behind the name for the longest extension text of a format.
    rwImagePathForAllFullNames(imageName, rwIMAGEEXTENSIONSIZE - 1, _tryToFindExtender, &found);
    return found;
}

RwImage *RwImageReadMaskedImage(const RwChar *imageName, const RwChar *maskName) {
    RWAPIFUNCTION();
    if (!_rwImageModuleCheck(__func__)) return nullptr;
    if (imageName == nullptr) {
        RWERRORID(rwID_IMAGEMODULE, E_RW_NULLP);
        return nullptr;
    }
    RwImage *image = RwImageRead(imageName);
    if (image == nullptr) return nullptr;
    // Without a mask name the image is returned as read, at the depth its reader gave it.
    if (maskName == nullptr || maskName[0] == '\0') return image;
    RwImage *mask = RwImageRead(maskName);
    if (mask == nullptr) {
        RwImageDestroy(image);
        return nullptr;
    }
    // The order matters: the first call turns the mask's brightness into alpha, and the second
    // copies that alpha into the image. An 8-bit image comes back as a 32-bit one. The mask is
    // destroyed on either outcome, while the image survives only on success.
    if (RwImageMakeMask(mask) == nullptr || RwImageApplyMask(image, mask) == nullptr) {
        RwImageDestroy(mask);
        RwImageDestroy(image);
        return nullptr;
    }
    RwImageDestroy(mask);
    return image;
}
