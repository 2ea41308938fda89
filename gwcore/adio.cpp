// The ADIO layer: sample and music tables, voices and instances, master
// volumes, and the per-frame reaping of what ended. Everything below the
// tables goes through the backend table.
#include "adio.h"

#include <cstdio>
#include <cstring>

#include "gwcore.h"
#include "gwplatform.h"

namespace {

// The list-name slots keep a word of at most 255 characters.
const RwInt32 listWordSize = 256;

// The state of the whole layer. A null entry in samples or tunes marks an empty slot. The volume
// and aux arrays exist only while the layer is initialised, so functions must check that flag
// before they use them.
struct Layer {
    RwUInt32 initialised;
    ADIOSndSlot *samples[ADIOMAXSAMPLES];
    ADIOMidiSlot *tunes[ADIOMAXTUNES];
    RwInt32 sampleCount;
    RwInt32 tuneCount;
    RwInt32 *masterVolumes;  // four
    RwUInt32 *aux;           // two
    // Copies of the words read by ADIOSndLoadList, owned by the layer. They outlive the unloading
    // of their sample and are freed when a later list reuses the slot or the layer stops.
    RwChar *listNames[ADIOMAXSAMPLES];
};

Layer layer;
const ADIOBackendInterface *backend;

const ADIOBackendInterface *defaultBackend(void) {
#if defined(_WIN32)
    return ADIODirectXBackend();
#else
    return ADIORecordingBackend();
#endif
}

bool sampleSlotValid(RwInt32 slot) { return slot >= 0 && slot < ADIOMAXSAMPLES; }
bool tuneSlotValid(RwInt32 slot) { return slot >= 0 && slot < ADIOMAXTUNES; }

RwInt32 clamp(RwInt32 value, RwInt32 low, RwInt32 high) {
    return value < low ? low : value > high ? high : value;
}

}  // namespace

const ADIOBackendInterface *ADIOBackend(void) {
    if (backend == nullptr) backend = defaultBackend();
    return backend;
}

// Swaps the backend only while the layer is stopped, because the voices, buffers and segments in
// the tables belong to the backend that made them. A call while the layer runs changes nothing and
// still returns the current backend. Null selects the platform's default.
const ADIOBackendInterface *ADIOBackendSet(const ADIOBackendInterface *next) {
    const ADIOBackendInterface *previous = ADIOBackend();
    if (!layer.initialised) backend = next != nullptr ? next : defaultBackend();
    return previous;
}

// ---- Conversions ---------------------------------------------------------------

RwInt32 ADIOVolumeToBackend(RwInt32 volume) { return (100 - volume) * -10000 / 100; }
// Volume 40 converts to 60 * -10000 / 100 = -6000, and -6000 converts back to 100 - 60 = 40.
// Integer division cuts toward zero, so a small value such as -50 still reads as 100.
RwInt32 ADIOVolumeFromBackend(RwInt32 hundredths) { return 100 + hundredths * 100 / 10000; }
// Pan -50 becomes -5000. Neither direction limits its input.
RwInt32 ADIOPanToBackend(RwInt32 pan) { return pan * 10000 / 100; }
RwInt32 ADIOPanFromBackend(RwInt32 hundredths) { return hundredths * 100 / 10000; }

// ---- Start and stop -------------------------------------------------------------

RwInt32 ADIOInit(void) {
    // A repeated call returns 1 and leaves the tables and volumes alone. Otherwise the result is 1
    // when sound started, 0 when the backend could not start it, and -1 when memory ran out.
    if (layer.initialised) return 1;
    layer.masterVolumes = (RwInt32 *)GWMemAlloc(4 * sizeof(RwInt32));
    layer.aux = (RwUInt32 *)GWMemAlloc(2 * sizeof(RwUInt32));
    if (layer.masterVolumes == nullptr || layer.aux == nullptr) {
        GWMemFree(layer.masterVolumes);
        GWMemFree(layer.aux);
        layer.masterVolumes = nullptr;
        layer.aux = nullptr;
        return -1;
    }
    // The starting levels are only stored here; ADIOSetMasterVolumes is the call that hands levels
    // to the backend.
    const RwInt32 volumes[4] = {100, 100, 100, 50};
    std::memcpy(layer.masterVolumes, volumes, sizeof volumes);
    layer.aux[0] = layer.aux[1] = 0;
    layer.sampleCount = 0;
    layer.tuneCount = 0;
    layer.initialised = ADIOBackend()->soundInit() == 1 ? 1 : 0;
    if (!layer.initialised) {
        // Without sound nothing else is kept either.
        GWMemFree(layer.masterVolumes);
        GWMemFree(layer.aux);
        layer.masterVolumes = nullptr;
        layer.aux = nullptr;
    }
    return (RwInt32)layer.initialised;
}

RwInt32 ADIOUnInit(void) {
    if (!layer.initialised) return 1;
    GWMemFree(layer.masterVolumes);
    GWMemFree(layer.aux);
    layer.masterVolumes = nullptr;
    layer.aux = nullptr;
    // The unload functions refuse to work once the layer is not initialised, so that flag is
    // cleared last. Buffers and segments are also released before the backend that made them is
    // closed.
    for (RwInt32 slot = 0; slot < ADIOMAXSAMPLES; slot++) {
        if (layer.samples[slot] != nullptr) ADIOSndUnload(slot);
    }
    for (RwInt32 slot = 0; slot < ADIOMAXTUNES; slot++) {
        if (layer.tunes[slot] != nullptr) ADIOMidiUnload(slot);
    }
    for (RwChar *&name : layer.listNames) {
        GWMemFree(name);
        name = nullptr;
    }
    ADIOBackend()->musicClose();
    ADIOBackend()->soundClose();
    layer.sampleCount = 0;
    layer.tuneCount = 0;
    layer.initialised = 0;
    return 1;
}

// ---- Samples --------------------------------------------------------------------

RwInt32 ADIOSndLoad(RwInt32 slot, const RwChar *fileName, const RwChar *name) {
    // A filled slot is refused, not replaced, so the caller has to unload it first.
    if (!layer.initialised || !sampleSlotValid(slot) || layer.samples[slot] != nullptr) return -1;
    ADIOSndSlot *record = (ADIOSndSlot *)GWMemAlloc(sizeof(ADIOSndSlot));
    if (record == nullptr) return -1;
    std::memset(record, 0, sizeof *record);
    // The record enters the table while still incomplete so that the failure paths below can pass
    // the slot to ADIOSndUnload, which frees the record and empties the slot.
    layer.samples[slot] = record;
    if (name != nullptr) {
        record->name = (RwChar *)GWMemAlloc(32);
        if (record->name == nullptr) {
            ADIOSndUnload(slot);
            return -1;
        }
        // Longer names are cut to 31 characters, which leaves the last of the 32 bytes for the
        // terminator.
        const size_t length = strnlen(name, 31);
        std::memcpy(record->name, name, length);
        record->name[length] = '\0';
    }
    // Counted before the load, because ADIOSndUnload takes one off again when the backend returns
    // no buffer.
    layer.sampleCount++;
    record->buffer = ADIOBackend()->wavLoad(fileName);
    if (record->buffer != nullptr) return 1;
    ADIOSndUnload(slot);
    return -1;
}

RwInt32 ADIOSndUnload(RwInt32 slot) {
    if (!layer.initialised || !sampleSlotValid(slot)) return -1;
    ADIOSndSlot *record = layer.samples[slot];
    // Unloading an empty slot counts as success; only a bad slot number or a stopped layer gives
    // -1.
    if (record == nullptr) return 1;
    // The voices are stopped first, while the buffer they play still exists.
    for (ADIOVoice &voice : record->voices) ADIOSndStop(&voice);
    GWMemFree(record->name);
    // The sample's buffer goes with its slot, or every load would keep one.
    ADIOBackend()->release(record->buffer);
    GWMemFree(record);
    layer.samples[slot] = nullptr;
    if (layer.sampleCount > 0) layer.sampleCount--;
    return 1;
}

RwInt32 ADIOSndLoadList(RwInt32, const RwChar *listFileName) {
    // Words are separated by white space, and their position in the file is their slot: the first
    // goes to slot 0, the second to slot 1. The result is 1 once the file has opened, even when
    // samples failed to load, so a caller who needs to know must look at the slots.
    if (!layer.initialised) return -1;
    FILE *list = RsPlatform()->fileOpen(listFileName, "r");
    if (list == nullptr) return -1;
    RwChar word[listWordSize];
    // The width of 255 leaves one byte of the word buffer for the terminator.
    for (RwInt32 slot = 0; slot < ADIOMAXSAMPLES && std::fscanf(list, "%255s", word) == 1; slot++) {
        GWMemFree(layer.listNames[slot]);
        layer.listNames[slot] = (RwChar *)GWMemAlloc(listWordSize);
        // The word is used up all the same, so the samples after it keep their slot numbers.
        if (layer.listNames[slot] == nullptr) continue;
        std::memcpy(layer.listNames[slot], word, sizeof word);
        ADIOSndLoad(slot, layer.listNames[slot], nullptr);
    }
    std::fclose(list);
    return 1;
}

RwInt32 ADIOSndPlay(RwInt32 slot, RwUInt32 flags, ADIOVoice *out) {
    if (!layer.initialised || !sampleSlotValid(slot) || layer.samples[slot] == nullptr) return -1;
    ADIOSndSlot *record = layer.samples[slot];
    // Takes the first empty entry, so one sample sounds at most ADIOMAXVOICES times at once.
    // Entries are emptied by ADIOSndStop, which ADIOUpdate calls for voices that ended; without
    // that update, finished sounds would fill the record and further plays would return -1.
    RwInt32 free = 0;
    while (free < ADIOMAXVOICES && record->voices[free] != nullptr) free++;
    if (free == ADIOMAXVOICES) return -1;
    const RwInt32 loop = (flags & ADIOPLAYLOOP) != 0 ? 1 : 0;
    if (ADIOBackend()->soundPlay(record->buffer, &record->voices[free], loop, slot) != 1) {
        // The backend was given the address of this entry, and anything left in it would pass for
        // a playing voice.
        record->voices[free] = nullptr;
        return -1;
    }
    // The caller gets a copy of the handle. ADIOSndStop on that copy clears the copy, while the
    // record's own entry waits for ADIOUpdate.
    if (out != nullptr) *out = record->voices[free];
    return 1;
}

RwInt32 ADIOSndStop(ADIOVoice *voice) {
    if (!layer.initialised) return -1;
    std::fputs("ADIOSndStop called\n", stdout);
    if (voice == nullptr) return 1;
    // The handle is cleared whatever the backend answers, so the entry becomes free even after a
    // failed stop; the result still reports the failure.
    const RwInt32 stopped = ADIOBackend()->soundStop(voice);
    *voice = nullptr;
    return stopped == 1 ? 1 : -1;
}

RwInt32 ADIOSndStopAll(void) {
    if (!layer.initialised) return -1;
    // The samples stay loaded and can be played again. Failures of single stops do not show in the
    // result.
    for (ADIOSndSlot *record : layer.samples) {
        if (record == nullptr) continue;
        for (ADIOVoice &voice : record->voices) {
            if (voice != nullptr) ADIOSndStop(&voice);
        }
    }
    return 1;
}

RwInt32 ADIOSndSetVolume(ADIOVoice *voice, RwInt32 volume) {
    if (!layer.initialised || voice == nullptr) return -1;
    // Values out of range are pulled in, not refused: 130 is set as 100 and -5 as 0.
    return ADIOBackend()->soundSetVolume(voice, clamp(volume, 0, 100)) == 1 ? 1 : -1;
}

RwInt32 ADIOSndGetVolume(ADIOVoice *voice, RwInt32 *volume) {
    if (!layer.initialised || voice == nullptr || volume == nullptr) return -1;
    return ADIOBackend()->soundGetVolume(voice, volume) == 1 ? 1 : -1;
}

RwInt32 ADIOSndSetPan(ADIOVoice *voice, RwInt32 pan) {
    if (!layer.initialised || voice == nullptr) return -1;
    // Pan runs from -100 to 100, so 150 is set as 100.
    return ADIOBackend()->soundSetPan(voice, clamp(pan, -100, 100)) == 1 ? 1 : -1;
}

RwInt32 ADIOSndGetPan(ADIOVoice *voice, RwInt32 *pan) {
    if (!layer.initialised || voice == nullptr || pan == nullptr) return -1;
    return ADIOBackend()->soundGetPan(voice, pan) == 1 ? 1 : -1;
}

// Compares the value with zero and looks nothing up, so a result of 1 does not mean that a sound
// is playing.
RwInt32 ADIOSndCheck(RwInt32 value) { return layer.initialised && value != 0 ? 1 : -1; }
RwInt32 ADIOMidiCheck(RwInt32 value) { return layer.initialised && value != 0 ? 1 : -1; }
RwInt32 ADIOSndReserved(void) { return -1; }

// ---- Music ------------------------------------------------------------------------

RwInt32 ADIOMidiLoad(RwInt32 slot, const RwChar *fileName) {
    if (!layer.initialised || !tuneSlotValid(slot) || layer.tunes[slot] != nullptr) return -1;
    // A tune the backend cannot load leaves the slot empty, so the caller
    // knows not to play it.
    ADIOSegment segment = ADIOBackend()->musicLoad(fileName);
    // The segment is loaded before there is a record, unlike a sample's buffer. A failed load
    // therefore has nothing to undo, and a failed allocation has only the segment to release.
    if (segment == nullptr) return -1;
    ADIOMidiSlot *record = (ADIOMidiSlot *)GWMemAlloc(sizeof(ADIOMidiSlot));
    if (record == nullptr) {
        ADIOBackend()->release(segment);
        return -1;
    }
    std::memset(record, 0, sizeof *record);
    record->segment = segment;
    layer.tunes[slot] = record;
    layer.tuneCount++;
    return 1;
}

RwInt32 ADIOMidiUnload(RwInt32 slot) {
    if (!layer.initialised || !tuneSlotValid(slot)) return -1;
    ADIOMidiSlot *record = layer.tunes[slot];
    if (record == nullptr) return 1;
    for (ADIOMidiHandle &instance : record->instances) {
        // A successful stop has already cleared the handle. After a failed one the handle is still
        // set, and the release below receives it.
        ADIOMidiStop(&instance);
        ADIOBackend()->release(instance);
        instance = nullptr;
    }
    ADIOBackend()->release(record->segment);
    GWMemFree(record);
    layer.tunes[slot] = nullptr;
    if (layer.tuneCount > 0) layer.tuneCount--;
    return 1;
}

RwInt32 ADIOMidiPlay(RwInt32 slot, RwUInt32 flags, ADIOMidiHandle *out) {
    if (!layer.initialised || !tuneSlotValid(slot) || layer.tunes[slot] == nullptr) return -1;
    ADIOMidiSlot *record = layer.tunes[slot];
    RwInt32 free = 0;
    while (free < ADIOMAXINSTANCES && record->instances[free] != nullptr) free++;
    // With every instance in use nothing starts and the handle is not written, yet the result is
    // 1, where ADIOSndPlay returns -1. Callers should set their handle to null beforehand to tell
    // the cases apart.
    if (free == ADIOMAXINSTANCES) return 1;
    const RwInt32 loop = (flags & ADIOPLAYLOOP) != 0 ? 1 : 0;
    if (ADIOBackend()->musicPlay(record->segment, &record->instances[free], loop) != 1) {
        record->instances[free] = nullptr;
        return -1;
    }
    if (out != nullptr) *out = record->instances[free];
    return 1;
}

RwInt32 ADIOMidiStop(ADIOMidiHandle *instance) {
    if (!layer.initialised) return -1;
    if (instance == nullptr) return 1;
    // Unlike ADIOSndStop, a failed stop keeps the handle, so the instance stays taken and a later
    // call can try again.
    if (ADIOBackend()->musicStop(instance) != 1) return -1;
    *instance = nullptr;
    return 1;
}

RwInt32 ADIOMidiStopAll(void) {
    if (!layer.initialised) return -1;
    for (ADIOMidiSlot *record : layer.tunes) {
        if (record == nullptr) continue;
        for (ADIOMidiHandle &instance : record->instances) {
            if (instance != nullptr) ADIOMidiStop(&instance);
        }
    }
    return 1;
}

// ---- Volumes ------------------------------------------------------------------------

RwInt32 ADIOSetMasterVolumes(const RwInt32 *volumes) {
    if (!layer.initialised || volumes == nullptr) return -1;
    // The first three levels are limited only from above, the fourth on both sides: {120, -5, 80,
    // -5} is stored as {100, -5, 80, 0}. The backend gets the stored values, not the caller's.
    for (RwInt32 i = 0; i < 3; i++) {
        layer.masterVolumes[i] = volumes[i] > 100 ? 100 : volumes[i];
    }
    layer.masterVolumes[3] = clamp(volumes[3], 0, 100);
    ADIOBackend()->soundSetMasterVolume(layer.masterVolumes);
    return 1;
}

RwInt32 ADIOGetMasterVolumes(RwInt32 *volumes) {
    if (!layer.initialised || volumes == nullptr) return -1;
    // The caller must provide room for four values.
    std::memcpy(volumes, layer.masterVolumes, 4 * sizeof(RwInt32));
    return 1;
}

RwInt32 ADIOSetAux(RwUInt32 first, RwUInt32 second) {
    if (!layer.initialised) return -1;
    layer.aux[0] = first;
    layer.aux[1] = second;
    return 1;
}

// ---- Per frame ----------------------------------------------------------------------

RwInt32 ADIOUpdate(void) {
    if (!layer.initialised) return -1;
    // Has to run regularly, since this is where sounds and tunes that ended by themselves give
    // their entries back to the play functions.
    for (ADIOSndSlot *record : layer.samples) {
        if (record == nullptr) continue;
        for (ADIOVoice &voice : record->voices) {
            // An answer other than 1 counts as ended, including one that reports an error.
            if (voice != nullptr && ADIOBackend()->soundIsPlaying(&voice) != 1) ADIOSndStop(&voice);
        }
    }
    for (ADIOMidiSlot *record : layer.tunes) {
        if (record == nullptr) continue;
        for (ADIOMidiHandle &instance : record->instances) {
            if (instance != nullptr && ADIOBackend()->musicIsPlaying(&instance) != 1) {
                // If this stop fails the handle stays, and the next update tries it again.
                ADIOMidiStop(&instance);
            }
        }
    }
    return 1;
}

// ---- For tests ------------------------------------------------------------------------

const ADIOSndSlot *ADIOSndGetSlot(RwInt32 slot) {
    // The record still belongs to the layer, and the pointer is valid only until the slot is
    // unloaded. Null stands for an empty slot, a bad number or a stopped layer.
    return layer.initialised && sampleSlotValid(slot) ? layer.samples[slot] : nullptr;
}
const ADIOMidiSlot *ADIOMidiGetSlot(RwInt32 slot) {
    return layer.initialised && tuneSlotValid(slot) ? layer.tunes[slot] : nullptr;
}
// Can be read while the layer is stopped too; ADIOUnInit sets both counts to 0.
RwInt32 ADIOSndCount(void) { return layer.sampleCount; }
RwInt32 ADIOMidiCount(void) { return layer.tuneCount; }
