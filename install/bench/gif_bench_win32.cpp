// CPU time of the setup window's thread while its picture area shows a GIF:
//   gif-bench still|hostile SECONDS    shows the picture for SECONDS
//   gif-bench --write FILE             writes the hostile GIF to FILE
// "hostile" is an animation of large frames (1024 x 768, each one colour, so
// that a few kilobytes hold them all) with delays of 0; "still" is the same
// size shown once. The window's own message loop runs meanwhile, and a
// message posted to the thread every 20 ms stands for the wizard's input.
// Prints the thread's CPU seconds, the wall seconds and the longest wait of
// a posted message. scripts/bench-gif runs both cases in one Wine session
// and compares them.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bgwindow_win32.h"
#include "gif_builder.h"

namespace {

const uint32_t kWidth = 1024, kHeight = 768, kFrames = 8;

giftest::Bytes hostileGif(bool animated) {
    giftest::Builder b;
    b.header(kWidth, kHeight, 1);
    if (animated) b.loop();
    for (uint32_t f = 0; f < (animated ? kFrames : 1); ++f) {
        b.control(0, false, 0, 0);
        b.image(0, 0, kWidth, kHeight, giftest::Bytes(static_cast<size_t>(kWidth) * kHeight, f & 3), 2);
    }
    return b.trailer().out;
}

double seconds(const FILETIME &t) {
    return static_cast<double>(static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
}

double threadCpu() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return seconds(kernel) + seconds(user);
}

double now() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--write") {
        giftest::Bytes g = hostileGif(true);
        FILE *f = fopen(argv[2], "wb");
        if (f == nullptr || fwrite(g.data(), 1, g.size(), f) != g.size() || fclose(f) != 0) return 1;
        printf("%s: %u bytes\n", argv[2], static_cast<unsigned>(g.size()));
        return 0;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: gif-bench still|hostile SECONDS | gif-bench --write FILE\n");
        return 2;
    }
    const bool animated = std::string(argv[1]) == "hostile";
    const double duration = atof(argv[2]);
    giftest::Bytes picture = hostileGif(animated);
    SetupScriptDraft draft;
    draft.set32(752, 12);  // picture in the middle
    draft.set32(3228, 1);  // picture 1 is a GIF
    draft.block[3] = picture;
    draft.set32(8, static_cast<uint32_t>(picture.size()));
    HWND wnd = showDraftBackground(draft);
    if (wnd == nullptr) return 1;
    UpdateWindow(wnd);
    const DWORD thread = GetCurrentThreadId();
    const double cpu0 = threadCpu(), start = now();
    double posted = start, longestWait = 0, nextPost = start;
    bool waiting = false;
    for (;;) {
        const double t = now();
        if (t - start >= duration) break;
        if (!waiting && t >= nextPost) {
            PostThreadMessageA(thread, WM_APP, 0, 0);
            posted = t;
            waiting = true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_APP && msg.hwnd == nullptr) {
                const double got = now();
                if (got - posted > longestWait) longestWait = got - posted;
                waiting = false;
                nextPost = got + 0.02;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    const double cpu = threadCpu() - cpu0, wall = now() - start;
    printf("case=%s\ngif-bytes=%u\ncpu=%.3f s\nwall=%.3f s\nbusy=%.1f %%\nlongest-wait=%.1f ms\n", argv[1],
           static_cast<unsigned>(picture.size()), cpu, wall, 100.0 * cpu / wall, 1000.0 * longestWait);
    DestroyWindow(wnd);
    return 0;
}
