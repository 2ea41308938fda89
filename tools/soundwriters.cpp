// Writers of WAV files and Standard MIDI Files, the synthesis of the sample
// sounds, the sample tune, and their rows of the content table.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "contentrows.h"

namespace {

const double pi = 3.14159265358979323846;
// Each tone and noise burst fades in and out over this many seconds.
const double rampSeconds = 0.005;

// Keeps only the low 16 bits and drops higher ones silently, so a caller must pass a value that
// fits.
void putLE16(std::vector<RwUInt8> *out, RwUInt32 value) {
    out->push_back((RwUInt8)(value & 0xFF));
    out->push_back((RwUInt8)(value >> 8 & 0xFF));
}
void putLE32(std::vector<RwUInt8> *out, RwUInt32 value) {
    putLE16(out, value & 0xFFFF);
    putLE16(out, value >> 16);
}
void putBE16(std::vector<RwUInt8> *out, RwUInt32 value) {
    out->push_back((RwUInt8)(value >> 8 & 0xFF));
    out->push_back((RwUInt8)(value & 0xFF));
}
void putBE32(std::vector<RwUInt8> *out, RwUInt32 value) {
    putBE16(out, value >> 16);
    putBE16(out, value & 0xFFFF);
}
// Writes exactly four characters and no terminator, so the text needs at least four; a shorter tag
// is padded with spaces, as "fmt " is.
void putText(std::vector<RwUInt8> *out, const char *text) {
    for (int i = 0; i < 4; i++) out->push_back((RwUInt8)text[i]);
}
// A MIDI variable-length quantity: 7 bits a byte, most significant first.
void putVarLen(std::vector<RwUInt8> *out, RwUInt32 value) {
    // Five groups of 7 bits hold 35 bits, enough for any 32-bit value. The groups are collected
    // lowest first and written out backwards: 200 is stored as 0x48, 0x01 and leaves as 0x81 0x48.
    // The do-while makes zero still yield one byte.
    RwUInt8 bytes[5];
    int count = 0;
    do {
        bytes[count++] = (RwUInt8)(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out->push_back((RwUInt8)(bytes[--count] | 0x80));
    // The lowest group goes last with its top bit clear, which tells a reader that the quantity
    // ends here.
    out->push_back(bytes[0]);
}

// Mixes `wave` (time in seconds since the start -> -1..1) into the sound.
template <typename Wave>
void mix(KzSound *sound, RwReal start, RwReal seconds, RwReal amplitude, RwReal decay, Wave wave) {
    // A zero channel count or rate would be divided by below, so such a sound is left untouched.
    if (sound->channels == 0 || sound->rate == 0 || seconds <= 0) return;
    const size_t frames = sound->samples.size() / sound->channels;
    // A negative start is moved to frame 0 and the length stays whole, so the wave is shifted, not
    // cut at its head.
    const double first = std::max(0.0, std::floor((double)start * sound->rate));
    const double length = std::floor((double)seconds * sound->rate);
    // Whatever runs past the end of the sound is dropped, and then the fade-out is cut off with
    // it.
    for (size_t frame = (size_t)first; frame < frames && frame < (size_t)(first + length); frame++) {
        const double t = (double)(frame - (size_t)first) / sound->rate;
        // The decay is a rate per second: at 25 the gain falls to about 37% after 0.04 seconds.
        double gain = amplitude * std::exp(-(double)decay * t);
        const double left = (double)seconds - t;
        // Both ramps can apply to one frame, so a wave shorter than 0.01 seconds never reaches
        // full gain: the middle of a 0.006 second burst gets 0.6 * 0.6 = 0.36 of it.
        if (t < rampSeconds) gain *= t / rampSeconds;
        if (left < rampSeconds) gain *= left / rampSeconds;
        // The wave is called once a frame, outside the channel loop, so every channel gets the
        // same value and a wave with state of its own advances once a frame.
        const double value = gain * wave(t) * 32767.0;
        for (RwUInt16 channel = 0; channel < sound->channels; channel++) {
            RwInt16 &sample = sound->samples[frame * sound->channels + channel];
            // Adds to what earlier calls left, rounds to the nearest integer and clamps: 30000 +
            // 5000 becomes 32767, where a plain cast could wrap to -30536. The clamp is applied on
            // every call, so once a sample clips, the order of the calls affects the result.
            const double mixed = std::max(-32768.0, std::min(32767.0, sample + std::floor(value + 0.5)));
            sample = (RwInt16)mixed;
        }
    }
}

// One event at an absolute tick; kzMidiBytes turns ticks into distances only after sorting. Only
// the first `count` bytes are valid, and the tempo event uses all six.
struct MidiEvent {
    RwUInt32 tick;
    int order;  // at one tick: tempo and programs, then note-offs, then note-ons
    RwUInt8 bytes[6];
    RwUInt8 count;
};

// An error from creating the folders is not examined here; it shows when the file cannot be
// opened. An existing file is overwritten.
bool writeFile(const std::vector<RwUInt8> &bytes, const RwChar *path) {
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    // Closing flushes the buffer, so a write that fails only at that point is still seen by the
    // check after it.
    out.close();
    return !out.fail();
}

}  // namespace

// Makes silence for the tones and noises to be mixed into. The frame count is rounded down, so
// 0.25 seconds at 22050 gives 5512 frames, and a length of zero or less gives no samples. Channels
// are interleaved within each frame.
KzSound kzSoundCreate(RwUInt32 rate, RwUInt16 channels, RwReal seconds) {
    KzSound sound;
    sound.rate = rate;
    sound.channels = channels;
    const double frames = seconds > 0 ? std::floor((double)seconds * rate) : 0.0;
    sound.samples.assign((size_t)frames * channels, 0);
    return sound;
}

void kzSoundAddTone(KzSound *sound, RwReal start, RwReal seconds, RwReal frequency,
                    RwReal amplitude, RwReal decay) {
    mix(sound, start, seconds, amplitude, decay,
        [frequency](double t) { return std::sin(2.0 * pi * frequency * t); });
}

void kzSoundAddNoise(KzSound *sound, RwReal start, RwReal seconds, RwReal amplitude, RwReal decay,
                     RwUInt32 seed) {
    // Captured by reference, so the sequence runs on from frame to frame. The same seed gives the
    // same noise, which keeps the written files repeatable.
    RwUInt32 state = seed;
    mix(sound, start, seconds, amplitude, decay, [&state](double) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // Uses the upper 16 bits, since the low bits of such a generator repeat after short
        // periods. The range 0..65535 maps to -1 up to just below 1.
        return (double)(state >> 16) / 32768.0 - 1.0;
    });
}

std::vector<RwUInt8> kzWavBytes(const KzSound *sound) {
    const RwUInt32 dataSize = (RwUInt32)(sound->samples.size() * 2);
    const RwUInt32 blockAlign = 2u * sound->channels;
    std::vector<RwUInt8> out;
    putText(&out, "RIFF");
    // The RIFF size counts all that follows it: "WAVE", the fmt header and its 16 bytes, the data
    // header and the samples. The whole file is therefore 44 + dataSize bytes, and this sum must
    // change if a chunk is added.
    putLE32(&out, 4 + 8 + 16 + 8 + dataSize);
    putText(&out, "WAVE");
    putText(&out, "fmt ");
    putLE32(&out, 16);
    putLE16(&out, 1);  // PCM
    putLE16(&out, sound->channels);
    putLE32(&out, sound->rate);
    // Bytes per second, then bytes per frame: 22050 Hz mono gives 44100 and 2.
    putLE32(&out, sound->rate * blockAlign);
    putLE16(&out, blockAlign);
    putLE16(&out, 16);
    putText(&out, "data");
    putLE32(&out, dataSize);
    for (RwInt16 sample : sound->samples) putLE16(&out, (RwUInt16)sample);
    return out;
}

RwBool kzWavWrite(const KzSound *sound, const RwChar *path) {
    return writeFile(kzWavBytes(sound), path) ? TRUE : FALSE;
}

// Gathers all events at absolute ticks, sorts them, writes them as distances from one to the next,
// and puts the headers in front last.
std::vector<RwUInt8> kzMidiBytes(const KzMidiTune *tune) {
    std::vector<MidiEvent> events;
    // The tempo event has room for 24 bits: 500000 is stored as 07 A1 20.
    const RwUInt32 tempo = tune->microsecondsPerQuarter & 0xFFFFFF;
    events.push_back({0, 0, {0xFF, 0x51, 0x03, (RwUInt8)(tempo >> 16), (RwUInt8)(tempo >> 8 & 0xFF),
                             (RwUInt8)(tempo & 0xFF)}, 6});
    for (const auto &program : tune->programs) {
        events.push_back({0, 0, {(RwUInt8)(0xC0 | (program.first & 0x0F)), (RwUInt8)(program.second & 0x7F)}, 2});
    }
    // The track lasts at least lengthTicks, and longer if a note ends after that.
    RwUInt32 end = tune->lengthTicks;
    for (const KzMidiNote &note : tune->notes) {
        const RwUInt8 channel = note.channel & 0x0F;
        const RwUInt8 key = note.key & 0x7F;
        events.push_back({note.start, 2, {(RwUInt8)(0x90 | channel), key, (RwUInt8)(note.velocity & 0x7F)}, 3});
        events.push_back({note.start + note.length, 1, {(RwUInt8)(0x80 | channel), key, 0x40}, 3});
        end = std::max(end, note.start + note.length);
    }
    // Note-offs come before note-ons at one tick, so a key struck again just as its last note ends
    // is not silenced by the older note's off. Sorting also keeps the unsigned distances below
    // from wrapping.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent &a, const MidiEvent &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<RwUInt8> track;
    RwUInt32 now = 0;
    for (const MidiEvent &event : events) {
        putVarLen(&track, event.tick - now);
        now = event.tick;
        for (RwUInt8 i = 0; i < event.count; i++) track.push_back(event.bytes[i]);
    }
    // `end` is no earlier than the last event, so this cannot wrap; the distance keeps any silence
    // after the last note.
    putVarLen(&track, end - now);
    for (RwUInt8 byte : {0xFF, 0x2F, 0x00}) track.push_back(byte);

    std::vector<RwUInt8> out;
    putText(&out, "MThd");
    putBE32(&out, 6);
    putBE16(&out, 0);  // type 0: one track
    putBE16(&out, 1);
    // With the top bit clear, the division means ticks per quarter note and not a time-code
    // format.
    putBE16(&out, tune->ticksPerQuarter & 0x7FFF);
    putText(&out, "MTrk");
    // The size precedes the events, which is why the track is built in a buffer of its own first.
    putBE32(&out, (RwUInt32)track.size());
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

RwBool kzMidiWrite(const KzMidiTune *tune, const RwChar *path) {
    return writeFile(kzMidiBytes(tune), path) ? TRUE : FALSE;
}

// ---- The sample sounds and tune --------------------------------------------------------

KzSound kzBounceSound(void) {
    // A dull thump: a low tone that dies fast under a short scuff of noise.
    KzSound sound = kzSoundCreate(22050, 1, 0.18f);
    kzSoundAddTone(&sound, 0.0f, 0.18f, 150.0f, 0.8f, 25.0f);
    kzSoundAddNoise(&sound, 0.0f, 0.04f, 0.35f, 60.0f, 3);
    return sound;
}

KzSound kzRacketHitSound(void) {
    // A crack of noise and the ring of the strings.
    KzSound sound = kzSoundCreate(22050, 1, 0.25f);
    kzSoundAddNoise(&sound, 0.0f, 0.03f, 0.7f, 40.0f, 7);
    kzSoundAddTone(&sound, 0.0f, 0.25f, 880.0f, 0.45f, 18.0f);
    // One and a half times the frequency of the tone before it, a fifth above, and it dies away
    // sooner.
    kzSoundAddTone(&sound, 0.0f, 0.25f, 1320.0f, 0.25f, 24.0f);
    return sound;
}

KzMidiTune kzFrontEndTune(void) {
    // Four bars at 120 beats a minute: a piano tune over a bass line, with
    // kick, snare and hi-hat.
    const RwUInt16 quarter = 96;
    KzMidiTune tune;
    tune.ticksPerQuarter = quarter;
    tune.microsecondsPerQuarter = 500000;
    // Pairs of channel and program. Channel 9 has none because General MIDI plays percussion
    // there.
    tune.programs = {{0, 0}, {1, 33}};
    const RwUInt8 melody[16] = {72, 74, 76, 79, 77, 76, 74, 72, 69, 71, 72, 74, 76, 74, 72, 72};
    const RwUInt8 bass[4] = {48, 45, 41, 43};
    for (RwUInt32 beat = 0; beat < 16; beat++) {
        // Sounds for 88 of the 96 ticks, so repeated notes, such as the last two, are heard apart.
        tune.notes.push_back({beat * quarter, quarter - 8, 0, melody[beat], 100});
        tune.notes.push_back({beat * quarter, quarter / 2, 9, 42, 70});  // closed hi-hat
        tune.notes.push_back({beat * quarter, quarter / 2, 9, (RwUInt8)(beat % 2 == 0 ? 36 : 38), 110});
    }
    for (RwUInt32 bar = 0; bar < 4; bar++) {
        // Each bar has two bass notes of 184 ticks: the root on the first beat and the fifth, 7
        // semitones up, on the third.
        tune.notes.push_back({bar * 4 * quarter, 2 * quarter - 8, 1, bass[bar], 110});
        tune.notes.push_back({(bar * 4 + 2) * quarter, 2 * quarter - 8, 1, (RwUInt8)(bass[bar] + 7), 100});
    }
    // 1536 ticks, or 8 seconds. The last notes end at tick 1528, so this sets the end of the track
    // and completes the bar.
    tune.lengthTicks = 16 * quarter;
    return tune;
}

// The first argument goes unused: the sound is computed from constants and reads no other file.
RwBool kzMakeBounceSound(const RwChar *, const RwChar *path) {
    const KzSound sound = kzBounceSound();
    return kzWavWrite(&sound, path);
}

RwBool kzMakeRacketHitSound(const RwChar *, const RwChar *path) {
    const KzSound sound = kzRacketHitSound();
    return kzWavWrite(&sound, path);
}

RwBool kzMakeFrontEndTune(const RwChar *, const RwChar *path) {
    const KzMidiTune tune = kzFrontEndTune();
    return kzMidiWrite(&tune, path);
}
