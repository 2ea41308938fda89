// The WAV and MIDI writers: the files follow their formats field by field,
// and the synthesis makes what it is asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "contenttest.h"
#include "kzcontent.h"

namespace {

using kztest::ContentTest;

RwUInt32 le16(const std::vector<RwUInt8> &b, size_t at) { return b[at] | b[at + 1] << 8; }
RwUInt32 le32(const std::vector<RwUInt8> &b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
RwUInt32 be16(const std::vector<RwUInt8> &b, size_t at) { return b[at] << 8 | b[at + 1]; }
RwUInt32 be32(const std::vector<RwUInt8> &b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::string text(const std::vector<RwUInt8> &b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

TEST(WavWriter, WritesPcmRiffWave) {
    KzSound sound = kzSoundCreate(22050, 2, 0.01f);
    ASSERT_EQ(2u * 220u, sound.samples.size());
    sound.samples[0] = -2;
    sound.samples[1] = 0x1234;
    const std::vector<RwUInt8> bytes = kzWavBytes(&sound);
    ASSERT_EQ(44u + 880u, bytes.size());
    EXPECT_EQ("RIFF", text(bytes, 0));
    EXPECT_EQ(bytes.size() - 8, le32(bytes, 4));
    EXPECT_EQ("WAVE", text(bytes, 8));
    EXPECT_EQ("fmt ", text(bytes, 12));
    EXPECT_EQ(16u, le32(bytes, 16));
    EXPECT_EQ(1u, le16(bytes, 20));       // PCM
    EXPECT_EQ(2u, le16(bytes, 22));       // channels
    EXPECT_EQ(22050u, le32(bytes, 24));
    EXPECT_EQ(88200u, le32(bytes, 28));   // bytes per second
    EXPECT_EQ(4u, le16(bytes, 32));       // block align
    EXPECT_EQ(16u, le16(bytes, 34));
    EXPECT_EQ("data", text(bytes, 36));
    EXPECT_EQ(880u, le32(bytes, 40));
    EXPECT_EQ(0xFFFEu, le16(bytes, 44));
    EXPECT_EQ(0x1234u, le16(bytes, 46));
}

TEST(WavWriter, TonesAndNoiseMixWhereAskedAndSaturate) {
    KzSound sound = kzSoundCreate(8000, 1, 1.0f);
    kzSoundAddTone(&sound, 0.5f, 0.25f, 1000.0f, 0.5f, 0.0f);
    int loud = 0;
    for (size_t i = 0; i < sound.samples.size(); i++) {
        const bool inside = i >= 4000 && i < 6000;
        if (!inside) {
            EXPECT_EQ(0, sound.samples[i]) << i;
        }
        if (std::abs(sound.samples[i]) > 16000) loud++;
    }
    // A 1000 Hz tone at 8000 Hz peaks twice a period near half scale.
    EXPECT_GT(loud, 300);
    EXPECT_EQ(0, sound.samples[4000]);  // the ramp starts from silence

    KzSound noise = kzSoundCreate(8000, 1, 0.1f);
    KzSound again = kzSoundCreate(8000, 1, 0.1f);
    kzSoundAddNoise(&noise, 0.0f, 1.0f, 1.0f, 0.0f, 5);
    kzSoundAddNoise(&again, 0.0f, 1.0f, 1.0f, 0.0f, 5);
    EXPECT_EQ(noise.samples, again.samples);
    // Mixed three times at full scale, the samples stay within 16 bits.
    kzSoundAddNoise(&noise, 0.0f, 1.0f, 1.0f, 0.0f, 5);
    kzSoundAddNoise(&noise, 0.0f, 1.0f, 1.0f, 0.0f, 5);
    int saturated = 0;
    for (RwInt16 sample : noise.samples) saturated += sample == 32767 || sample == -32768;
    EXPECT_GT(saturated, 100);
}

// One event of a track as a reader sees it.
struct Event {
    RwUInt32 tick;
    std::vector<RwUInt8> bytes;
};

// Reads the one track of a type-0 file (the writer uses no running status).
std::vector<Event> readTrack(const std::vector<RwUInt8> &b, RwUInt32 *trackSize) {
    std::vector<Event> events;
    *trackSize = be32(b, 18);
    size_t at = 22;
    RwUInt32 tick = 0;
    while (at < b.size()) {
        RwUInt32 delta = 0;
        do delta = delta << 7 | (b[at] & 0x7F);
        while (b[at++] & 0x80);
        tick += delta;
        size_t length = 0;
        const RwUInt8 status = b[at];
        if (status == 0xFF) {
            length = 3 + b[at + 2];
        } else if ((status & 0xF0) == 0xC0) {
            length = 2;
        } else {
            length = 3;
        }
        events.push_back({tick, std::vector<RwUInt8>(b.begin() + at, b.begin() + at + length)});
        at += length;
    }
    return events;
}

TEST(MidiWriter, WritesATypeZeroFileWithTempoProgramsAndNotes) {
    KzMidiTune tune;
    tune.ticksPerQuarter = 480;
    tune.microsecondsPerQuarter = 600000;
    tune.programs = {{0, 24}, {9, 0}};
    // Listed out of order; the second note starts as the first ends, and a
    // long one needs a two-byte delta.
    tune.notes = {{480, 480, 0, 64, 90}, {0, 480, 0, 60, 100}, {960, 200, 9, 36, 127}};
    tune.lengthTicks = 1920;
    const std::vector<RwUInt8> bytes = kzMidiBytes(&tune);
    EXPECT_EQ("MThd", text(bytes, 0));
    EXPECT_EQ(6u, be32(bytes, 4));
    EXPECT_EQ(0u, be16(bytes, 8));
    EXPECT_EQ(1u, be16(bytes, 10));
    EXPECT_EQ(480u, be16(bytes, 12));
    EXPECT_EQ("MTrk", text(bytes, 14));
    RwUInt32 trackSize = 0;
    const std::vector<Event> events = readTrack(bytes, &trackSize);
    EXPECT_EQ(bytes.size() - 22, trackSize);

    const std::vector<Event> expected = {
        {0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}},
        {0, {0xC0, 24}},
        {0, {0xC9, 0}},
        {0, {0x90, 60, 100}},
        {480, {0x80, 60, 0x40}},
        {480, {0x90, 64, 90}},
        {960, {0x80, 64, 0x40}},
        {960, {0x99, 36, 127}},
        {1160, {0x89, 36, 0x40}},
        {1920, {0xFF, 0x2F, 0x00}},
    };
    ASSERT_EQ(expected.size(), events.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(expected[i].tick, events[i].tick) << i;
        EXPECT_EQ(expected[i].bytes, events[i].bytes) << i;
    }
    // A tune shorter than its notes ends with its last note.
    tune.lengthTicks = 0;
    const std::vector<Event> cut = readTrack(kzMidiBytes(&tune), &trackSize);
    EXPECT_EQ(1160u, cut.back().tick);
}

TEST_F(ContentTest, SoundRowsWriteTheirFiles) {
    for (const char *row : {"sfx/IGSFX003.WAV", "sfx/IGSFX021.WAV", "music/femain.mid"}) {
        ASSERT_TRUE(kzContentMake(Folder().c_str(), row)) << row;
        const std::string bytes = kztest::FileBytes(folder_ / row);
        ASSERT_GT(bytes.size(), 44u) << row;
        EXPECT_EQ(row[0] == 's' ? "RIFF" : "MThd", bytes.substr(0, 4)) << row;
    }
    // The tune lasts its four bars: 8 seconds at 120 beats a minute.
    const KzMidiTune tune = kzFrontEndTune();
    EXPECT_EQ(16u * tune.ticksPerQuarter, tune.lengthTicks);
    EXPECT_EQ(500000u, tune.microsecondsPerQuarter);
    const KzSound hit = kzRacketHitSound();
    EXPECT_EQ(22050u, hit.rate);
    int peak = 0;
    for (RwInt16 sample : hit.samples) peak = std::max(peak, std::abs((int)sample));
    EXPECT_GT(peak, 16000);
}

}  // namespace
