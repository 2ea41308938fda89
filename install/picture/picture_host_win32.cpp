// The picture host on Windows: global memory, GDI drawing on the window's
// device context and the window timer.
#include <stddef.h>

#include "setup_picture.h"
#include "setup_picture_win32.h"

// Connects the host table to Windows: memory, painting, palette, timer and clock calls each go to
// the system function behind them. The painting functions borrow the window's device context for
// one call and give it back, and quietly do nothing when they get none. SetupDib blocks are handed
// to GDI by a plain cast, which is why these checks stop the build if the portable structures and
// the Windows ones ever differ.
static_assert(sizeof(SetupDibHeader) == sizeof(BITMAPINFOHEADER), "header layout");
static_assert(offsetof(SetupDibHeader, biBitCount) == offsetof(BITMAPINFOHEADER, biBitCount), "header layout");
static_assert(offsetof(SetupDibHeader, biClrUsed) == offsetof(BITMAPINFOHEADER, biClrUsed), "header layout");
static_assert(offsetof(SetupDibInfo, colors) == offsetof(BITMAPINFO, bmiColors), "colour table place");
static_assert(sizeof(SetupDibColor) == sizeof(RGBQUAD), "colour entry layout");

void SetupDibRealizePalette(HDC dc, const void *header) {
    const UINT count = SetupDibColorCount(header);
    // A non-zero biClrUsed comes back from SetupDibColorCount as it stands, so the upper bound has
    // to be applied here.
    if (count == 0 || count > 256) return;
    const BYTE *h = (const BYTE *)header;
    // Read byte by byte, so header needs no particular alignment.
    const DWORD headerSize = (DWORD)h[0] | (DWORD)h[1] << 8 | (DWORD)h[2] << 16 | (DWORD)h[3] << 24;
    // Core headers are followed by 3-byte entries, info headers by 4-byte ones.
    const BYTE *entries = h + headerSize;
    const UINT entrySize = headerSize == 12 ? 3 : 4;
    // LOGPALETTE already contains one entry, so this leaves room for one more than count.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    if (mem == NULL) return;
    LOGPALETTE *lp = (LOGPALETTE *)GlobalLock(mem);
    if (lp == NULL) {
        GlobalFree(mem);
        return;
    }
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)count;
    for (UINT i = 0; i < count; ++i) {
        const BYTE *e = entries + (size_t)i * entrySize;
        // Bitmap entries are stored blue, green, red, while PALETTEENTRY starts with red, so the
        // fields are copied singly.
        lp->palPalEntry[i].peBlue = e[0];
        lp->palPalEntry[i].peGreen = e[1];
        lp->palPalEntry[i].peRed = e[2];
        lp->palPalEntry[i].peFlags = 0;
    }
    HPALETTE pal = CreatePalette(lp);
    // CreatePalette has made its own copy, so the block can go whether or not it succeeded.
    GlobalUnlock(mem);
    GlobalFree(mem);
    if (pal == NULL) return;
    HPALETTE previous = SelectPalette(dc, pal, FALSE);
    if (previous != NULL) {
        RealizePalette(dc);
        // A palette must not be deleted while a device context has it selected, so the previous
        // one goes back first.
        SelectPalette(dc, previous, TRUE);
    }
    DeleteObject(pal);
}

namespace {

void *globalAlloc(size_t size) {
    // With GMEM_FIXED the returned handle is itself the pointer, which is why globalRelease can
    // cast it straight back.
    return (void *)GlobalAlloc(GMEM_FIXED, size);
}

void globalRelease(void *block) {
    GlobalFree((HGLOBAL)block);
}

void gdiFill(SetupWindow window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colorref) {
    HDC dc = GetDC((HWND)window);
    if (dc == NULL) return;
    HBRUSH brush = CreateSolidBrush((COLORREF)colorref);
    if (brush != NULL) {
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, x, y, width, height, PATCOPY);
        // The brush has to be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(brush);
    }
    ReleaseDC((HWND)window, dc);
}

void gdiPalette(SetupWindow window, const SetupDib *dib) {
    HDC dc = GetDC((HWND)window);
    if (dc == NULL) return;
    SetupDibRealizePalette(dc, &dib->info->header);
    ReleaseDC((HWND)window, dc);
}

void gdiDraw(SetupWindow window, int32_t x, int32_t y, const SetupDib *dib) {
    HDC dc = GetDC((HWND)window);
    if (dc == NULL) return;
    const int w = dib->info->header.biWidth, h = dib->info->header.biHeight;
    // Equal source and target sizes give a 1:1 copy. DIB_RGB_COLORS takes the entries after the
    // header as colours, not palette indexes.
    StretchDIBits(dc, x, y, w, h, 0, 0, w, h, dib->pixels, (const BITMAPINFO *)dib->info, DIB_RGB_COLORS,
                  SRCCOPY);
    ReleaseDC((HWND)window, dc);
}

void windowSetTimer(SetupWindow window, uint32_t id, uint32_t ms) {
    // Without a callback the ticks arrive as WM_TIMER messages; an id already running on the
    // window is replaced.
    SetTimer((HWND)window, (UINT_PTR)id, ms, NULL);
}

void windowKillTimer(SetupWindow window, uint32_t id) {
    KillTimer((HWND)window, (UINT_PTR)id);
}

uint64_t counterMicroseconds(void) {
    LARGE_INTEGER count, frequency;
    if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return (uint64_t)GetTickCount64() * 1000u;
    // Whole seconds and the remainder are scaled apart, so that a large count does not overflow
    // when multiplied. At 10,000,000 counts a second, 25,000,000 gives 2,000,000 + 500,000
    // microseconds.
    return (uint64_t)(count.QuadPart / frequency.QuadPart) * 1000000u +
           (uint64_t)(count.QuadPart % frequency.QuadPart) * 1000000u / (uint64_t)frequency.QuadPart;
}

const SetupPictureHost kHost = {globalAlloc, globalRelease, gdiFill, gdiPalette, gdiDraw, windowSetTimer,
                                windowKillTimer, counterMicroseconds};

}  // namespace

const SetupPictureHost *SetupPictureHostPlatform(void) {
    return &kHost;
}
