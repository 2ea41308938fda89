// The PNG image reader: PNG files into engine images through libpng, for
// registration as the reader of the "png" extension.
#pragma once

#include "rwcore.h"

// Plugin id of the toolkit, under which it reports its errors.
#define rwID_PNGTOOLKIT 0x10D

// Reads a PNG file into a new image with pixels: 8 bits with a 256-entry
// palette for palette and grey files (grey as a grey ramp, a transparent
// grey level given alpha 0), 32 bits for RGB and for files with an alpha
// channel (RGB files get alpha 255). 16-bit samples keep their high byte.
// Null with E_RW_NULLP for a null name; null without an error of its own
// when the file cannot be opened or is not a readable PNG (libpng's text
// goes to the debug channel as a message). The stream is closed and
// nothing is left allocated on every path.
RwImage *RwImageReadPNG(const RwChar *imageName);
