// Sound cues and the game's music on the sound layer's recording backend.
#include <cstring>
#include <string>
#include <vector>

#include "adiorec.h"
#include "gamedata.h"
#include "gametest.h"
#include "player.h"
#include "soundcues.h"

namespace {

// A short mono 16-bit PCM WAV file.
std::string wavBytes() {
    // 800 zero bytes are 400 silent samples, about 18 ms at 22050 Hz.
    std::string data(800, '\0');
    // WAV numbers are little-endian; taking them apart by shifts gives the same bytes on any host.
    auto u32 = [](RwUInt32 v) {
        return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF), (char)((v >> 16) & 0xFF), (char)(v >> 24)};
    };
    auto u16 = [](RwUInt32 v) { return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; };
    // PCM, one channel, 22050 samples a second, 44100 bytes a second (22050 * 2), 2 bytes a sample
    // frame, 16 bits a sample.
    std::string fmt = u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) + u16(16);
    std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32((RwUInt32)data.size()) + data;
    // The RIFF size leaves out its own 8-byte header: 4 + 8 + 16 + 8 + 800 = 836 here, in a file
    // of 844 bytes.
    return "RIFF" + u32((RwUInt32)body.size()) + body;
}

// A Standard MIDI File of one empty track.
std::string midiBytes() {
    // MIDI numbers are big-endian, unlike WAV's. The header holds 6 bytes: format 0, one track, 96
    // ticks a quarter note. The track's 4 bytes are a zero delta time and the end-of-track event.
    const char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 4,
                          0, (char)0xFF, 0x2F, 0};
    // The length must be given, as the zero bytes would end a C string early.
    return std::string(bytes, sizeof bytes);
}

// Fixture that lets the sound layer run on the recording backend, so tests check what was loaded
// and played by file name. The 53 samples must be on disk and the backend in place before SndInit,
// which loads them; the record is then cleared, so a test sees only its own events.
class Sound : public gametest::HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        if (HasFatalFailure()) return;
        for (int n = 1; n <= 5; n++) WriteSample("sfx/FESFX0" + std::to_string(n) + ".WAV");
        for (int n = 1; n <= 48; n++) {
            char name[32];
            std::snprintf(name, sizeof name, "sfx/IGSFX%03d.WAV", n);
            WriteSample(name);
        }
        previous_ = ADIOBackendSet(ADIORecordingBackend());
        SndInit();
        ADIORecClear();
    }
    void TearDown() override {
        // Shut down while the recording backend is still set, so that the sounds are released
        // through the backend that loaded them.
        SndShutdown();
        ADIOBackendSet(previous_);
        HeadlessGameTest::TearDown();
    }
    void WriteSample(const std::string &name) { Folder()->Write(name, wavBytes()); }
    void WriteTune(const std::string &name) { Folder()->Write(name, midiBytes()); }
    static RwInt32 plays(const char *file) { return ADIORecCount(ADIOREC_PLAY, file); }
    // The files of one kind of event, in the order they were recorded.
    static std::vector<std::string> recorded(ADIORecKind kind) {
        std::vector<std::string> files;
        for (RwInt32 i = 0; i < ADIORecEventCount(); i++) {
            if (ADIORecGetEvent(i)->kind == kind) files.push_back(ADIORecGetEvent(i)->file);
        }
        return files;
    }

private:
    const ADIOBackendInterface *previous_ = nullptr;
};

TEST_F(Sound, InitLoadsTheGameSamples) {
    // SetUp has already loaded the samples and cleared the record, so the loading is done again to
    // be seen.
    SndShutdown();
    ADIORecClear();
    SndInit();
    std::vector<std::string> loads = recorded(ADIOREC_WAVLOAD);
    ASSERT_EQ(loads.size(), 53u);
    EXPECT_EQ(loads[0], "sfx\\FESFX01.WAV");
    EXPECT_EQ(loads[4], "sfx\\FESFX05.WAV");
    EXPECT_EQ(loads[5], "sfx\\IGSFX001.WAV");
    EXPECT_EQ(loads[52], "sfx\\IGSFX048.WAV");
    EXPECT_EQ(ADIORecCountDone(ADIOREC_WAVLOAD, nullptr), 53);
}

TEST_F(Sound, CuesPlayOnceAFrame) {
    SndCue(7, 0);
    SndCue(7, 0);
    SndCue(2, 0);
    EXPECT_EQ(plays(nullptr), 0);  // nothing before the update
    SndUpdate();
    // Cues 0 to 4 are FESFX01 to 05 and cue n from 5 to 52 is IGSFX n - 4, so 7 plays 003 and 25
    // plays 021. The two requests for cue 7 merge into one play.
    EXPECT_EQ(plays("sfx\\IGSFX003.WAV"), 1);
    EXPECT_EQ(plays("sfx\\FESFX03.WAV"), 1);
    SndUpdate();
    // The total is still 2: an update uses up the requests it plays.
    EXPECT_EQ(plays(nullptr), 2);

    // Queued after the frame's update: played by the next one.
    SndCue(25, 0);
    EXPECT_EQ(plays("sfx\\IGSFX021.WAV"), 0);
    SndUpdate();
    EXPECT_EQ(plays("sfx\\IGSFX021.WAV"), 1);
}

TEST_F(Sound, LoopedCuesAndCuesWithoutASlot) {
    SndCue(9, 1);
    SndCue(150, 0);
    SndCue(255, 1);
    SndUpdate();
    // Only cue 9 is heard; 150 and 255 have no slot and are ignored.
    ASSERT_EQ(plays(nullptr), 1);
    for (RwInt32 i = 0; i < ADIORecEventCount(); i++) {
        const ADIORecEvent *e = ADIORecGetEvent(i);
        if (e->kind == ADIOREC_PLAY) {
            EXPECT_NE(e->value, 0) << "played looped";
        }
    }
    // A cue on an empty slot plays nothing.
    SndCue(60, 0);
    SndUpdate();
    EXPECT_EQ(plays(nullptr), 1);
    // The request is dropped even though nothing could play, so it cannot sound later if the slot
    // is filled.
    EXPECT_EQ(SndCueSlots[60].pending, 0u);
}

TEST_F(Sound, PlayerSamplesByCharacterId) {
    WriteSample("sfx/P012SMFX.WAV");
    WriteSample("sfx/P005SMFX.WAV");
    PlayerRecord[0].charId = 12;
    PlayerRecord[1].charId = 5;
    SndLoadPlayerSamples();
    EXPECT_EQ(recorded(ADIOREC_WAVLOAD), (std::vector<std::string>{"sfx\\P012SMFX.WAV", "sfx\\P005SMFX.WAV"}));
    // Cues 53 and 54, right after the game's own samples, belong to players 0 and 1.
    SndCue(53, 0);
    SndCue(54, 0);
    SndUpdate();
    EXPECT_EQ(plays("sfx\\P012SMFX.WAV"), 1);
    EXPECT_EQ(plays("sfx\\P005SMFX.WAV"), 1);
    SndFreePlayerSamples();
    SndCue(53, 0);
    SndUpdate();
    EXPECT_EQ(plays("sfx\\P012SMFX.WAV"), 1);  // the slot is empty again

    ADIORecClear();
    PlayerRecord[0].charId = 1012;  // four digits name no file
    SndLoadPlayerSamples();
    // The unusable id of player 0 does not keep player 1's sample from loading.
    EXPECT_EQ(recorded(ADIOREC_WAVLOAD), std::vector<std::string>{"sfx\\P005SMFX.WAV"});
}

TEST_F(Sound, CourtTunesByTheCourtNumber) {
    WriteTune("music/C07main.mid");
    WriteTune("music/C07bns.mid");
    CourtParams.courtNumber = 7;
    SndLoadCourtMusic();
    // The court number is padded to two digits, which is why 100 further down asks for no file at
    // all.
    EXPECT_EQ(recorded(ADIOREC_MIDILOAD), (std::vector<std::string>{"music\\C07main.mid", "music\\C07bns.mid"}));
    EXPECT_EQ(SndMusicLoaded[3], 1);
    SndPlayCourtMusic();
    EXPECT_EQ(ADIORecInstancesPlaying("music\\C07main.mid"), 1);
    // The bonus tune replaces the main one, while SndStartCourtMusic below has both playing
    // together.
    SndPlayBonusMusic();
    EXPECT_EQ(ADIORecInstancesPlaying("music\\C07main.mid"), 0);
    EXPECT_EQ(ADIORecInstancesPlaying("music\\C07bns.mid"), 1);
    SndStartCourtMusic();
    EXPECT_EQ(ADIORecInstancesPlaying(nullptr), 2);
    SndStopMatchMusic();
    EXPECT_EQ(ADIORecInstancesPlaying(nullptr), 0);
    SndFreeCourtMusic();
    EXPECT_EQ(SndMusicLoaded[3], 0);

    ADIORecClear();
    CourtParams.courtNumber = 100;
    SndLoadCourtMusic();
    EXPECT_TRUE(recorded(ADIOREC_MIDILOAD).empty());
}

TEST_F(Sound, WithoutCourtTunesTheCourtIsSilentAndTheEndTunesPlay) {
    WriteTune("music/femain.mid");
    WriteTune("music/win.mid");
    WriteTune("music/lose.mid");
    SndLoadFeMusic();
    CourtParams.courtNumber = 3;  // no tunes
    SndLoadCourtMusic();
    EXPECT_NE(SndMusicLoaded[3], 1);
    SndPlayFeMusic();
    EXPECT_EQ(ADIORecInstancesPlaying("music\\femain.mid"), 1);
    SndPlayCourtMusic();
    SndStartCourtMusic();
    SndPlayBonusMusic();
    // The front-end tune was playing until now: asking for court music silences it even when there
    // is no court tune to take its place.
    EXPECT_EQ(ADIORecInstancesPlaying(nullptr), 0);
    SndPlayWinMusic();
    EXPECT_EQ(ADIORecInstancesPlaying("music\\win.mid"), 1);
    SndPlayLoseMusic();
    EXPECT_EQ(ADIORecInstancesPlaying("music\\win.mid"), 0);
    EXPECT_EQ(ADIORecInstancesPlaying("music\\lose.mid"), 1);
    SndStopMusic();
    EXPECT_EQ(ADIORecInstancesPlaying(nullptr), 0);
    SndFreeFeMusic();
    EXPECT_EQ(SndMusicLoaded[0], 0);
    // The win tune was loaded with the front-end music and is freed with it, so this request stays
    // silent.
    SndPlayWinMusic();
    EXPECT_EQ(ADIORecInstancesPlaying(nullptr), 0);
}

}  // namespace
