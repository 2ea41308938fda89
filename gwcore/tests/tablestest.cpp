#include "tablestest.h"

#include "scenetest.h"
#include "worldstreamtest.h"

namespace gwtest {

void TablesTest::SetUp() {
    folder_ = new TempFolder();
    HeadlessTest::SetUp();
}

void TablesTest::TearDown() {
    HeadlessTest::TearDown();
    delete folder_;
    folder_ = nullptr;
}

void TablesTest::Write(const std::string &name, const std::string &bytes) const {
    folder_->Write(name, bytes);
}

void TablesTest::WriteModelFile(const std::string &name) const {
    RpClump *clump = kztest::MakeModel(nullptr);
    ASSERT_NE(clump, nullptr);
    std::string bytes = kztest::WriteClump(clump);
    RpClumpDestroy(clump);
    ASSERT_FALSE(bytes.empty());
    Write(name, bytes);
}

void TablesTest::WriteWorldFile(const std::string &name) const {
    RpWorld *world = kztest::MakeRowWorld(2, 2);
    ASSERT_NE(world, nullptr);
    std::string bytes = kztest::WriteWorld(world);
    RpWorldDestroy(world);
    ASSERT_FALSE(bytes.empty());
    Write(name, bytes);
}

}  // namespace gwtest
