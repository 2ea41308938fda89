// The recording audio backend (adiorec.h).
#include "adiorec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "adiowav.h"
#include "gwcore.h"
#include "gwplatform.h"

namespace {

// Each lookup names the kind it expects, so a sample's handle passed as a voice is refused.
enum ObjectKind { SAMPLE, VOICE, SEGMENT, INSTANCE };

// Every sample, voice, tune and instance made, kept until the sound
// system closes so that a handle a caller still holds after its release
// is recognised instead of used.
struct Object {
    ObjectKind kind;
    // Names are cut to 63 characters, so a longer name given as a filter does not match its own
    // object.
    RwChar file[64];
    // A released object no longer answers to its handle, but it stays in memory, where voices made
    // from it can still read its length.
    bool released;
    bool ended;     // a test ended it, or a tune instance was stopped
    // sample
    RwUInt32 lengthMs;
    // Read from the WAV format; a new voice takes it as its starting frequency.
    RwUInt32 sampleRate;
    // voice and instance
    Object *source;
    bool looped;
    RwUInt32 startMs;
    // Kept in the backend's unit, as is pan, so that a set followed by a get goes through both
    // conversions as it does with a real device. New objects start at 0 for both.
    RwInt32 volume;  // hundredths of a decibel
    RwInt32 pan;
    RwUInt32 frequency;
};

// Everything the recorder knows. The operations make objects and append events, and the ADIORec
// functions further down read them back or change how later calls turn out. Events outlive the
// objects: recSoundClose frees the objects, while the events stay until ADIORecClear.
struct Recorder {
    // Looked at only by recSoundSetMasterVolume; loading and playing work without it.
    bool primary;  // the sound system is up
    std::vector<Object *> objects;
    // Keyed by the object's own address, so a handle is looked up without ever being dereferenced.
    std::unordered_map<const void *, Object *> byHandle;  // every object of `objects`
    std::vector<ADIORecEvent> events;
    std::vector<RwUInt8> lastFormat;
    ADIORecFaults faults;
};

Recorder recorder;

// Copies `text` into `out` of `size` bytes, cut to fit.
void copyCut(RwChar *out, size_t size, const RwChar *text) {
    // `size` must be at least 1: one byte is kept for the terminator, so a 64-byte field takes 63
    // characters.
    const size_t length = strnlen(text, size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

// Stores one call with its outcome. The name comes from `file` when given, otherwise from the
// object. Failed loads depend on the former, as they have no object. A slot of -1 marks an event
// that has none.
void record(ADIORecKind kind, RwInt32 result, const Object *object, RwInt32 slot = -1,
            RwInt32 value = 0, const RwChar *file = nullptr) {
    ADIORecEvent event;
    std::memset(&event, 0, sizeof event);
    event.kind = kind;
    event.result = result;
    if (file == nullptr && object != nullptr) file = object->file;
    if (file != nullptr) copyCut(event.file, sizeof event.file, file);
    event.slot = slot;
    event.value = value;
    recorder.events.push_back(event);
}

Object *newObject(ObjectKind kind, const RwChar *file) {
    // The parentheses zero every member, which the rest relies on: not released, not ended, no
    // source.
    Object *object = new Object();
    object->kind = kind;
    copyCut(object->file, sizeof object->file, file != nullptr ? file : "");
    recorder.objects.push_back(object);
    recorder.byHandle[object] = object;
    return object;
}

// The live object of `kind` that `handle` names, or null.
Object *live(const void *handle, ObjectKind kind) {
    const auto found = recorder.byHandle.find(handle);
    if (handle == nullptr || found == recorder.byHandle.end()) return nullptr;
    Object *object = found->second;
    return object->kind == kind && !object->released ? object : nullptr;
}

Object *voiceOf(ADIOVoice *voice) { return voice != nullptr ? live(*voice, VOICE) : nullptr; }
Object *instanceOf(ADIOMidiHandle *instance) {
    return instance != nullptr ? live(*instance, INSTANCE) : nullptr;
}

bool voicePlaying(const Object *voice) {
    if (voice->released || voice->ended) return false;
    // A looped voice plays until it is stopped or ended; others run for their sample's length by
    // the clock. A sample of 1500 ms started at 10000 is playing at 11499 and done at 11500.
    return voice->looped || RsTimer() - voice->startMs < voice->source->lengthMs;
}

bool fileMatches(const Object *object, const RwChar *file) {
    // Voices and instances are matched by the file of what they were made from; a null filter
    // matches everything.
    const Object *named = object->source != nullptr ? object->source : object;
    return file == nullptr || std::strcmp(named->file, file) == 0;
}

void freeObjects(void) {
    // All handles given out so far become unknown here, since both the list and the lookup are
    // emptied.
    for (Object *object : recorder.objects) delete object;
    recorder.objects.clear();
    recorder.byHandle.clear();
}

// The whole file, or false when it cannot be opened.
bool readFile(const RwChar *fileName, std::vector<RwUInt8> *bytes) {
    if (fileName == nullptr) return false;
    FILE *file = RsPlatform()->fileOpen(fileName, "rb");
    if (file == nullptr) return false;
    RwUInt8 block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes->insert(bytes->end(), block, block + got);
    }
    std::fclose(file);
    return true;
}

// Builds the number byte by byte, so neither the machine's byte order nor alignment matters: 22 56
// 00 00 in hex gives 0x5622, which is 22050. The casts keep the shift by 24 out of signed
// arithmetic.
RwUInt32 readLE32(const RwUInt8 *bytes) {
    return (RwUInt32)bytes[0] | (RwUInt32)bytes[1] << 8 | (RwUInt32)bytes[2] << 16 |
           (RwUInt32)bytes[3] << 24;
}

// ---- The operations ---------------------------------------------------------------

RwInt32 recSoundInit(void) {
    const RwInt32 result = recorder.faults.soundInitFails ? 0 : 1;
    recorder.primary = result == 1;
    record(ADIOREC_SOUNDINIT, result, nullptr);
    return result;
}

RwInt32 recSoundClose(void) {
    recorder.primary = false;
    freeObjects();
    // The format of the last load goes with the sound system, as the reader does in the DirectX
    // backend.
    recorder.lastFormat.clear();
    record(ADIOREC_SOUNDCLOSE, 1, nullptr);
    GWDebugPrint("Audio UnInitialised\n");
    return 1;
}

RwInt32 recMusicClose(void) {
    record(ADIOREC_MUSICCLOSE, 1, nullptr);
    return 1;
}

// Parses the whole file in memory and keeps only what tests ask about: the name, the rate, the
// length and the format bytes. The samples themselves are not kept.
ADIOSample recWavLoad(const RwChar *fileName) {
    recorder.lastFormat.clear();
    std::vector<RwUInt8> bytes;
    if (!readFile(fileName, &bytes)) {
        record(ADIOREC_WAVLOAD, 0, nullptr, -1, 0, fileName);
        return nullptr;
    }
    ADIOWavImage image;
    const ADIOWavResult result = ADIOWavParse(bytes.data(), (RwUInt32)bytes.size(), &image);
    // Kept even when the load then fails, so recWavFormat can answer for a file that gave no
    // sample. It has to be copied before GWMemFree below.
    if (image.format != nullptr) {
        recorder.lastFormat.assign(image.format, image.format + image.formatSize);
    }
    Object *sample = nullptr;
    if (result == ADIOWAV_NOBUFFER) GWDebugPrint("FillBuffer failed Creating SoundBuffer\n");
    if (result == ADIOWAV_OK) {
        sample = newObject(SAMPLE, fileName);
        // Offsets 4 and 8 of the format are the samples per second and the average bytes per
        // second.
        const RwUInt32 bytesPerSecond = readLE32(image.format + 8);
        sample->sampleRate = readLE32(image.format + 4);
        // 44100 bytes at 88200 bytes a second give 500 ms. The product is taken in 64 bits because
        // 32 would overflow from about 4.3 million bytes on. A rate of 0 gives length 0 instead of
        // a division by zero.
        sample->lengthMs = bytesPerSecond == 0
                               ? 0
                               : (RwUInt32)((RwUInt64)image.dataSize * 1000u / bytesPerSecond);
    }
    GWMemFree(image.format);
    record(ADIOREC_WAVLOAD, sample != nullptr ? 1 : 0, sample, -1, 0, fileName);
    return (ADIOSample)sample;
}

// The two faults stand for the two steps of a real play. With duplicateFails no voice is made at
// all; with playFails one is made but is already released, so it is never counted as playing.
// Every attempt is recorded with its slot and loop flag, and a failed one leaves the voice null.
RwInt32 recSoundPlay(ADIOSample buffer, ADIOVoice *voice, RwInt32 loop, RwInt32 slot) {
    Object *sample = live(buffer, SAMPLE);
    RwInt32 result = 0;
    if (voice != nullptr && sample != nullptr && !recorder.faults.duplicateFails) {
        Object *made = newObject(VOICE, sample->file);
        made->source = sample;
        made->looped = loop != 0;
        made->frequency = sample->sampleRate;
        made->startMs = RsTimer();
        if (recorder.faults.playFails) {
            GWDebugPrint("Failed Playing Sound\n");
            made->released = true;
        } else {
            *voice = (ADIOVoice)made;
            result = 1;
        }
    }
    if (result == 0 && voice != nullptr) *voice = nullptr;
    record(ADIOREC_PLAY, result, sample, slot, loop);
    return result;
}

RwInt32 recSoundStop(ADIOVoice *voice) {
    Object *object = voiceOf(voice);
    if (object != nullptr) {
        // Stopping a voice also releases it, so its handle is refused from now on; a tune instance
        // is only ended by recMusicStop and still has to be released.
        object->released = true;
        *voice = nullptr;
    }
    record(ADIOREC_STOP, object != nullptr ? 1 : 0, object != nullptr ? object->source : nullptr);
    return object != nullptr ? 1 : 0;
}

RwInt32 recSoundIsPlaying(ADIOVoice *voice) {
    Object *object = voiceOf(voice);
    return object != nullptr && voicePlaying(object) ? 1 : 0;
}

RwInt32 recSoundSetVolume(ADIOVoice *voice, RwInt32 volume) {
    Object *object = voiceOf(voice);
    if (object != nullptr) object->volume = ADIOVolumeToBackend(volume);
    // The event holds the converted value, not the caller's, and is written with result 0 when the
    // voice is not live.
    record(ADIOREC_VOLUME, object != nullptr ? 1 : 0, object, -1, ADIOVolumeToBackend(volume));
    return object != nullptr ? 1 : 0;
}

RwInt32 recSoundGetVolume(ADIOVoice *voice, RwInt32 *volume) {
    Object *object = voiceOf(voice);
    if (object == nullptr || volume == nullptr) return 0;
    *volume = ADIOVolumeFromBackend(object->volume);
    return 1;
}

RwInt32 recSoundSetPan(ADIOVoice *voice, RwInt32 pan) {
    Object *object = voiceOf(voice);
    if (object != nullptr) object->pan = ADIOPanToBackend(pan);
    record(ADIOREC_PAN, object != nullptr ? 1 : 0, object, -1, ADIOPanToBackend(pan));
    return object != nullptr ? 1 : 0;
}

RwInt32 recSoundGetPan(ADIOVoice *voice, RwInt32 *pan) {
    Object *object = voiceOf(voice);
    if (object == nullptr || pan == nullptr) return 0;
    *pan = ADIOPanFromBackend(object->pan);
    return 1;
}

RwInt32 recSoundSetFrequency(ADIOVoice *voice, RwUInt32 hertz) {
    Object *object = voiceOf(voice);
    // The same range as in the DirectX backend, so the recorded value is the one a device would
    // have been given.
    hertz = std::min<RwUInt32>(std::max<RwUInt32>(hertz, 100), 100000);
    if (object != nullptr) object->frequency = hertz;
    record(ADIOREC_FREQUENCY, object != nullptr ? 1 : 0, object, -1, (RwInt32)hertz);
    return object != nullptr ? 1 : 0;
}

RwInt32 recSoundGetFrequency(ADIOVoice *voice, RwUInt32 *hertz) {
    Object *object = voiceOf(voice);
    if (object == nullptr || hertz == nullptr) return 0;
    *hertz = object->frequency;
    return 1;
}

RwInt32 recSoundSetMasterVolume(const RwInt32 *volumes) {
    const RwInt32 result = volumes != nullptr && recorder.primary ? 1 : 0;
    record(ADIOREC_MASTERVOLUME, result, nullptr, -1,
           volumes != nullptr ? ADIOVolumeToBackend(volumes[0]) : 0);
    return result;
}

ADIOSegment recMusicLoad(const RwChar *fileName) {
    GWDebugPrint("Loading MIDI file: %s\n", fileName != nullptr ? fileName : "");
    std::vector<RwUInt8> bytes;
    Object *segment = nullptr;
    // Only the header is checked: the MThd mark, then its length, stored high byte first, which
    // must be 6. Mark, length and content make the 14 bytes required. The tracks after it are not
    // looked at.
    if (readFile(fileName, &bytes) && bytes.size() >= 14 && std::memcmp(bytes.data(), "MThd", 4) == 0 &&
        bytes[4] == 0 && bytes[5] == 0 && bytes[6] == 0 && bytes[7] == 6) {
        segment = newObject(SEGMENT, fileName);
    }
    record(ADIOREC_MIDILOAD, segment != nullptr ? 1 : 0, segment, -1, 0, fileName);
    return (ADIOSegment)segment;
}

// No length is worked out for a tune, so even one that is not looped counts as playing until it is
// stopped, released or ended by a test.
RwInt32 recMusicPlay(ADIOSegment segment, ADIOMidiHandle *instance, RwInt32 loop) {
    Object *tune = live(segment, SEGMENT);
    RwInt32 result = 0;
    if (instance != nullptr && tune != nullptr && !recorder.faults.musicPlayFails) {
        Object *made = newObject(INSTANCE, tune->file);
        made->source = tune;
        made->looped = loop != 0;
        made->startMs = RsTimer();
        *instance = (ADIOMidiHandle)made;
        result = 1;
    }
    if (result == 0 && instance != nullptr) *instance = nullptr;
    record(ADIOREC_MIDIPLAY, result, tune, -1, loop);
    return result;
}

RwInt32 recMusicStop(ADIOMidiHandle *instance) {
    Object *object = instanceOf(instance);
    // The handle stays valid and is not cleared, so a second stop still succeeds and recRelease
    // can follow.
    if (object != nullptr) object->ended = true;
    record(ADIOREC_MIDISTOP, object != nullptr ? 1 : 0, object);
    return object != nullptr ? 1 : 0;
}

RwInt32 recMusicIsPlaying(ADIOMidiHandle *instance) {
    Object *object = instanceOf(instance);
    return object != nullptr && !object->ended ? 1 : 0;
}

// Takes an object of whatever kind. A null, unknown or already released handle returns 0 and
// leaves no event, so each ADIOREC_RELEASE event stands for one real release.
RwInt32 recRelease(void *handle) {
    const auto found = recorder.byHandle.find(handle);
    if (handle == nullptr || found == recorder.byHandle.end() || found->second->released) return 0;
    Object *object = found->second;
    object->released = true;
    record(ADIOREC_RELEASE, 1, object);
    return 1;
}

RwUInt32 recWavFormat(RwUInt8 *format, RwUInt32 capacity) {
    const RwUInt32 size = (RwUInt32)recorder.lastFormat.size();
    if (format != nullptr && size <= capacity && size > 0) {
        std::memcpy(format, recorder.lastFormat.data(), size);
    }
    return size;
}

// Filled by position, in the same order as the DirectX backend's table; entries with equal
// signatures could be swapped without a compiler error.
const ADIOBackendInterface recordingBackend = {
    recSoundInit,        recSoundClose,        recMusicClose,      recWavLoad,
    recSoundPlay,        recSoundStop,         recSoundIsPlaying,  recSoundSetVolume,
    recSoundGetVolume,   recSoundSetPan,       recSoundGetPan,     recSoundSetFrequency,
    recSoundGetFrequency, recSoundSetMasterVolume, recMusicLoad,   recMusicPlay,
    recMusicStop,        recMusicIsPlaying,    recRelease,         recWavFormat,
};

}  // namespace

const ADIOBackendInterface *ADIORecordingBackend(void) { return &recordingBackend; }

RwInt32 ADIORecEventCount(void) { return (RwInt32)recorder.events.size(); }

// The pointer leads into the event list, so it holds only until the next recorded call or
// ADIORecClear.
const ADIORecEvent *ADIORecGetEvent(RwInt32 index) {
    if (index < 0 || index >= (RwInt32)recorder.events.size()) return nullptr;
    return &recorder.events[(size_t)index];
}

void ADIORecClear(void) { recorder.events.clear(); }

// Counts attempts, failed ones included; ADIORecCountDone leaves those out.
RwInt32 ADIORecCount(ADIORecKind kind, const RwChar *file) {
    RwInt32 count = 0;
    for (const ADIORecEvent &event : recorder.events) {
        if (event.kind == kind && (file == nullptr || std::strcmp(event.file, file) == 0)) count++;
    }
    return count;
}

RwInt32 ADIORecCountDone(ADIORecKind kind, const RwChar *file) {
    RwInt32 count = 0;
    for (const ADIORecEvent &event : recorder.events) {
        if (event.kind == kind && event.result == 1 &&
            (file == nullptr || std::strcmp(event.file, file) == 0)) {
            count++;
        }
    }
    return count;
}

RwInt32 ADIORecVoicesPlaying(const RwChar *file) {
    RwInt32 count = 0;
    for (const Object *object : recorder.objects) {
        // Depends on the clock: a voice that has outlasted its sample drops out of the count
        // without any event.
        if (object->kind == VOICE && voicePlaying(object) && fileMatches(object, file)) count++;
    }
    return count;
}

RwInt32 ADIORecInstancesPlaying(const RwChar *file) {
    RwInt32 count = 0;
    for (const Object *object : recorder.objects) {
        if (object->kind == INSTANCE && !object->released && !object->ended && fileMatches(object, file)) {
            count++;
        }
    }
    return count;
}

RwUInt32 ADIORecSampleLength(ADIOSample sample) {
    const Object *object = live(sample, SAMPLE);
    return object != nullptr ? object->lengthMs : 0;
}

// Makes the voice look finished while its handle stays live, so the caller can still stop it as it
// would one that ran out by itself.
void ADIORecEndVoice(ADIOVoice voice) {
    Object *object = live(voice, VOICE);
    if (object != nullptr) object->ended = true;
}

void ADIORecEndInstance(ADIOMidiHandle instance) {
    Object *object = live(instance, INSTANCE);
    if (object != nullptr) object->ended = true;
}

void ADIORecEndAll(void) {
    // Samples and segments are left alone; released voices are marked too, which changes nothing
    // for them.
    for (Object *object : recorder.objects) {
        if (object->kind == VOICE || object->kind == INSTANCE) object->ended = true;
    }
}

// The faults are copied and stay in force, across a close as well, until the next call; null turns
// them all off.
void ADIORecSetFaults(const ADIORecFaults *faults) {
    if (faults != nullptr) {
        recorder.faults = *faults;
    } else {
        std::memset(&recorder.faults, 0, sizeof recorder.faults);
    }
}
