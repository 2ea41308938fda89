// The unzip engine's message table: every text it shows, logs or hands out.
#include <inttypes.h>
#include <stddef.h>
#include <string.h>

#include "unzip_message.h"

namespace {

// Keeps the engine's texts in one constant array and finds them by id. A lookup walks the rows
// from the top until the id matches or the closing row with id 0 is reached, so that row must stay
// last. Callers that want the whole table go by row position instead, using the count and the id
// at each row. Error codes take the same path after being shifted by 15 into the table's range.
// Nothing is written at run time, so the returned pointers stay valid and need no freeing.
struct MessageRow {
    int id;
    const char *text;
};

// Joined to the label before it by string concatenation, and expects an argument of type
// uintptr_t. The width of 8 counts the 0x prefix: 0x1234 prints as 0x001234, while a null pointer
// prints as 00000000 because # adds no prefix to zero.
#define PTR "%#08" PRIxPTR " \r\n"

// Rows need not be in id order: 132 stands between 73 and 74, so an id can't serve as an array
// index. Ids 16 to 65 belong to error codes 1 to 50, and moving one of them changes what that code
// reports. The conversions in a text must keep their kind and order, since callers pass matching
// arguments.
const MessageRow kMessages[] = {
    {2, "Please insert the first disk of the Multi-Volume set. \nPress OK when ready or Cancel to abort.\n"},
    {3, "Please insert Disk Volume %d.  \nPress OK when ready or Cancel to abort."},
    {4, "Please insert Disk Volume %d of %d. \nPress OK when ready or Cancel to abort."},
    {5, "Volume could not be Wiped or Formatted."},
    {6, "Invalid First Disk; Try again."},
    {7, "Please insert the last disk of the Multi-Volume set. \nPress OK when ready or Cancel to abort."},
    {8, "Target Media is NON-Removable and can not be used for a Multi-Volume operation."},
    {9, "The same disk volume can not be used as both the source and destination"},
    {10, "ZIP File open error!"},
    {11, "ZIP File read error!"},
    {12, "ZIP File write error!"},
    {13, "Tarnix UnZIP Alert"},
    {14, "Tarnix UnZIP Warning"},
    {15, "-"},
    {16, "-"},
    {17, "Unexpected end of zip file"},
    {18, "Zip file structure invalid"},
    {19, "Out of memory"},
    {20, "Out of memory"},
    {21, "-"},
    {22, "-"},
    {23, "-"},
    {24, "File not found"},
    {25, "-"},
    {26, "No files to test, extract, etc."},
    {27, "-"}, {28, "-"}, {29, "-"}, {30, "-"}, {31, "-"}, {32, "-"}, {33, "-"},
    {34, "-"}, {35, "-"}, {36, "-"}, {37, "-"}, {38, "-"}, {39, "-"},
    {40, "Index out of bounds"},
    {41, "Multi-disk archive, not supported"},
    {42, "-"},
    {43, "Error creating output file"},
    {44, "Error opening archive"},
    {45, "-"}, {46, "-"}, {47, "-"}, {48, "-"}, {49, "-"}, {50, "-"}, {51, "-"}, {52, "-"},
    {53, "-"},
    {54, "Bad CRC"},
    {55, "Application cancelled operation"},
    {56, "File skipped, encrypted"},
    {57, "File skipped, unknown compression method"},
    {58, "-"},
    {59, "Bad or missing decryption key"},
    {60, "Busy, can't re-enter now"},
    {61, "Can't extract a Volume ID item"},
    {62, "Command syntax error"},
    {63, "User cancelled this operation"},
    {64, "User skipped this operation"},
    {65, "Disk full"},
    {66, "Tarnix UnZIP Error:"},
    {67, "Tarnix UnZIP Response:"},
    {68, "%s exists, do you want to overwrite it?"},
    {69, "Tarnix UnZIP Request:"},
    {70, "%s is encrypted, and you have not provided the correct code. Go to next item (if any)?"},
    {71, "Item %d of %d"},
    {72, "Extracting: %s"},
    {73, "Testing: %s"},
    {132, "File to Memory: %s"},
    {74, "returnCount: %d"},
    {75, "lpszReturnString:"},
    {76, "--- Tarnix UnZIP Diagnostic Log - %s ---\r\n"},
    {77, "Function: %d \r\n"},
    {78, "lpszZIPFile: " PTR},
    {79, "zInfo: " PTR},
    {80, "lpszFilespec: " PTR},
    {81, "index: %d \r\n"},
    {82, "lpszDestination: " PTR},
    {83, "freshenFlag: %d \r\n"},
    {84, "updateFlag: %d \r\n"},
    {85, "overWriteFlag: %d \r\n"},
    {86, "quietFlag: %d \r\n"},
    {87, "testFlag: %d \r\n"},
    {88, "noDirectoryNamesFlag: %d \r\n"},
    {89, "recurseFlag: %d \r\n"},
    {90, "noDirectoryItemsFlag: %d \r\n"},
    {91, "lpMinorStatus: " PTR},
    {92, "lpMinorUserData: " PTR},
    {93, "lpMajorStatus: " PTR},
    {94, "lpMajorUserData: " PTR},
    {95, "returnCount: %d \r\n"},
    {96, "lpszReturnString: " PTR},
    {97, "decryptFlag: %d \r\n"},
    {98, "lpszDecryptCode: " PTR},
    {99, "lpMessageDisplay: " PTR},
    {100, "lpMessageDisplayData: " PTR},
    {101, "\\TARNIX.LOG"},
    {102, "No valid ZIP file indicated"},
    {103, "Problem reading ZIP file"},
    {104, "ZIP filename or filespec not provided"},
    {105, "ZIP filename or filespec empty"},
    {106, "UNZIP command structure not provided"},
    {107, "No more items found"},
    {108, "Problem opening ZIP file"},
    {109, "Need destination path when updating or freshening"},
    {110, "Destination path not complete"},
    {111, "Destination path must include drive letter"},
    {112, "Error allocating memory from local heap"},
    {113, "ZIP filename not provided"},
    {114, "Can't understand ZIP file, structure problem"},
    {115, "Specified index is out of range"},
    {116, "Re-entry not permitted"},
    {117, "UNZIPCMDSTRUCT Size is incorrect."},
    {118, "Can't freshen and update at the same time"},
    {119, "Decryption key not provided, or too long"},
    {120, "Destination path not provided"},
    {121, "Unknown function requested"},
    {122, "Item list not provided"},
    {123, "Index is too high"},
    {124, "Problem extracting file(s)"},
    {125, "No items match filespec"},
    {126, "You are trying to unzip from this ZIP file on top of itself, which is not permitted. \nSkipping this item..."},
    {127, "wUnzipSubOptions: %#04x \r\n"},
    {128, "%s exists and is Read Only, do you want to overwrite it?"},
    {129, "Double Quotes mismatched."},
    {130, "Index references Long File Name."},
    {131, "Inconsistent UNZIP_FILETOMEM parameters."},
    {133, "lpCallbackStruct: " PTR},
    {134, "lResv2: " PTR},
    {135, "lpszExtProgTitle: " PTR},
    {136, "lpRenameProc: " PTR},
    {137, "lpRenameUserData: " PTR},
    {138, "lpMemBlock: " PTR},
    {139, "lMemBlockSize: %ld \r\n"},
    {140, "lStartingOffset: %ld \r\n"},
    {141, "Error allocating memory from global heap"},
    {142, "Tarnix Rename Request"},
    {143, "\\TUNZLOG.TXT"},
    {144, "--- Tarnix UnZIP Log - %s ---"},
    {145, "%s [Extracted]"},
    {146, "%s [Tested]"},
    {147, "%s [Memory]"},
    {148, "Version: 4.00.04 - %s  %s"},
    {149, "Memory to Memory"},
    {0, ""},
};

#undef PTR

}  // namespace

// Rows whose text is "-" hold no message: they read as empty.
const char *UnzipMessageRaw(int id) {
    // Id 0 marks the end of the table and is never a message, so it is refused here along with
    // negative ids.
    if (id <= 0) return "";
    // If an id appeared twice, the first row would win.
    for (const MessageRow *row = kMessages; row->id != 0; ++row)
        if (row->id == id) return strcmp(row->text, "-") == 0 ? "" : row->text;
    // An unknown id gives an empty string rather than null, so the result can be formatted or
    // copied without a check.
    return "";
}

// The subtraction leaves out the closing row: ids 2 to 149 make 148 messages.
int UnzipMessageCount(void) { return (int)(sizeof kMessages / sizeof kMessages[0]) - 1; }

// Takes a position, not an id: row 0 gives 2, row 72 gives 132 and row 73 gives 74.
int UnzipMessageIdAt(int row) {
    return row >= 0 && row < UnzipMessageCount() ? kMessages[row].id : 0;
}

// Turns an engine code into its text: code 9 becomes id 24, "File not found". Codes whose row
// holds "-", such as 1, give an empty string, and so do negative codes.
const char *UnzipErrorText(int code) {
    // Code 0 would map to id 15, whose row is "-", so success needs its own text.
    if (code == 0) return "success";
    return code > 0 ? UnzipMessageRaw(code + UNZIP_MSG_ERROR_BASE) : "";
}
