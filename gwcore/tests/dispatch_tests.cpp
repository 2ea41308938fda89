// The event dispatcher and the game's handling of every event number.
#include <cstring>
#include <functional>

#include "gwtest.h"
#include "rwdrvmemrec.h"

namespace {

using gwtest::EventLog;

// One row of the event table, used for two runs: gameAnswer is checked against the game's handler
// alone, finalAnswer and effect against the whole dispatch.
struct EventRow {
    // Held as a plain number and cast at the call, so the table can run past 20, as its last row
    // does.
    RwInt32 event;
    RsEventStatus gameAnswer;
    RsEventStatus finalAnswer;
    // The same pointer goes to both runs of the row, so what it points at must outlive them.
    void *param;
    // What the final handling must have done, given the events it sent.
    std::function<void(const EventLog &)> effect;
};

RsKeyStatus keyStatus = {0x1C, 0xAB};
// Two blanks stand between the words, yet the row expects just "first" and "second": a run of
// blanks must not send an empty word.
RwChar twoWords[] = "first  second";

// The log also holds the event that was sent, so a size of 1 means that handling it sent no
// others.
void nothingMore(const EventLog &log) { EXPECT_EQ(log.Events().size(), 1u); }

// Runs `send` in a program started afresh; what it answers, with `log`
// watching.
RsEventStatus sendInFreshProgram(const EventRow &row, bool wholeDispatch,
                                 const std::function<void(const EventLog &)> &check) {
    GWHeadlessConfig config = GWHeadlessDefaultConfig();
    EXPECT_TRUE(GWHeadlessStart(&config, nullptr));
    // Starting the engine again needs it down first.
    if (row.event == rsRWINITIALISE) RsEventHandler(rsRWTERMINATE, nullptr);
    // Declared outside the block because the log must be gone before the program stops, while the
    // answer is returned after that.
    RsEventStatus answer;
    {
        EventLog log;
        answer = wholeDispatch ? RsEventHandler((RsEvent)row.event, row.param)
                               : RsGameEventHandler((RsEvent)row.event, row.param);
        // The check runs before GWHeadlessStop because the effects read live state such as
        // GWMainCamera and RsGlobal. The game-only run passes nullptr, which makes an empty
        // std::function and skips this.
        if (check) check(log);
    }
    GWHeadlessStop();
    return answer;
}

TEST(Dispatcher, EveryEventNumberGetsTheGameAnswerThenTheDefaultHandling) {
    // Where the two answers of a row differ, the default handling took an event the game had left:
    // event 3 goes from N to P. Event 8 keeps its error in both.
    const RsEventStatus P = rsEVENTPROCESSED, N = rsEVENTNOTPROCESSED, E = rsEVENTERROR;
    const EventRow rows[] = {
        {0, P, P, nullptr, nothingMore},
        {1, N, P, twoWords,
         [](const EventLog &log) {
             // The two words and the command line event itself make three. ASSERT leaves the
             // lambda on a wrong size, so the indexing below stays in range.
             ASSERT_EQ(log.Events().size(), 3u);
             EXPECT_EQ(log.Events()[0].text, "first");
             EXPECT_EQ(log.Events()[1].text, "second");
         }},
        {2, N, N, (void *)"file", nothingMore},
        {3, N, P, nullptr,
         [](const EventLog &) {
             const RwChar *line = GWHeadlessGetDebugLine(GWHeadlessDebugLineCount() - 1);
             // Must stop here on null, since strstr below would read through the pointer.
             ASSERT_NE(line, nullptr);
             EXPECT_NE(std::strstr(line, "Debugging Initialised"), nullptr) << line;
         }},
        {4, P, P, nullptr, [](const EventLog &) { EXPECT_EQ(RsGlobal.device1.used, 0); }},
        {5, N, N, nullptr, nothingMore},
        {6, N, N, nullptr, nothingMore},
        {7, N, N, nullptr, nothingMore},
        // The plugins attach only before the engine opens.
        {8, E, E, nullptr, nothingMore},
        {9, N, P, nullptr, nothingMore},
        {10, N, N, nullptr, nothingMore},
        {11, N, N, nullptr, nothingMore},
        {12, P, P, nullptr,
         [](const EventLog &) {
             EXPECT_NE(GWMainCamera, nullptr);
             EXPECT_NE(GWWorld, nullptr);
         }},
        {13, P, P, nullptr,
         [](const EventLog &) {
             EXPECT_EQ(GWMainCamera, nullptr);
             EXPECT_EQ(GWWorld, nullptr);
         }},
        {14, N, P, nullptr, nothingMore},
        {15, P, P, nullptr,
         [](const EventLog &) {
             EXPECT_EQ(RsGlobal.width, 640);
             EXPECT_EQ(RsGlobal.height, 480);
             EXPECT_STREQ(RsGlobal.appName, "Kelzamar - Gandrovia");
         }},
        {16, N, P, nullptr, nothingMore},
        {17, P, P, nullptr,
         [](const EventLog &) { EXPECT_EQ(_rwMemDriverGetCameraLog().framesShown, 1); }},
        {18, P, P, &keyStatus, nothingMore},
        {19, P, P, &keyStatus, nothingMore},
        {20, N, N, nullptr, [](const EventLog &) { EXPECT_EQ(RsGlobal.quit, 1); }},
        {21, N, N, nullptr, [](const EventLog &) { EXPECT_EQ(RsGlobal.quit, 0); }},
    };
    for (const EventRow &row : rows) {
        SCOPED_TRACE("event " + std::to_string(row.event));
        // The game's handler alone comes first, with no effect checked. The second run starts
        // another program, so nothing the first one changed can reach it.
        EXPECT_EQ(sendInFreshProgram(row, false, nullptr), row.gameAnswer);
        EXPECT_EQ(sendInFreshProgram(row, true, row.effect), row.finalAnswer);
    }
}

TEST(Dispatcher, QuitIsSetByTheDispatcherNotByTheGame) {
    RsGlobalInit();
    RsGameEventHandler(rsQUIT, nullptr);
    EXPECT_EQ(RsGlobal.quit, 0);
    EXPECT_EQ(RsEventHandler(rsQUIT, nullptr), rsEVENTNOTPROCESSED);
    EXPECT_EQ(RsGlobal.quit, 1);
    // Puts quit back to 0, so that later tests do not start with the 1 set above.
    RsGlobalInit();
}

TEST(Dispatcher, NumbersAboveTwentyChangeNothing) {
    RsGlobalInit();
    // A value other than zero, so that a handler clearing the globals would show in the comparison
    // too.
    RsGlobal.width = 640;
    RsGlobalType before = RsGlobal;
    // 21 is the first number past the range and 0x7FFFFFFF the largest an RwInt32 holds.
    for (RwInt32 event : {21, 22, 100, 0x7FFFFFFF}) {
        EXPECT_EQ(RsEventHandler((RsEvent)event, nullptr), rsEVENTNOTPROCESSED);
    }
    EXPECT_EQ(std::memcmp(&before, &RsGlobal, sizeof before), 0);
    RsGlobalInit();
}

// ---- Input devices and key messages -------------------------------------------

RsEvent lastKeyEvent;
RsKeyStatus lastKey;
RsEventStatus recordKey(RsEvent event, void *param) {
    lastKeyEvent = event;
    // Copies the key instead of keeping the pointer, so the tests can read it after the call.
    // There is no null check: this handler must only be given key events.
    lastKey = *(RsKeyStatus *)param;
    return rsEVENTPROCESSED;
}

TEST(InputDevices, DevicesZeroAndTwoTakeAHandlerAndDeviceOneRefuses) {
    RsGlobalInit();
    EXPECT_TRUE(RsInputDeviceAttach(0, recordKey));
    EXPECT_TRUE(RsInputDeviceAttach(2, recordKey));
    // Taken after the two good attaches, so the comparison shows that a refused attach leaves both
    // of them as they were.
    RsGlobalType before = RsGlobal;
    EXPECT_FALSE(RsInputDeviceAttach(1, recordKey));
    EXPECT_FALSE(RsInputDeviceAttach(3, recordKey));
    EXPECT_FALSE(RsInputDeviceAttach(-1, recordKey));
    EXPECT_EQ(std::memcmp(&before, &RsGlobal, sizeof before), 0);
    EXPECT_EQ(RsGlobal.keyboard.used, 1);
    EXPECT_EQ(RsGlobal.device2.used, 1);
    RsKeyStatus key = {1, 0x80};
    // The answer is recordKey's own, which shows that the call reached the handler attached to
    // device 2. With none attached the same call answers rsEVENTNOTPROCESSED, as the next test
    // checks.
    EXPECT_EQ(RsInputDevice2EventHandler(rsKEYDOWN, &key), rsEVENTPROCESSED);
    RsGlobalInit();
}

TEST(InputDevices, KeyMessagesWithoutAKeyboardHandlerAreNotProcessed) {
    RsGlobalInit();
    EXPECT_EQ(RsKeyMessage(TRUE, 0x001C0001u), rsEVENTNOTPROCESSED);
    EXPECT_EQ(RsKeyMessage(FALSE, 0xC01C0001u), rsEVENTNOTPROCESSED);
    EXPECT_EQ(RsInputDevice2EventHandler(rsKEYDOWN, &keyStatus), rsEVENTNOTPROCESSED);
}

TEST(InputDevices, KeyMessagesCarryTheScanCodeAndDropRepeats) {
    RsGlobalInit();
    RsInputDeviceAttach(0, recordKey);
    struct {
        RwBool down;
        // Bits 16 to 23 hold the scan code and bit 24 adds 0x80: 0x01480001 gives 0x48 + 0x80 =
        // 0xC8, and 0x01C80001 gives 0xC8 + 0x80 = 0x148. Bit 30 drops a key going down as a
        // repeat, but a release such as 0xC1480001 has it set and still goes through.
        RwUInt32 keyData;
        RsEventStatus answer;
        RsEvent event;
        RwInt32 scanCode;
        RwInt32 keyCode;
    } rows[] = {
        {TRUE, 0x001C0001u, rsEVENTPROCESSED, rsKEYDOWN, 0x1C, 0xAB},   // Return
        {TRUE, 0x011C0001u, rsEVENTPROCESSED, rsKEYDOWN, 0x9C, 0xA6},   // keypad enter
        {TRUE, 0x01480001u, rsEVENTPROCESSED, rsKEYDOWN, 0xC8, 0x93},   // arrow up
        {FALSE, 0xC1480001u, rsEVENTPROCESSED, rsKEYUP, 0xC8, 0x93},    // its release
        {TRUE, 0x00100001u, rsEVENTPROCESSED, rsKEYDOWN, 0x10, 'q'},
        {TRUE, 0x01C80001u, rsEVENTPROCESSED, rsKEYDOWN, 0x148, 0xFF},  // past the table
        {TRUE, 0x40100001u, rsEVENTNOTPROCESSED, rsKEYUP, 0, 0},        // auto-repeat
    };
    for (const auto &row : rows) {
        // Resets the record before each message. The auto-repeat row expects exactly these values
        // back, which proves the handler was not called; the release row also expects rsKEYUP, but
        // its scan code 0xC8 shows that it was.
        lastKeyEvent = rsKEYUP;
        lastKey = {0, 0};
        EXPECT_EQ(RsKeyMessage(row.down, row.keyData), row.answer);
        EXPECT_EQ(lastKeyEvent, row.event);
        EXPECT_EQ(lastKey.scanCode, row.scanCode);
        EXPECT_EQ(lastKey.keyCode, row.keyCode);
    }
    RsGlobalInit();
}

// ---- Command line ----------------------------------------------------------------

std::vector<std::string> wordsSent(const RwChar *commandLine) {
    EventLog log;
    // The command line counts as processed even when it is null, empty or blank, and although each
    // word's own event is answered as not processed.
    EXPECT_EQ(RsCommandLine(commandLine), rsEVENTPROCESSED);
    std::vector<std::string> words;
    for (const gwtest::SeenEvent &seen : log.Events()) {
        // RsCommandLine is called directly here, so the log holds the words alone, without the
        // command line event that the dispatcher test counts.
        EXPECT_EQ(seen.event, rsFILEARGUMENT);
        EXPECT_EQ(seen.answer, rsEVENTNOTPROCESSED);
        words.push_back(seen.text);
    }
    return words;
}

TEST(CommandLine, EachWordIsOneFileArgument) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(wordsSent("court.bsp  player.dff"), (Words{"court.bsp", "player.dff"}));
    EXPECT_EQ(wordsSent("one"), (Words{"one"}));
    EXPECT_EQ(wordsSent(" lead trail "), (Words{"lead", "trail"}));
    EXPECT_EQ(wordsSent("   "), Words{});
    EXPECT_EQ(wordsSent(""), Words{});
    EXPECT_EQ(wordsSent(nullptr), Words{});
}

TEST(CommandLine, ALongWordArrivesWhole) {
    std::string longWord(300, 'w');
    // The different last letter shows a cut or overwritten end, and the words on both sides show
    // that the split carries on correctly around the long one.
    longWord[299] = 'z';
    std::string line = "a " + longWord + " b";
    EXPECT_EQ(wordsSent(line.c_str()), (std::vector<std::string>{"a", longWord, "b"}));
}

// ---- Key tables -------------------------------------------------------------------

TEST(KeyTables, ScanCodesGiveUkCharactersAndSpecialCodes) {
    // Codes without a key give 0xFF, as 0x00 and 0x54 do. Some pairs 0x80 apart share a key, such
    // as 0x47 and 0xC7, while 0x1C and 0x9C stay distinct.
    const struct {
        RwUInt8 scanCode;
        RwUInt32 key;
    } rows[] = {
        {0x02, '1'},  {0x0B, '0'},  {0x0C, '-'},  {0x0D, '='},  {0x10, 'q'},  {0x1B, ']'},
        {0x1E, 'a'},  {0x29, '`'},  {0x2B, '#'},  {0x2C, 'z'},  {0x35, '/'},  {0x39, ' '},
        {0x56, '\\'}, {0x01, 0x80}, {0x3B, 0x81}, {0x44, 0x8A}, {0x57, 0x8B}, {0x58, 0x8C},
        {0x47, 0x8F}, {0xC7, 0x8F}, {0xC8, 0x93}, {0xCD, 0x96}, {0x4C, 0xA7}, {0x9C, 0xA6},
        {0x45, 0xA1}, {0xC5, 0xA1}, {0x1C, 0xAB}, {0x9D, 0xAF}, {0xB8, 0xB1}, {0x00, 0xFF},
        {0x0E, 0xA8}, {0x4E, 0xA5}, {0x4F, 0x9A}, {0x54, 0xFF}, {0xFF, 0xFF}, {0x3C, 0x82},
    };
    for (const auto &row : rows) {
        // The cast makes a failure print the code as a number; an RwUInt8 would come out as a
        // character.
        EXPECT_EQ(RsScanCodeKey(row.scanCode), row.key) << "scan code " << (int)row.scanCode;
    }
}

TEST(KeyTables, DirectInputCodesGiveInputKeys) {
    const struct {
        RwUInt8 code;
        GWUSRIKey key;
    } rows[] = {
        {0xC8, 3},   {0x1C, 44},  {0x54, 0},   {0x01, 17},  {0x52, 98},  {0xFF, 5},
        {0x8D, 100}, {0xDC, 112}, {0xCB, 1},   {0xCD, 2},   {0xD0, 4},   {0x53, 99},
        {0x9C, 101}, {0xD3, 110}, {0xDB, 111}, {0x00, 0},   {0xC9, 106}, {0xFE, 0},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(GWUSRIKeyFromCode(row.code), row.key) << "code " << (int)row.code;
    }
    // Nothing maps to the joystick's keys or to the unused codes.
    for (int code = 0; code < 256; code++) {
        // The loop counts in an int because an RwUInt8 would wrap from 255 to 0 and never end.
        // Across all 256 codes, keys 6 to 16 must not appear; 0, the answer for codes without a
        // key, passes as part of the low range.
        GWUSRIKey key = GWUSRIKeyFromCode((RwUInt8)code);
        EXPECT_TRUE(key <= 5 || (key >= 17 && key <= 112)) << code;
    }
}

}  // namespace
