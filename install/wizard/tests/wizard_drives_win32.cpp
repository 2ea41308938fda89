// The folder page's drive list on the system's drives and on drives made
// up through the query table, and the folder browser through its seam.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <regex>
#include <string>
#include <vector>

#include "setup_wizard.h"
#include "setup_wizard_win32.h"

namespace {

INT_PTR CALLBACK drivesPageProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Holds one folder dialog for the length of a test. The constructor registers the control classes
// before it creates the dialog, which needs them. It reports no failure itself: list is null when
// the dialog could not be made.
struct DrivePage {
    HWND parent = nullptr, page = nullptr, list = nullptr;
    DrivePage() {
        LoadLibraryA("RICHED32.DLL");
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        parent = CreateWindowExA(0, "STATIC", "drives", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        page = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1008), parent, drivesPageProc, 0);
        list = GetDlgItem(page, 1011);
    }
    ~DrivePage() {
        // The page goes before its parent, since destroying the parent would take the page with it
        // and leave a dead handle here.
        DestroyWindow(page);
        DestroyWindow(parent);
    }
    // Reads both columns of each row in list order, so a comparison with the expected rows checks
    // the order too. Texts longer than 63 characters would be cut.
    std::vector<std::pair<std::string, std::string>> rows() const {
        std::vector<std::pair<std::string, std::string>> out;
        const int n = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char a[64] = "", b[64] = "";
            LVITEMA item = {};
            item.pszText = a;
            item.cchTextMax = sizeof a;
            SendMessageA(list, LVM_GETITEMTEXTA, i, (LPARAM)&item);
            item.iSubItem = 1;
            item.pszText = b;
            item.cchTextMax = sizeof b;
            SendMessageA(list, LVM_GETITEMTEXTA, i, (LPARAM)&item);
            out.push_back({a, b});
        }
        return out;
    }
};

TEST(WizardDriveList, OneRowPerFixedDriveOfTheSystem) {
    DrivePage p;
    ASSERT_NE(p.list, nullptr);
    SetupDriveList(p.list);
    std::vector<std::string> expected;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char root[4] = {letter, ':', '\\', 0};
        const UINT type = GetDriveTypeA(root);
        ULARGE_INTEGER a, b, c;
        // A letter without a drive passes the type test as DRIVE_NO_ROOT_DIR and is dropped by the
        // failing space query.
        if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM && GetDiskFreeSpaceExA(root, &a, &b, &c))
            expected.push_back(std::string(1, letter) + ":");
    }
    ASSERT_FALSE(expected.empty());
    const auto rows = p.rows();
    ASSERT_EQ(rows.size(), expected.size());
    // The first group has one to three digits and no leading zero, so "1,234KB" matches and
    // "1234KB" does not; zero needs its own alternative.
    const std::regex grouped("[1-9][0-9]{0,2}(,[0-9]{3})*KB|0KB");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, expected[i]);
        EXPECT_TRUE(std::regex_match(rows[i].second, grouped)) << rows[i].second;
    }
    const DWORD ex = (DWORD)SendMessageA(p.list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    // MAKELONG(70, 4) is 4 << 16 | 70, the layout SetupComctlVersion returns. The styles below are
    // promised only from 4.70 on.
    ASSERT_GE(SetupComctlVersion(), (DWORD)MAKELONG(70, 4));
    EXPECT_EQ(ex & (LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT),
              (DWORD)(LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT));
    // The first column fills what the second leaves of the control.
    RECT client;
    GetClientRect(p.list, &client);
    const int first = (int)SendMessageA(p.list, LVM_GETCOLUMNWIDTH, 0, 0);
    const int second = (int)SendMessageA(p.list, LVM_GETCOLUMNWIDTH, 1, 0);
    EXPECT_GE(first + second, client.right);
}

// Made-up drives: A removable, C fixed, D CD-ROM, E fixed whose query
// fails, F remote, others absent.
UINT WINAPI fakeType(LPCSTR root) {
    switch (root[0]) {
    case 'A': return DRIVE_REMOVABLE;
    case 'C': case 'E': return DRIVE_FIXED;
    case 'D': return DRIVE_CDROM;
    case 'F': return DRIVE_REMOTE;
    default: return DRIVE_NO_ROOT_DIR;
    }
}
BOOL WINAPI fakeFreeEx(LPCSTR root, PULARGE_INTEGER caller, PULARGE_INTEGER, PULARGE_INTEGER) {
    if (root[0] != 'C' && root[0] != 'F') return FALSE;
    // C has 5 << 40 bytes, which is 5,368,709,120 KB; F's 1023 bytes round down to 0.
    caller->QuadPart = root[0] == 'C' ? 5ull << 40 : 1023;
    return TRUE;
}
// The figures differ from fakeFreeEx's, so the rows show which query was used. For C, 3,000,000 x
// 8 x 4096 is 98,304,000,000 bytes, or 96,000,000 KB.
BOOL WINAPI fakeFree(LPCSTR root, LPDWORD sectors, LPDWORD bytes, LPDWORD freeClusters, LPDWORD total) {
    if (root[0] != 'C' && root[0] != 'F') return FALSE;
    *sectors = 8;
    *bytes = 4096;
    *freeClusters = root[0] == 'C' ? 3000000 : 0xFFFFFFFFu;
    *total = *freeClusters;
    return TRUE;
}

TEST(WizardDriveList, FreeSpaceFromEitherQueryInSixtyFourBits) {
    const struct {
        bool extended;
        std::vector<std::pair<std::string, std::string>> rows;
    } cases[] = {
        {true, {{"C:", "5,368,709,120KB"}, {"F:", "0KB"}}},
        // Without the extended query: clusters x sectors x bytes passes 2^32.
        {false, {{"C:", "96,000,000KB"}, {"F:", "137,438,953,440KB"}}},
    };
    for (const auto &c : cases) {
        // A null freeSpaceEx stands for a system without the extended query, which sends the list
        // to freeSpace.
        SetupDriveQueries q = {fakeType, c.extended ? fakeFreeEx : nullptr, fakeFree};
        SetupDriveQueriesUse(&q);
        DrivePage p;
        SetupDriveList(p.list);
        // Restored within the same pass, because q ends with it.
        SetupDriveQueriesUse(nullptr);
        EXPECT_EQ(p.rows(), c.rows) << c.extended;
    }
}

std::string gTitle;
UINT gFlags = 0;
// Null plays the user who cancels.
const char *gChoice = nullptr;

PIDLIST_ABSOLUTE WINAPI fakeBrowse(LPBROWSEINFOA info) {
    gTitle = info->lpszTitle != nullptr ? info->lpszTitle : "";
    gFlags = info->ulFlags;
    if (gChoice == nullptr) return nullptr;
    // The id list is allocated by the shell, as the real browser's result is, so the caller can
    // release it the same way.
    return ILCreateFromPathA(gChoice);
}

TEST(WizardBrowse, ChosenFolderOrNothing) {
    CoInitialize(nullptr);
    SetupBrowseFolderUse(fakeBrowse);
    gChoice = "C:\\windows";
    // The path comes back from a shell id list, which may spell it in another case, so the
    // comparison ignores case.
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, SetupBrowseFolder(nullptr, "Choose a folder").c_str(),
                             -1, "C:\\windows", -1),
              CSTR_EQUAL);
    EXPECT_EQ(gTitle, "Choose a folder");
    EXPECT_NE(gFlags & BIF_RETURNONLYFSDIRS, 0u);
    gChoice = nullptr;
    EXPECT_EQ(SetupBrowseFolder(nullptr, "again"), "");
    SetupBrowseFolderUse(nullptr);
    CoUninitialize();
}

}  // namespace
