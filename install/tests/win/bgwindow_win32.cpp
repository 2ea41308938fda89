/*
 * Takes a draft through build, parse and window creation in that order, leaving the parsed script
 * in the global gSetup.
 */
#include "bgwindow_win32.h"

#include <cstdio>
#include <vector>

#include "setup_win32.h"

HWND showDraftBackground(SetupScriptDraft draft) {
    // The draft came by value, so the caller's copy keeps its own setting.
    draft.set32(768, 1);  // full-screen popup
    std::vector<uint8_t> bytes = SetupBuildScript(draft);
    if (!SetupScriptParse(bytes.data(), bytes.size(), &gSetup.script)) {
        printf("script refused\n");
        return nullptr;
    }
    HWND wnd = SetupCreateBackground(GetModuleHandleA(nullptr));
    if (wnd == nullptr) printf("no background window (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return wnd;
}
