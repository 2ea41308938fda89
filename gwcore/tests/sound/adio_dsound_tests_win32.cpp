// The sound layer on DirectSound and DirectMusic under a real sound
// server: start and stop, the content tool's sounds and tune played,
// reaped, on two voices, with volume and pan; the WAV table's answers; and
// test doubles of the DirectSound interfaces for a copy that cannot be made
// and a primary buffer that stays lost.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include <cwchar>

#include "adiodx.h"
#include "adiotest.h"
#include "gwcore.h"
#include "kzcontent.h"

namespace {

// Drives the sound layer through its public ADIO calls and its backend table, and judges the
// outcome by the answers, the slot table and the text the layer prints. The fixture starts the
// layer for each of its tests and stops it afterwards, so test bodies begin with a running backend
// and an empty folder of their own. Failures that a real device will not produce on demand come
// from hand-written COM objects, put in place of the live interfaces by _adioDirectXSwapSound; the
// live pair has to be back before the fixture stops the layer. The port tests need no fixture,
// because their scripted object goes straight to _adioDirectXOpenPort. Printed text is captured
// one step at a time, and captures must not nest, since GoogleTest allows one stdout capture at
// once.
std::string printed(const std::function<void()> &step) {
    ::testing::internal::CaptureStdout();
    // Answers have to leave the step through variables it captures by reference, because the
    // return value here is the text alone.
    step();
    return ::testing::internal::GetCapturedStdout();
}

// Waits up to `milliseconds` for `done`; whether it came.
bool waitFor(const std::function<bool()> &done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    // The condition is tested before the clock, so it is asked at least once even with a limit of
    // 0.
    while (!done()) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(10);
    }
    return true;
}

// The layer started on DirectSound for a hidden window of its own, in a
// fresh current folder; stopped after the test.
class DirectSoundTest : public ::testing::Test {
protected:
    // Folder and window come before ADIOInit: the tests name their files relative to the current
    // folder, and DirectSound ties its cooperative level to a window. A failed assertion here
    // skips the test body but not TearDown.
    void SetUp() override {
        std::random_device random;
        // The random suffix keeps runs that share the temporary folder apart.
        folder_ = std::filesystem::temp_directory_path() / ("adio." + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        RsGlobalInit();
        window_ = CreateWindowExA(0, "STATIC", "adio", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window_);
        PSGLOBAL(window) = window_;
        ADIOBackendSet(ADIODirectXBackend());
        RwInt32 started = 0;
        // The start's text is kept for the first test to examine, and the assertion follows the
        // capture so that a failure can show that text.
        initPrinted_ = printed([&] { started = ADIOInit(); });
        ASSERT_EQ(1, started) << initPrinted_;
    }
    // Undoes SetUp in reverse: the layer stops while its window still exists, and the window is
    // destroyed only afterwards. GoogleTest calls this after a failed SetUp too, hence the check
    // for a null window.
    void TearDown() override {
        uninitPrinted_ = printed([] { ADIOUnInit(); });
        ADIOBackendSet(nullptr);
        PSGLOBAL(window) = nullptr;
        if (window_ != nullptr) DestroyWindow(window_);
        // Windows does not remove a folder that is a process's current one, so the old folder is
        // restored first.
        std::filesystem::current_path(previous_);
        std::error_code error;
        // The error_code overload reports a leftover file without throwing, so cleanup cannot fail
        // a test.
        std::filesystem::remove_all(folder_, error);
    }
    void Write(const std::string &name, const std::string &bytes) {
        // A bare name such as case.wav has an empty parent path, and "." stands in for it.
        std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                                ? "."
                                                : std::filesystem::path(name).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a load reads them; binary mode keeps newline bytes unchanged.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    void WriteToolSound() {
        const KzSound sound = kzRacketHitSound();
        // A fatal assertion in a helper leaves only the helper; the calling test goes on to its
        // own ASSERT on the load.
        ASSERT_TRUE(kzWavWrite(&sound, "sfx/IGSFX021.WAV"));
    }
    std::filesystem::path folder_, previous_;
    HWND window_ = nullptr;
    std::string initPrinted_, uninitPrinted_;
};

TEST_F(DirectSoundTest, InitStartsThePriorityPrimaryBufferAndTheFirstOutputPort) {
    // Position 0 means that the output starts with this text, not merely that it contains it.
    EXPECT_EQ(0u, initPrinted_.find("GetPorts\nRr[0]\nPort: ")) << initPrinted_;
    const size_t activated = initPrinted_.find("Port activated\n");
    ASSERT_NE(std::string::npos, activated) << initPrinted_;
    // Only the first output port is activated.
    EXPECT_EQ(std::string::npos, initPrinted_.find("Port activated", activated + 1));
    // "Moo." is what the port enumeration prints when it fails, as the scripted cases further down
    // show.
    EXPECT_EQ(std::string::npos, initPrinted_.find("Moo.")) << initPrinted_;

    IDirectSound *sound = nullptr;
    IDirectSoundBuffer *primary = nullptr;
    // Two nulls go in and the layer's own pointers come out, so the layer holds no interfaces
    // until the second swap returns them. No ADIO call may come between the two.
    _adioDirectXSwapSound(&sound, &primary);
    ASSERT_NE(nullptr, sound);
    ASSERT_NE(nullptr, primary);
    WAVEFORMATEX format;
    DWORD written = 0;
    ASSERT_EQ(DS_OK, primary->GetFormat(&format, sizeof format, &written));
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(2, format.nChannels);
    EXPECT_EQ(22050u, format.nSamplesPerSec);
    EXPECT_EQ(16, format.wBitsPerSample);
    DSBCAPS caps;
    std::memset(&caps, 0, sizeof caps);
    // DirectSound reads dwSize to learn which structure it was handed, so it must be set before
    // GetCaps.
    caps.dwSize = sizeof caps;
    ASSERT_EQ(DS_OK, primary->GetCaps(&caps));
    EXPECT_NE(0u, caps.dwFlags & DSBCAPS_PRIMARYBUFFER);
    _adioDirectXSwapSound(&sound, &primary);

    // Master volume 50 reaches the primary buffer.
    const RwInt32 volumes[4] = {50, 100, 100, 50};
    EXPECT_EQ(1, ADIOSetMasterVolumes(volumes));
    // The backend is called directly as well, so its own answer is checked and not only that of
    // the layer above it.
    EXPECT_EQ(1, ADIOBackend()->soundSetMasterVolume(volumes));

    // Starting a running layer answers 1. The starts are not counted: the single stop below
    // already leaves both interfaces null.
    EXPECT_EQ(1, ADIOInit());
    uninitPrinted_ = printed([] { EXPECT_EQ(1, ADIOUnInit()); });
    EXPECT_NE(std::string::npos, uninitPrinted_.find("Audio UnInitialised"));
    // Both variables went null with the previous swap, so whatever appears in them now is what the
    // stopped layer still held.
    _adioDirectXSwapSound(&sound, &primary);
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(nullptr, primary);
    // Started again for the fixture's own stop.
    printed([] { ASSERT_EQ(1, ADIOInit()); });
}

TEST_F(DirectSoundTest, TheToolsSoundPlaysOnTwoVoicesAndIsReapedWhenDone) {
    WriteToolSound();
    ASSERT_EQ(1, ADIOSndLoad(21, "sfx\\IGSFX021.WAV", nullptr));
    ADIOVoice first = nullptr, second = nullptr;
    ASSERT_EQ(1, ADIOSndPlay(21, 0, &first));
    ASSERT_EQ(1, ADIOSndPlay(21, 0, &second));
    // Each play has to make a voice of its own; a shared one would be restarted by the second
    // play.
    EXPECT_NE(first, second);
    EXPECT_EQ(1, ADIOBackend()->soundIsPlaying(&first));
    EXPECT_EQ(1, ADIOBackend()->soundIsPlaying(&second));

    RwInt32 volume = -1, pan = 0;
    // Volume and pan are set on the first voice and read back through the layer, while the second
    // voice is used below to read the sample rate.
    EXPECT_EQ(1, ADIOSndSetVolume(&first, 50));
    EXPECT_EQ(1, ADIOSndGetVolume(&first, &volume));
    EXPECT_EQ(50, volume);
    EXPECT_EQ(1, ADIOSndSetPan(&first, 37));
    EXPECT_EQ(1, ADIOSndGetPan(&first, &pan));
    EXPECT_EQ(37, pan);
    RwUInt32 hertz = 0;
    EXPECT_EQ(1, ADIOBackend()->soundGetFrequency(&second, &hertz));
    EXPECT_EQ(22050u, hertz);

    // The quarter-second sound ends by itself; the update then reaps both
    // voices from the table, not from the variables here.
    ASSERT_TRUE(waitFor([&] { return ADIOBackend()->soundIsPlaying(&first) == 0; }, 30000));
    // The 30 seconds are a ceiling for a slow sound server, not a delay: the wait returns as soon
    // as the voice reports its end.
    ASSERT_TRUE(waitFor([&] { return ADIOBackend()->soundIsPlaying(&second) == 0; }, 30000));
    const std::string reaped = printed([] { EXPECT_EQ(1, ADIOUpdate()); });
    // The whole output is compared, so the update must stop exactly two voices and print nothing
    // else.
    EXPECT_EQ("ADIOSndStop called\nADIOSndStop called\n", reaped);
    EXPECT_EQ(nullptr, ADIOSndGetSlot(21)->voices[0]);
    EXPECT_EQ(nullptr, ADIOSndGetSlot(21)->voices[1]);

    // A looped voice plays on until stopped.
    ADIOVoice looped = nullptr;
    ASSERT_EQ(1, ADIOSndPlay(21, ADIOPLAYLOOP, &looped));
    // 400 ms outlasts the quarter-second sound, so a voice that did not loop would have ended and
    // been reaped by the update below.
    Sleep(400);
    printed([] { ADIOUpdate(); });
    EXPECT_EQ(looped, ADIOSndGetSlot(21)->voices[0]);
    printed([&] { EXPECT_EQ(1, ADIOSndStopAll()); });
    EXPECT_EQ(nullptr, ADIOSndGetSlot(21)->voices[0]);
}

TEST_F(DirectSoundTest, WavTableLoadsAsItsRowsSay) {
    // Every row rewrites the same file and loads it into the same slot, which is why the loop ends
    // with an unload.
    for (const adiotest::WavCase &row : adiotest::WavTable()) {
        Write("case.wav", adiotest::WavBytes(row.layout));
        RwInt32 result = 0;
        const std::string said = printed([&] { result = ADIOSndLoad(20, "case.wav", nullptr); });
        EXPECT_EQ(row.loadResult, result) << row.name;
        // The format is asked for with no buffer, and the answer is compared with the size the row
        // expects.
        EXPECT_EQ(row.formatSize, ADIOBackend()->wavFormat(nullptr, 0)) << row.name;
        // The two booleans must agree, so the message is required in rows that expect the failure
        // and forbidden in all others.
        EXPECT_EQ(row.fillBufferFails, said.find("FillBuffer failed Creating SoundBuffer") != std::string::npos)
            << row.name << ": " << said;
        printed([] { ADIOSndUnload(20); });
    }
}

// ---- Test doubles of the DirectSound interfaces ---------------------------------------

// A sound object that cannot copy a buffer.
class NoCopySound : public IDirectSound {
public:
    STDMETHOD(QueryInterface)(REFIID, void **object) override {
        *object = nullptr;
        // COM requires the out pointer to be null whenever an interface is refused.
        return E_NOINTERFACE;
    }
    // Constant counts that never reach zero: the object lives on the test's stack, and no Release
    // may be taken for the last one.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC, LPDIRECTSOUNDBUFFER *, LPUNKNOWN) override { return E_NOTIMPL; }
    STDMETHOD(GetCaps)(LPDSCAPS) override { return E_NOTIMPL; }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER *copy) override {
        // Counted so that the test can tell a refused copy from a play that never asked for one.
        copies++;
        *copy = nullptr;
        return DSERR_OUTOFMEMORY;
    }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Compact)() override { return E_NOTIMPL; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPCGUID) override { return E_NOTIMPL; }
    // Read by the test once the play has been refused.
    int copies = 0;
};

// A primary buffer that is lost and cannot be restored.
class LostPrimary : public IDirectSoundBuffer {
public:
    STDMETHOD(QueryInterface)(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetCaps)(LPDSBCAPS) override { return E_NOTIMPL; }
    STDMETHOD(GetCurrentPosition)(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVolume)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
    // Reports the loss however often Restore was called, so a caller that waits for the buffer to
    // come back must have a limit of its own.
    STDMETHOD(GetStatus)(LPDWORD status) override {
        *status = DSBSTATUS_BUFFERLOST;
        return DS_OK;
    }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return E_NOTIMPL; }
    STDMETHOD(Lock)(DWORD, DWORD, LPVOID *, LPDWORD, LPVOID *, LPDWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Play)(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetCurrentPosition)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override { return E_NOTIMPL; }
    STDMETHOD(SetVolume)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetPan)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetFrequency)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Stop)() override { return E_NOTIMPL; }
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Restore)() override {
        // The count lets the test compare the attempts with the layer's limit.
        restores++;
        return DSERR_BUFFERLOST;
    }
    int restores = 0;
};

TEST_F(DirectSoundTest, PlaysThatTheDoublesRefuseAnswerMinusOneWithoutHanging) {
    WriteToolSound();
    // The sample is loaded while the real sound object is still in place, because the double's
    // CreateSoundBuffer refuses.
    ASSERT_EQ(1, ADIOSndLoad(3, "sfx\\IGSFX021.WAV", nullptr));
    IDirectSound *realSound = nullptr;
    IDirectSoundBuffer *realPrimary = nullptr;
    _adioDirectXSwapSound(&realSound, &realPrimary);

    // No copy of the sample: no voice.
    NoCopySound noCopy;
    IDirectSound *sound = &noCopy;
    // The primary buffer stays the real one, so the refused copy is the only thing that can stop
    // this play.
    IDirectSoundBuffer *primary = realPrimary;
    _adioDirectXSwapSound(&sound, &primary);
    ADIOVoice voice = nullptr;
    EXPECT_EQ(-1, ADIOSndPlay(3, 0, &voice));
    // One attempt only: a refused copy is not tried again.
    EXPECT_EQ(1, noCopy.copies);
    EXPECT_EQ(nullptr, voice);
    EXPECT_EQ(nullptr, ADIOSndGetSlot(3)->voices[0]);

    // A primary buffer that stays lost: restored a bounded number of
    // times, then the play is given up.
    LostPrimary lost;
    // The roles are reversed: copies work again and only the primary buffer fails. The swap also
    // takes the first double out of the layer.
    sound = realSound;
    primary = &lost;
    _adioDirectXSwapSound(&sound, &primary);
    EXPECT_EQ(-1, ADIOSndPlay(3, 0, &voice));
    // An exact count, so both giving up early and trying longer would fail the test.
    EXPECT_EQ(2 * ADIODX_RESTOREROUNDS, lost.restores);
    EXPECT_EQ(nullptr, voice);
    EXPECT_EQ(nullptr, ADIOSndGetSlot(3)->voices[0]);

    // The real pair returns before the doubles go out of scope and before TearDown stops the
    // layer. The last play then shows that the refusals left the loaded sample usable.
    sound = realSound;
    primary = realPrimary;
    _adioDirectXSwapSound(&sound, &primary);
    EXPECT_EQ(1, ADIOSndPlay(3, 0, &voice));
}

// A DirectMusic object whose ports are a script: port i answers
// ports[i], past the end S_FALSE; a port's creation answers `create`.
struct ScriptedPort {
    // Returned after the other two fields have been copied out, even when it is a failure code.
    HRESULT answer;
    DWORD portClass;
    // Not owned: the text must outlive the script, which the string literals used here do.
    const wchar_t *description;
};

class ScriptedMusic : public IDirectMusic {
public:
    ScriptedMusic(std::vector<ScriptedPort> ports, HRESULT create) : ports_(std::move(ports)), create_(create) {}
    STDMETHOD(QueryInterface)(REFIID, void **object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(EnumPort)(DWORD index, LPDMUS_PORTCAPS caps) override {
        // A caller that leaves dwSize unset gets an error in place of a port, which would change
        // the expected printout.
        if (caps->dwSize != sizeof(DMUS_PORTCAPS)) return E_INVALIDARG;
        // S_FALSE counts as a success code to the FAILED macro, so the end of the list has to be
        // recognised by its own value.
        if (index >= ports_.size()) return S_FALSE;
        caps->dwClass = ports_[index].portClass;
        std::wcsncpy(caps->wszDescription, ports_[index].description, DMUS_MAX_DESCRIPTION - 1);
        return ports_[index].answer;
    }
    STDMETHOD(CreateMusicBuffer)(LPDMUS_BUFFERDESC, LPDIRECTMUSICBUFFER *, LPUNKNOWN) override { return E_NOTIMPL; }
    STDMETHOD(CreatePort)(REFCLSID, LPDMUS_PORTPARAMS params, LPDIRECTMUSICPORT *port, LPUNKNOWN) override {
        creations++;
        // Kept so that the test can check what the caller filled in, as the parameters themselves
        // are gone after the call.
        paramsSize = params->dwSize;
        validParams = params->dwValidParams;
        *port = nullptr;
        // The table below scripts only failure codes, so the null port is never handed out as a
        // success.
        return create_;
    }
    STDMETHOD(EnumMasterClock)(DWORD, LPDMUS_CLOCKINFO) override { return E_NOTIMPL; }
    STDMETHOD(GetMasterClock)(LPGUID, IReferenceClock **) override { return E_NOTIMPL; }
    STDMETHOD(SetMasterClock)(REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(Activate)(WINBOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetDefaultPort)(LPGUID) override { return E_NOTIMPL; }
    STDMETHOD(SetDirectSound)(LPDIRECTSOUND, HWND) override { return E_NOTIMPL; }
    int creations = 0;
    DWORD paramsSize = 0, validParams = 0;

private:
    std::vector<ScriptedPort> ports_;
    HRESULT create_;
};

TEST(DirectMusicPorts, EnumerationPrintsAndAnswersByTheScript) {
    const ScriptedPort input = {S_OK, DMUS_PC_INPUTCLASS, L"Keys In"};
    const ScriptedPort output = {S_OK, DMUS_PC_OUTPUTCLASS, L"Synth Out"};
    struct Case {
        const char *name;
        std::vector<ScriptedPort> ports;
        HRESULT create;
        RwInt32 answer;
        const char *printed;
    };
    // A line Rr[i] appears for each index asked, including the one that ends the search: two input
    // ports give Rr[0] to Rr[2]. Without an output port nothing is created, the scripted failure
    // goes unused and the answer is still 1. An output port ends the search at once, so with one
    // at index 1 no Rr[2] follows.
    const Case cases[] = {
        {"only input ports", {input, input}, E_FAIL, 1, "GetPorts\nRr[0]\nRr[1]\nRr[2]\n"},
        {"no ports", {}, E_FAIL, 1, "GetPorts\nRr[0]\n"},
        {"enumeration fails", {input, {E_FAIL, DMUS_PC_INPUTCLASS, L""}}, E_FAIL, 0, "GetPorts\nRr[0]\nRr[1]\nMoo.\n"},
        {"out of memory", {input, output}, E_OUTOFMEMORY, 0,
         "GetPorts\nRr[0]\nRr[1]\nPort: Synth Out\nUnable to create the requested DirectMusic port\n"
         "DPort fail: Outta mem.\n"},
        {"no sound object", {output}, DMUS_E_DSOUND_NOT_SET, 0,
         "GetPorts\nRr[0]\nPort: Synth Out\nUnable to create the requested DirectMusic port\n"
         "DPort fail: DSound not set\n"},
        {"bad argument", {output}, E_INVALIDARG, 0,
         "GetPorts\nRr[0]\nPort: Synth Out\nUnable to create the requested DirectMusic port\n"
         "DPort fail: Invalid arg.\n"},
        {"other failure", {output}, E_FAIL, 0,
         "GetPorts\nRr[0]\nPort: Synth Out\nUnable to create the requested DirectMusic port\nDPort fail: ??\n"},
    };
    for (const Case &c : cases) {
        ScriptedMusic music(c.ports, c.create);
        // -1 is none of the expected answers, so a call that never assigned its result would show.
        RwInt32 answer = -1;
        EXPECT_EQ(c.printed, printed([&] { answer = _adioDirectXOpenPort(&music); })) << c.name;
        EXPECT_EQ(c.answer, answer) << c.name;
        // Cases that never reach CreatePort have no parameters to check.
        if (music.creations > 0) {
            EXPECT_EQ(sizeof(DMUS_PORTPARAMS7), music.paramsSize) << c.name;
            EXPECT_EQ(0x22u, music.validParams) << c.name;
        }
    }
}

// ---- Music ---------------------------------------------------------------------------------

// Whether the performance reports tunes as playing depends on the
// DirectMusic at hand: the calls' answers are checked everywhere; how long
// an instance plays only where the performance says it plays at all.
TEST_F(DirectSoundTest, TheToolsTuneLoadsPlaysAndStops) {
    // A missing tune leaves its slot empty.
    EXPECT_EQ(-1, ADIOMidiLoad(2, "music\\missing.mid"));
    // A failed load must not leave a half-filled slot, and playing the empty slot answers -1 as
    // well.
    EXPECT_EQ(nullptr, ADIOMidiGetSlot(2));
    EXPECT_EQ(-1, ADIOMidiPlay(2, ADIOPLAYLOOP, nullptr));

    const KzMidiTune tune = kzFrontEndTune();
    ASSERT_TRUE(kzMidiWrite(&tune, "music/femain.mid"));
    ASSERT_EQ(1, ADIOMidiLoad(0, "music\\femain.mid"));
    ADIOMidiHandle instance = nullptr;
    ASSERT_EQ(1, ADIOMidiPlay(0, 0, &instance));
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(instance, ADIOMidiGetSlot(0)->instances[0]);
    // Gives the performance time to begin before it is asked whether the tune plays.
    Sleep(200);
    const bool reportsPlaying = ADIOBackend()->musicIsPlaying(&instance) == 1;
    printed([] { ADIOUpdate(); });
    // The update keeps an instance exactly while it plays.
    EXPECT_EQ(reportsPlaying, ADIOMidiGetSlot(0)->instances[0] == instance);
    EXPECT_EQ(1, ADIOMidiStop(&instance));
    // Stopping through a handle also clears the caller's variable.
    EXPECT_EQ(nullptr, instance);

    // Half a second of tune, looped.
    KzMidiTune shortTune;
    shortTune.ticksPerQuarter = 96;
    // At 500000 microseconds for 96 ticks, the 96 ticks of length last half a second.
    shortTune.microsecondsPerQuarter = 500000;
    shortTune.programs = {{0, 0}};
    shortTune.notes = {{0, 90, 0, 60, 100}};
    shortTune.lengthTicks = 96;
    ASSERT_TRUE(kzMidiWrite(&shortTune, "music/short.mid"));
    ASSERT_EQ(1, ADIOMidiLoad(1, "music\\short.mid"));
    ADIOMidiHandle looped = nullptr;
    ASSERT_EQ(1, ADIOMidiPlay(1, ADIOPLAYLOOP, &looped));
    // Twice the tune's length, so only a looped instance can still be playing.
    Sleep(1000);
    const bool loopPlays = ADIOBackend()->musicIsPlaying(&looped) == 1;
    // Takes no handle, so the local variable keeps its value and can still be asked about below.
    EXPECT_EQ(1, ADIOMidiStopAll());
    // GTEST_SKIP leaves the test here, after the answers of the calls have been checked.
    if (!reportsPlaying) GTEST_SKIP() << "this DirectMusic reports no tune as playing";
    EXPECT_TRUE(loopPlays);
    // The end may be reported some time after the stop, so it is waited for.
    EXPECT_TRUE(waitFor([&] { return ADIOBackend()->musicIsPlaying(&looped) == 0; }, 30000));
}

}  // namespace
