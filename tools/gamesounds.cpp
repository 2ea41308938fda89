// The game's sounds and tunes, made by the tool's own synthesis: PCM WAV
// files (22050 Hz, 16 bits, mono) for every cue, and Standard MIDI Files
// (melody, bass and drums in General MIDI) for every screen.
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

RwBool writeWav(const RwChar *path, const std::vector<RwReal> &samples) {
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return FALSE;
    const RwUInt32 dataBytes = (RwUInt32)samples.size() * 2;
    std::vector<RwUInt8> bytes;
    auto u32 = [&bytes](RwUInt32 v) { for (int i = 0; i < 4; ++i) bytes.push_back((RwUInt8)(v >> (8 * i))); };
    auto u16 = [&bytes](RwUInt32 v) { for (int i = 0; i < 2; ++i) bytes.push_back((RwUInt8)(v >> (8 * i))); };
    auto tag = [&bytes](const char *t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (RwReal s : samples) {
        const RwReal clamped = std::max(-1.0f, std::min(1.0f, s * 0.8f));
        u16((RwUInt32)(RwUInt16)(RwInt16)std::floor(clamped * 32000.0f));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? TRUE : FALSE;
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
    case 3: render(&s, {0.12f, 180, 120, 0.8f, 0.5f, 35, 0}, 0, seed); break;         // bounce
    case 4:                                                                             // cannon
        render(&s, {1.2f, 60, 30, 0.6f, 1.0f, 4, 0}, 0, seed);
        break;
    case 17: render(&s, {0.5f, 220, 880, 0.5f, 0, 5, 2}, 0, seed); break;              // special meter full
    case 18: render(&s, {0.8f, 1200, 200, 0.5f, 0.5f, 4, 2}, 0, seed); break;          // special fired
    case 20: case 24: render(&s, {1.5f, 50, 25, 0.5f, 1.0f, 3, 0}, 0, seed); break;    // crush
    case 21: render(&s, {0.1f, 1400, 900, 0.5f, 0.9f, 45, 0}, 0, seed); break;         // racket hit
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

struct Event {
    RwUInt32 tick;
    RwUInt8 bytes[3];
};

void writeVarLen(std::vector<RwUInt8> *out, RwUInt32 value) {
    RwUInt8 buffer[5];
    RwInt32 n = 0;
    buffer[n++] = (RwUInt8)(value & 0x7F);
    while ((value >>= 7) != 0) buffer[n++] = (RwUInt8)(0x80 | (value & 0x7F));
    while (n > 0) out->push_back(buffer[--n]);
}

std::vector<RwUInt8> trackChunk(std::vector<Event> events, const std::vector<RwUInt8> &head) {
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.tick < b.tick; });
    std::vector<RwUInt8> data = head;
    RwUInt32 now = 0;
    RwUInt32 last = 0;
    for (const Event &e : events) {
        writeVarLen(&data, e.tick - now);
        now = e.tick;
        const RwInt32 length = (e.bytes[0] & 0xF0) == 0xC0 ? 2 : 3;
        data.insert(data.end(), e.bytes, e.bytes + length);
        last = std::max(last, e.tick);
    }
    data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<RwUInt8> chunk = {'M', 'T', 'r', 'k'};
    const RwUInt32 size = (RwUInt32)data.size();
    for (int i = 3; i >= 0; --i) chunk.push_back((RwUInt8)(size >> (8 * i)));
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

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
    std::vector<Event> melody, bass, drums;
    melody.push_back({0, {0xC0, (RwUInt8)(n % 3 == 0 ? 80 : n % 3 == 1 ? 11 : 73), 0}});
    bass.push_back({0, {0xC1, 33, 0}});
    for (RwInt32 bar = 0; bar < bars; ++bar) {
        const RwInt32 chord = progression[bar % 4];
        const RwUInt32 start = (RwUInt32)bar * 4 * beat;
        for (RwInt32 b = 0; b < 4; ++b) {
            const RwUInt8 root = (RwUInt8)(key - 12 + scale[chord % 7]);
            const RwUInt8 note = (RwUInt8)(b % 2 == 0 ? root : root + 7);
            bass.push_back({start + (RwUInt32)b * beat, {0x91, note, 100}});
            bass.push_back({start + (RwUInt32)b * beat + beat - 40, {0x81, note, 0}});
            drums.push_back({start + (RwUInt32)b * beat, {0x99, (RwUInt8)(b % 2 == 0 ? 36 : 38), 110}});
            drums.push_back({start + (RwUInt32)b * beat + 100, {0x89, (RwUInt8)(b % 2 == 0 ? 36 : 38), 0}});
            drums.push_back({start + (RwUInt32)b * beat + beat / 2, {0x99, 42, 80}});
            drums.push_back({start + (RwUInt32)b * beat + beat / 2 + 60, {0x89, 42, 0}});
        }
        // The melody: eighth notes on the chord's scale, some held.
        RwInt32 degree = chord + 7;
        for (RwInt32 e = 0; e < 8;) {
            const RwInt32 length = noise.Next() > 0.3f ? 1 : 2;
            degree += (RwInt32)std::floor(noise.Next() * 2.5f);
            degree = std::max(chord + 4, std::min(chord + 11, degree));
            const RwUInt8 note = (RwUInt8)(key + 12 * (degree / 7) + scale[degree % 7]);
            const RwUInt32 at = start + (RwUInt32)e * beat / 2;
            melody.push_back({at, {0x90, note, 96}});
            melody.push_back({at + (RwUInt32)length * beat / 2 - 30, {0x80, note, 0}});
            e += length;
        }
    }
    const RwUInt32 end = (RwUInt32)bars * 4 * beat;
    const RwUInt32 microseconds = 60000000u / (RwUInt32)tempo;
    std::vector<RwUInt8> head = {0x00, 0xFF, 0x51, 0x03, (RwUInt8)(microseconds >> 16), (RwUInt8)(microseconds >> 8), (RwUInt8)microseconds};
    // The tempo track runs to the loop point, so that every pass lasts the
    // whole of the bars.
    std::vector<RwUInt8> tempoTrack = head;
    writeVarLen(&tempoTrack, end);
    tempoTrack.insert(tempoTrack.end(), {0xFF, 0x2F, 0x00});
    std::vector<RwUInt8> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, (RwUInt8)(beat >> 8), (RwUInt8)beat};
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    for (int i = 3; i >= 0; --i) file.push_back((RwUInt8)(tempoTrack.size() >> (8 * i)));
    file.insert(file.end(), tempoTrack.begin(), tempoTrack.end());
    for (const std::vector<Event> *track : {&melody, &bass, &drums}) {
        const std::vector<RwUInt8> chunk = trackChunk(*track, {});
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr) return FALSE;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written ? TRUE : FALSE;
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
