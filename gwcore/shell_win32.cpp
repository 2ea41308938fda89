// The Windows shell: the application's window and its procedure, the
// device and video-mode dialog, message boxes, the clock and the message
// pump, as the Windows platform table.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>

#include "gw2d.h"
#include "gwcore.h"
#include "gwplatform.h"
#include "gwwin32.h"

namespace {

// Ties Windows to the event dispatcher and supplies the platform table for the library's calls.
// RsInitInstance sends rsINITIALISE, creates the window, starts the engine on it and shows it
// last. From then on winPumpMessages empties the queue into RsWindowProc, which turns messages
// into key, input and file events. The mode dialog hands its choice to winSelectVideoMode through
// dialogChosenMode. RsWindowDestroy ends it all, engine first and window second.
MSG pumpMessage;             // the last message the frame pump read
RwInt32 dialogChosenMode = 0;  // the mode the dialog's list shows chosen

const char *const errorCaption = "Vorthanef(tm) Application Error";

// The client rectangle {0, 0, width, height} widened to the overlapped
// window's outer size.
RECT outerRect(void) {
    RECT rect = {0, 0, RsGlobal.width, RsGlobal.height};
    // Borders and caption go around the drawing area, so left and top come out negative; callers
    // take right - left and bottom - top for the size.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    return rect;
}

RsEventStatus sendKey(RwBool down, LPARAM lParam) {
    // LPARAM is 64 bits wide in a 64-bit program, while the key data fills only the low 32.
    return RsKeyMessage(down, (RwUInt32)(lParam & 0xFFFFFFFF));
}

void dropFiles(HDROP drop) {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    // Tests before it decrements, so the unsigned index cannot wrap within the loop: three files
    // are taken as 2, 1, 0, and none at all ends it at once.
    for (UINT index = count; index-- > 0;) {
        char name[MAX_PATH + 1];
        if (DragQueryFileA(drop, index, name, sizeof name) == 0) continue;
        // The buffer is filled again for the next file, so a handler that keeps the name has to
        // copy it.
        RsEventHandler(rsFILEARGUMENT, name);
    }
    DragFinish(drop);
}

// ---- The Windows platform table --------------------------------------------------

RwUInt32 winTimeNow(void) {
    // Asks for 1 ms resolution during the reading only; each begin needs an end with the same
    // value. The clock wraps after about 49.7 days, so times are best compared by unsigned
    // subtraction.
    timeBeginPeriod(1);
    DWORD now = timeGetTime();
    timeEndPeriod(1);
    return (RwUInt32)now;
}

// Returns FALSE only if the queue was empty on entry. Otherwise it handles messages until none is
// left, including those that arrive meanwhile.
RwBool winPumpMessages(void) {
    if (!PeekMessageA(&pumpMessage, nullptr, 0, 0, PM_REMOVE)) return FALSE;
    do {
        // A WM_QUIT is dropped: the window's destruction already set quit.
        if (pumpMessage.message != WM_QUIT) {
            TranslateMessage(&pumpMessage);
            DispatchMessageA(&pumpMessage);
        }
    } while (PeekMessageA(&pumpMessage, nullptr, 0, 0, PM_REMOVE));
    return TRUE;
}

HINSTANCE applicationInstance(void) {
    HINSTANCE instance = (HINSTANCE)PSGLOBAL(instance);
    // Falls back to the module of the running program while RsInitInstance has not yet stored an
    // instance.
    return instance != nullptr ? instance : GetModuleHandleA(nullptr);
}

RwBool winSelectVideoMode(void *window, RwInt32 *mode) {
    // Blocks until the dialog procedure calls EndDialog, whose value becomes the answer: 1 for OK.
    INT_PTR answer = DialogBoxParamA(applicationInstance(), MAKEINTRESOURCEA(rsVIDEOMODEDIALOG),
                                     (HWND)window, RsVideoModeDialogProc, 0);
    // 0 is the dialog's refusal, -1 a dialog that could not be shown.
    if (answer == -1) RsStartFailure("device and mode dialog could not be shown", (RwUInt32)GetLastError());
    if (answer == 0 || answer == -1) return FALSE;
    *mode = dialogChosenMode;
    return TRUE;
}

void winMessageBox(const RwChar *text, const RwChar *caption, RsMessageKind kind) {
    MessageBoxA(nullptr, text, caption, MB_OK | (kind == rsMESSAGEWARNING ? MB_ICONWARNING : MB_ICONSTOP));
}

void winDebugOutput(const RwChar *text) { OutputDebugStringA(text); }

FILE *winFileOpen(const RwChar *name, const RwChar *mode) { return std::fopen(name, mode); }

RwBool winEngineInitialised(void) { return TRUE; }

void winTimerSet(void *window, RwUInt32 period) { SetTimer((HWND)window, 0, period, nullptr); }

// Filled by position, so the order has to match the members of RsPlatformInterface; two entries of
// the same type would swap without a compile error.
const RsPlatformInterface winPlatform = {
    winTimeNow,          winPumpMessages,          winSelectVideoMode,
    winMessageBox,       winDebugOutput,           winFileOpen,
    winEngineInitialised, winTimerSet,             _gwDIInputStart,
    _gwDIKeyboardExists, _gwDIKeyboardAcquire,     _gwDIKeyboardUnacquire,
    _gwDIKeyboardRead,   _gwDIJoystickExists,      _gwDIJoystickAcquire,
    _gwDIJoystickUnacquire, _gwDIJoystickRead,
};

}  // namespace

const RsPlatformInterface *_rsDefaultPlatform(void) { return &winPlatform; }

INT_PTR CALLBACK RsVideoModeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        static RsVideoModeList list;
        HWND combo = GetDlgItem(dialog, rsVIDEOMODELIST);
        RsVideoModeListBuild(&list);
        for (RwInt32 i = 0; i < list.count; i++) {
            // Each entry carries its mode number as item data, so the choice is read from the
            // entry and not worked out from its position.
            LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)list.entries[i].text);
            SendMessageA(combo, CB_SETITEMDATA, (WPARAM)index, (LPARAM)list.entries[i].mode);
        }
        SendMessageA(combo, CB_SETCURSEL, (WPARAM)list.defaultEntry, 0);
        // Selecting an entry by message sends no CBN_SELCHANGE, so the default's mode is fetched
        // here; otherwise pressing OK at once would return an older value.
        dialogChosenMode = (RwInt32)SendMessageA(combo, CB_GETITEMDATA, (WPARAM)list.defaultEntry, 0);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == rsVIDEOMODELIST) {
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                HWND combo = GetDlgItem(dialog, rsVIDEOMODELIST);
                LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
                dialogChosenMode = (RwInt32)SendMessageA(combo, CB_GETITEMDATA, (WPARAM)selected, 0);
            }
            return TRUE;
        }
        // A high word of 0 is a button click; Enter arrives as IDOK as well.
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    default:
        // No cancel: Escape and the close box leave the dialog open.
        return FALSE;
    }
}

LRESULT CALLBACK RsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        DragAcceptFiles(window, TRUE);
        // WM_CREATE arrives while CreateWindowExA is still running, before PSGLOBAL(window) is
        // stored, so the handle is passed on directly.
        _rsInputStart(window);
        return 0;
    case WM_DESTROY:
        _rsWindowDestroyed();
        // Frees the cursor in case it was confined to an area, since that limit would outlast the
        // window.
        ClipCursor(nullptr);
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        GWUSRISetFocus(wParam != 0);
        return 1;
    case WM_GETMINMAXINFO: {
        MINMAXINFO *info = (MINMAXINFO *)lParam;
        RECT rect = outerRect();
        POINT size = {rect.right - rect.left, rect.bottom - rect.top};
        // Caps the window at the outer size for RsGlobal's width and height, whether maximised or
        // dragged. In full screen the minimum is the same, which fixes the size.
        info->ptMaxSize = size;
        info->ptMaxTrackSize = size;
        if (PSGLOBAL(fullScreen)) info->ptMinTrackSize = size;
        return 0;
    }
    case WM_KEYDOWN:
        sendKey(TRUE, lParam);
        return 0;
    case WM_KEYUP:
        sendKey(FALSE, lParam);
        return 0;
    case WM_DROPFILES:
        dropFiles((HDROP)wParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

RwInt32 RsInitInstance(void *instance, void *prevInstance, RwChar *commandLine, RwInt32 showCmd) {
    if (prevInstance != nullptr) {
        MessageBoxA(nullptr, "A Vorthane(tm) Application is already running...", errorCaption,
                    MB_OK | MB_ICONSTOP);
        return 0;
    }
    // Has to come before outerRect is used, because this event sets the width and height the
    // window is made from.
    if (RsEventHandler(rsINITIALISE, nullptr) == rsEVENTERROR) {
        RsStartFailure("application record", 0);
        return 0;
    }

    WNDCLASSA windowClass = {};
    windowClass.style = CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = RsWindowProc;
    windowClass.hInstance = (HINSTANCE)instance;
    windowClass.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    windowClass.lpszClassName = rsWINDOWCLASS;
    if (RegisterClassA(&windowClass) == 0) {
        RsStartFailure("window class", (RwUInt32)GetLastError());
        return 0;
    }

    RECT rect = outerRect();
    HWND window = CreateWindowExA(0, rsWINDOWCLASS, RsGlobal.appName, WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, (HINSTANCE)instance,
                                  nullptr);
    if (window == nullptr) {
        RsStartFailure("window", (RwUInt32)GetLastError());
        return 0;
    }
    PSGLOBAL(window) = window;
    PSGLOBAL(instance) = instance;

    if (RsEventHandler(rsRWINITIALISE, PSGLOBAL(window)) == rsEVENTERROR) {
        MessageBoxA(nullptr, "rsEVENTERROR == RsEventHandler(rsRWINITIALISE, PSGLOBAL(window)",
                    errorCaption, MB_OK | MB_ICONSTOP);
        // Sends WM_DESTROY before it returns, so quit is set and input is shut down by the time
        // rsTERMINATE goes out.
        DestroyWindow(window);
        RsEventHandler(rsTERMINATE, nullptr);
        return 0;
    }
    if (PSGLOBAL(fullScreen)) {
        // Replaces the whole style, caption and borders included. SWP_FRAMECHANGED makes Windows
        // apply it, while the other flags keep place, size and order.
        SetWindowLongA(window, GWL_STYLE, WS_POPUP);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    // Sent once the scene exists, so a handler of rsFILEARGUMENT can already load into it.
    RsEventHandler(rsCOMMANDLINE, commandLine);
    RwRect clientRect = {0, 0, RsGlobal.width, RsGlobal.height};
    // RsSceneCreate sets the clip planes but no view window; this event gives the camera its first
    // one, 0.7 by 0.525 at 640 by 480.
    RsEventHandler(rsCAMERARESIZE, &clientRect);
    GWConOpen();
    ShowWindow(window, showCmd);
    UpdateWindow(window);
    return 0;
}

RwInt32 RsWindowDestroy(void) {
    // The scene and the engine go while the window they present to is still
    // there. Left to the end of the process, DirectDraw releases the
    // device's objects after the window is gone, and the display can be
    // asked to unmap a window it has already destroyed, ending the program
    // with an X error.
    RsEventHandler(rsRWTERMINATE, nullptr);
    DestroyWindow((HWND)PSGLOBAL(window));
    RsEventHandler(rsTERMINATE, nullptr);
    // The pump's last message is still held here; if that was WM_QUIT, its wParam is the 0 given
    // to PostQuitMessage.
    return (RwInt32)pumpMessage.wParam;
}

RwBool RsWindowSetText(const RwChar *text) {
    return SetWindowTextA((HWND)PSGLOBAL(window), text) ? TRUE : FALSE;
}

RwBool RsAlwaysOnTop(RwBool flag) {
    HWND window = GetForegroundWindow();
    RECT rect;
    if (window == nullptr || !GetWindowRect(window, &rect)) return FALSE;
    HWND order = flag ? HWND_NOTOPMOST : HWND_TOPMOST;
    // Passing the present rectangle back leaves the place and size as they are, so only the
    // stacking order can change.
    return SetWindowPos(window, order, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, 0)
               ? TRUE
               : FALSE;
}
