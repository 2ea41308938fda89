// DirectX results as the platform's headers define them, and a report as
// a debugger sees it.
#include <windows.h>

#include <ddraw.h>
#include <d3d.h>

#include <gtest/gtest.h>

#include <string>

#include "d3ddrv.h"
#include "support/d3dresultnames.h"
#include "debugrun.h"

namespace {

// Checks the driver's error names and its debug report against the platform's own DirectX headers.
// A table expanded from D3DRESULT_NAMES pairs each header value with its spelling, and each value
// is looked up through _rwD3DErrorName. A second test runs DISABLED_Child as a debugged process
// and searches the collected output for the line that the child reports.
struct HeaderResult {
    HRESULT value;
    const char *name;
};

// The macro's argument gives both the value and, stringised, the expected name, so the two cannot
// drift apart.
#define D3DRESULT(name) {name, #name},
const HeaderResult headerResults[] = {D3DRESULT_NAMES};
#undef D3DRESULT

TEST(D3DResultNamesOnWindows, EveryHeaderResultIsFoundByName) {
    ASSERT_EQ(sizeof headerResults / sizeof headerResults[0], 149u);
    for (const HeaderResult &r : headerResults) {
        const RwChar *name = _rwD3DErrorName((RwInt32)r.value);
        ASSERT_NE(name, nullptr) << r.name;
        EXPECT_STREQ(name, r.name);
    }
}

TEST(D3DReportOnWindows, SurfaceLostShowsInTheDebuggerOutput) {
    kztest::DebuggedRun run = kztest::RunTestDebugged("D3DReportOnWindows.DISABLED_Child");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    std::string all;
    // The pieces are joined before the search, so a report split over several debug strings is
    // still found.
    for (const std::string &t : run.output) all += t;
    const std::string expected = std::string("d3dsurface_win32.cpp(77):DDERR_SURFACELOST: ") +
                                 _rwD3DErrorDescription((RwInt32)DDERR_SURFACELOST) + "\n";
    EXPECT_NE(all.find(expected), std::string::npos) << all;
    EXPECT_EQ(all.find("Unknown error code"), std::string::npos) << all;
}

// The child: reports a lost surface and a success.
TEST(D3DReportOnWindows, DISABLED_Child) {
    EXPECT_EQ(_rwRePrintErrorDDD3D((RwInt32)DDERR_SURFACELOST, "d3dsurface_win32.cpp", 77),
              (RwInt32)DDERR_SURFACELOST);
    EXPECT_EQ(_rwRePrintErrorDDD3D(DD_OK, "d3dsurface_win32.cpp", 78), 0);
}

}  // namespace
