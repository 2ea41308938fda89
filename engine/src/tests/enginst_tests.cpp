// The engine instance: module globals behind the fixed part, reached from
// the current instance at the offsets the modules received.
#include <gtest/gtest.h>

#include <cstdint>

#include "coretest.h"

namespace {

struct SeenOpen {
    void *instance;
    RwInt32 offset;
    RwInt32 size;
};
SeenOpen seen[2];
int opened = 0;

void *recordOpen(void *instance, RwInt32 offset, RwInt32 size) {
    seen[opened++] = {instance, offset, size};
    *RWENGINEGLOBALS(RwInt32, offset) = 1000 + offset;  // the module's own globals
    return instance;
}

class EngineInstanceTest : public kztest::CoreTest {
protected:
    void RegisterModules(kztest::TestEngine &engine) override {
        opened = 0;
        offsets_[0] = engine.RegisterModule(8, 0x7101, recordOpen, nullptr);
        offsets_[1] = engine.RegisterModule(5, 0x7102, recordOpen, nullptr);
    }
    RwInt32 offsets_[2];
};

TEST_F(EngineInstanceTest, ModuleGlobalsFollowTheFixedPartAligned) {
    ASSERT_EQ(opened, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].instance, _rwEngineCurrent);
        EXPECT_EQ(seen[i].offset, offsets_[i]);
        EXPECT_GE(offsets_[i], (RwInt32)sizeof(RwEngineInstance));
        EXPECT_EQ(offsets_[i] % rwALIGNUNIT, 0);
        EXPECT_EQ(*RWENGINEGLOBALS(RwInt32, offsets_[i]), 1000 + offsets_[i]);
    }
    EXPECT_EQ(seen[0].size, 8);
    EXPECT_EQ(seen[1].size, 5);
    EXPECT_GE(offsets_[1], offsets_[0] + 8);
    EXPECT_NE(_rwEngineCurrent, &_rwEngineTemplate);
    EXPECT_EQ(rwGetNumEngineInstances(), 1);
}

// The fixed part travels between the template and the instance: what the
// interfaces opened before the start is there afterwards.
TEST_F(EngineInstanceTest, FixedPartTravelsWithTheInstance) {
    EXPECT_EQ(RWSRCGLOBAL(debugHandler), _rwDebugDefaultHandler);
    EXPECT_NE(RWSRCGLOBAL(memoryInterface).rwmalloc, nullptr);
    EXPECT_EQ(RWSRCGLOBAL(fileInterface).rwfexist, rwfexist);
    EXPECT_EQ(RWSRCGLOBAL(stringInterface).rwstricmp, _rwStrICmp);
    RWSRCGLOBAL(traceOn) = 1;
    engine_.Stop();
    EXPECT_EQ(_rwEngineCurrent, &_rwEngineTemplate);
    EXPECT_EQ(RWSRCGLOBAL(traceOn), 1);
    RWSRCGLOBAL(traceOn) = 0;
}

}  // namespace
