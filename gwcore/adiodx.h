// What the DirectSound and DirectMusic backend lets tests reach (Windows
// builds only): its sound object and primary buffer, and its port
// enumeration, to put test doubles in their place.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <dmusicc.h>

#include "adio.h"

// Exchanges the backend's DirectSound object and primary buffer with the
// caller's: the backend goes on with the caller's and the caller gets the
// backend's back, to exchange them again before the backend closes.
void _adioDirectXSwapSound(IDirectSound **sound, IDirectSoundBuffer **primary);

// Runs the port enumeration on `music` in place of the backend's DirectMusic
// object (the port it activates is released again); its answer.
RwInt32 _adioDirectXOpenPort(IDirectMusic *music);

// How many times a lost primary buffer is restored before a play gives up.
#define ADIODX_RESTOREROUNDS 20
