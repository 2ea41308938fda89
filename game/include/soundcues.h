// The game's sounds: which WAV file sits in which sample slot, which tune
// in which music slot, and the queue of sound cues that game code fills
// and SndUpdate plays once a frame, so a cue queued several times in one
// frame sounds once.
#pragma once

#include "adio.h"
#include "gwcore.h"

typedef RwUInt8 SoundCue;  // the sample slot it plays, 0..99

#define SNDCUES 100
#define SNDMUSICSLOTS 5

// The cue queue: pending 1 while queued; loop 1 plays it looped.
typedef struct SndCueSlot {
    RwUInt32 pending;
    RwUInt32 loop;
} SndCueSlot;

extern SndCueSlot SndCueSlots[SNDCUES];
// ADIOMidiLoad's answer for music slots 0..4: 1 = loaded.
extern RwInt32 SndMusicLoaded[SNDMUSICSLOTS];

// Starts the sound layer, empties the queue and loads samples 0..52
// ("sfx\FESFX01.WAV".."sfx\FESFX05.WAV", "sfx\IGSFX001.WAV".."sfx\IGSFX048.WAV").
void SndInit(void);
void SndShutdown(void);
// Queues a cue; numbers above 99 have no slot and are ignored.
void SndCue(SoundCue cue, RwUInt32 loop);
// Plays every queued cue once and empties the queue.
void SndUpdate(void);
// Samples 53 and 54: "sfx\PnnnSMFX.WAV" of each player's character id.
void SndLoadPlayerSamples(void);
void SndFreePlayerSamples(void);
// Music slots 0, 1, 2: "music\femain.mid", "music\win.mid", "music\lose.mid".
void SndLoadFeMusic(void);
void SndFreeFeMusic(void);
void SndPlayFeMusic(void);
// Music slots 3, 4: "music\Cnnmain.mid" and "music\Cnnbns.mid" of the
// court in CourtParams.
void SndLoadCourtMusic(void);
void SndFreeCourtMusic(void);
// Stop all music, then play one tune looped when it is loaded.
void SndPlayLoseMusic(void);
void SndPlayWinMusic(void);
void SndPlayBonusMusic(void);
void SndPlayCourtMusic(void);
// Plays the court's tune without stopping anything.
void SndStartCourtMusic(void);
void SndStopMusic(void);
void SndStopMatchMusic(void);
