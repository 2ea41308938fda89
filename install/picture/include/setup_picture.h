// The setup program's picture area: the current picture as a
// device-independent bitmap, the GIF decoders that make it, and the player
// that draws the later frames of an animated GIF into the background window
// on its timer. Everything here is portable; the window, the drawing and the
// timer are reached only through the host table below, which is real GDI on
// Windows and a recorder in the tests.
//
// Functions answer 1 for success and 0 for failure, as the rest of setup.
// One thread: painting and timer ticks both run in the background window's
// procedure.
#ifndef SETUP_PICTURE_H
#define SETUP_PICTURE_H

#include <stddef.h>
#include <stdint.h>

// In memory exactly as the platform's BITMAPINFOHEADER (40 bytes, no
// padding); the Windows host checks the layout where it hands it to GDI.
typedef struct SetupDibHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} SetupDibHeader;

// As the platform's RGBQUAD.
typedef struct SetupDibColor {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
} SetupDibColor;

// A header block: the header and room for 256 colour entries (a
// BITMAPINFO with a full colour table).
typedef struct SetupDibInfo {
    SetupDibHeader header;
    SetupDibColor colors[256];
} SetupDibInfo;

// A bitmap of two blocks: bottom-up rows of 1, 4 or 8 bits, each row padded
// to 4 bytes; pixels holds header.biSizeImage bytes. Both NULL: none.
typedef struct SetupDib {
    SetupDibInfo *info;
    uint8_t *pixels;
} SetupDib;

// The window the player draws into (an HWND on Windows); opaque here.
typedef void *SetupWindow;

// What the picture code needs of the platform. Every entry must be set.
typedef struct SetupPictureHost {
    // A block of size bytes (size > 0), contents undefined; NULL when memory
    // is out.
    void *(*alloc)(size_t size);
    // Gives back a block of alloc; NULL is allowed.
    void (*release)(void *block);
    // Fills the rectangle x, y, width, height of window's client area with
    // a solid colour (a COLORREF, 0x00BBGGRR).
    void (*fillRect)(SetupWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t colorref);
    // Realises dib's colour entries on window's device context (nothing for
    // more than 8 bits per pixel).
    void (*realizePalette)(SetupWindow window, const SetupDib *dib);
    // Draws dib 1:1 with its top-left corner at x, y of window's client area.
    void (*drawDib)(SetupWindow window, int32_t x, int32_t y, const SetupDib *dib);
    // Starts (or restarts) window's timer id with a period of ms.
    void (*setTimer)(SetupWindow window, uint32_t id, uint32_t ms);
    // Stops window's timer id; nothing when it does not run.
    void (*killTimer)(SetupWindow window, uint32_t id);
    // A steady clock in microseconds (any origin), which paces the ticks.
    uint64_t (*microseconds)(void);
} SetupPictureHost;

// The platform's table: the heap, and on Windows GDI and the window timer
// (elsewhere drawing and timers do nothing).
const SetupPictureHost *SetupPictureHostPlatform(void);

// The table in use. SetupPictureUseHost(NULL) restores the platform's. Only
// while no picture, player state or saved copy is held (after
// SetupPictureFree): blocks go back to the table they came from.
const SetupPictureHost *SetupPictureHostInUse(void);
void SetupPictureUseHost(const SetupPictureHost *host);

// The picture area's current picture; both blocks NULL when there is none.
extern SetupDib SetupPicture;

// The window timer's identifier that the background window uses.
enum { SETUP_GIF_TIMER = 500 };

// Frees the current picture and makes a blank one of width x height: 8 bits
// per pixel, all pixels 0, grey colour entries, biClrUsed 0. 0 when a block
// cannot be had (then no picture remains) or the size is not positive.
int SetupPictureCreate(int32_t width, int32_t height);

// SetupPictureCreate(16, 16).
int SetupPictureReset(void);

// Frees the picture, the player state and the saved copy (end of setup).
void SetupPictureFree(void);

// GIF data as the setup script's pictures block holds it: the bytes, the
// picture's size from the settings record (nothing beyond it is read), and
// the record's background style and colour (a COLORREF), which give the
// player its background colour where the GIF's own table does not.
typedef struct SetupGifData {
    const uint8_t *bytes;
    size_t size;
    uint32_t backgroundStyle;
    uint32_t backgroundColor;
} SetupGifData;

// 1 when the data begins with the letters GIF and the block right after the
// header and the global colour table is an application extension; only
// such GIFs are animated. 0 otherwise, also when the data is too short.
int SetupGifIsAnimated(const uint8_t *gif, size_t size);

// Decodes the first image of gif into a new picture that replaces
// SetupPicture. 0 on a bad or truncated GIF or when memory is out; the
// previous picture then stays.
int SetupGifDecodeStill(const uint8_t *gif, size_t size);

// start 1: begins the animation (stops window's timer, makes a new player
// state, decodes the first frame and makes it SetupPicture, which the
// caller draws), and sets the timer for the frame's delay.
// start 0: one tick: stops the timer, decodes the next frame, composes it
// into the picture and draws it at x, y moved by the frame's own left and
// top, and sets the timer again.
// The timer's period is the frame's delay, a tenth of a second for delays
// below two hundredths, and at least four times what the call took.
// 0 on any failure; no timer is then set, so the animation stops with the
// last frame drawn (a failed start leaves the picture as it was).
int SetupGifPlay(const SetupGifData *gif, int start, uint32_t timerId, SetupWindow window,
                 int32_t x, int32_t y);

// Number of colour entries after a bitmap header: a non-zero biClrUsed,
// else 2, 16 or 256 for 1, 4 or 8 bits per pixel, 0 for other depths. A
// header whose size field is 12 is read as a core header (bit count from
// its own field, no colour-used field). header points at the header's
// bytes as a bitmap file holds them.
uint32_t SetupDibColorCount(const void *header);

// Bytes per row of a bitmap: ((width * bits + 31) / 32) * 4.
uint32_t SetupDibRowSize(int32_t width, uint32_t bitsPerPixel);

// Address of the byte that holds pixel x, y (y counting from the top) of a
// bottom-up bitmap. The caller keeps x, y inside the bitmap.
uint8_t *SetupDibPixelAddress(const SetupDibHeader *header, uint8_t *pixels, int32_t x, int32_t y);

#endif
