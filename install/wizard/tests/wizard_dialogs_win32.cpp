// The pages' dialog resources: each page is created as the sheet creates
// it, and its fixed control ids have the right kinds of control.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace {

// Creates each page dialog from the running module's resources under a parent window that is never
// shown, then looks up the expected controls by id and compares their window classes and style
// bits. One table drives the loop. The rich-edit and common-control classes must be registered
// before the first dialog is created, because creation fails when a template names an unknown
// class.
INT_PTR CALLBACK pageProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Windows ignores case in class names and reports them as registered ("Static", "SysListView32"),
// so the name is raised to upper case to match the table.
std::string classOf(HWND w) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    std::string s(name);
    for (char &c : s) c = (char)toupper((unsigned char)c);
    return s;
}

struct Control {
    int id;
    const char *cls;  // upper case
};

TEST(WizardDialogs, EveryPageHasItsControls) {
    // Loading the library registers the "RICHEDIT" class; the handle is not kept, so the class
    // stays available until the process ends.
    ASSERT_NE(LoadLibraryA("RICHED32.DLL"), nullptr);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    HWND parent = CreateWindowExA(0, "STATIC", "pages", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    const struct {
        int dialog;
        std::vector<Control> controls;
    } pages[] = {
        {1000, {}},
        {1001, {{1255, "STATIC"}, {1007, "STATIC"}}},
        {1002, {}},
        {1003, {}},
        {1004, {{1008, "EDIT"}, {1022, "BUTTON"}}},
        {1005, {{1008, "MSCTLS_PROGRESS32"}, {104, "STATIC"}}},
        {1007, {{1004, "BUTTON"}}},
        {1008, {{1008, "EDIT"}, {1022, "BUTTON"}, {1011, "SYSLISTVIEW32"}}},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.dialog);
        HWND page = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(p.dialog), parent, pageProc, 0);
        ASSERT_NE(page, nullptr) << GetLastError();
        std::vector<Control> all = p.controls;
        // These two ids are wanted in every dialog, so the table leaves them out.
        all.push_back({1002, "RICHEDIT"});
        all.push_back({65535, "STATIC"});
        for (const Control &c : all) {
            HWND w = GetDlgItem(page, c.id);
            ASSERT_NE(w, nullptr) << c.id;
            EXPECT_EQ(classOf(w), c.cls) << c.id;
        }
        if (p.dialog == 1007) {
            // Button types are numbers in the low bits, not separate flags: BS_AUTOCHECKBOX is 3
            // and BS_CHECKBOX 2, so the whole masked field is compared.
            EXPECT_EQ(GetWindowLongA(GetDlgItem(page, 1004), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
        }
        if (p.dialog == 1004 || p.dialog == 1008) {
            EXPECT_NE(GetWindowLongA(GetDlgItem(page, 1022), GWL_STYLE) & BS_ICON, 0);
        }
        if (p.dialog == 1008) {
            EXPECT_EQ(GetWindowLongA(GetDlgItem(page, 1011), GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
        }
        // Every page's text is read-only and no tab stop but the licence's,
        // which the keyboard reaches to scroll it; the licence page's
        // heading and body are no tab stops.
        const LONG text = GetWindowLongA(GetDlgItem(page, 1002), GWL_STYLE);
        EXPECT_NE(text & ES_READONLY, 0);
        EXPECT_EQ(text & WS_TABSTOP, p.dialog == 1001 ? WS_TABSTOP : 0);
        EXPECT_EQ(text & ES_WANTRETURN, 0);
        if (p.dialog == 1001) {
            EXPECT_EQ(GetWindowLongA(GetDlgItem(page, 1255), GWL_STYLE) & WS_TABSTOP, 0);
            EXPECT_EQ(GetWindowLongA(GetDlgItem(page, 1007), GWL_STYLE) & WS_TABSTOP, 0);
        }
        DestroyWindow(page);
    }
    DestroyWindow(parent);
}

}  // namespace
