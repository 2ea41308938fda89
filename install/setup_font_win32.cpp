// Giving a window and its children a new font, scaled to it.
#include <windows.h>

#include "setup_win32.h"

namespace {

// Average character width and line height of font (the system font when
// NULL) on window's display.
void measure(HWND wnd, HFONT font, int32_t *width, int32_t *height) {
    // The device context must get its own object back before it is released, so old is kept and
    // selected again once the metrics are read.
    HDC dc = GetDC(wnd);
    HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    *width = tm.tmAveCharWidth;
    *height = tm.tmHeight + tm.tmExternalLeading;
}

}  // namespace

void SetupApplyFont(HWND wnd, HFONT font) {
    SetupFontScale scale;
    // Both measurements come before any WM_SETFONT, because WM_GETFONT would afterwards return the
    // new font. A window that uses the system font answers NULL, which measure accepts.
    measure(wnd, reinterpret_cast<HFONT>(SendMessageA(wnd, WM_GETFONT, 0, 0)), &scale.widthOld, &scale.heightOld);
    measure(wnd, font, &scale.widthNew, &scale.heightNew);
    RECT r;
    GetWindowRect(wnd, &r);
    HWND parent = (GetWindowLongA(wnd, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(wnd) : nullptr;
    // GetWindowRect gives screen coordinates, but MoveWindow wants a child's position in its
    // parent's client area. For a top-level window parent is null, and the mapping changes
    // nothing.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    int32_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    SetupScaleWindow(scale, &left, &top, &right, &bottom);
    MoveWindow(wnd, left, top, right - left, bottom - top, TRUE);
    SendMessageA(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (HWND child = GetWindow(wnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[16] = "";
        GetClassNameA(child, cls, sizeof cls);
        RECT c;
        // The window rectangle of a combo box leaves out its drop-down list, while MoveWindow
        // takes a height that includes it. Scaling the dropped rectangle keeps the list from
        // collapsing.
        if (lstrcmpiA(cls, "ComboBox") == 0)
            SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&c));
        else
            GetWindowRect(child, &c);
        MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT *>(&c), 2);
        left = c.left, top = c.top, right = c.right, bottom = c.bottom;
        SetupScaleChild(scale, &left, &top, &right, &bottom);
        MoveWindow(child, left, top, right - left, bottom - top, TRUE);
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}
