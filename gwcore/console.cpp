// The debug console: a grid of character cells printed to like a terminal,
// with scrolling, pinned texts, a status line, line input with a history
// and word completion, drawn with the character set.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gw2d.h"

// Stores each console as a grid of characters in which a zero cell is empty and not drawn. Text
// passes one character at a time through putChar, which handles control characters, wraps at the
// row's end and scrolls at the bottom. Typed keys take the same path in GWConInputKey, which adds
// the history and hands back finished lines. The print functions and GWConDraw work on one shared
// shell console and do nothing until GWConCreate has made it. Texts printed at a fixed place are
// remembered as pins, which scrolling moves down a row beforehand so that they seem to stand
// still.
RwInt32 GWConReady = 0;
// Holds back GWConDraw only; GWConDrawCall does not look at it.
RwInt32 GWConDrawEnabled = 1;

namespace {

// A pinned text: its first cell and its length in characters.
struct ConsolePin {
    RwInt32 column;
    RwInt32 row;
    RwInt32 length;
};

GWConsole *shellConsole = nullptr;
ConsolePin pins[GWCONMAXPINS];
// Entries below this count are in use; GWConDestroy forgets them by setting it to 0.
RwInt32 pinCount = 0;

// Largest grid a console takes, so that its size stays an allocation.
const RwInt32 maxCells = 1 << 22;

// Rows lie end to end with no terminator between them: with 80 columns, column 5 of row 2 is
// character 165. The place is not checked, so callers must keep it in the grid.
RwChar *cell(GWConsole *con, RwInt32 column, RwInt32 row) {
    return con->grid + (size_t)row * (size_t)con->columns + (size_t)column;
}

bool inGrid(const GWConsole *con, RwInt32 column, RwInt32 row) {
    return column >= 0 && column < con->columns && row >= 0 && row < con->rows;
}

// Every pinned text one row down, so that the scroll that follows leaves
// it where it was on the screen. A text on the last row has nowhere to go.
void movePinsDown(GWConsole *con) {
    for (RwInt32 i = 0; i < pinCount; i++) {
        const ConsolePin &pin = pins[i];
        if (!inGrid(con, pin.column, pin.row) || pin.row + 1 >= con->rows) continue;
        RwInt32 count = pin.length;
        // The recorded length may run past the end of the row, and only the part on the first row
        // is moved. With 80 columns, a text of 20 characters at column 70 counts as 10.
        if (count > con->columns - pin.column) count = con->columns - pin.column;
        if (count <= 0) continue;
        std::memcpy(cell(con, pin.column, pin.row + 1), cell(con, pin.column, pin.row),
                    (size_t)count);
        // Without this the scroll would leave a second copy one row above the text.
        std::memset(cell(con, pin.column, pin.row), 0, (size_t)count);
    }
}

// Scrolls the top `n` rows up by one, emptying row n - 1.
void scrollTop(GWConsole *con, RwInt32 n) {
    // Callers pass the full row count to scroll everything, or one less to hold the last row
    // still, as GWConPrintStatus does.
    if (n > con->rows) n = con->rows;
    if (n <= 0) return;
    movePinsDown(con);
    if (n > 1) {
        // Source and destination overlap by all but one row, hence memmove. With n at 1 there is
        // nothing to shift and the row is only emptied.
        std::memmove(cell(con, 0, 0), cell(con, 0, 1), (size_t)(n - 1) * (size_t)con->columns);
    }
    std::memset(cell(con, 0, n - 1), 0, (size_t)con->columns);
}

// The row down by one, scrolling while it lies below the grid.
void nextRow(GWConsole *con) {
    con->cursorColumn = 0;
    con->cursorRow++;
    while (con->cursorRow >= con->rows && con->rows > 0) {
        scrollTop(con, con->rows);
        con->cursorRow--;
    }
}

// Brings a cursor that was set outside the grid back into it.
void settleCursor(GWConsole *con) {
    if (con->cursorColumn < 0) con->cursorColumn = 0;
    if (con->cursorRow < 0) con->cursorRow = 0;
    // The wrap comes before the scroll loop, because wrapping on the last row itself calls for a
    // scroll. A row set far below scrolls once for each row of excess: with 25 rows, row 27 takes
    // three scrolls to come back to 24.
    if (con->cursorColumn >= con->columns) {
        con->cursorRow++;
        con->cursorColumn = 0;
    }
    while (con->cursorRow >= con->rows && con->rows > 0) {
        scrollTop(con, con->rows);
        con->cursorRow--;
    }
}

// The text of the cursor row up to the cursor, as a string in `text`
// (columns + 1 characters).
void rowText(GWConsole *con, RwChar *text) {
    // Stops at the first empty cell, so text beyond a gap is left out even when it lies before the
    // cursor.
    RwInt32 length = 0;
    const RwChar *row = cell(con, 0, con->cursorRow);
    while (length < con->cursorColumn && row[length] != '\0') length++;
    std::memcpy(text, row, (size_t)length);
    text[length] = '\0';
}

// Replaces the word before the cursor with the first entry of the word list that starts with it,
// so the order of the list decides between several matches. With no match the cursor stays put.
// For "load ma" the word starts at 5, and the entry "map" leaves the cursor at column 8.
void completeWord(GWConsole *con) {
    if (con->cursorColumn < con->columns) *cell(con, con->cursorColumn, con->cursorRow) = '\0';
    rowText(con, con->line);
    const RwChar *text = con->line;
    RwInt32 length = (RwInt32)std::strlen(text);
    const RwChar *blank = std::strrchr(text, ' ');
    RwInt32 start;
    if (blank != nullptr) {
        // A blank right before the cursor gives an empty word, which matches the first entry of
        // the list.
        start = (RwInt32)(blank - text) + 1;
    } else if (length == con->cursorColumn) {
        start = 0;
    } else {
        // Without a blank, the text must run unbroken from column 0 to the cursor to count as a
        // word.
        return;
    }
    const RwChar *word = text + start;
    size_t wordLength = std::strlen(word);
    for (const RwChar *const *entry = con->words; *entry != nullptr; entry++) {
        if (std::strncmp(*entry, word, wordLength) != 0) continue;
        // The word and what follows it are replaced; the row keeps a cell
        // free for the cursor.
        RwInt32 room = con->columns - 1 - start;
        RwInt32 fill = (RwInt32)std::strlen(*entry);
        if (fill > room) fill = room > 0 ? room : 0;
        RwChar *row = cell(con, 0, con->cursorRow);
        std::memset(row + start, 0, (size_t)(con->columns - start));
        std::memcpy(row + start, *entry, (size_t)fill);
        con->cursorColumn = start + fill;
        return;
    }
}

void tab(GWConsole *con) {
    // With a word list set, a tab completes instead of moving, in printed text as well as typed;
    // at column 0 it still moves.
    if (con->words != nullptr && con->cursorColumn >= 1) {
        completeWord(con);
        return;
    }
    // On to the next multiple of 8: column 5 goes to 8, and 8 goes to 16. Past the end it returns
    // to the start of the same row.
    con->cursorColumn = (con->cursorColumn / 8 + 1) * 8;
    if (con->cursorColumn >= con->columns) con->cursorColumn = 0;
}

void putChar(GWConsole *con, RwChar c) {
    if (con->columns <= 0 || con->rows <= 0) return;
    // Codes from 128 up turn negative here, match no case and are stored like ordinary characters.
    switch ((RwInt8)c) {
    case 127:
        return;
    case 8:
        settleCursor(con);
        // At column 0 the cursor does not climb to the row above; the first cell is blanked. The
        // erased cell holds a space, not the zero of an empty cell.
        if (con->cursorColumn > 0) con->cursorColumn--;
        *cell(con, con->cursorColumn, con->cursorRow) = ' ';
        return;
    case 9:
        settleCursor(con);
        tab(con);
        return;
    // Either code alone ends the row, so the pair "\r\n" moves down two rows.
    case 10:
    case 13:
        // The cursor has not been settled in this case and may lie outside the grid, where a write
        // would hit other memory.
        if (inGrid(con, con->cursorColumn, con->cursorRow)) {
            *cell(con, con->cursorColumn, con->cursorRow) = '\0';
        }
        nextRow(con);
        return;
    default:
        settleCursor(con);
        *cell(con, con->cursorColumn, con->cursorRow) = c;
        con->cursorColumn++;
        // Wraps at once, not at the next character, so the cursor is back in the grid afterwards.
        // Filling the last cell of the last row therefore scrolls.
        if (con->cursorColumn >= con->columns) nextRow(con);
        return;
    }
}

void putText(GWConsole *con, const RwChar *text) {
    for (; *text != '\0'; text++) putChar(con, *text);
}

// The cell a fraction of the console's size names, or -1 outside it.
RwInt32 cellOf(RwReal fraction, RwInt32 count) {
    RwReal value = (RwReal)count * fraction;
    // With 80 columns, 0.5 gives cell 40, while 1.0 gives 80 and so -1. Written as negated
    // comparisons so that a NaN also ends up outside.
    if (!(value >= 0.0f) || !(value < (RwReal)count)) return -1;
    return (RwInt32)value;
}

// A pin is known by its first cell, so printing again at the same place updates its length and
// takes no new entry. When the list is full the text is still shown, but it scrolls away like any
// other.
void pin(RwInt32 column, RwInt32 row, RwInt32 length) {
    for (RwInt32 i = 0; i < pinCount; i++) {
        if (pins[i].column == column && pins[i].row == row) {
            pins[i].length = length;
            return;
        }
    }
    if (pinCount < GWCONMAXPINS) pins[pinCount++] = {column, row, length};
}

// Formats into `text`, cutting what does not fit; a format the runtime
// refuses leaves the text empty.
void formatText(RwChar *text, size_t size, const RwChar *format, va_list args) {
    if (std::vsnprintf(text, size, format, args) < 0) text[0] = '\0';
}

void drawCells(GWConsole *con) {
    // The grid has no terminators to print whole rows by, so each cell goes out as a string of one
    // character.
    RwChar text[2] = {0, 0};
    for (RwInt32 row = 0; row < con->rows; row++) {
        for (RwInt32 column = 0; column < con->columns; column++) {
            text[0] = *cell(con, column, row);
            if (text[0] == '\0') continue;
            RtCharsetPrint(con->charset, text, column * GWCONCELLWIDTH, row * GWCONCELLHEIGHT);
        }
    }
}

// Answers 1 whether or not anything was drawn. A flag of 0 asks for no drawing.
RwInt32 defaultDraw(GWConsole *con, RwInt32 flag, RwRaster *raster) {
    if (!flag) return 1;
    if (RwRasterPushContext(raster) == nullptr) return 1;
    drawCells(con);
    // Balances the push, so that later drawing goes to the raster that was current before.
    RwRasterPopContext();
    return 1;
}

}  // namespace

// ---- Consoles ---------------------------------------------------------------------

GWConsole *GWConConsoleCreate(RwInt32 columns, RwInt32 rows, GWConDrawFunction draw,
                              RwRaster *raster) {
    // Dividing avoids the overflow that columns * rows could cause: at 100 rows, up to 41943
    // columns pass. Rows are tested first, so the division never meets a zero.
    if (columns <= 0 || rows <= 0 || columns > maxCells / rows) return nullptr;
    size_t cells = (size_t)columns * (size_t)rows;
    // One block holds the structure, the grid and a line buffer of one row plus its terminator. A
    // grid of 80 by 25 adds 2000 + 81 characters.
    size_t size = sizeof(GWConsole) + cells + (size_t)columns + 1;
    GWConsole *con = (GWConsole *)RwMalloc((RwUInt32)size);
    if (con == nullptr) return nullptr;
    // Zeroed memory means an empty grid, the cursor at the top left, no word list and no history.
    std::memset(con, 0, size);
    con->spare[1] = 10;
    con->columns = columns;
    con->rows = rows;
    con->draw = draw != nullptr ? draw : defaultDraw;
    con->raster = raster;
    con->grid = (RwChar *)(con + 1);
    con->line = con->grid + cells;
    const RwRGBA red = {255, 0, 0, 255};
    const RwRGBA clear = {0, 0, 0, 0};
    con->charset = RtCharsetCreate(&red, &clear);
    if (con->charset == nullptr) {
        RwFree(con);
        return nullptr;
    }
    return con;
}

void GWConConsoleDestroy(GWConsole *console) {
    if (console == nullptr) return;
    // The history and the character set are separate allocations reached through the console, so
    // they go before it. The grid and the line buffer go with the block.
    GWConHistoryDestroy(console);
    RtCharsetDestroy(console->charset);
    RwFree(console);
}

void GWConClear(GWConsole *console) {
    if (console == nullptr) return;
    // The history and the list of pins stay as they are.
    std::memset(console->grid, 0, (size_t)console->columns * (size_t)console->rows);
    console->cursorColumn = 0;
    console->cursorRow = 0;
}

void GWConSetColours(GWConsole *console, const RwRGBA *foreground, const RwRGBA *background) {
    if (console == nullptr) return;
    RtCharsetSetColors(console->charset, foreground, background);
}

// Keeps only the pointer, so the list must outlive its use here, and it must end with a null
// entry. Passing null turns completion off.
RwInt32 GWConSetWords(GWConsole *console, const RwChar *const *words) {
    if (console != nullptr) console->words = words;
    return 1;
}

RwBool GWConHistoryCreate(GWConsole *console, RwInt32 lines) {
    if (console == nullptr || lines <= 0 || lines > maxCells / console->columns) return FALSE;
    size_t size = (size_t)lines * (size_t)console->columns;
    RwChar *history = (RwChar *)RwMalloc((RwUInt32)size);
    if (history == nullptr) return FALSE;
    std::memset(history, 0, size);
    // The old history goes only after the new one is allocated, so a failure keeps it. This call
    // also sets both indices back to 0, where the new history starts.
    GWConHistoryDestroy(console);
    console->history = history;
    console->historyLines = lines;
    return TRUE;
}

void GWConHistoryDestroy(GWConsole *console) {
    if (console == nullptr) return;
    if (console->history != nullptr) RwFree(console->history);
    console->history = nullptr;
    console->historyLines = 0;
    console->historyWrite = 0;
    console->historyBrowse = 0;
}

GWConsole *GWConGetSize(GWConsole *console, RwInt32 *width, RwInt32 *height) {
    if (console == nullptr) return nullptr;
    if (width != nullptr) *width = console->columns * GWCONCELLWIDTH;
    if (height != nullptr) *height = console->rows * GWCONCELLHEIGHT;
    return console;
}

RwInt32 GWConDrawCall(GWConsole *console, RwInt32 flag) {
    if (console == nullptr) return 0;
    return console->draw(console, flag, console->raster);
}

void GWConPutChar(GWConsole *console, RwChar c) {
    if (console != nullptr) putChar(console, c);
}

// Feeds one key to the console and returns null until key 13 ends the line. The returned text is
// the console's own line buffer, which a later line or word completion overwrites, so callers must
// copy what they want to keep.
RwChar *GWConInputKey(GWConsole *console, RwUInt8 key) {
    if (console == nullptr) return nullptr;
    settleCursor(console);
    if (console->historyLines > 0 && (key == GWCONKEYUP || key == GWCONKEYDOWN)) {
        RwInt32 lines = console->historyLines;
        RwInt32 index = console->historyBrowse + (key == GWCONKEYUP ? -1 : 1);
        // Browsing wraps round: with 4 lines, up from 0 goes to 3.
        if (index < 0) index = lines - 1;
        if (index >= lines) index = 0;
        const RwChar *line = console->history + (size_t)index * (size_t)console->columns;
        // Empty slots are not recalled, which stops browsing up at the oldest line. The exception
        // is going down onto the write slot, which is kept empty and gives a blank row to type on.
        if (line[0] != '\0' || (key == GWCONKEYDOWN && index == console->historyWrite)) {
            // Copying the full width brings the trailing zeros along, which wipes what stood on
            // the row.
            std::memcpy(cell(console, 0, console->cursorRow), line, (size_t)console->columns);
            RwInt32 length = 0;
            while (length < console->columns && line[length] != '\0') length++;
            console->cursorColumn = length;
            console->historyBrowse = index;
        }
    }
    // The finished line is taken before the line end scrolls it away.
    if (key == 13) rowText(console, console->line);
    // Keys from 128 up are not text and leave no character.
    if (key < 128) putChar(console, (RwChar)key);
    if (key != 13) return nullptr;
    if (console->historyLines > 0 && console->line[0] != '\0') {
        RwInt32 columns = console->columns;
        RwChar *slot = console->history + (size_t)console->historyWrite * (size_t)columns;
        std::memset(slot, 0, (size_t)columns);
        // The line is shorter than a slot because the settled cursor lies inside the row, so a
        // zero remains at the end of the slot.
        std::memcpy(slot, console->line, std::strlen(console->line));
        console->historyWrite = (console->historyWrite + 1) % console->historyLines;
        // Drops the oldest line to keep an empty slot between newest and oldest; a history of 4
        // lines thus recalls 3.
        std::memset(console->history + (size_t)console->historyWrite * (size_t)columns, 0,
                    (size_t)columns);
        // Browsing starts over here, so the next up key brings the line just entered.
        console->historyBrowse = console->historyWrite;
    }
    return console->line;
}

// ---- The shell's console -------------------------------------------------------------

GWConsole *GWConGet(void) { return shellConsole; }

RwBool GWConCreate(void) {
    // The old console goes first, pins included, so after a failure there is no shell console at
    // all.
    GWConDestroy();
    RwRaster *raster = RsCurrentCamera != nullptr ? RwCameraGetRaster(RsCurrentCamera) : nullptr;
    GWConsole *con = GWConConsoleCreate(RsGlobal.width / GWCONCELLWIDTH,
                                        RsGlobal.height / GWCONCELLHEIGHT, nullptr, raster);
    if (con == nullptr) return FALSE;
    const RwRGBA white = {255, 255, 255, 255};
    const RwRGBA clear = {0, 0, 0, 0};
    GWConSetColours(con, &white, &clear);
    con->cursorColumn = 0;
    // Output starts on the bottom row and pushes earlier text upwards.
    con->cursorRow = con->rows - 1;
    shellConsole = con;
    return TRUE;
}

RwBool GWConOpen(void) {
    if (!GWConCreate()) return FALSE;
    // Only this function raises the flag; a console made by GWConCreate alone leaves it at 0.
    GWConReady = 1;
    return TRUE;
}

RwInt32 GWConDestroy(void) {
    if (shellConsole != nullptr) GWConConsoleDestroy(shellConsole);
    shellConsole = nullptr;
    GWConReady = 0;
    pinCount = 0;
    return 1;
}

void GWConPrintf(const RwChar *format, ...) {
    if (shellConsole == nullptr || format == nullptr) return;
    RwChar text[GWCONPRINTSIZE];
    va_list args;
    va_start(args, format);
    formatText(text, sizeof text, format, args);
    va_end(args);
    // Each call starts at the left edge of the cursor's row, so a text without a line end is
    // overwritten by the next one, and a shorter successor leaves the old tail showing.
    shellConsole->cursorColumn = 0;
    putText(shellConsole, text);
}

void GWConPrintAt(RwReal x, RwReal y, const RwChar *format, ...) {
    GWConsole *con = shellConsole;
    if (con == nullptr || format == nullptr) return;
    RwChar text[GWCONPRINTATSIZE];
    va_list args;
    va_start(args, format);
    formatText(text, sizeof text, format, args);
    va_end(args);
    RwInt32 column = cellOf(x, con->columns);
    RwInt32 row = cellOf(y, con->rows);
    // A place outside the grid shows nothing and pins nothing.
    if (column < 0 || row < 0) return;
    // Restored at the end, so that ordinary printing goes on where it was.
    RwInt32 savedColumn = con->cursorColumn;
    RwInt32 savedRow = con->cursorRow;
    con->cursorColumn = column;
    con->cursorRow = row;
    for (const RwChar *c = text; *c != '\0'; c++) {
        if (*c == '\n' || *c == '\r') {
            // Further lines start under the first character of the text, not at the left edge.
            con->cursorColumn = column;
            con->cursorRow++;
            // Without scrolling the rest of the text would fall below the grid.
            if (con->cursorRow >= con->rows) break;
            continue;
        }
        putChar(con, *c);
    }
    pin(column, row, (RwInt32)std::strlen(text));
    con->cursorColumn = savedColumn;
    con->cursorRow = savedRow;
}

// Prints on the row above the bottom one and leaves the bottom row, where typing starts, as it is.
// With fewer than two rows there is no such place.
void GWConPrintStatus(const RwChar *text) {
    GWConsole *con = shellConsole;
    if (con == nullptr || text == nullptr || con->rows < 2) return;
    scrollTop(con, con->rows - 1);
    RwInt32 rows = con->rows;
    RwInt32 savedColumn = con->cursorColumn;
    RwInt32 savedRow = con->cursorRow;
    // With the last row hidden, a wrap or line end in the text scrolls only the rows above it.
    // With 25 rows the text starts on row 23 and row 24 is not touched. The count must be put
    // back, since drawing and clearing rely on it.
    con->rows = rows - 1;
    con->cursorColumn = 0;
    con->cursorRow = rows - 2;
    putText(con, text);
    con->rows = rows;
    con->cursorColumn = savedColumn;
    con->cursorRow = savedRow;
}

void GWConDraw(void) {
    if (!GWConDrawEnabled || shellConsole == nullptr) return;
    // Draws into whatever raster is current, passing by the console's own draw function and
    // raster.
    drawCells(shellConsole);
}
