// Window texts and class names as the test helpers log them, read so that
// windows of another process answer too.
#pragma once

#include <windows.h>

#include <string>

// UTF-8 of `w`, with tabs and line ends turned into blanks: they would break
// a log line's fields.
inline std::string utf8(const std::wstring &w) {
    if (w.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
    for (char &c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// Read with WM_GETTEXT so that controls of another process answer too.
inline std::wstring windowText(HWND hwnd) {
    const LRESULT n = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return std::wstring();
    std::wstring text((size_t)n + 1, L'\0');
    const LRESULT got = SendMessageW(hwnd, WM_GETTEXT, (WPARAM)(n + 1), (LPARAM)&text[0]);
    text.resize(got > 0 ? (size_t)got : 0);
    return text;
}

inline std::wstring className(HWND hwnd) {
    wchar_t name[256];
    const int n = GetClassNameW(hwnd, name, 256);
    return std::wstring(name, n > 0 ? (size_t)n : 0);
}
