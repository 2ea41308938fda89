// The ADIO layer on the recording backend: tables, voices, instances,
// clamps, reaping, the WAV reader's answers and the unit conversions.
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "adiorec.h"
#include "adiotest.h"
#include "gwtest.h"
#include "tablestest.h"

namespace {

using adiotest::WavBytes;
using adiotest::WavLayout;

// Counts occurrences of the text anywhere, not whole lines, so callers pass the closing newline as
// part of it.
int countLines(const std::string &text, const std::string &line) {
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) count++;
    return count;
}

// The layer started on the recording backend in a fresh folder holding
// "beep.wav" (100 ms) and "tune.mid", on the headless platform's clock;
// stopped after the test.
class AdioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform is global to the process; the old one is kept so that TearDown can put it
        // back for later tests.
        previousPlatform_ = RsPlatformSet(GWHeadlessPlatform());
        ADIOBackendSet(ADIORecordingBackend());
        // Faults belong to the recorder and outlive a test, so any left behind must go before
        // ADIOInit runs.
        ADIORecSetFaults(nullptr);
        GWHeadlessSetClock(1000);
        folder_.Write("beep.wav", WavBytes(WavLayout()));
        folder_.Write("tune.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk\0\0\0\4\0\xFF\x2F\0");
        ASSERT_EQ(1, ADIOInit());
        // Forgets the events of the start itself, so the counts in a test begin at zero.
        ADIORecClear();
    }
    void TearDown() override {
        ::testing::internal::CaptureStdout();
        // Harmless when the test has already stopped the layer, since a second stop answers 1 as
        // well. The capture around it keeps the stop messages out of the test log.
        ADIOUnInit();
        ::testing::internal::GetCapturedStdout();
        ADIORecSetFaults(nullptr);
        RsPlatformSet(previousPlatform_);
    }
    // Runs `step` and answers what it printed.
    static std::string Printed(const std::function<void()> &step) {
        ::testing::internal::CaptureStdout();
        // Google Test allows one stdout capture at a time, so a step must not call Printed or
        // start a capture itself.
        step();
        return ::testing::internal::GetCapturedStdout();
    }
    gwtest::TempFolder folder_;
    const RsPlatformInterface *previousPlatform_ = nullptr;
};

// A second start must answer 1 yet keep volumes, loaded samples and the running sound system. The
// volumes are four different numbers, so a reset or swapped entry would show.
TEST_F(AdioTest, InitTwiceChangesNothing) {
    const RwInt32 volumes[4] = {80, 70, 60, 40};
    ASSERT_EQ(1, ADIOSetMasterVolumes(volumes));
    ASSERT_EQ(1, ADIOSndLoad(3, "beep.wav", "beep"));
    EXPECT_EQ(1, ADIOInit());
    RwInt32 kept[4];
    ASSERT_EQ(1, ADIOGetMasterVolumes(kept));
    EXPECT_EQ(0, std::memcmp(volumes, kept, sizeof kept));
    EXPECT_EQ(1, ADIOSndCount());
    EXPECT_NE(nullptr, ADIOSndGetSlot(3));
    // The first start was cleared from the record in SetUp, so a count of 0 means the second one
    // never reached the backend.
    EXPECT_EQ(0, ADIORecCount(ADIOREC_SOUNDINIT, nullptr));
}

// Uses no fixture, because AdioTest would start the layer. The failed start below takes the place
// of a layer never started.
TEST(AdioUninitialised, EveryOperationAnswersMinusOne) {
    gwtest::TempFolder folder;
    folder.Write("beep.wav", WavBytes(WavLayout()));
    ADIOBackendSet(ADIORecordingBackend());
    // A sound system that does not start leaves the layer as if never started.
    ADIORecFaults faults = {};
    faults.soundInitFails = 1;
    ADIORecSetFaults(&faults);
    ASSERT_EQ(0, ADIOInit());
    ADIORecSetFaults(nullptr);

    ADIOVoice voice = nullptr;
    ADIOMidiHandle instance = nullptr;
    RwInt32 value = 0;
    RwInt32 volumes[4] = {1, 2, 3, 4};
    // Each call is held with its name, so a failing row says which operation answered something
    // other than -1.
    const std::pair<const char *, std::function<RwInt32()>> calls[] = {
        {"SndLoad", [] { return ADIOSndLoad(0, "beep.wav", nullptr); }},
        {"SndUnload", [] { return ADIOSndUnload(0); }},
        {"SndLoadList", [] { return ADIOSndLoadList(0, "beep.wav"); }},
        {"SndPlay", [&] { return ADIOSndPlay(0, 0, &voice); }},
        {"SndStop", [&] { return ADIOSndStop(&voice); }},
        {"SndStopAll", [] { return ADIOSndStopAll(); }},
        {"SndSetVolume", [&] { return ADIOSndSetVolume(&voice, 50); }},
        {"SndGetVolume", [&] { return ADIOSndGetVolume(&voice, &value); }},
        {"SndSetPan", [&] { return ADIOSndSetPan(&voice, 5); }},
        {"SndGetPan", [&] { return ADIOSndGetPan(&voice, &value); }},
        {"SndCheck", [] { return ADIOSndCheck(1); }},
        {"MidiCheck", [] { return ADIOMidiCheck(1); }},
        {"SndReserved", [] { return ADIOSndReserved(); }},
        {"MidiLoad", [] { return ADIOMidiLoad(0, "tune.mid"); }},
        {"MidiUnload", [] { return ADIOMidiUnload(0); }},
        {"MidiPlay", [&] { return ADIOMidiPlay(0, 0, &instance); }},
        {"MidiStop", [&] { return ADIOMidiStop(&instance); }},
        {"MidiStopAll", [] { return ADIOMidiStopAll(); }},
        {"SetMasterVolumes", [&] { return ADIOSetMasterVolumes(volumes); }},
        {"GetMasterVolumes", [&] { return ADIOGetMasterVolumes(volumes); }},
        {"SetAux", [] { return ADIOSetAux(1, 2); }},
        {"Update", [] { return ADIOUpdate(); }},
    };
    // Drops the events of the failed start, which would otherwise spoil the check for an empty
    // record below.
    ADIORecClear();
    for (const auto &call : calls) EXPECT_EQ(-1, call.second()) << call.first;
    // Nothing reached the backend, and the stop printed nothing.
    EXPECT_EQ(0, ADIORecEventCount());
    ::testing::internal::CaptureStdout();
    // On a running layer this same call prints a line and asks the backend; here it must do
    // neither.
    ADIOSndStop(&voice);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    // Stopping is the exception to the rule of -1: it succeeds even when nothing was started.
    EXPECT_EQ(1, ADIOUnInit());
}

// Follows one sample's voice table from full, through one freed entry, to being emptied by time. A
// voice ends for the layer only when ADIOUpdate notices it, not when the sound falls silent.
TEST_F(AdioTest, AllHundredVoicesBusyRefusesUntilTheUpdateReapsOne) {
    // Every reading of the headless clock advances it by a millisecond: a
    // second of sound outlasts the test's readings.
    WavLayout second;
    // 44100 bytes last 1000 ms in this layout, as the length check below confirms.
    second.dataBytes = 44100;
    folder_.Write("long.wav", WavBytes(second));
    ASSERT_EQ(1, ADIOSndLoad(7, "long.wav", nullptr));
    const RwUInt32 length = ADIORecSampleLength(ADIOSndGetSlot(7)->buffer);
    EXPECT_EQ(1000u, length);
    // Passing no variable for the voice is allowed; the table alone then holds it.
    for (int i = 0; i < ADIOMAXVOICES; i++) ASSERT_EQ(1, ADIOSndPlay(7, 0, nullptr)) << i;
    EXPECT_EQ(-1, ADIOSndPlay(7, 0, nullptr));
    EXPECT_EQ(100, ADIORecVoicesPlaying("long.wav"));

    // While they play the update keeps them all.
    EXPECT_EQ("", Printed([] { EXPECT_EQ(1, ADIOUpdate()); }));
    // Ends the voice in the backend only. The table still holds entry 42 until the update asks
    // about it.
    ADIORecEndVoice(ADIOSndGetSlot(7)->voices[42]);
    // Exactly one line: the update stops the ended voice and leaves the other 99 alone.
    EXPECT_EQ("ADIOSndStop called\n", Printed([] { EXPECT_EQ(1, ADIOUpdate()); }));
    EXPECT_EQ(nullptr, ADIOSndGetSlot(7)->voices[42]);
    EXPECT_EQ(1, ADIOSndPlay(7, 0, nullptr));
    // Entry 42 was the only free one, so the new voice must have landed there.
    EXPECT_NE(nullptr, ADIOSndGetSlot(7)->voices[42]);

    // Once the sample's length has passed, every voice is reaped; a looped
    // one plays on.
    ADIOVoice looped = nullptr;
    ASSERT_EQ(1, ADIOSndLoad(8, "long.wav", nullptr));
    ASSERT_EQ(1, ADIOSndPlay(8, ADIOPLAYLOOP | 1, &looped));
    // Reading the clock after all the plays and adding the length plus one puts the time past the
    // end of each voice, including the one started last.
    GWHeadlessSetClock(RsTimer() + length + 1);
    const std::string printed = Printed([] { ADIOUpdate(); });
    // One line for each voice of slot 7 and none for the looped voice in slot 8, which the two
    // checks after this confirm is still playing in its entry.
    EXPECT_EQ(100, countLines(printed, "ADIOSndStop called\n"));
    EXPECT_EQ(1, ADIORecVoicesPlaying(nullptr));
    EXPECT_EQ(looped, ADIOSndGetSlot(8)->voices[0]);
}

// Reaping empties the layer's own table entry, but a handle the caller received is a separate copy
// the layer cannot reach. It stays non-null after the voice has gone, so a non-null variable does
// not prove that a sound plays.
TEST_F(AdioTest, UpdateClearsOnlyTheTablesCopy) {
    ASSERT_EQ(1, ADIOSndLoad(0, "beep.wav", nullptr));
    ASSERT_EQ(1, ADIOMidiLoad(2, "tune.mid"));
    ADIOVoice voice = nullptr;
    ADIOMidiHandle instance = nullptr;
    ASSERT_EQ(1, ADIOSndPlay(0, 0, &voice));
    ASSERT_EQ(1, ADIOMidiPlay(2, 0, &instance));
    ASSERT_NE(nullptr, voice);
    ASSERT_NE(nullptr, instance);
    ADIORecEndAll();
    // A single line although two things ended: reaping a music instance prints nothing.
    EXPECT_EQ("ADIOSndStop called\n", Printed([] { ADIOUpdate(); }));
    EXPECT_EQ(nullptr, ADIOSndGetSlot(0)->voices[0]);
    EXPECT_EQ(nullptr, ADIOMidiGetSlot(2)->instances[0]);
    EXPECT_NE(nullptr, voice);
    EXPECT_NE(nullptr, instance);
    // Ended sounds are still stopped through the backend, not merely forgotten by the table.
    EXPECT_EQ(1, ADIORecCountDone(ADIOREC_STOP, "beep.wav"));
    EXPECT_EQ(1, ADIORecCountDone(ADIOREC_MIDISTOP, "tune.mid"));
    // The voice the caller still holds is gone: its stop fails, and clears it.
    EXPECT_EQ(-1, ADIOSndStop(&voice));
    EXPECT_EQ(nullptr, voice);
}

TEST_F(AdioTest, TheBackendsMessagesEachEndTheirLine) {
    // The rows run in this order on one layer: the two loads need it running, and the last row
    // stops it. Output is compared whole, so an extra line or a lacking newline fails.
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"Loading MIDI file: tune.mid\n", [] { ADIOMidiLoad(0, "tune.mid"); }},
        {"Loading MIDI file: tune.mid\n", [] { ADIOMidiLoad(1, "tune.mid"); }},
        {"Audio UnInitialised\n", [] { ADIOUnInit(); }},
    };
    for (const auto &step : steps) EXPECT_EQ(step.first, Printed(step.second));
}

// A full instance table differs from a full voice table: the sixth play answers 1 but hands back
// no instance, where a play beyond the last voice answers -1. Callers have to look at the handle
// to learn whether music started.
TEST_F(AdioTest, FiveBusyInstancesPlayNothingAndAnswerOne) {
    ASSERT_EQ(1, ADIOMidiLoad(5, "tune.mid"));
    for (int i = 0; i < ADIOMAXINSTANCES; i++) ASSERT_EQ(1, ADIOMidiPlay(5, ADIOPLAYLOOP, nullptr));
    ADIOMidiHandle instance = nullptr;
    EXPECT_EQ(1, ADIOMidiPlay(5, ADIOPLAYLOOP, &instance));
    EXPECT_EQ(nullptr, instance);
    // Still five plays in the record, so the sixth was turned down before the backend was asked.
    EXPECT_EQ(5, ADIORecCount(ADIOREC_MIDIPLAY, nullptr));
    EXPECT_EQ(5, ADIORecInstancesPlaying("tune.mid"));
    // The instances play on whatever the time, until stopped.
    GWHeadlessSetClock(RsTimer() + 600000);
    ADIOUpdate();
    EXPECT_EQ(5, ADIORecInstancesPlaying(nullptr));
    EXPECT_EQ(1, ADIOMidiStopAll());
    EXPECT_EQ(0, ADIORecInstancesPlaying(nullptr));
    EXPECT_EQ(1, ADIOMidiPlay(5, 0, &instance));
    // With all entries freed, the next play takes the first one.
    EXPECT_EQ(ADIOMidiGetSlot(5)->instances[0], instance);
    // The last event is the play just made; its value is 0 because the loop flag was not given.
    EXPECT_EQ(0, ADIORecGetEvent(ADIORecEventCount() - 1)->value);
}

TEST_F(AdioTest, VolumeAndPanAreClampedBeforeTheBackend) {
    ASSERT_EQ(1, ADIOSndLoad(1, "beep.wav", nullptr));
    ADIOVoice voice = nullptr;
    ASSERT_EQ(1, ADIOSndPlay(1, 0, &voice));
    // One row holds the caller's number, the number recorded at the backend and the number a later
    // get answers.
    struct Case {
        bool pan;
        RwInt32 given, sent, readBack;
    };
    // Volume is limited to 0..100 and sent as (volume - 100) * 100, so 150 becomes 100 and then 0,
    // and 50 becomes -5000. Pan is limited to -100..100 and sent times 100, so 37 becomes 3700.
    const Case cases[] = {
        {false, 150, 0, 100}, {false, -20, -10000, 0}, {false, 50, -5000, 50},
        {true, -300, -10000, -100}, {true, 300, 10000, 100}, {true, 37, 3700, 37},
    };
    for (const Case &c : cases) {
        // A start value outside both ranges exposes a get that answers 1 without writing.
        RwInt32 read = 12345;
        if (c.pan) {
            EXPECT_EQ(1, ADIOSndSetPan(&voice, c.given));
            EXPECT_EQ(1, ADIOSndGetPan(&voice, &read));
        } else {
            EXPECT_EQ(1, ADIOSndSetVolume(&voice, c.given));
            EXPECT_EQ(1, ADIOSndGetVolume(&voice, &read));
        }
        EXPECT_EQ(c.sent, ADIORecGetEvent(ADIORecEventCount() - 1)->value) << c.given;
        EXPECT_EQ(c.readBack, read) << c.given;
    }
    // No variable at all is an error for the volume and pan calls, unlike ADIOSndStop, which
    // answers 1 for it.
    EXPECT_EQ(-1, ADIOSndSetVolume(nullptr, 50));
    EXPECT_EQ(-1, ADIOSndGetPan(nullptr, nullptr));
}

TEST_F(AdioTest, MasterVolumesAreKeptClamped) {
    // Too high, in range, and the same negative number twice, because the third and fourth entries
    // are treated differently.
    const RwInt32 given[4] = {120, 50, -5, -5};
    ASSERT_EQ(1, ADIOSetMasterVolumes(given));
    RwInt32 kept[4];
    ASSERT_EQ(1, ADIOGetMasterVolumes(kept));
    EXPECT_EQ(100, kept[0]);
    EXPECT_EQ(50, kept[1]);
    // The third entry keeps its -5, while the same value in the fourth is raised to 0.
    EXPECT_EQ(-5, kept[2]);
    EXPECT_EQ(0, kept[3]);
    EXPECT_EQ(1, ADIORecCountDone(ADIOREC_MASTERVOLUME, nullptr));
    // The first entry, clamped to 100, reaches the backend as 0; it is the only one of the four
    // that causes a master volume event.
    EXPECT_EQ(0, ADIORecGetEvent(0)->value);
    EXPECT_EQ(-1, ADIOSetMasterVolumes(nullptr));
    EXPECT_EQ(-1, ADIOGetMasterVolumes(nullptr));
}

// Tells two kinds of null apart. A variable holding no voice is passed on to the backend and fails
// with -1; no variable at all answers 1. Both print the stop line.
TEST_F(AdioTest, StoppingAnEmptyVariableAsksTheBackendAndFails) {
    ADIOVoice voice = nullptr;
    EXPECT_EQ("ADIOSndStop called\n", Printed([&] { EXPECT_EQ(-1, ADIOSndStop(&voice)); }));
    EXPECT_EQ(1, ADIORecCount(ADIOREC_STOP, nullptr));
    // The request was recorded but not carried out, which is the difference between ADIORecCount
    // and ADIORecCountDone.
    EXPECT_EQ(0, ADIORecCountDone(ADIOREC_STOP, nullptr));
    EXPECT_EQ("ADIOSndStop called\n", Printed([] { EXPECT_EQ(1, ADIOSndStop(nullptr)); }));
    EXPECT_EQ(1, ADIOMidiStop(nullptr));
}

TEST_F(AdioTest, UnInitUnloadsEverySample) {
    // Ten samples with an overlong name, for the line count and the cut name checked below.
    for (int slot = 0; slot < 10; slot++) ASSERT_EQ(1, ADIOSndLoad(slot, "beep.wav", "a name longer than thirty-one characters"));
    ASSERT_EQ(1, ADIOMidiLoad(0, "tune.mid"));
    ASSERT_EQ(1, ADIOSndPlay(4, ADIOPLAYLOOP, nullptr));
    EXPECT_EQ(10, ADIOSndCount());
    // 31 characters are kept; the rest of the name is dropped without failing the load.
    EXPECT_STREQ("a name longer than thirty-one c", ADIOSndGetSlot(9)->name);
    const std::string printed = Printed([] { EXPECT_EQ(1, ADIOUnInit()); });
    // Each unload stops all 100 voice variables, playing or not.
    EXPECT_EQ(1000, countLines(printed, "ADIOSndStop called\n"));
    // Of the thousand stop requests only the one for the looped voice in slot 4 had something to
    // stop.
    EXPECT_EQ(1, ADIORecCountDone(ADIOREC_STOP, nullptr));
    // Ten samples and one tune, each released once.
    EXPECT_EQ(11, ADIORecCount(ADIOREC_RELEASE, nullptr));
    EXPECT_EQ(0, ADIOSndCount());
    EXPECT_EQ(0, ADIOMidiCount());
    EXPECT_EQ(1, ADIORecCount(ADIOREC_SOUNDCLOSE, nullptr));
    EXPECT_EQ(1, ADIORecCount(ADIOREC_MUSICCLOSE, nullptr));
    EXPECT_EQ(-1, ADIOSndPlay(4, 0, nullptr));
    EXPECT_EQ(1, ADIOUnInit());
}

TEST_F(AdioTest, SlotsOutsideTheTablesAnswerMinusOne) {
    // Samples have slots 0 to 99 and tunes 0 to 5, so the rows probe just below and just above
    // both ranges.
    const std::pair<const char *, std::function<RwInt32()>> calls[] = {
        {"SndLoad -1", [] { return ADIOSndLoad(-1, "beep.wav", nullptr); }},
        {"SndLoad 100", [] { return ADIOSndLoad(100, "beep.wav", nullptr); }},
        {"SndUnload -1", [] { return ADIOSndUnload(-1); }},
        {"SndUnload 100", [] { return ADIOSndUnload(100); }},
        {"SndPlay -1", [] { return ADIOSndPlay(-1, 0, nullptr); }},
        {"SndPlay 100", [] { return ADIOSndPlay(100, 0, nullptr); }},
        {"MidiLoad -1", [] { return ADIOMidiLoad(-1, "tune.mid"); }},
        {"MidiLoad 6", [] { return ADIOMidiLoad(6, "tune.mid"); }},
        {"MidiUnload 6", [] { return ADIOMidiUnload(6); }},
        {"MidiPlay -1", [] { return ADIOMidiPlay(-1, 0, nullptr); }},
        {"MidiPlay 6", [] { return ADIOMidiPlay(6, 0, nullptr); }},
    };
    for (const auto &call : calls) EXPECT_EQ(-1, call.second()) << call.first;
    // The range check comes first, so a bad slot never reaches the backend.
    EXPECT_EQ(0, ADIORecEventCount());
    // Inside the tables: empty slots.
    EXPECT_EQ(-1, ADIOSndPlay(99, 0, nullptr));
    // Unloading an empty slot counts as success, though playing one does not.
    EXPECT_EQ(1, ADIOSndUnload(99));
    EXPECT_EQ(1, ADIOMidiUnload(5));
    // A loaded slot is not loaded again.
    ASSERT_EQ(1, ADIOSndLoad(99, "beep.wav", nullptr));
    // A slot must be unloaded before it can take another file; loading over it is refused, not
    // treated as a replacement.
    EXPECT_EQ(-1, ADIOSndLoad(99, "beep.wav", nullptr));
    ASSERT_EQ(1, ADIOMidiLoad(5, "tune.mid"));
    EXPECT_EQ(-1, ADIOMidiLoad(5, "tune.mid"));
}

TEST_F(AdioTest, AListOfMoreNamesThanSlotsLoadsTheFirstHundred) {
    std::string list;
    // Names end in a newline at each seventh entry and in two spaces and a tab elsewhere, so the
    // reader has to split on runs of blanks as well as on line ends.
    for (int i = 0; i < 120; i++) list += (i % 7 == 0 ? "beep.wav\n" : "beep.wav  \t");
    folder_.Write("list.txt", list);
    // The first argument does not choose the starting slot: even with 12345 the table fills from
    // the bottom. The twenty names left over do not turn the answer into a failure.
    EXPECT_EQ(1, ADIOSndLoadList(12345, "list.txt"));
    EXPECT_EQ(100, ADIOSndCount());
    // Loading stops at the full table; the names beyond it are not even tried at the backend.
    EXPECT_EQ(100, ADIORecCountDone(ADIOREC_WAVLOAD, "beep.wav"));
    EXPECT_NE(nullptr, ADIOSndGetSlot(99));
    EXPECT_EQ(-1, ADIOSndLoadList(0, "missing.txt"));
}

TEST_F(AdioTest, FilesThatDoNotLoadLeaveTheirSlotsEmpty) {
    // This file exists but has no MIDI header, so its load fails on content where the other two
    // fail on opening.
    folder_.Write("text.mid", "not a tune");
    const std::pair<const char *, std::function<RwInt32()>> loads[] = {
        {"missing WAV", [] { return ADIOSndLoad(0, "missing.wav", "x"); }},
        {"missing MIDI", [] { return ADIOMidiLoad(0, "missing.mid"); }},
        {"not MIDI", [] { return ADIOMidiLoad(1, "text.mid"); }},
    };
    for (const auto &load : loads) EXPECT_EQ(-1, load.second()) << load.first;
    // A failed load must leave the slot null and uncounted, or a later load into it would be
    // refused as already taken.
    EXPECT_EQ(nullptr, ADIOSndGetSlot(0));
    EXPECT_EQ(nullptr, ADIOMidiGetSlot(0));
    EXPECT_EQ(nullptr, ADIOMidiGetSlot(1));
    EXPECT_EQ(0, ADIOSndCount());
    EXPECT_EQ(0, ADIOMidiCount());
    EXPECT_EQ(-1, ADIOMidiPlay(0, ADIOPLAYLOOP, nullptr));
}

TEST_F(AdioTest, PlaysTheBackendRefusesLeaveNoVoice) {
    ASSERT_EQ(1, ADIOSndLoad(0, "beep.wav", nullptr));
    ASSERT_EQ(1, ADIOMidiLoad(0, "tune.mid"));
    struct Case {
        const char *name;
        ADIORecFaults faults;
    };
    // The second fault field refuses the copy of the buffer and the third refuses the play, so the
    // layer is made to give up at two different points of starting a voice.
    const Case cases[] = {{"no copy of the buffer", {0, 1, 0, 0}}, {"play fails", {0, 0, 1, 0}}};
    for (const Case &c : cases) {
        ADIORecSetFaults(&c.faults);
        ADIOVoice voice = nullptr;
        EXPECT_EQ(-1, ADIOSndPlay(0, 0, &voice)) << c.name;
        EXPECT_EQ(nullptr, voice) << c.name;
        // The table entry has to be empty as well as the caller's variable; otherwise each refused
        // play would use up one of the hundred voices.
        EXPECT_EQ(nullptr, ADIOSndGetSlot(0)->voices[0]) << c.name;
    }
    const ADIORecFaults music = {0, 0, 0, 1};
    ADIORecSetFaults(&music);
    EXPECT_EQ(-1, ADIOMidiPlay(0, 0, nullptr));
    EXPECT_EQ(nullptr, ADIOMidiGetSlot(0)->instances[0]);
    ADIORecSetFaults(nullptr);
    // The same sample plays once the faults are gone, so a refusal does not damage the loaded
    // slot.
    EXPECT_EQ(1, ADIOSndPlay(0, 0, nullptr));
    // A count of one shows that the two refused plays left nothing sounding.
    EXPECT_EQ(1, ADIORecVoicesPlaying(nullptr));
}

TEST_F(AdioTest, WavTableLoadsAsItsRowsSay) {
    for (const adiotest::WavCase &row : adiotest::WavTable()) {
        folder_.Write("case.wav", WavBytes(row.layout));
        // Loads answer 1 or -1, so a result still at 0 would mean the call never ran.
        RwInt32 result = 0;
        const std::string printed = Printed([&] { result = ADIOSndLoad(20, "case.wav", nullptr); });
        EXPECT_EQ(row.loadResult, result) << row.name;
        // With no buffer, wavFormat answers just the size of the format read last. It is asked
        // right after each load because the next one replaces it.
        EXPECT_EQ(row.formatSize, ADIOBackend()->wavFormat(nullptr, 0)) << row.name;
        // The message must appear exactly in the rows that expect it; a load can fail without it.
        EXPECT_EQ(row.fillBufferFails, printed.find("FillBuffer failed Creating SoundBuffer") != std::string::npos)
            << row.name << ": " << printed;
        EXPECT_EQ(row.loadResult == 1, ADIOSndGetSlot(20) != nullptr) << row.name;
        ADIOSndStopAll();
        // Frees slot 20 for the next row, since a loaded slot refuses another file. Its hundred
        // stop lines are captured and dropped.
        Printed([] { ADIOSndUnload(20); });
    }
    // The extended format keeps its extra bytes after the extra size.
    folder_.Write("case.wav", WavBytes(adiotest::WavTable()[1].layout));
    ASSERT_EQ(1, ADIOSndLoad(21, "case.wav", nullptr));
    RwUInt8 format[40];
    // 18 bytes up to and including the extra size, plus 22 extra ones, make 40.
    ASSERT_EQ(40u, ADIOBackend()->wavFormat(format, sizeof format));
    EXPECT_EQ(0xFE, format[0]);
    EXPECT_EQ(22, format[16]);
    // The last byte of the 40, so a copy cut short would be noticed.
    EXPECT_EQ(0x71, format[39]);
}

TEST(AdioConversions, VolumeAndPanInHundredthsOfADecibel) {
    struct Case {
        // A function pointer in the row lets the conversions in both directions share one loop.
        RwInt32 (*convert)(RwInt32);
        RwInt32 given, expected;
    };
    // Reading back divides by 100 towards zero. For volume, -2550 becomes -25 and then 75, and
    // -9999 becomes -99 and then 1, so only -10000 reads as silence. For pan, -3799 becomes -37.
    const Case cases[] = {
        {ADIOVolumeToBackend, 100, 0},     {ADIOVolumeToBackend, 0, -10000},
        {ADIOVolumeToBackend, 50, -5000},  {ADIOVolumeFromBackend, -5000, 50},
        {ADIOVolumeFromBackend, -2550, 75}, {ADIOVolumeFromBackend, -10000, 0},
        {ADIOVolumeFromBackend, -9999, 1},  {ADIOPanToBackend, -100, -10000},
        {ADIOPanToBackend, 37, 3700},      {ADIOPanFromBackend, 3700, 37},
        {ADIOPanFromBackend, -3799, -37},  {ADIOPanFromBackend, 10000, 100},
    };
    for (const Case &c : cases) EXPECT_EQ(c.expected, c.convert(c.given)) << c.given;
}

// The frame pump runs the sound update after object motion and before the
// animation update: a backend that looks at both when the update asks
// about a voice sees the object already moved and the clump not yet advanced.
struct PumpSeen {
    int asked = 0;
    RwReal objectX = 0.0f;
    // Starts at -1 so that a hook never called cannot pass for the expected time of 0.
    RwReal animTime = -1.0f;
};
// These are globals because the backend interface takes a plain function, which can carry no state
// of its own.
PumpSeen pumpSeen;
RpClump *pumpClump;
ADIOBackendInterface lookingBackend;

// Notes how far motion and animation have come at the moment of the question, then leaves the
// answer to the recording backend so that the layer behaves as usual.
RwInt32 lookAndAnswer(ADIOVoice *voice) {
    pumpSeen.asked++;
    pumpSeen.objectX = RwFrameGetMatrix(RpClumpGetFrame(pumpClump))->pos.x;
    pumpSeen.animTime = GWAnimClumpGet(0)->time;
    return ADIORecordingBackend()->soundIsPlaying(voice);
}

class AdioPumpTest : public gwtest::TablesTest {};

TEST_F(AdioPumpTest, SoundUpdateRunsAfterMotionAndBeforeAnimation) {
    Write("beep.wav", WavBytes(WavLayout()));
    WriteClumpFile("strip.dff", gwtest::MakeStripModel(2, 1));
    const GWObjId object = GWObjCreate(GWModelLoad("strip.dff"));
    ASSERT_GE(object, 0);
    pumpClump = GWObjGetClump(object);
    const RwReal startX = RwFrameGetMatrix(RpClumpGetFrame(pumpClump))->pos.x;
    const RwV3d velocity = {2.0f, 0.0f, 0.0f};
    // Two units along x for each pump, the shift checked at the end.
    GWObjSetVelocity(object, &velocity);
    GWObjSetMotion(object, 1);
    ASSERT_EQ(pumpClump, GWAnimClumpInit(pumpClump, nullptr, 1));
    // Each animation update advances the time by 0.5, so 0 seen in the hook and 0.5 afterwards
    // place the sound update before it.
    GWAnimSetStep(pumpClump, 0.5f);

    // A copy with one entry replaced: everything else still goes to the recording backend, whose
    // own table stays unchanged.
    lookingBackend = *ADIORecordingBackend();
    lookingBackend.soundIsPlaying = lookAndAnswer;
    ADIOBackendSet(&lookingBackend);
    ASSERT_EQ(1, ADIOInit());
    ASSERT_EQ(1, ADIOSndLoad(0, "beep.wav", nullptr));
    // Looped, so the voice is still playing when the pump asks. Without a voice in the table the
    // update would have nothing to ask about and the hook would not run.
    ASSERT_EQ(1, ADIOSndPlay(0, ADIOPLAYLOOP, nullptr));
    // Clears anything seen before the pump, so the count of one belongs to that pump alone.
    pumpSeen = PumpSeen();
    RsFramePump();
    EXPECT_EQ(1, pumpSeen.asked);
    EXPECT_EQ(startX + 2.0f, pumpSeen.objectX);
    EXPECT_EQ(0.0f, pumpSeen.animTime);
    EXPECT_EQ(0.5f, GWAnimClumpGet(0)->time);

    ::testing::internal::CaptureStdout();
    // The layer is stopped while its backend is still set, because unloading the sample and its
    // voice goes through that backend.
    ADIOUnInit();
    ::testing::internal::GetCapturedStdout();
    ADIOBackendSet(nullptr);
    GWAnimClumpRemove(pumpClump);
}

}  // namespace
