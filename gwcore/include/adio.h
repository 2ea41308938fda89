// ADIO, the game's sound layer: WAV samples in 100 numbered sample slots,
// played as voices (several at once per sample) with volume and pan, and
// MIDI tunes in 6 music slots, played as instances, looped or once. The
// layer keeps the tables and the bookkeeping; everything that touches the
// sound system is the audio backend, one table of operations with two
// implementations: DirectSound and DirectMusic on Windows, and a recording
// backend (adiorec.h) that lets the layer run natively.
//
// Results: 1 done (also when there is nothing to do: an empty slot, a null
// handle), -1 error or layer not initialised. Volumes are 0..100 (100 =
// full), pan -100 (left) .. 100 (right).
#pragma once

#include "rwcore.h"

// ---- Handles -----------------------------------------------------------------

// A loaded sample's sound buffer, a voice playing a copy of it, a loaded
// tune and an instance playing a clone of it. What they point to belongs to
// the backend; 0 means none.
typedef struct ADIOSampleObject *ADIOSample;
typedef struct ADIOVoiceObject *ADIOVoice;
typedef struct ADIOSegmentObject *ADIOSegment;
typedef struct ADIOInstanceObject *ADIOMidiHandle;

#define ADIOMAXSAMPLES 100
#define ADIOMAXVOICES 100
#define ADIOMAXTUNES 6
#define ADIOMAXINSTANCES 5

typedef struct ADIOSndSlot {
    ADIOSample buffer;
    ADIOVoice voices[ADIOMAXVOICES];  // 0 = free
    RwChar *name;                     // 32-byte copy of the name given at load, or null
} ADIOSndSlot;

typedef struct ADIOMidiSlot {
    ADIOSegment segment;
    ADIOMidiHandle instances[ADIOMAXINSTANCES];  // 0 = free
} ADIOMidiSlot;

// The flag of ADIOSndPlay and ADIOMidiPlay that loops the sound; other
// bits are ignored.
#define ADIOPLAYLOOP 2

// ---- The layer -----------------------------------------------------------------

// Starts the backend: 1 when sound and music started, 0 when not (the layer
// then stays uninitialised and every call answers -1), -1 when memory ran
// out. Already initialised: 1 and nothing changes.
RwInt32 ADIOInit(void);
// Unloads every sample and tune and closes the backend; 1.
RwInt32 ADIOUnInit(void);

// Loads the WAV file into sample slot 0..99 (`name`, when not null, is kept
// as a 32-byte copy). -1 for a slot outside the table or already loaded, or
// a file that cannot be read (the slot stays empty).
RwInt32 ADIOSndLoad(RwInt32 slot, const RwChar *fileName, const RwChar *name);
// Stops all 100 voices of the slot (printing a line for each) and empties
// it; an empty slot answers 1, one outside the table -1.
RwInt32 ADIOSndUnload(RwInt32 slot);
// Each blank-separated word of the text file is a WAV file loaded into
// slots 0, 1, 2 ... in order, at most 100; -1 when the file cannot be
// opened. The first argument is not read.
RwInt32 ADIOSndLoadList(RwInt32 unused, const RwChar *listFileName);
// Plays the slot's sample on its first free voice (looped with
// ADIOPLAYLOOP) and stores the voice in *voice when `voice` is not null.
// -1 for a slot outside the table or empty, with all 100 voices busy, or
// when the backend cannot play.
RwInt32 ADIOSndPlay(RwInt32 slot, RwUInt32 flags, ADIOVoice *voice);
// Prints "ADIOSndStop called\n"; stops and releases the voice and sets the
// variable to 0. A null pointer answers 1; a variable the backend cannot
// stop (one holding 0 too) answers -1.
RwInt32 ADIOSndStop(ADIOVoice *voice);
// ADIOSndStop on every playing voice of every loaded sample; 1.
RwInt32 ADIOSndStopAll(void);
// Volume clamped to 0..100, pan to -100..100; -1 for a null pointer or
// when the backend fails.
RwInt32 ADIOSndSetVolume(ADIOVoice *voice, RwInt32 volume);
RwInt32 ADIOSndGetVolume(ADIOVoice *voice, RwInt32 *volume);
RwInt32 ADIOSndSetPan(ADIOVoice *voice, RwInt32 pan);
RwInt32 ADIOSndGetPan(ADIOVoice *voice, RwInt32 *pan);
// 1 when initialised and `value` is not 0, else -1.
RwInt32 ADIOSndCheck(RwInt32 value);
RwInt32 ADIOMidiCheck(RwInt32 value);
// -1.
RwInt32 ADIOSndReserved(void);

// Loads the MIDI file into music slot 0..5. -1 for a slot outside the table
// or already loaded, or a file the backend gives no tune for (the slot
// stays empty).
RwInt32 ADIOMidiLoad(RwInt32 slot, const RwChar *fileName);
// Stops and releases the slot's instances and its tune; an empty slot
// answers 1, one outside the table -1.
RwInt32 ADIOMidiUnload(RwInt32 slot);
// Plays the slot's tune on its first free instance (looped with
// ADIOPLAYLOOP), storing it in *instance when not null. With all 5
// instances busy nothing plays and the answer is 1. -1 for a slot outside
// the table or empty, or when the backend cannot play.
RwInt32 ADIOMidiPlay(RwInt32 slot, RwUInt32 flags, ADIOMidiHandle *instance);
// Stops the instance and sets the variable to 0; a null pointer answers 1,
// a backend failure -1.
RwInt32 ADIOMidiStop(ADIOMidiHandle *instance);
// ADIOMidiStop on every playing instance of every tune; 1.
RwInt32 ADIOMidiStopAll(void);

// Volumes 0, 1 and 2 above 100 become 100, volume 3 is clamped to 0..100;
// the four are kept and the first sets the primary volume. -1 for a null
// pointer.
RwInt32 ADIOSetMasterVolumes(const RwInt32 *volumes);
RwInt32 ADIOGetMasterVolumes(RwInt32 *volumes);
// Keeps two values that nothing reads; 1.
RwInt32 ADIOSetAux(RwUInt32 first, RwUInt32 second);

// Once per frame: voices and instances that ended are stopped and their
// table entries cleared (a caller's own variable is not); 1.
RwInt32 ADIOUpdate(void);

// What the layer holds, for tests: null before ADIOInit.
const ADIOSndSlot *ADIOSndGetSlot(RwInt32 slot);
const ADIOMidiSlot *ADIOMidiGetSlot(RwInt32 slot);
RwInt32 ADIOSndCount(void);
RwInt32 ADIOMidiCount(void);

// ---- Unit conversions ------------------------------------------------------------

// DirectSound volume and pan are hundredths of a decibel: volume 0 full and
// -10000 silent, pan -10000 left and 10000 right. 32-bit arithmetic,
// division truncating toward zero.
RwInt32 ADIOVolumeToBackend(RwInt32 volume);
RwInt32 ADIOVolumeFromBackend(RwInt32 hundredths);
RwInt32 ADIOPanToBackend(RwInt32 pan);
RwInt32 ADIOPanFromBackend(RwInt32 hundredths);

// ---- The backend -------------------------------------------------------------------

// The sound system below the layer. Every entry answers 1 (or the object
// made) on success and 0 (or null) on failure. Voice and instance entries
// take a pointer to the variable and answer 0 for a null pointer or a
// variable holding 0.
typedef struct ADIOBackendInterface {
    // Starts sound and music: 1 when both run.
    RwInt32 (*soundInit)(void);
    // Releases the primary buffer and the sound object; 1.
    RwInt32 (*soundClose)(void);
    // Stops and closes music; 1.
    RwInt32 (*musicClose)(void);
    // A new sample buffer holding the whole WAV file, or null when it cannot
    // be read. The caller releases it with `release`.
    ADIOSample (*wavLoad)(const RwChar *fileName);
    // Makes a voice of the sample in *voice and starts it (looping when
    // `loop` is not 0); `slot` is the caller's sample slot. 0 leaves no voice.
    RwInt32 (*soundPlay)(ADIOSample sample, ADIOVoice *voice, RwInt32 loop, RwInt32 slot);
    // Stops and releases the voice and clears the variable; 0 when the stop
    // failed.
    RwInt32 (*soundStop)(ADIOVoice *voice);
    // 1 while the voice plays.
    RwInt32 (*soundIsPlaying)(ADIOVoice *voice);
    // Volume 0..100, pan -100..100, frequency in Hz (clamped to 100..100000).
    RwInt32 (*soundSetVolume)(ADIOVoice *voice, RwInt32 volume);
    RwInt32 (*soundGetVolume)(ADIOVoice *voice, RwInt32 *volume);
    RwInt32 (*soundSetPan)(ADIOVoice *voice, RwInt32 pan);
    RwInt32 (*soundGetPan)(ADIOVoice *voice, RwInt32 *pan);
    RwInt32 (*soundSetFrequency)(ADIOVoice *voice, RwUInt32 hertz);
    RwInt32 (*soundGetFrequency)(ADIOVoice *voice, RwUInt32 *hertz);
    // Sets the primary volume from the first of four volumes; 0 for a null
    // pointer or without a primary buffer.
    RwInt32 (*soundSetMasterVolume)(const RwInt32 *volumes);
    // A tune of the MIDI file, or null. The caller releases it.
    ADIOSegment (*musicLoad)(const RwChar *fileName);
    // Makes an instance of the tune in *instance and starts it (repeating
    // when `loop` is not 0). 0 leaves no instance.
    RwInt32 (*musicPlay)(ADIOSegment segment, ADIOMidiHandle *instance, RwInt32 loop);
    // Stops the instance; the variable keeps it.
    RwInt32 (*musicStop)(ADIOMidiHandle *instance);
    // 1 while the instance plays.
    RwInt32 (*musicIsPlaying)(ADIOMidiHandle *instance);
    // Releases a sample, voice, tune or instance; 0 for null.
    RwInt32 (*release)(void *object);
    // The wave format of the most recent WAV load (a WAVEFORMATEX with its
    // extra bytes, little-endian) copied to `format` when its size is at
    // most `capacity`; its size in bytes, 0 when there is none.
    RwUInt32 (*wavFormat)(RwUInt8 *format, RwUInt32 capacity);
} ADIOBackendInterface;

// The backend in use: DirectSound and DirectMusic on Windows builds, the
// recording backend elsewhere, until ADIOBackendSet changes it.
const ADIOBackendInterface *ADIOBackend(void);
// Installs `backend` (null: the build's own) while the layer is not
// initialised; the previous one.
const ADIOBackendInterface *ADIOBackendSet(const ADIOBackendInterface *backend);
// The recording backend (adiorec.h).
const ADIOBackendInterface *ADIORecordingBackend(void);
#if defined(_WIN32)
// DirectSound and DirectMusic through COM.
const ADIOBackendInterface *ADIODirectXBackend(void);
#endif
