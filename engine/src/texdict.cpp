// Texture dictionaries: named-lookup lists of textures, the list of all
// dictionaries and the current one.
#include "texture.h"

// Starts from the size of the bare struct; registered plugins add their data to it. The registry
// has external linkage because the dictionary stream code reads and writes plugin chunks through
// it.
RwPluginRegistry texDictTKList = rwPLUGINREGISTRYINIT((RwInt32)sizeof(RwTexDictionary), 0);

namespace {

// Letters a to z count as A to Z; every other byte as itself.
inline RwUInt8 foldLetter(RwChar c) {
    // The unsigned byte keeps characters above 127 from turning negative where char is signed. 'a'
    // (0x61) becomes 0x41, and no locale is involved.
    RwUInt8 byte = (RwUInt8)c;
    return byte >= 'a' && byte <= 'z' ? (RwUInt8)(byte - 0x20) : byte;
}

// The link is embedded in the texture, so the texture is found from the link's address and nothing
// is allocated per entry.
RwTexture *textureOfLink(RwLLLink *link) {
    return rwLLLinkGetData(link, RwTexture, dictionaryLink);
}

}  // namespace

RwBool _rwTextureNamesMatch(const RwChar *a, const RwChar *b) {
    while (*a != '\0' && *b != '\0') {
        if (foldLetter(*a) != foldLetter(*b)) return FALSE;
        ++a;
        ++b;
    }
    // The loop stops at the first end of either name, so both must have ended here: "wall" does
    // not match "wall2".
    return *a == '\0' && *b == '\0' ? TRUE : FALSE;
}

RwTexDictionary *RwTexDictionaryCreate(void) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    RwTexDictionary *dict = (RwTexDictionary *)RwFreeListAlloc(RWTEXTUREGLOBAL(texDictFreeList));
    if (dict == nullptr) return nullptr;
    dict->object = RwObject{rwTEXDICTIONARY, 0, 0, 0, nullptr};
    dict->state = 0;
    rwLinkListInitialize(&dict->textureList);
    // If a plugin constructor fails, the dictionary is not yet in the global list and giving its
    // memory back is enough. It is linked only once complete, so a walk of that list meets no
    // half-built one.
    if (rwPluginRegistryInitObject(&texDictTKList, dict) == nullptr) {
        RwFreeListFree(RWTEXTUREGLOBAL(texDictFreeList), dict);
        return nullptr;
    }
    rwLinkListAddLLLink(&RWTEXTUREGLOBAL(dictionaryList), &dict->listLink);
    return dict;
}

// Drops every reference, not just the dictionary's, so pointers held elsewhere to the texture
// become invalid.
RwTexture *_rwTexDictReallyDestroyTexture(RwTexture *texture, void * /*data*/) {
    while (texture->refCount > 1) RwTextureDestroy(texture);
    RwTextureDestroy(texture);
    // Only a non-null sign for the walk to go on; the texture is gone and must not be read through
    // it.
    return texture;
}

RwBool RwTexDictionaryDestroy(RwTexDictionary *dict) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(FALSE);
    TEXTURECHECKNULL(dict == nullptr, FALSE);
    // Otherwise the current dictionary would point at freed memory.
    if (RWTEXTUREGLOBAL(currentDictionary) == dict) RWTEXTUREGLOBAL(currentDictionary) = nullptr;
    RwTexDictionaryForAllTextures(dict, _rwTexDictReallyDestroyTexture, nullptr);
    rwPluginRegistryDeInitObject(&texDictTKList, dict);
    // The link lies inside the dictionary, so it must leave the global list before the memory is
    // freed.
    rwLLLinkRemove(&dict->listLink);
    RwFreeListFree(RWTEXTUREGLOBAL(texDictFreeList), dict);
    return TRUE;
}

RwTexture *RwTexDictionaryAddTexture(RwTexDictionary *dict, RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(dict == nullptr || texture == nullptr, nullptr);
    // A texture has one link and so can be in one dictionary only; it has to leave the old list
    // before the link is reused. Names are not checked for duplicates.
    if (texture->dictionary != nullptr) rwLLLinkRemove(&texture->dictionaryLink);
    texture->dictionary = dict;
    rwLinkListAddLLLink(&dict->textureList, &texture->dictionaryLink);
    texture->state++;
    dict->state++;
    return texture;
}

RwTexture *RwTexDictionaryRemoveTexture(RwTexture *texture) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(texture == nullptr, nullptr);
    // A texture in no dictionary is returned unchanged. Removal leaves the reference count alone,
    // so the caller now has to see to the texture's release.
    if (texture->dictionary != nullptr) {
        texture->dictionary->state++;
        texture->state++;
        texture->dictionary = nullptr;
        rwLLLinkRemove(&texture->dictionaryLink);
    }
    return texture;
}

RwTexture *RwTexDictionaryFindNamedTexture(RwTexDictionary *dict, const RwChar *name) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(dict == nullptr || name == nullptr, nullptr);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&dict->textureList);
         link != rwLinkListGetTerminator(&dict->textureList); link = link->next) {
        RwTexture *texture = textureOfLink(link);
        // Unnamed textures are skipped. Among equal names the first in list order wins, and no
        // reference is added for the caller.
        if (texture->name != nullptr && _rwTextureNamesMatch(texture->name, name)) return texture;
    }
    return nullptr;
}

RwTexDictionary *RwTexDictionaryForAllTextures(RwTexDictionary *dict,
                                               RwTextureForAllCallBack fpCallBack, void *data) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    TEXTURECHECKNULL(dict == nullptr || fpCallBack == nullptr, nullptr);
    RwLLLink *terminator = rwLinkListGetTerminator(&dict->textureList);
    RwLLLink *link = rwLinkListGetFirstLLLink(&dict->textureList);
    while (link != terminator) {
        // Read before the callback, which may remove or destroy the texture it is given, but not
        // the one after it.
        RwLLLink *next = link->next;
        // Stopping early still returns the dictionary, so a callback has to report failure through
        // data, as the stream walks do with their ok field.
        if (fpCallBack(textureOfLink(link), data) == nullptr) break;
        link = next;
    }
    return dict;
}

RwTexDictionary *RwTexDictionarySetCurrent(RwTexDictionary *dict) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    // Null is accepted and leaves no current dictionary. No reference is taken, so the dictionary
    // must be kept alive by its owner.
    RWTEXTUREGLOBAL(currentDictionary) = dict;
    return dict;
}

RwTexDictionary *RwTexDictionaryGetCurrent(void) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(nullptr);
    return RWTEXTUREGLOBAL(currentDictionary);
}

RwUInt8 RwTexDictionaryGetState(const RwTexDictionary *dict) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(0);
    TEXTURECHECKNULL(dict == nullptr, 0);
    // The result has 8 bits, so 256 changes bring back the same value: a difference proves a
    // change, equality does not prove there was none.
    return dict->state;
}

RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwInt32 pluginID,
                                      RwPluginConstructorFn constructCB,
                                      RwPluginDestructorFn destructCB, RwPluginCopyFn copyCB) {
    // There is no open check, because plugins are registered before the module opens.
    RWAPIFUNCTION();
    return _rwTextureRegistryAddPlugin(&texDictTKList, size, pluginID, constructCB, destructCB,
                                       copyCB);
}

RwInt32 RwTexDictionaryGetPluginOffset(RwInt32 pluginID) {
    RWAPIFUNCTION();
    return rwPluginRegistryGetPluginOffset(&texDictTKList, pluginID);
}

RwBool RwTexDictionaryValidatePlugins(const RwTexDictionary *dict) {
    RWAPIFUNCTION();
    TEXTURECHECKOPEN(FALSE);
    TEXTURECHECKNULL(dict == nullptr, FALSE);
    return rwPluginRegistryValidateObject(&texDictTKList, dict);
}
