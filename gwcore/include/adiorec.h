// The recording audio backend: plays nothing, records every call the ADIO
// layer makes of it, and keeps the state a sound system would. WAV files
// are read by the same rules as on Windows (adiowav.h); a voice plays for
// its sample's length on the platform clock (RsTimer), or until a test
// ends it; a looped voice and every tune instance play until stopped or
// ended by a test. A MIDI file loads when it begins with a Standard MIDI
// File header. It prints the backend's messages as the Windows one does.
#pragma once

#include "adio.h"

typedef enum ADIORecKind {
    ADIOREC_SOUNDINIT,
    ADIOREC_SOUNDCLOSE,
    ADIOREC_MUSICCLOSE,
    ADIOREC_WAVLOAD,      // file; result 1 when a buffer was made
    ADIOREC_PLAY,         // file of the sample, slot, value = loop flag
    ADIOREC_STOP,         // file of the voice's sample
    ADIOREC_VOLUME,       // value in hundredths of a decibel
    ADIOREC_PAN,          // value in hundredths of a decibel
    ADIOREC_FREQUENCY,    // value in Hz
    ADIOREC_MASTERVOLUME, // value in hundredths of a decibel
    ADIOREC_MIDILOAD,     // file; result 1 when a tune was made
    ADIOREC_MIDIPLAY,     // file of the tune, value = loop flag
    ADIOREC_MIDISTOP,     // file of the tune
    ADIOREC_RELEASE       // file of what was released
} ADIORecKind;

// One call that reached the backend.
typedef struct ADIORecEvent {
    ADIORecKind kind;
    RwInt32 result;    // what the backend answered: 1 or 0
    RwChar file[64];   // the file of the sample or tune concerned, cut; "" for none
    RwInt32 slot;      // the sample slot of a play, else -1
    RwInt32 value;     // see ADIORecKind
} ADIORecEvent;

// The calls recorded since the last clear (or the backend's start), the
// oldest first.
RwInt32 ADIORecEventCount(void);
const ADIORecEvent *ADIORecGetEvent(RwInt32 index);
void ADIORecClear(void);
// Recorded calls of `kind` about `file` (null: any file), and of those the
// ones that answered 1.
RwInt32 ADIORecCount(ADIORecKind kind, const RwChar *file);
RwInt32 ADIORecCountDone(ADIORecKind kind, const RwChar *file);

// Voices and tune instances playing now, of `file` (null: any).
RwInt32 ADIORecVoicesPlaying(const RwChar *file);
RwInt32 ADIORecInstancesPlaying(const RwChar *file);
// How long a sample plays, in milliseconds; 0 for null.
RwUInt32 ADIORecSampleLength(ADIOSample sample);
// Ends the voice or instance now, as if its sound had run out; a voice or
// instance the backend does not hold is ignored.
void ADIORecEndVoice(ADIOVoice voice);
void ADIORecEndInstance(ADIOMidiHandle instance);
// Ends every voice and instance.
void ADIORecEndAll(void);

// Failures the backend acts out until the next call changes them; all 0
// (none) at program start.
typedef struct ADIORecFaults {
    RwInt32 soundInitFails;  // soundInit answers 0
    RwInt32 duplicateFails;  // a play makes no voice and answers 0
    RwInt32 playFails;       // a play makes the voice, which then fails to start
    RwInt32 musicPlayFails;  // musicPlay answers 0
} ADIORecFaults;
void ADIORecSetFaults(const ADIORecFaults *faults);
