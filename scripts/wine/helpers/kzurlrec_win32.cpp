// The scenario harness's address recorder: registered as the prefix's http
// handler (HKCR http\shell\open\command = "kzurlrec.exe" "%1"), it appends
// the address it is handed, as one line, to "urls.txt" beside itself.
// Standing in for a browser, it sees exactly what the shell passes on.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name, with one pair of
// surrounding quotes taken off.
std::wstring addressOf(const wchar_t *line) {
    const wchar_t *p = line;
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    std::wstring rest = p;
    while (!rest.empty() && (rest.back() == L' ' || rest.back() == L'\t')) rest.pop_back();
    if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    std::wstring logPath(path, n);
    logPath = logPath.substr(0, logPath.find_last_of(L'\\') + 1) + L"urls.txt";

    const std::wstring address = addressOf(GetCommandLineW()) + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, address.c_str(), (int)address.size(), nullptr, 0, nullptr, nullptr);
    std::string text((size_t)bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, address.c_str(), (int)address.size(), &text[0], bytes, nullptr, nullptr);

    HANDLE f = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const BOOL ok = WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(f);
    return ok && written == text.size() ? 0 : 1;
}
