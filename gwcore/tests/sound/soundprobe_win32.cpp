// Plays for scripts/wine/soundcheck.py, which records the sound server
// while it runs: `gwcore_soundprobe silence|sound|tune MILLISECONDS` starts
// the sound layer, plays nothing, the content tool's racket hit looped or
// its tune looped for that long, stops and exits 0 when every call
// answered as it should (the answers are printed).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "adio.h"
#include "gwcore.h"
#include "kzcontent.h"

namespace {

int failures = 0;

void expect(const char *call, RwInt32 answer, RwInt32 wanted) {
    std::printf("\n%s: %d\n", call, (int)answer);
    if (answer != wanted) failures++;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gwcore_soundprobe silence|sound|tune MILLISECONDS\n");
        return 2;
    }
    const std::string mode = argv[1];
    const DWORD milliseconds = (DWORD)std::atoi(argv[2]);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("soundprobe." + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    RsGlobalInit();
    PSGLOBAL(window) = CreateWindowExA(0, "STATIC", "soundprobe", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    expect("ADIOInit", ADIOInit(), 1);
    if (mode == "sound") {
        const KzSound sound = kzRacketHitSound();
        kzWavWrite(&sound, "hit.wav");
        expect("ADIOSndLoad", ADIOSndLoad(0, "hit.wav", nullptr), 1);
        expect("ADIOSndPlay", ADIOSndPlay(0, ADIOPLAYLOOP, nullptr), 1);
    } else if (mode == "tune") {
        const KzMidiTune tune = kzFrontEndTune();
        kzMidiWrite(&tune, "tune.mid");
        expect("ADIOMidiLoad", ADIOMidiLoad(0, "tune.mid"), 1);
        expect("ADIOMidiPlay", ADIOMidiPlay(0, ADIOPLAYLOOP, nullptr), 1);
    }
    std::fflush(stdout);
    Sleep(milliseconds);
    expect("ADIOSndStopAll", ADIOSndStopAll(), 1);
    expect("ADIOMidiStopAll", ADIOMidiStopAll(), 1);
    expect("ADIOUnInit", ADIOUnInit(), 1);
    DestroyWindow((HWND)PSGLOBAL(window));
    std::filesystem::current_path(folder.parent_path());
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return failures == 0 ? 0 : 1;
}
