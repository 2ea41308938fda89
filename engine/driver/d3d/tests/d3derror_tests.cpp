// DirectX results by name, and the report of a failed result.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "d3ddrv.h"
#include "support/d3dresultnames.h"

namespace {

// Each entry of D3DRESULT_NAMES becomes its own name in quotes plus a comma, so the array below
// holds the names in the list's order. The test reads both the array and the driver's table with
// the same index, so the two must stay in step.
#define D3DRESULT(name) #name,
const char *const expectedNames[] = {D3DRESULT_NAMES};
#undef D3DRESULT

TEST(D3DResultNames, EveryResultIsFoundByItsValue) {
    const RwInt32 count = _rwD3DErrorCount();
    // The count is asserted, not merely expected, because the loop uses it to index expectedNames;
    // a larger count would read past the array.
    ASSERT_EQ(count, 149);
    ASSERT_EQ(sizeof expectedNames / sizeof expectedNames[0], 149u);
    std::set<RwInt32> values;
    for (RwInt32 i = 0; i < count; ++i) {
        const RwInt32 value = _rwD3DErrorValue(i);
        // insert() reports false for a value already in the set. Two names sharing a value could
        // not both be found by value.
        EXPECT_TRUE(values.insert(value).second) << "value of " << expectedNames[i] << " repeats";
        // A failed HRESULT has its top bit set, which makes it negative as a signed 32-bit number.
        EXPECT_LT(value, 0) << expectedNames[i] << " is not a failure";
        ASSERT_NE(_rwD3DErrorName(value), nullptr) << expectedNames[i];
        EXPECT_STREQ(_rwD3DErrorName(value), expectedNames[i]);
        ASSERT_NE(_rwD3DErrorDescription(value), nullptr) << expectedNames[i];
        EXPECT_GT(std::string(_rwD3DErrorDescription(value)).size(), 10u) << expectedNames[i];
    }
}

// The debug output hook is a plain function with no context argument, so collect() reaches the
// running test's list through this pointer. It is null outside a test.
std::vector<std::string> *output = nullptr;
void collect(const RwChar *text) { output->push_back(text); }

// The pieces a report writes, in order.
class D3DReport : public ::testing::Test {
protected:
    void SetUp() override {
        output = &pieces_;
        // The old hook is kept so that TearDown can put it back before output is cleared;
        // collect() would otherwise be left writing through a null pointer.
        previous_ = _rwD3DSetDebugOutput(collect);
    }
    void TearDown() override {
        _rwD3DSetDebugOutput(previous_);
        output = nullptr;
    }
    std::vector<std::string> pieces_;
    RwD3DDebugOutputFn previous_ = nullptr;
};

TEST_F(D3DReport, SuccessPrintsNothing) {
    EXPECT_EQ(_rwRePrintErrorDDD3D(0, "d3draster.cpp", 10), 0);
    EXPECT_TRUE(pieces_.empty());
}

TEST_F(D3DReport, KnownResultPrintsPositionNameAndDescription) {
    const RwInt32 surfaceLost = (RwInt32)0x887601C2u;
    EXPECT_EQ(_rwRePrintErrorDDD3D(surfaceLost, "d3draster.cpp", 321), surfaceLost);
    EXPECT_EQ(pieces_, (std::vector<std::string>{"d3draster.cpp(321):", "DDERR_SURFACELOST", ": ",
                                                 _rwD3DErrorDescription(surfaceLost), "\n"}));
}

TEST_F(D3DReport, UnknownResultPrintsPositionAndSaysSo) {
    // A later Direct3D result and a result that is no DirectX one.
    for (RwInt32 result : {(RwInt32)0x8876081Cu, (RwInt32)0x80000001u, 1}) {
        // The pieces pile up across calls, so each round starts from an empty list.
        pieces_.clear();
        EXPECT_EQ(_rwRePrintErrorDDD3D(result, "d3dcamera.cpp", 7), result);
        // The three results give two pieces each, with no name or description. The last one, 1, is
        // not negative and is still reported: being nonzero is enough.
        EXPECT_EQ(pieces_, (std::vector<std::string>{"d3dcamera.cpp(7):", "Unknown error code\n"}));
    }
}

TEST_F(D3DReport, LongPositionIsCutToFit) {
    const std::string path(400, 'p');
    _rwRePrintErrorDDD3D((RwInt32)0x80004005u, path.c_str(), 12);
    ASSERT_FALSE(pieces_.empty());
    // The 400 letters alone exceed the 255 characters kept, so the cut drops the whole "(12):" and
    // leaves nothing but letters.
    EXPECT_EQ(pieces_[0], path.substr(0, 255));
}

}  // namespace
