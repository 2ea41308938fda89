// The input devices on Windows: the system keyboard and one joystick
// through DirectInput 7, in immediate (state) mode.
#define DIRECTINPUT_VERSION 0x0700
#include <windows.h>
#include <dinput.h>

#include <cstring>

#include "gwwin32.h"

namespace {

// Opens the system keyboard and at most one joystick through DirectInput and reads their present
// state on request. _gwDIInputStart has to succeed first: it creates the interface and the
// keyboard, then enumerates the attached joysticks, and addJoystick fills the single record. The
// acquire, unacquire and read functions need their device to be present, so a caller asks the
// matching Exists function beforehand, as GWUSRIReadDevices does. A repeated start releases the
// old devices and begins again.
struct JoystickRecord {
    RwInt32 inUse;
    GUID instance;
    LPDIRECTINPUTDEVICE7A device;
};

LPDIRECTINPUT7A directInput = nullptr;
LPDIRECTINPUTDEVICE7A keyboard = nullptr;
JoystickRecord joysticks[1];
RwInt32 joystickCount = 0;
HWND inputWindow = nullptr;
DIJOYSTATE joystickState;

// Null until addJoystick has finished with a device, because inUse is set only after the required
// setup steps succeed.
LPDIRECTINPUTDEVICE7A joystickDevice(void) {
    return joysticks[0].inUse ? joysticks[0].device : nullptr;
}

// The axis is named by its offset in the data format, so SetDataFormat must have run on the device
// before this.
BOOL setAxisRange(LPDIRECTINPUTDEVICE7A device, DWORD axis) {
    DIPROPRANGE range;
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = axis;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.lMin = -1000;
    range.lMax = 1000;
    return SUCCEEDED(device->SetProperty(DIPROP_RANGE, &range.diph));
}

BOOL CALLBACK addJoystick(LPCDIDEVICEINSTANCEA found, LPVOID) {
    // A successful setup also answers DIENUM_CONTINUE; this test then ends the enumeration, so the
    // first joystick set up is kept.
    if (joystickCount > 0) return DIENUM_STOP;
    JoystickRecord *record = &joysticks[0];
    record->instance = found->guidInstance;
    LPDIRECTINPUTDEVICE7A device = nullptr;
    if (FAILED(directInput->CreateDeviceEx(record->instance, IID_IDirectInputDevice7A,
                                           (void **)&device, nullptr))) {
        OutputDebugStringA("IDirectInput7::CreateDeviceEx FAILED\n");
        return DIENUM_CONTINUE;
    }
    if (FAILED(device->SetCooperativeLevel(inputWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) {
        OutputDebugStringA("IDirectInputDevice7::SetCooperativeLevel FAILED\n");
        device->Release();
        return DIENUM_CONTINUE;
    }
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick))) {
        OutputDebugStringA("IDirectInputDevice7::SetDataFormat FAILED\n");
        device->Release();
        return DIENUM_CONTINUE;
    }
    if (!setAxisRange(device, DIJOFS_X) || !setAxisRange(device, DIJOFS_Y)) {
        OutputDebugStringA("IDirectInputDevice7::SetProperty(DIPH_RANGE) FAILED\n");
        device->Release();
        return DIENUM_STOP;
    }
    DIPROPDWORD deadZone;
    deadZone.diph.dwSize = sizeof deadZone;
    deadZone.diph.dwHeaderSize = sizeof deadZone.diph;
    deadZone.diph.dwObj = 0;
    deadZone.diph.dwHow = DIPH_DEVICE;
    // Counted in ten-thousandths of the axis travel: 1000 is 10 %. Readings inside it come back as
    // the centre, 0. readJoystick tests only the sign, so without it a stick resting at 3 would
    // hold JOYRIGHT down.
    deadZone.dwData = 1000;
    device->SetProperty(DIPROP_DEADZONE, &deadZone.diph);
    record->device = device;
    record->inUse = 1;
    joystickCount++;
    return DIENUM_CONTINUE;
}

}  // namespace

RwBool _gwDIInputStart(void *window) {
    HWND hwnd = (HWND)window;
    // The devices stay until the process ends; a later start replaces them.
    if (joysticks[0].inUse) joysticks[0].device->Release();
    // Cleared before anything below can fail, so that joystickDevice never hands out the released
    // device.
    joysticks[0] = {};
    joystickCount = 0;
    if (keyboard != nullptr) keyboard->Release();
    keyboard = nullptr;
    if (directInput != nullptr) directInput->Release();
    directInput = nullptr;
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(hwnd, GWLP_HINSTANCE);
    if (FAILED(DirectInputCreateEx(instance, 0x0700, IID_IDirectInput7A, (void **)&directInput,
                                   nullptr))) {
        return FALSE;
    }
    if (FAILED(directInput->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7A,
                                           (void **)&keyboard, nullptr)) ||
        FAILED(keyboard->SetDataFormat(&c_dfDIKeyboard)) ||
        FAILED(keyboard->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        // Without a usable keyboard the program runs without input.
        if (keyboard != nullptr) keyboard->Release();
        keyboard = nullptr;
        return FALSE;
    }
    // Set before the enumeration, since addJoystick passes this window to SetCooperativeLevel.
    // Finding no joystick still counts as a successful start.
    inputWindow = hwnd;
    directInput->EnumDevices(DIDEVTYPE_JOYSTICK, addJoystick, nullptr, DIEDFL_ATTACHEDONLY);
    return TRUE;
}

RwBool _gwDIKeyboardExists(void) { return keyboard != nullptr; }

// Acquiring a keyboard that is already acquired gives S_FALSE, which SUCCEEDED accepts.
RwBool _gwDIKeyboardAcquire(void) { return SUCCEEDED(keyboard->Acquire()) ? TRUE : FALSE; }

void _gwDIKeyboardUnacquire(void) { keyboard->Unacquire(); }

// The caller provides 256 bytes, one for each key code, with bit 0x80 set while the key is down.
// FALSE makes GWUSRIReadDevices try to acquire the keyboard.
RwBool _gwDIKeyboardRead(RwUInt8 *state) {
    keyboard->Poll();
    return SUCCEEDED(keyboard->GetDeviceState(256, state)) ? TRUE : FALSE;
}

RwBool _gwDIJoystickExists(void) { return joystickDevice() != nullptr; }

RwBool _gwDIJoystickAcquire(void) {
    return SUCCEEDED(joystickDevice()->Acquire()) ? TRUE : FALSE;
}

void _gwDIJoystickUnacquire(void) { joystickDevice()->Unacquire(); }

void _gwDIJoystickRead(GWJoystickState *state) {
    LPDIRECTINPUTDEVICE7A device = joystickDevice();
    device->Poll();
    if (device->GetDeviceState(sizeof joystickState, &joystickState) == DIERR_INPUTLOST) {
        // Acquired again so that a later read can succeed; this call does not repeat the reading.
        device->Acquire();
    }
    state->x = joystickState.lX;
    state->y = joystickState.lY;
    std::memcpy(state->buttons, joystickState.rgbButtons, sizeof state->buttons);
}
