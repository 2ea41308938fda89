// Plugin data in streams: every object that carries plugin blocks is
// followed in its stream by an extension chunk (type 0x3) holding one
// sub-chunk per plugin that keeps data for it, the sub-chunk's type being
// the plugin's id. Readers hand each sub-chunk to the plugin of that id and
// pass over the ones no registered plugin reads.
#pragma once

#include "rwplugin.h"
#include "rwstream.h"
#include "rwtypes.h"

// Stores the three stream callbacks (null ones too, replacing earlier ones)
// in the entry of `pluginID`. Returns the plugin's offset, or -1, changing
// nothing and raising no error, when the id is not registered.
RwInt32 rwPluginRegistryAddPluginStream(RwPluginRegistry *registry, RwInt32 pluginID,
                                        RwPluginStreamReadFn readCB,
                                        RwPluginStreamWriteFn writeCB,
                                        RwPluginStreamGetSizeFn getSizeCB);

// Body length of the object's extension chunk (its own header not counted):
// 12 + size for every plugin whose size callback gives more than 0.
RwInt32 rwPluginRegistryGetSize(const RwPluginRegistry *registry, const void *object);

// Writes the object's extension chunk: its header, then a sub-chunk for
// each plugin with a size and a write callback whose size is above 0, in
// registration order. Returns the registry, null when a write fails.
const RwPluginRegistry *rwPluginRegistryWriteDataChunks(const RwPluginRegistry *registry,
                                                        RwStream *stream, const void *object);

// Finds the next extension chunk (passing over other chunks) and hands each
// sub-chunk to the read callback of the plugin with that id, skipping the
// others. The stream ends up just after the extension chunk. Returns the
// registry; null when no extension chunk is found, for a version other than
// 0x301 (E_RW_BADVERSION, before any callback runs), when a sub-chunk
// overruns the extension chunk (E_RW_READ, nothing read past the chunk),
// when a stream operation fails, or when a read callback gives null.
const RwPluginRegistry *rwPluginRegistryReadDataChunks(const RwPluginRegistry *registry,
                                                       RwStream *stream, void *object);

// As the read, for an object that is not kept: finds the next extension
// chunk and skips it whole, whatever its version. Returns the registry,
// null when the chunk is missing or the skip fails.
const RwPluginRegistry *rwPluginRegistrySkipDataChunks(const RwPluginRegistry *registry,
                                                       RwStream *stream);
