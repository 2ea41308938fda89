// The background window behind the wizard: a solid colour, the program's
// gradient or the script's picture, a picture area and two titles.
#include <windows.h>

#include <cstring>

#include "setup_picture.h"
#include "setup_picture_win32.h"
#include "setup_win32.h"

// Overrides the display check in paletteDisplay: negative asks the device, 0 means no palette and
// a positive value means a palette display.
int gSetupPaletteDisplay = -1;

namespace {

const char kClassName[] = "QX30BackgroundClass";

// A whole BMP file in memory and where its pixels start; an invalid one
// is not drawn.
struct Bitmap {
    // Both pointers lead into the bytes that were checked, a resource or block 4 of the script;
    // nothing is copied, so those bytes must outlast the Bitmap.
    const BITMAPINFO *info = nullptr;
    const uint8_t *pixels = nullptr;
    int32_t width = 0, height = 0, bits = 0;
};

// The picture's header checked against its size before GDI reads it.
bool bitmapOf(const uint8_t *data, size_t size, Bitmap *out) {
    // On failure out is left untouched, so a caller must not use it unless true came back.
    SetupBmpLayout l;
    if (!SetupBmpCheck(data, size, &l)) return false;
    // A BMP file starts with a 14-byte file header; the bitmap header GDI wants comes right after
    // it.
    out->info = reinterpret_cast<const BITMAPINFO *>(data + 14);
    out->pixels = data + l.pixelOffset;
    out->width = l.width;
    out->height = l.height;
    out->bits = l.bits;
    return true;
}

bool resourceBitmap(const char *name, Bitmap *out) {
    // 300 is the resource's type, a custom one: the data is a complete BMP file with its file
    // header, unlike a standard bitmap resource. Each step passes a failure on as null, so a
    // missing resource ends as false.
    HRSRC r = FindResourceA(nullptr, name, MAKEINTRESOURCEA(300));
    HGLOBAL g = r != nullptr ? LoadResource(nullptr, r) : nullptr;
    const uint8_t *p = g != nullptr ? static_cast<const uint8_t *>(LockResource(g)) : nullptr;
    return p != nullptr && bitmapOf(p, SizeofResource(nullptr, r), out);
}

// Picture index of block 4 (see SetupPickPictures) as bytes; false when
// it has no size or there is no block 4.
bool blockPicture(int index, const uint8_t **data, size_t *size) {
    const SetupScript &s = gSetup.script;
    // Blocks are numbered from 1 in the comments and from 0 in the array, so this is block 4.
    const std::vector<uint8_t> &b = s.block[3];
    if (b.empty()) return false;
    // The four pictures lie end to end in this order, so one starts where the sizes before it add
    // up to. With sizes of 100, 200 and 50, index 2 starts at 300. The index must be 0 to 3;
    // callers sort out the negative "no picture" value first.
    const uint32_t sizes[4] = {s.settings.bmp1Size, s.settings.bmp2Size, s.settings.picture1Size,
                               s.settings.picture2Size};
    size_t at = 0;
    for (int i = 0; i < index; ++i) at += sizes[i];
    *data = b.data() + at;
    *size = sizes[index];
    return sizes[index] != 0;
}

// The background picture of block 4 for this display, if any.
bool blockBitmap(int index, Bitmap *out) {
    const uint8_t *data;
    size_t size;
    return blockPicture(index, &data, &size) && bitmapOf(data, size, out);
}

// The GIF in the picture area: its data and where its picture was placed,
// which the timer's frames are drawn relative to.
struct GifArea {
    // Points into block 4 of the script, which must therefore stay loaded and unchanged while the
    // animation runs.
    SetupGifData data;
    // Lets WM_TIMER play frames; set anew by each paint of a GIF and cleared when the window is
    // destroyed.
    bool animated;
    int32_t x, y;
};
GifArea gGif;

// Decodes the GIF (an animated one restarted from its first frame) and
// draws its picture at the record's position.
void paintGif(HWND wnd, HDC dc, int index, int W, int H) {
    // Runs within WM_PAINT, so every repaint of the window takes an animation back to its first
    // frame.
    const SetupSettings &s = gSetup.script.settings;
    const uint8_t *bytes;
    size_t size;
    if (!blockPicture(index, &bytes, &size)) return;
    gGif.data = SetupGifData{bytes, size, s.backgroundStyle, s.backgroundColour};
    gGif.animated = SetupGifIsAnimated(bytes, size) != 0;
    if (!SetupPictureReset()) return;
    // The place given here is 0, 0 because the real one depends on the picture's size, known only
    // after decoding. It does no harm, as a start draws nothing itself; the first frame is drawn
    // below.
    const int ok = gGif.animated ? SetupGifPlay(&gGif.data, 1, SETUP_GIF_TIMER, wnd, 0, 0)
                                 : SetupGifDecodeStill(bytes, size);
    if (!ok || SetupPicture.info == nullptr) return;
    const SetupDibHeader &h = SetupPicture.info->header;
    // A negative height marks a bitmap stored from the top down; placing and drawing need its
    // magnitude.
    const int32_t w = h.biWidth, ph = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Stored in gGif and not in locals, since the timer's later frames are drawn at the same
    // place.
    SetupPicturePosition(s.picturePosition, W, H, w, ph, &gGif.x, &gGif.y);
    SetupDibRealizePalette(dc, &h);
    SetDIBitsToDevice(dc, gGif.x, gGif.y, static_cast<DWORD>(w), static_cast<DWORD>(ph), 0, 0, 0,
                      static_cast<UINT>(ph), SetupPicture.pixels, reinterpret_cast<const BITMAPINFO *>(SetupPicture.info),
                      DIB_RGB_COLORS);
}

// Draws a bitmap; one of 8 bits or fewer first has its colour table made
// the window's palette and realised.
void draw(HDC dc, const Bitmap &b, int x, int y, int w, int h) {
    HPALETTE palette = nullptr, old = nullptr;
    if (b.bits <= 8) {
        // A count of 0 in the header means the full table, for example 256 colours at 8 bits.
        uint32_t used = b.info->bmiHeader.biClrUsed != 0 ? b.info->bmiHeader.biClrUsed : 1u << b.bits;
        // LOGPALETTE already contains one entry, so this leaves room for one more than needed.
        std::vector<uint8_t> mem(sizeof(LOGPALETTE) + used * sizeof(PALETTEENTRY));
        LOGPALETTE *lp = reinterpret_cast<LOGPALETTE *>(mem.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(used);
        // The colour table follows the header, whose length is read from the header itself because
        // it varies between BMP versions.
        const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(
            reinterpret_cast<const uint8_t *>(b.info) + b.info->bmiHeader.biSize);
        for (uint32_t i = 0; i < used; ++i)
            lp->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        palette = CreatePalette(lp);
        if (palette != nullptr) {
            // The palette has to be selected and realised before the pixels are drawn, or they
            // would be matched to the colours of the old one.
            old = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
    }
    StretchDIBits(dc, x, y, w, h, 0, 0, b.width, b.height, b.pixels, b.info, DIB_RGB_COLORS, SRCCOPY);
    if (palette != nullptr) {
        // The old palette goes back first, as one still selected into a device context must not be
        // deleted.
        SelectPalette(dc, old, FALSE);
        DeleteObject(palette);
    }
}

bool paletteDisplay(HDC dc) {
    if (gSetupPaletteDisplay >= 0) return gSetupPaletteDisplay != 0;
    return (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
}

void paintBackground(HWND wnd, HDC dc, const RECT &rc) {
    const SetupSettings &s = gSetup.script.settings;
    const int W = rc.right, H = rc.bottom;
    const bool palette = paletteDisplay(dc);
    // The picks are indices into block 4, negative when there is nothing to show.
    const SetupPicturePick pick = SetupPickPictures(s, palette, !gSetup.script.block[3].empty());
    Bitmap b;
    // If the resource cannot be loaded, no other branch matches style 1 and the window keeps the
    // colour it was erased with.
    if (s.backgroundStyle == 1 && resourceBitmap(palette ? "GBLUE256" : "GBLUE", &b)) {
        // Never less than the bitmap's own height: a 480-line gradient grows to 600 in a window
        // that high, but in one of 400 it keeps its 480 lines and is cut off at the bottom.
        int h = H > b.height ? H : b.height;
        // On a palette display the bitmap is repeated across at its own width; otherwise one copy
        // is stretched over the full width.
        if (palette)
            for (int x = 0; x < W; x += b.width) draw(dc, b, x, 0, b.width, h);
        else
            draw(dc, b, 0, 0, W, h);
    } else if (s.backgroundStyle == 2) {
        if (pick.background >= 0 && blockBitmap(pick.background, &b)) {
            int h = H > b.height ? H : b.height;
            // The script chooses between one copy stretched over the window and copies side by
            // side. Those are not scaled in width, but still grow to the window's height.
            if (s.stretch != 0)
                draw(dc, b, 0, 0, W, h);
            else
                for (int x = 0; x < W; x += b.width) draw(dc, b, x, 0, b.width, h);
        }
    } else if (s.backgroundStyle == 0) {
        HBRUSH brush = CreateSolidBrush(s.backgroundColour);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    }
    // The picture area, at its own size.
    if (pick.picture >= 0 && s.pictureKind[pick.picture - 2] == 1) {
        // The picture area uses indices 2 and 3 of block 4, so subtracting 2 gives the entry in
        // pictureKind. Kind 1 is a GIF; other kinds are drawn as a BMP below.
        paintGif(wnd, dc, pick.picture, W, H);
    } else if (pick.picture >= 0 && blockBitmap(pick.picture, &b)) {
        int32_t x, y;
        SetupPicturePosition(s.picturePosition, W, H, b.width, b.height, &x, &y);
        draw(dc, b, x, y, b.width, b.height);
    }
}

void paintTitle(HDC dc, const RECT &rc, const char *text, const char *fontText, uint32_t code, bool shadow) {
    if (text[0] == '\0') return;
    const SetupSettings &s = gSetup.script.settings;
    SetupTitleFont tf;
    SetupParseTitleFont(fontText, &tf);
    HFONT font = CreateFontA(tf.height, tf.width, 0, 0, tf.weight, tf.italic, tf.underline, tf.strikeOut,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, tf.face.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    RECT box{0, 0, rc.right, rc.bottom};
    // Only measures: DT_CALCRECT sets the box to the text's size and draws nothing. The title's
    // font must already be selected, or the size would be that of another font.
    DrawTextA(dc, text, -1, &box, DT_CALCRECT | DT_NOPREFIX);
    int32_t x, y;
    SetupAlign align;
    SetupTitlePlace(code, rc.right, rc.bottom, box.right - box.left, box.bottom - box.top, &x, &y, &align);
    // The box is as wide as the longest line, so the alignment shows only in a title of several
    // lines, where it places the shorter ones.
    UINT format = DT_NOPREFIX | (align == kAlignRight ? DT_RIGHT : align == kAlignCentre ? DT_CENTER : DT_LEFT);
    RECT at{x, y, x + (box.right - box.left), y + (box.bottom - box.top)};
    SetBkMode(dc, TRANSPARENT);
    if (shadow) {
        // The shadow is the same text one pixel to the right and down, drawn first so that the
        // title covers it.
        RECT moved{at.left + 1, at.top + 1, at.right + 1, at.bottom + 1};
        SetTextColor(dc, s.shadowColour);
        DrawTextA(dc, text, -1, &moved, format);
    }
    SetTextColor(dc, s.titleColour);
    DrawTextA(dc, text, -1, &at, format);
    SelectObject(dc, old);
    DeleteObject(font);
}

LRESULT CALLBACK backgroundProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT rc;
        GetClientRect(wnd, &rc);
        // The titles come after the background, which would otherwise paint over them.
        paintBackground(wnd, dc, rc);
        const SetupSettings &s = gSetup.script.settings;
        paintTitle(dc, rc, s.title1, s.titleFont1, s.titleFormat1, s.titleShadow1 != 0);
        paintTitle(dc, rc, s.title2, s.titleFont2, s.titleFormat2, s.titleShadow2 != 0);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_TIMER:
        // The animation's next frame; a failed one sets no timer again.
        if (gGif.animated) SetupGifPlay(&gGif.data, 0, SETUP_GIF_TIMER, wnd, gGif.x, gGif.y);
        return 0;
    case WM_CLOSE:
        // Until the installation is done, any answer but Yes keeps the window open.
        if (!gSetup.installDone && SetupMessage(0, gSetup.script.strings.product) != IDYES) return 0;
        DestroyWindow(wnd);
        return 0;
    case WM_DESTROY:
        // Ends the animation together with its window; PostQuitMessage then ends the message loop.
        KillTimer(wnd, SETUP_GIF_TIMER);
        gGif.animated = false;
        gSetup.background = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == 105) {
            // The wizard's sheet goes before the window behind it. Calling DestroyWindow directly,
            // instead of sending WM_CLOSE, skips the question asked there.
            if (gSetup.sheet != nullptr) DestroyWindow(gSetup.sheet);
            gSetup.sheet = nullptr;
            DestroyWindow(wnd);
            return 0;
        }
        break;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

// The window icon from the script's icon image; NULL when there is none
// or it is not a valid image. Block 3 is not needed afterwards.
HICON scriptIcon() {
    std::vector<uint8_t> &b = gSetup.script.block[2];
    HICON icon = nullptr;
    SetupIconLayout l;
    if (SetupIconCheck(b.data(), b.size(), &l))
        icon = CreateIconFromResourceEx(b.data(), l.size, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    // Swapping with an empty vector gives the memory back, which clear() need not do. A second
    // call would thus find no icon data.
    std::vector<uint8_t>().swap(b);
    return icon;
}

}  // namespace

bool SetupPagePicture(const uint8_t **data, size_t *size) {
    const SetupSettings &s = gSetup.script.settings;
    // The screen's device context is needed only for the palette check and is released at once.
    HDC screen = GetDC(nullptr);
    const bool palette = paletteDisplay(screen);
    ReleaseDC(nullptr, screen);
    const SetupPicturePick pick = SetupPickPictures(s, palette, !gSetup.script.block[3].empty());
    // A GIF is refused here, so a caller gets BMP data or nothing. The pointer handed out leads
    // into block 4 and must not be freed.
    if (pick.picture < 0 || s.pictureKind[pick.picture - 2] == 1) return false;
    return blockPicture(pick.picture, data, size);
}

HWND SetupCreateBackground(HINSTANCE instance) {
    const SetupSettings &s = gSetup.script.settings;
    WNDCLASSA wc{};
    // Any change of size repaints the whole window, because the pictures and titles are placed by
    // its width and height.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = backgroundProc;
    wc.hInstance = instance;
    // Made once and kept, since scriptIcon empties the block it reads. Without a valid icon in the
    // script, the program's own icon 102 is used.
    if (gSetup.scriptIcon == nullptr) gSetup.scriptIcon = scriptIcon();
    wc.hIcon = gSetup.scriptIcon != nullptr ? gSetup.scriptIcon : LoadIconA(instance, MAKEINTRESOURCEA(102));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(static_cast<int>(s.backgroundColour & 0xff));
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return nullptr;
    int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    HWND wnd;
    // Modes above 1 give an ordinary window without WS_VISIBLE, which the caller has to show. Mode
    // 1 is a borderless window over the whole screen, and the remaining modes have the same size
    // with a caption and the script's title.
    if (s.windowMode > 1)
        wnd = CreateWindowA(kClassName, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    else if (s.windowMode == 1)
        wnd = CreateWindowA(kClassName, "", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, W, H, nullptr, nullptr,
                            instance, nullptr);
    else
        wnd = CreateWindowA(kClassName, s.windowTitle,
                            WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME, 0,
                            0, W, H, nullptr, nullptr, instance, nullptr);
    // Stored even when creation failed, so it can be null; WM_DESTROY sets it back to null later.
    gSetup.background = wnd;
    return wnd;
}
