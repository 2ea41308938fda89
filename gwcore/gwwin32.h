// What the Windows files of the library share: the resources of the device
// dialog, the window procedures and the DirectInput devices behind the
// platform table's input entries.
#pragma once

#include <windows.h>

#include "gwplatform.h"

// Resource identifiers of gwcore.rc.
#define rsVIDEOMODEDIALOG 104
#define rsVIDEOMODELIST 1001
#define rsDIALOGBITMAP 113
#define rsDIALOGTEXT 1006

#define rsWINDOWCLASS "RwAppClass"

LRESULT CALLBACK RsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RsVideoModeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The DirectInput 7 keyboard and joystick, as the platform table's entries.
RwBool _gwDIInputStart(void *window);
RwBool _gwDIKeyboardExists(void);
RwBool _gwDIKeyboardAcquire(void);
void _gwDIKeyboardUnacquire(void);
RwBool _gwDIKeyboardRead(RwUInt8 *state);
RwBool _gwDIJoystickExists(void);
RwBool _gwDIJoystickAcquire(void);
void _gwDIJoystickUnacquire(void);
void _gwDIJoystickRead(GWJoystickState *state);
