// The debug console the shell creates over the main camera: printing,
// wrapping and scrolling, pinned texts, the status line, line input with
// history and completion, the bounds of its buffers, and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gw2d.h"
#include "gwtest.h"
#include "rwdrvmemrec.h"

namespace {

// Feeds characters, keys and formatted texts to the shell's console and reads the outcome back
// from its grid, cursor and drawn primitives. The grid is one block of cells, row after row, in
// which a zero byte is an empty cell and a space is not. Tests place the cursor by writing its
// fields directly, and Put sends text through GWConPutChar so that control characters act. The
// fixture borrows the console from GWConGet and does not destroy it. The numbers in the tests rest
// on 80 columns, 34 rows and cells of 8 by 14 pixels.
class ConsoleTest : public gwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        con_ = GWConGet();
        ASSERT_NE(con_, nullptr);
    }
    // Row `r` up to its last non-empty cell, empty cells as '.'.
    std::string Row(RwInt32 r) const {
        // The length is passed because a row is not a terminated string and may hold zero bytes.
        // Row 17 of 80 columns starts at cell 1360.
        std::string text(con_->grid + r * con_->columns, con_->columns);
        // Cuts off empty cells but keeps trailing spaces, which is how tests tell a blanked cell
        // from one never written. A wholly empty row gives npos and so "".
        size_t end = text.find_last_not_of('\0');
        text = end == std::string::npos ? "" : text.substr(0, end + 1);
        for (char &c : text) {
            if (c == '\0') c = '.';
        }
        return text;
    }
    void Put(const std::string &text) {
        for (char c : text) GWConPutChar(con_, c);
    }
    RwInt32 Last() const { return con_->rows - 1; }

    GWConsole *con_ = nullptr;
};

// 80 cells of 8 pixels make 640 and 34 cells of 14 make 476. The cursor starts on the last row, so
// fresh output scrolls upward from the bottom.
TEST_F(ConsoleTest, ShellConsoleFitsTheWindow) {
    EXPECT_EQ(GWConReady, 1);
    EXPECT_EQ(con_->columns, 80);
    EXPECT_EQ(con_->rows, 34);
    EXPECT_EQ(con_->cursorColumn, 0);
    EXPECT_EQ(con_->cursorRow, 33);
    EXPECT_EQ(con_->raster, RwCameraGetRaster(GWMainCamera));
    RwInt32 width = 0, height = 0;
    EXPECT_EQ(GWConGetSize(con_, &width, &height), con_);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 476);
}

// A wrap happens as the 80th character is written, not when the 81st arrives: 80 c's on the last
// row already scroll it up and leave the cursor at column 0. The row scrolled off the top is lost,
// which is why the "b" of row 1 ends up in row 0.
TEST_F(ConsoleTest, WrapsAndScrolls) {
    GWConClear(con_);
    Put(std::string(80, 'a') + "b");
    EXPECT_EQ(Row(0), std::string(80, 'a'));
    EXPECT_EQ(Row(1), "b");
    EXPECT_EQ(con_->cursorColumn, 1);
    EXPECT_EQ(con_->cursorRow, 1);
    // On the last row a line end scrolls everything up by one.
    con_->cursorRow = Last();
    con_->cursorColumn = 0;
    Put("last\n");
    EXPECT_EQ(Row(Last() - 1), "last");
    EXPECT_EQ(Row(Last()), "");
    EXPECT_EQ(Row(0), "b");
    EXPECT_EQ(con_->cursorRow, Last());
    // So does a wrap at the end of the last row.
    Put(std::string(80, 'c'));
    EXPECT_EQ(Row(Last() - 1), std::string(80, 'c'));
    EXPECT_EQ(Row(Last() - 2), "last");
    EXPECT_EQ(con_->cursorColumn, 0);
}

// "xyz" leaves the cursor at column 3, but the formatted text starts at column 0 and writes over
// it.
TEST_F(ConsoleTest, PrintfStartsAtColumnZeroOfTheCursorRow) {
    Put("xyz");
    GWConPrintf("%s=%d\n", "speed", 42);
    EXPECT_EQ(Row(Last() - 1), "speed=42");
    EXPECT_EQ(con_->cursorColumn, 0);
}

// A tab goes to the next multiple of 8, so 3 gives 8 and 71 gives 72. From 72 on that would be 80,
// past the row, and the column goes back to 0 on the same row. Delete does not move the cursor.
TEST_F(ConsoleTest, ControlCharacters) {
    GWConClear(con_);
    const struct {
        const char *name;
        RwInt32 column;
        char c;
        RwInt32 columnAfter;
    } cases[] = {
        {"tab from 3", 3, '\t', 8},    {"tab from 0", 0, '\t', 8},
        {"tab from 8", 8, '\t', 16},   {"tab from 71", 71, '\t', 72},
        {"tab from 78", 78, '\t', 0},  {"tab from 72", 72, '\t', 0},
        {"delete", 5, 127, 5},         {"backspace", 5, '\b', 4},
        {"backspace at 0", 0, '\b', 0},
    };
    for (const auto &c : cases) {
        con_->cursorRow = 2;
        con_->cursorColumn = c.column;
        GWConPutChar(con_, c.c);
        EXPECT_EQ(con_->cursorColumn, c.columnAfter) << c.name;
        EXPECT_EQ(con_->cursorRow, 2) << c.name;
    }
    GWConClear(con_);
    con_->cursorRow = 1;
    Put("ab\b");
    // Backspace writes a space over the cell it goes back to, so the row is still two cells long.
    EXPECT_EQ(Row(1), "a ");
    con_->cursorColumn = 0;
    Put("\b");
    // At column 0 it cannot go back, yet it still blanks the cell under the cursor.
    EXPECT_EQ(Row(1), "  ");
    EXPECT_EQ(con_->cursorColumn, 0);
    // A line end empties the cell it leaves.
    con_->cursorColumn = 1;
    Put("\r");
    EXPECT_EQ(Row(1), " ");
    EXPECT_EQ(con_->cursorRow, 2);
}

// The fractions are of the grid: 0.5 of 80 is column 40 and 0.5 of 34 is row 17. Fifty lines
// scroll by, enough to carry row 17 off the top, yet the pin stays and leaves no copy in the row
// above. The cursor does not take part in pinning.
TEST_F(ConsoleTest, PinnedTextKeepsItsPlaceWhileOutputScrolls) {
    GWConPrintAt(0.5f, 0.5f, "pin %d", 7);
    EXPECT_EQ(Row(17), std::string(40, '.') + "pin 7");
    EXPECT_EQ(con_->cursorRow, Last());
    EXPECT_EQ(con_->cursorColumn, 0);
    for (int i = 0; i < 50; i++) GWConPrintf("line %d\n", i);
    EXPECT_EQ(Row(17).substr(40), "pin 7");
    EXPECT_EQ(Row(Last() - 1), "line 49");
    EXPECT_EQ(Row(16).find("pin"), std::string::npos);
    // Pinning at the same place again replaces the record's length.
    GWConPrintAt(0.5f, 0.5f, "longer pin");
    GWConPrintf("more\n");
    EXPECT_EQ(Row(17).substr(40), "longer pin");
}

// Column 20 is 0.25 of 80, and the line end returns there instead of to 0. For the second text
// 0.99 of 34 gives 33, the last row: "y" and "z" are dropped rather than scrolling, so row 0 keeps
// its "ab".
TEST_F(ConsoleTest, PinnedLineEndGoesBackToThePinnedColumn) {
    GWConClear(con_);
    con_->cursorRow = Last();
    GWConPrintAt(0.25f, 0.0f, "ab\ncd");
    EXPECT_EQ(Row(0), std::string(20, '.') + "ab");
    EXPECT_EQ(Row(1), std::string(20, '.') + "cd");
    // On the last row the rest of the text has no row to go to.
    GWConPrintAt(0.0f, 0.99f, "x\ny\nz");
    EXPECT_EQ(Row(Last()), "x");
    EXPECT_EQ(Row(0), std::string(20, '.') + "ab");
}

// The last row and the cursor on it are left alone, so a half-typed line survives. The 85
// characters split into 80 and 5, and the row count must be 34 again afterwards.
TEST_F(ConsoleTest, StatusLinePrintsAboveTheLastRow) {
    GWConClear(con_);
    con_->cursorRow = Last();
    Put("typing");
    GWConPrintStatus("status");
    EXPECT_EQ(Row(Last() - 1), "status");
    EXPECT_EQ(Row(Last()), "typing");
    EXPECT_EQ(con_->cursorRow, Last());
    EXPECT_EQ(con_->cursorColumn, 6);
    EXPECT_EQ(con_->rows, 34);
    GWConPrintStatus("next");
    EXPECT_EQ(Row(Last() - 2), "status");
    EXPECT_EQ(Row(Last() - 1), "next");
    // A status longer than a row wraps by scrolling only the rows above.
    GWConPrintStatus(std::string(85, 's').c_str());
    EXPECT_EQ(Row(Last() - 2), std::string(80, 's'));
    EXPECT_EQ(Row(Last() - 1), "sssss");
    EXPECT_EQ(Row(Last()), "typing");
}

// A key answers null until code 13 ends the line and hands it back. After "ab" and "cde" the write
// slot is 2; going up from it shows slot 1, then slot 0.
TEST_F(ConsoleTest, LineInputWithHistory) {
    ASSERT_TRUE(GWConHistoryCreate(con_, 4));
    EXPECT_EQ(GWConInputKey(con_, 'a'), nullptr);
    EXPECT_EQ(GWConInputKey(con_, 'b'), nullptr);
    RwChar *line = GWConInputKey(con_, 13);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "ab");
    for (char c : std::string("cde")) GWConInputKey(con_, (RwUInt8)c);
    EXPECT_STREQ(GWConInputKey(con_, 13), "cde");
    EXPECT_STREQ(GWConInputKey(con_, 13), "");  // an empty line is not kept
    EXPECT_EQ(con_->historyWrite, 2);

    EXPECT_EQ(GWConInputKey(con_, GWCONKEYUP), nullptr);
    EXPECT_EQ(Row(Last()), "cde");
    EXPECT_EQ(con_->cursorColumn, 3);
    GWConInputKey(con_, GWCONKEYUP);
    EXPECT_EQ(Row(Last()), "ab");
    GWConInputKey(con_, GWCONKEYUP);  // the empty slots are passed over
    EXPECT_EQ(Row(Last()), "ab");
    GWConInputKey(con_, GWCONKEYDOWN);
    EXPECT_EQ(Row(Last()), "cde");
    GWConInputKey(con_, GWCONKEYDOWN);  // the write slot: an empty line
    EXPECT_EQ(Row(Last()), "");
    EXPECT_EQ(con_->cursorColumn, 0);
    GWConInputKey(con_, GWCONKEYUP);
    // A recalled line can be edited like a typed one: "cde" and "x" are returned together.
    GWConInputKey(con_, 'x');
    EXPECT_STREQ(GWConInputKey(con_, 13), "cdex");
    GWConHistoryDestroy(con_);
    EXPECT_EQ(con_->historyLines, 0);
    // Without a history the arrows do nothing.
    GWConInputKey(con_, GWCONKEYUP);
    EXPECT_EQ(Row(Last()), "");
}

// The part completed is the word before the cursor, here "cou" after the space. Both "court" and
// "courtside" fit, and the earlier one in the list wins. Without a match the tab changes neither
// the text nor the cursor.
TEST_F(ConsoleTest, TabCompletesFromTheWordList) {
    static const RwChar *const words[] = {"camera", "court", "courtside", nullptr};
    EXPECT_EQ(GWConSetWords(con_, words), 1);
    GWConClear(con_);
    Put("set cou\t");
    EXPECT_EQ(Row(0), "set court");
    EXPECT_EQ(con_->cursorColumn, 9);
    GWConClear(con_);
    Put("ca\t");
    EXPECT_EQ(Row(0), "camera");
    GWConClear(con_);
    Put("zz\t");
    EXPECT_EQ(Row(0), "zz");
    EXPECT_EQ(con_->cursorColumn, 2);
    // At column 0 tab still moves on.
    GWConClear(con_);
    Put("\t");
    EXPECT_EQ(con_->cursorColumn, 8);
    GWConSetWords(con_, nullptr);
}

TEST_F(ConsoleTest, LongTextsManyPinsAndEdgesStayInside) {
    // Every write outside the grid, the buffers or the pin table shows
    // under the address sanitizer.
    const std::string big(2000, 'w');
    GWConPrintf("%s", big.c_str());
    // The formatted text is cut to 1023 characters: twelve full rows of 80 and 63 left over. A
    // pinned text is cut to 127, which is one row and 47.
    EXPECT_EQ(Row(Last()), std::string(1023 % 80, 'w'));
    GWConPrintAt(0.0f, 0.0f, "%s", big.c_str());
    EXPECT_EQ(Row(1), std::string(127 - 80, 'w'));
    // Ten columns by twenty rows give 200 different places, so no pin replaces an earlier one of
    // this loop.
    for (int i = 0; i < 200; i++) {
        GWConPrintAt((RwReal)(i % 10) / 10.0f, (RwReal)(i / 10) / 34.0f, "p%d", i);
    }
    // A place must be at least 0 and below 1, as 1.0 would already be column 80 or row 34. The
    // -0.01 matters because cutting it to an integer would give cell 0, and NAN because
    // comparisons with it are false.
    for (RwReal edge : {1.0f, 1.5f, -0.01f, -1.0f, 1e30f, -1e30f, NAN, INFINITY}) {
        GWConsole before = *con_;
        const std::string grid(con_->grid, 80 * 34);
        GWConPrintAt(edge, 0.5f, "edge\nedge");
        GWConPrintAt(0.5f, edge, "edge\nedge");
        EXPECT_EQ(std::string(con_->grid, 80 * 34), grid) << edge;
        EXPECT_EQ(con_->cursorRow, before.cursorRow);
    }
    for (int i = 0; i < 100; i++) GWConPrintf("scroll %d\n", i);
    GWConPrintStatus(big.c_str());
    EXPECT_EQ(con_->rows, 34);
    EXPECT_EQ(con_->cursorRow, Last());
}

// Column times 8 and row times 14 give the corner: column 78 on row 5 is at 624, 70. Empty cells
// make no primitive, so three characters make three.
TEST_F(ConsoleTest, DrawPrintsEveryNonEmptyCellAtItsPixel) {
    GWConClear(con_);
    con_->cursorRow = 2;
    Put("Hi");
    con_->cursorRow = 5;
    con_->cursorColumn = 78;
    Put("Z");
    ASSERT_NE(RwCameraBeginUpdate(RsCurrentCamera), nullptr);
    // Emptied after the camera update has begun, so that the count covers the console's drawing
    // alone.
    _rwMemDriverClearPrimitives();
    GWConDraw();
    const struct {
        RwReal x, y;
    } cells[] = {{0, 28}, {8, 28}, {624, 70}};
    ASSERT_EQ(_rwMemDriverGetPrimitiveCount(), 3);
    for (int i = 0; i < 3; i++) {
        const RwMemDriverPrimitiveData *d = _rwMemDriverGetPrimitiveData(i);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->numVertices, 4);
        EXPECT_EQ(d->vertices2D[0].x, cells[i].x) << i;
        EXPECT_EQ(d->vertices2D[0].y, cells[i].y) << i;
        EXPECT_EQ(d->vertices2D[2].x, cells[i].x + 8) << i;
        EXPECT_EQ(d->vertices2D[2].y, cells[i].y + 14) << i;
        EXPECT_EQ(d->renderStates[rwRENDERSTATETEXTURERASTER], con_->charset) << i;
    }
    // Disabled drawing draws nothing.
    _rwMemDriverClearPrimitives();
    GWConDrawEnabled = 0;
    GWConDraw();
    // The switch is global and must be on again for the calls and tests that follow.
    GWConDrawEnabled = 1;
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 0);
    // The default draw function of a console draws through its raster.
    EXPECT_EQ(GWConDrawCall(con_, 0), 1);
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 0);
    EXPECT_EQ(GWConDrawCall(con_, 1), 1);
    EXPECT_EQ(_rwMemDriverGetPrimitiveCount(), 3);
    RwCameraEndUpdate(RsCurrentCamera);
}

// Sizes of zero or less are refused, and so is 65536 by 65536, whose product of 2^32 would wrap to
// 0 in 32 bits.
TEST_F(ConsoleTest, ConsolesOfTheirOwn) {
    EXPECT_EQ(GWConConsoleCreate(0, 5, nullptr, nullptr), nullptr);
    EXPECT_EQ(GWConConsoleCreate(5, -1, nullptr, nullptr), nullptr);
    EXPECT_EQ(GWConConsoleCreate(1 << 16, 1 << 16, nullptr, nullptr), nullptr);
    GWConsole *small = GWConConsoleCreate(3, 2, nullptr, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->spare[0], 0);
    EXPECT_EQ(small->spare[1], 10);
    EXPECT_FALSE(GWConHistoryCreate(small, 0));
    for (char c : std::string("abcdefgh")) GWConPutChar(small, c);
    // With three columns and two rows "abc" scrolls off, "def" moves up and "gh" leaves one empty
    // cell. The explicit length of 6 keeps that zero byte in the comparison.
    EXPECT_EQ(std::string(small->grid, 6), std::string("def" "gh\0", 6));
    EXPECT_EQ(small->cursorRow, 1);
    EXPECT_EQ(small->cursorColumn, 2);
    GWConConsoleDestroy(small);
    // The shell's console goes with the overlay's shutdown.
    GW2DShutdown();
    // From here on `con_` points to a console that is gone and must not be used. The calls below
    // run with no console at all, and GWConDestroy still answers 1.
    EXPECT_EQ(GWConGet(), nullptr);
    EXPECT_EQ(GWConReady, 0);
    GWConPrintf("nothing");
    GWConPrintAt(0.5f, 0.5f, "nothing");
    GWConPrintStatus("nothing");
    GWConDraw();
    EXPECT_EQ(GWConDestroy(), 1);
}

}  // namespace
