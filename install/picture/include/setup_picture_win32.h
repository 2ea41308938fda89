// The picture area's bitmap helper that needs a device context.
#ifndef SETUP_PICTURE_WIN32_H
#define SETUP_PICTURE_WIN32_H

#include <windows.h>

// Realises the colour entries after header (a BITMAPINFOHEADER or a
// BITMAPCOREHEADER) on dc: a palette of SetupDibColorCount entries is made,
// selected (not forced to background), realised, the previous palette
// selected back forced to background, and the palette deleted. Nothing when
// the count is 0 or a step fails.
void SetupDibRealizePalette(HDC dc, const void *header);

#endif
