// The sound cue queue and the game's sample and music slots.
#include <cstring>

#include "gamedata.h"
#include "player.h"
#include "soundcues.h"

// Keeps a queue of sound cues and the load state of the music slots. SndCue just marks a cue;
// SndUpdate later plays what is marked and clears it, so a queued cue is silent until SndUpdate
// runs. A cue's number is also its sample slot: SndInit loads slots 0 to 52, SndLoadPlayerSamples
// 53 and 54. Music slots 0 to 2 hold the front end's tunes, 3 and 4 the court's, and playMusic
// starts a slot only if its load answered 1.
SndCueSlot SndCueSlots[SNDCUES];
RwInt32 SndMusicLoaded[SNDMUSICSLOTS];

namespace {

constexpr RwInt32 kPlayerSampleSlot = 53;

void loadMusic(RwInt32 slot, const RwChar *name) { SndMusicLoaded[slot] = ADIOMidiLoad(slot, name); }

void freeMusic(RwInt32 slot) {
    ADIOMidiUnload(slot);
    SndMusicLoaded[slot] = 0;
}

void playMusic(RwInt32 slot) {
    if (SndMusicLoaded[slot] == 1) ADIOMidiPlay(slot, ADIOPLAYLOOP, nullptr);
}

}  // namespace

void SndInit(void) {
    ADIOInit();
    std::memset(SndCueSlots, 0, sizeof SndCueSlots);
    for (RwInt32 slot = 0; slot < 5; slot++) {
        // Rebuilt on each pass because the digits are written in place: slot 0 gives FESFX01, slot
        // 4 gives FESFX05.
        RwChar name[] = "sfx\\FESFX01.WAV";
        DataPutDigits(name + 9, (RwUInt32)(slot + 1), 2);
        ADIOSndLoad(slot, name, nullptr);
    }
    for (RwInt32 slot = 5; slot < 53; slot++) {
        // Slots 5 to 52 take the numbers 1 to 48; two digits are written from offset 10, so the
        // first zero stays.
        RwChar name[] = "sfx\\IGSFX001.WAV";
        DataPutDigits(name + 10, (RwUInt32)(slot - 4), 2);
        ADIOSndLoad(slot, name, nullptr);
    }
}

void SndShutdown(void) { ADIOUnInit(); }

void SndCue(SoundCue cue, RwUInt32 loop) {
    if (cue >= SNDCUES) return;
    // A cue queued twice before SndUpdate plays once, with the later loop value.
    SndCueSlots[cue].pending = 1;
    SndCueSlots[cue].loop = loop;
}

void SndUpdate(void) {
    for (RwInt32 cue = 0; cue < SNDCUES; cue++) {
        SndCueSlot &slot = SndCueSlots[cue];
        if (slot.pending != 1) continue;
        ADIOSndPlay(cue, slot.loop == 1 ? ADIOPLAYLOOP : 0, nullptr);
        slot.pending = 0;
    }
}

void SndLoadPlayerSamples(void) {
    for (RwInt32 p = 0; p < 2; p++) {
        RwChar name[] = "sfx\\P001SMFX.WAV";
        // An id of more than three digits names no file.
        if (DataPutDigits(name + 5, PlayerRecord[p].charId, 3)) ADIOSndLoad(kPlayerSampleSlot + p, name, nullptr);
    }
}

void SndFreePlayerSamples(void) {
    ADIOSndUnload(kPlayerSampleSlot);
    ADIOSndUnload(kPlayerSampleSlot + 1);
}

void SndLoadFeMusic(void) {
    loadMusic(0, "music\\femain.mid");
    loadMusic(1, "music\\win.mid");
    loadMusic(2, "music\\lose.mid");
}

void SndFreeFeMusic(void) {
    for (RwInt32 slot = 0; slot < 3; slot++) freeMusic(slot);
}

void SndPlayFeMusic(void) { playMusic(0); }

void SndLoadCourtMusic(void) {
    RwChar main[] = "music\\C02main.mid";
    RwChar bonus[] = "music\\C02bns.mid";
    // A court number of more than two digits names no tune: the court stays silent.
    if (!DataPutDigits(main + 7, CourtParams.courtNumber, 2)) {
        // With both flags at zero, playMusic skips these slots.
        SndMusicLoaded[3] = SndMusicLoaded[4] = 0;
        return;
    }
    DataPutDigits(bonus + 7, CourtParams.courtNumber, 2);
    loadMusic(3, main);
    loadMusic(4, bonus);
}

void SndFreeCourtMusic(void) {
    freeMusic(3);
    freeMusic(4);
}

void SndPlayLoseMusic(void) {
    ADIOMidiStopAll();
    playMusic(2);
}

void SndPlayWinMusic(void) {
    ADIOMidiStopAll();
    playMusic(1);
}

void SndPlayBonusMusic(void) {
    ADIOMidiStopAll();
    playMusic(4);
}

void SndPlayCourtMusic(void) {
    ADIOMidiStopAll();
    playMusic(3);
}

// Does not stop other tunes first, unlike SndPlayCourtMusic.
void SndStartCourtMusic(void) { playMusic(3); }

void SndStopMusic(void) { ADIOMidiStopAll(); }

void SndStopMatchMusic(void) { ADIOMidiStopAll(); }
