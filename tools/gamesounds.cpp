// The game's sounds and tunes, made by the tool's own synthesis and written
// by its WAV and MIDI writers: PCM WAV files (22050 Hz, 16 bits, mono) for
// every cue (the bounce and the racket hit are the sample sounds), and
// Standard MIDI Files (melody, bass and drums in General MIDI) for every
// screen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gamemodel.h"

namespace {

const RwReal pi = 3.14159265f;
const RwInt32 rate = 22050;

// ---- PCM synthesis -------------------------------------------------------------

// A little noise generator of its own, the same on every run.
struct Noise {
    RwUInt32 state;
    RwReal Next() {
        state = state * 1664525u + 1013904223u;
        return (RwReal)(state >> 8) / 8388608.0f - 1.0f;
    }
};

// One sound: a tone sliding from `from` to `to` Hz (0: none) mixed with
// noise, under an attack and an exponential decay.
struct Voice {
    RwReal seconds, from, to, tone, noise, decay;
    RwInt32 wave;  // 0 sine, 1 square, 2 saw
};

void render(std::vector<RwReal> *out, const Voice &v, RwReal start, RwUInt32 seed) {
    Noise noise = {seed};
    const RwInt32 first = (RwInt32)(start * rate);
    const RwInt32 count = (RwInt32)(v.seconds * rate);
    if ((RwInt32)out->size() < first + count) out->resize((size_t)(first + count), 0.0f);
    RwReal phase = 0.0f, low = 0.0f;
    for (RwInt32 i = 0; i < count; ++i) {
        const RwReal t = (RwReal)i / rate;
        const RwReal f = v.from + (v.to - v.from) * t / v.seconds;
        phase += f / rate;
        phase -= std::floor(phase);
        RwReal tone = 0.0f;
        if (v.wave == 1) {
            tone = phase < 0.5f ? 0.6f : -0.6f;
        } else if (v.wave == 2) {
            tone = 1.2f * phase - 0.6f;
        } else {
            tone = std::sin(2.0f * pi * phase);
        }
        low += 0.35f * (noise.Next() - low);
        const RwReal attack = std::min(1.0f, t * 400.0f);
        const RwReal envelope = attack * std::exp(-v.decay * t);
        (*out)[(size_t)(first + i)] += envelope * (v.tone * tone + v.noise * low);
    }
}

// The mixed samples through the WAV writer: mono 16-bit at the rate.
RwBool writeWav(const RwChar *path, const std::vector<RwReal> &samples) {
    KzSound sound = kzSoundCreate((RwUInt32)rate, 1, 0.0f);
    sound.samples.clear();
    for (RwReal v : samples) {
        const RwReal clamped = std::max(-1.0f, std::min(1.0f, v * 0.8f));
        sound.samples.push_back((RwInt16)std::floor(clamped * 32000.0f));
    }
    return kzWavWrite(&sound, path);
}

// Front-end sounds FESFX01-05: gallery move, confirm, selection move, back,
// menu move.
RwBool makeFrontEndSound(const RwChar *, const RwChar *path, RwInt32 n) {
    std::vector<RwReal> s;
    switch (n) {
    case 1: render(&s, {0.12f, 700, 900, 0.7f, 0.1f, 25, 1}, 0, 1); break;
    case 2:
        render(&s, {0.12f, 660, 660, 0.6f, 0, 12, 1}, 0, 2);
        render(&s, {0.25f, 990, 990, 0.6f, 0, 10, 1}, 0.1f, 2);
        break;
    case 3: render(&s, {0.08f, 1200, 1000, 0.6f, 0, 40, 0}, 0, 3); break;
    case 4: render(&s, {0.2f, 600, 300, 0.6f, 0, 14, 1}, 0, 4); break;
    default: render(&s, {0.07f, 880, 880, 0.6f, 0, 45, 0}, 0, 5); break;
    }
    return writeWav(path, s);
}

// In-game sounds IGSFX001-048 (cue = number + 4): each cue its own sound,
// the hits and bounces short.
RwBool makeMatchSound(const RwChar *, const RwChar *path, RwInt32 n) {
    std::vector<RwReal> s;
    const RwUInt32 seed = 100u + (RwUInt32)n;
    switch (n) {
    case 1: render(&s, {0.25f, 90, 60, 0.5f, 0.7f, 14, 0}, 0, seed); break;           // net
    case 2: render(&s, {0.15f, 400, 300, 0.6f, 0.4f, 30, 0}, 0, seed); break;         // court edge
    case 3: {  // the ball's bounce: the sample sound
        const KzSound bounce = kzBounceSound();
        return kzWavWrite(&bounce, path);
    }
    case 4:                                                                             // cannon
        render(&s, {1.2f, 60, 30, 0.6f, 1.0f, 4, 0}, 0, seed);
        break;
    case 17: render(&s, {0.5f, 220, 880, 0.5f, 0, 5, 2}, 0, seed); break;              // special meter full
    case 18: render(&s, {0.8f, 1200, 200, 0.5f, 0.5f, 4, 2}, 0, seed); break;          // special fired
    case 20: case 24: render(&s, {1.5f, 50, 25, 0.5f, 1.0f, 3, 0}, 0, seed); break;    // crush
    case 21: {  // the racket's hit: the sample sound
        const KzSound hit = kzRacketHitSound();
        return kzWavWrite(&hit, path);
    }
    case 22: render(&s, {0.25f, 300, 250, 0.0f, 0.8f, 16, 0}, 0, seed); break;         // swing missed
    case 27: render(&s, {0.15f, 1760, 1760, 0.7f, 0, 20, 1}, 0, seed); break;          // clock beep
    case 36: render(&s, {0.1f, 150, 90, 0.7f, 0.5f, 30, 1}, 0, seed); break;           // special ball bounce
    default: {
        // The other cues: a short jingle of two or three notes of their own.
        const RwReal base = 220.0f * std::pow(2.0f, (RwReal)(n % 12) / 12.0f);
        const RwInt32 wave = n % 3;
        render(&s, {0.18f, base, base, 0.6f, 0.05f * (RwReal)(n % 4), 14, wave}, 0, seed);
        render(&s, {0.2f, base * 1.5f, base * (n % 2 == 0 ? 1.5f : 2.0f), 0.5f, 0, 12, wave}, 0.1f, seed);
        if (n % 5 == 0) render(&s, {0.3f, base * 2.0f, base * 2.0f, 0.4f, 0, 10, wave}, 0.22f, seed);
        break;
    }
    }
    return writeWav(path, s);
}

// Each character's special: a whoosh in its own pitch.
RwBool makeSpecialSound(const RwChar *, const RwChar *path, RwInt32 ch) {
    std::vector<RwReal> s;
    const RwReal pitch = 200.0f + 90.0f * (RwReal)ch;
    render(&s, {0.9f, pitch * 3.0f, pitch, 0.5f, 0.4f, 3.5f, ch % 3}, 0, 300u + (RwUInt32)ch);
    render(&s, {0.4f, pitch * 2.0f, pitch * 2.5f, 0.4f, 0, 6, 1}, 0.3f, 300u + (RwUInt32)ch);
    return writeWav(path, s);
}

// ---- Tunes ---------------------------------------------------------------------

// Tune n: a tempo, a key and a progression of its own; `bars` of 4 beats
// (480 ticks a beat) of melody, bass and drums, each note ended before the
// loop point so the tune loops without a gap.
RwBool makeTune(const RwChar *, const RwChar *path, RwInt32 n) {
    const RwUInt32 beat = 480;
    const RwInt32 tempo = 110 + 8 * (n % 6);  // beats a minute
    const RwInt32 bars = (RwInt32)std::floor(45.0f * (RwReal)tempo / 60.0f / 4.0f);  // about 45 s
    const RwInt32 key = 48 + (n * 5) % 12;
    const bool minor = n == 2 || n % 4 == 3;  // the losing tune and some courts in a minor key
    static const RwInt32 major[7] = {0, 2, 4, 5, 7, 9, 11};
    static const RwInt32 minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
    const RwInt32 *scale = minor ? minorScale : major;
    static const RwInt32 progression[4] = {0, 5, 3, 4};
    Noise noise = {1000u + (RwUInt32)n};
    KzMidiTune tune;
    tune.ticksPerQuarter = (RwUInt16)beat;
    tune.microsecondsPerQuarter = 60000000u / (RwUInt32)tempo;
    tune.programs = {{0, (RwUInt8)(n % 3 == 0 ? 80 : n % 3 == 1 ? 11 : 73)}, {1, 33}};
    for (RwInt32 bar = 0; bar < bars; ++bar) {
        const RwInt32 chord = progression[bar % 4];
        const RwUInt32 start = (RwUInt32)bar * 4 * beat;
        for (RwInt32 b = 0; b < 4; ++b) {
            const RwUInt32 at = start + (RwUInt32)b * beat;
            const RwUInt8 root = (RwUInt8)(key - 12 + scale[chord % 7]);
            tune.notes.push_back({at, beat - 40, 1, (RwUInt8)(b % 2 == 0 ? root : root + 7), 100});
            tune.notes.push_back({at, 100, 9, (RwUInt8)(b % 2 == 0 ? 36 : 38), 110});  // kick, snare
            tune.notes.push_back({at + beat / 2, 60, 9, 42, 80});                      // hi-hat
        }
        // The melody: eighth notes on the chord's scale, some held.
        RwInt32 degree = chord + 7;
        for (RwInt32 e = 0; e < 8;) {
            const RwInt32 length = noise.Next() > 0.3f ? 1 : 2;
            degree += (RwInt32)std::floor(noise.Next() * 2.5f);
            degree = std::max(chord + 4, std::min(chord + 11, degree));
            const RwUInt8 note = (RwUInt8)(key + 12 * (degree / 7) + scale[degree % 7]);
            tune.notes.push_back({start + (RwUInt32)e * beat / 2, (RwUInt32)length * beat / 2 - 30, 0, note, 96});
            e += length;
        }
    }
    // Every note ends before the loop point, so the tune loops without a gap.
    tune.lengthTicks = (RwUInt32)bars * 4 * beat;
    return kzMidiWrite(&tune, path);
}

std::string numbered(const char *format, RwInt32 a) {
    char name[64];
    std::snprintf(name, sizeof name, format, (int)a);
    return name;
}

}  // namespace

void kzAddSoundRows(std::vector<KzGameItem> *rows) {
    for (RwInt32 n = 1; n <= 5; ++n) rows->push_back(KzGameItem{numbered("sfx/FESFX%02d.WAV", n), makeFrontEndSound, n});
    for (RwInt32 n = 1; n <= 48; ++n) rows->push_back(KzGameItem{numbered("sfx/IGSFX%03d.WAV", n), makeMatchSound, n});
    for (RwInt32 ch = 1; ch <= 8; ++ch) rows->push_back(KzGameItem{numbered("sfx/P%03dSMFX.WAV", ch), makeSpecialSound, ch});
    rows->push_back(KzGameItem{"music/femain.mid", makeTune, 0});
    rows->push_back(KzGameItem{"music/win.mid", makeTune, 1});
    rows->push_back(KzGameItem{"music/lose.mid", makeTune, 2});
    for (RwInt32 court = 1; court <= 3; ++court) {
        rows->push_back(KzGameItem{numbered("music/C%02dmain.mid", court), makeTune, 2 + 2 * court - 1});
        rows->push_back(KzGameItem{numbered("music/C%02dbns.mid", court), makeTune, 2 + 2 * court});
    }
}
