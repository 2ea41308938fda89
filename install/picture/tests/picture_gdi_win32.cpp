// The player on the real GDI host: frames drawn into a window at the
// picture position, disposal 2 filling with the background colour, and the
// window timer driving the ticks. Reads the window's pixels back.
#include <gtest/gtest.h>

#include <windows.h>

#include "gif_builder.h"
#include "setup_picture.h"

namespace {

const int kPictureX = 30, kPictureY = 20;
SetupGifData gData;
int gTicks = 0;

LRESULT CALLBACK windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        if (SetupGifPlay(&gData, 0, SETUP_GIF_TIMER, w, kPictureX, kPictureY)) ++gTicks;
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

COLORREF pixelAt(HWND w, int x, int y) {
    HDC dc = GetDC(w);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

TEST(PictureGdi, FramesReachTheWindowAtThePicturePosition) {
    // Entries: red, green, blue, white; the background index is white.
    giftest::Bytes table = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    giftest::Builder b;
    b.header(20, 10, -1, 3);
    b.out[10] = 0x81;  // a global table of 4 entries follows
    b.table(table).loop().control(2, false, 1, 0).image(0, 0, 20, 10, giftest::Bytes(200, 0), 2);
    b.control(0, false, 1, 0).image(5, 2, 6, 4, giftest::Bytes(24, 2), 2).trailer();
    gData = {b.out.data(), b.out.size(), 0, RGB(0, 0, 0)};

    WNDCLASSA wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "KzPictureGdiTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "picture", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120,
                             nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    UpdateWindow(w);

    ASSERT_EQ(SetupPictureReset(), 1);
    ASSERT_EQ(SetupGifPlay(&gData, 1, SETUP_GIF_TIMER, w, kPictureX, kPictureY), 1);
    // The background window draws the first frame itself.
    KillTimer(w, SETUP_GIF_TIMER);
    HDC dc = GetDC(w);
    const SetupDibHeader &h = SetupPicture.info->header;
    StretchDIBits(dc, kPictureX, kPictureY, h.biWidth, h.biHeight, 0, 0, h.biWidth, h.biHeight, SetupPicture.pixels,
                  (const BITMAPINFO *)SetupPicture.info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(w, dc);
    EXPECT_EQ(pixelAt(w, kPictureX + 1, kPictureY + 1), RGB(255, 0, 0));
    EXPECT_EQ(pixelAt(w, kPictureX + 19, kPictureY + 9), RGB(255, 0, 0));
    EXPECT_EQ(pixelAt(w, kPictureX - 1, kPictureY), RGB(0, 0, 0));

    // A tick: the first frame's rectangle filled white, the second frame
    // drawn blue at its own place inside the picture.
    ASSERT_EQ(SetupGifPlay(&gData, 0, SETUP_GIF_TIMER, w, kPictureX, kPictureY), 1);
    EXPECT_EQ(pixelAt(w, kPictureX + 1, kPictureY + 1), RGB(255, 255, 255));
    EXPECT_EQ(pixelAt(w, kPictureX + 19, kPictureY + 9), RGB(255, 255, 255));
    EXPECT_EQ(pixelAt(w, kPictureX + 5, kPictureY + 2), RGB(0, 0, 255));
    EXPECT_EQ(pixelAt(w, kPictureX + 10, kPictureY + 5), RGB(0, 0, 255));
    EXPECT_EQ(pixelAt(w, kPictureX + 11, kPictureY + 6), RGB(255, 255, 255));

    // The window timer drives the next ticks: the trailer brings back the
    // red first frame.
    gTicks = 0;
    const DWORD until = GetTickCount() + 60000;
    MSG msg;
    while (gTicks < 1 && GetTickCount() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(5);
    }
    KillTimer(w, SETUP_GIF_TIMER);
    ASSERT_GE(gTicks, 1);
    EXPECT_EQ(pixelAt(w, kPictureX + 10, kPictureY + 5), RGB(255, 0, 0));

    SetupPictureFree();
    DestroyWindow(w);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

}  // namespace
