// The error record, the code texts and the error path of engine operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coretest.h"

namespace {

using kztest::CoreTest;
using kztest::DebugCapture;

// Checks how an error gets from the code that raises it to the record and to the debug output. The
// record holds one error: RwErrorSet stores nothing while it is full, and RwErrorGet empties it,
// so a test takes one error before it expects the next. The text builders format a code with its
// arguments, and the RWERROR macros join both, storing the code and sending the text out as a
// message.
class ErrorTest : public CoreTest {};

TEST_F(ErrorTest, FirstErrorWinsAndGetClearsIt) {
    RwError first = {0x405, E_RW_NOFRAMEBUFFER};
    RwError second = {0x406, E_RW_INVRASTERSIZE};
    EXPECT_EQ(RwErrorSet(&first), &first);
    RwErrorSet(&second);

    RwError got = TakeError();
    EXPECT_EQ(got.pluginID, 0x405);
    EXPECT_EQ(got.errorCode, E_RW_NOFRAMEBUFFER);

    got = TakeError();
    EXPECT_EQ(got.pluginID, 0);
    // An empty record is not code 0 but the value with only the top bit set, the same E_RW_NOERROR
    // that the other tests expect.
    EXPECT_EQ(got.errorCode, (RwInt32)0x80000000);
}

TEST_F(ErrorTest, CommonCodesAreStoredWithPluginIdZero) {
    struct Case {
        RwInt32 pluginID;
        RwInt32 code;
        RwInt32 storedID;
    };
    // Common codes drop the caller's id, so E_RW_NULLP raised by 5 is stored under 0, while
    // E_RW_FREELISTFREED keeps the 5.
    const Case cases[] = {
        {5, E_RW_NULLP, 0},
        {0x40F, E_RW_BADVERSION, 0},
        {5, E_RW_FREELISTFREED, 5},
        {rwID_COREPLUGIN, E_RW_SYSTEMREQUEST, rwID_COREPLUGIN},
    };
    for (const Case &c : cases) {
        RwError error = {c.pluginID, c.code};
        RwErrorSet(&error);
        // Taking the error in each pass empties the record; otherwise the first case would win
        // over the ones that follow.
        RwError got = TakeError();
        EXPECT_EQ(got.pluginID, c.storedID) << c.code;
        EXPECT_EQ(got.errorCode, c.code);
    }
}

TEST_F(ErrorTest, GetAcceptsNullAndStillClears) {
    RwError error = {7, E_RW_RASTERRECT};
    RwErrorSet(&error);
    EXPECT_EQ(RwErrorGet(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
}

TEST_F(ErrorTest, CodeTextsCarryNameAndFormattedText) {
    EXPECT_STREQ(_rwErrorCommonText(E_RW_NOMEM, 340),
                 "E_RW_NOMEM : Unable to allocate 340 bytes of memory");
    EXPECT_STREQ(_rwErrorCommonText(E_RW_NOERROR), "E_RW_NOERROR : No Error");
    EXPECT_STREQ(_rwErrorCommonText(E_RW_BADVERSION),
                 "E_RW_BADVERSION : The binary file format version is incompatible with this "
                 "library");
    EXPECT_STREQ(_rwErrorCoreText(E_RW_SYSTEMREQUEST, 0x10),
                 "E_RW_SYSTEMREQUEST : A system request call has failed, request code : 0x10");
    EXPECT_STREQ(_rwErrorCoreText(E_RW_READTEXMASK, "grass", "grassm"),
                 "E_RW_READTEXMASK : Unable to read Texture grass / Mask grassm");
    EXPECT_STREQ(_rwErrorCoreText(E_RW_P2_INVALIDPRIMTYPE),
                 "E_RW_P2_INVALIDPRIMTYPE : Unknown primitive type");
}

TEST_F(ErrorTest, UnknownCodesGiveATextInsteadOfReadingPastTheTables) {
    EXPECT_STREQ(_rwErrorCoreText(38), "Unknown error code 0x26");
    // The code is printed as unsigned 32-bit hex, so -3 shows as 0xfffffffd.
    EXPECT_STREQ(_rwErrorCoreText(-3), "Unknown error code 0xfffffffd");
    EXPECT_STREQ(_rwErrorCommonText((RwInt32)0x80000015), "Unknown error code 0x80000015");
}

// A name read from a file can be longer than the text buffers: the result is
// cut at the buffer's end instead of running past it.
TEST_F(ErrorTest, LongArgumentsAreCutToTheBuffer) {
    std::string name(2000, 'x');
    const RwChar *text = _rwErrorCommonText(E_RW_BADOPEN, name.c_str());
    // One byte of the buffer is kept for the terminating zero.
    EXPECT_EQ(std::strlen(text), (size_t)rwDEBUGBUFFERSIZE - 1);
    // rfind from position 0 can only match at the start, which makes it a prefix test.
    EXPECT_EQ(std::string(text).rfind("E_RW_BADOPEN : Error opening the file xxx", 0), 0u);

    const RwChar *formatted = _rwDebugFormat("%s", name.c_str());
    EXPECT_EQ(std::strlen(formatted), (size_t)rwDEBUGBUFFERSIZE - 1);
}

// Every builder may be handed a builder's result, its own included.
TEST_F(ErrorTest, BuilderResultsCanBeArgumentsOfBuilders) {
    const RwChar *inner = _rwDebugFormat("Texture %s", "court");
    EXPECT_STREQ(_rwErrorCommonText(E_RW_BADPARAM, inner),
                 "E_RW_BADPARAM : Invalid Parameter passed. Texture court");

    const RwChar *own = _rwErrorCommonText(E_RW_BADOPEN, "a.dff");
    // The argument may lie in the builder's own result storage, so the new text must not overwrite
    // it before it has been read.
    EXPECT_STREQ(_rwErrorCommonText(E_RW_BADPARAM, own),
                 "E_RW_BADPARAM : Invalid Parameter passed. E_RW_BADOPEN : Error opening the "
                 "file a.dff");

    const RwChar *formatted = _rwDebugFormat("[%s]", "x");
    EXPECT_STREQ(_rwDebugFormat("%s%s", formatted, formatted), "[x][x]");
}

void failingOperation() { RWERROR(E_RW_NOMEM, 340); }

TEST_F(ErrorTest, ErrorPathRecordsAndReports) {
    DebugCapture capture;
    failingOperation();
    // Guards the access to element 0 on the next line.
    ASSERT_EQ(capture.Messages().size(), 1u);
    const kztest::CapturedMessage &m = capture.Messages()[0];
    EXPECT_EQ(m.type, rwDEBUGERROR);
    EXPECT_NE(m.text.find("): ERROR: failingOperation: E_RW_NOMEM : Unable to allocate 340 bytes "
                          "of memory"),
              std::string::npos)
        << m.text;
    // The file name and the rest are looked for apart because the line number between them changes
    // with edits.
    EXPECT_EQ(m.text.rfind("error_tests.cpp(", 0), 0u) << m.text;

    RwError got = TakeError();
    EXPECT_EQ(got.pluginID, 0);
    EXPECT_EQ(got.errorCode, E_RW_NOMEM);

    RWERRORID(0x405, E_RW_NOFRAMEBUFFER);
    got = TakeError();
    EXPECT_EQ(got.pluginID, 0x405);
    EXPECT_EQ(got.errorCode, E_RW_NOFRAMEBUFFER);
}

// Outside the window in which the error module is open nothing is recorded,
// but the ERROR message still goes out.
TEST(ErrorModuleClosed, RecordsNothingButStillReports) {
    ASSERT_TRUE(kztest::CoreInit());
    {
        DebugCapture capture;
        RWERROR(E_RW_NULLP);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "E_RW_NULLP : NULL pointer passed"));
        // Odd start values show that RwErrorGet writes both fields even with the module closed.
        RwError got = {1, 2};
        RwErrorGet(&got);
        EXPECT_EQ(got.pluginID, 0);
        EXPECT_EQ(got.errorCode, E_RW_NOERROR);
    }
    kztest::CoreShutdown();
}

}  // namespace
