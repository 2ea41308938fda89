// Render pipelines: creation with the driver's stages, the order of the
// stages, and the stack of current pipelines with its context functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enginetest.h"
#include "rwpipeline.h"

namespace {

using kztest::EngineTest;

// Builds render pipelines from stub stages and compares the order in which the stubs ran. The
// stubs are plain functions without access to the fixture, so they report through file-level
// pointers that SetUp aims at the fixture's members and TearDown clears. A test makes a pipeline,
// pushes it, executes an object and reads the log. Pushes and pops can also be routed through
// counting context functions that accept or refuse on demand, which shows what a refusal does to
// the stack.
std::vector<std::string> *stageLog = nullptr;
// Used for its address: the later stages recognise the instance stage's result by this pointer.
int stageData = 0;

// Hands on a pointer that differs from the object, so the transform stage can prove it received
// the instance data and not the object itself.
void *logInstance(void *object) {
    stageLog->push_back("instance");
    return object == nullptr ? nullptr : &stageData;
}
void logTransform(void *data) { stageLog->push_back(data == &stageData ? "transform" : "?"); }
void logPreLight(void *) { stageLog->push_back("prelight"); }
// Logs nothing. It is there so that the light stage can compare the function it was given with
// this one.
void logApplyLight(void *) {}
// The apply-light function arrives as an argument; a wrong one is logged as "light?" and breaks
// the comparison of the whole log.
void logLight(void *, RwPipeApplyLightFn applyLight) {
    stageLog->push_back(applyLight == logApplyLight ? "light" : "light?");
}
void logPostLight(void *) { stageLog->push_back("postlight"); }
void logRender(void *) { stageLog->push_back("render"); }

// Context functions that count their calls and accept as told.
struct ContextLog {
    // Counts requests, refused ones included, so it can run ahead of the stack depth.
    int pushes = 0;
    int pops = 0;
    bool acceptPush = true;
    bool acceptPop = true;
};
ContextLog *contextLog = nullptr;

RwBool countPush(RwRenderPipeline *) {
    contextLog->pushes++;
    return contextLog->acceptPush;
}
RwBool countPop(void) {
    contextLog->pops++;
    return contextLog->acceptPop;
}

class PipelineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        stageLog = &log_;
        contextLog = &contexts_;
    }
    void TearDown() override {
        // Empties the stack before the pipelines on it are destroyed. A refused pop also returns
        // null and would end this loop early, so a test that sets acceptPop to false has to set it
        // back.
        while (RwRenderPipelinePopContext() != nullptr) {
        }
        for (RwRenderPipeline *p : pipelines_) RwRenderPipelineDestroy(p);
        EngineTest::TearDown();
        // Cleared last, because the pops above may still call countPop, which writes through
        // contextLog.
        stageLog = nullptr;
        contextLog = nullptr;
    }
    // Remembers the pipeline for TearDown. A refused creation is passed on as null and not
    // recorded.
    RwRenderPipeline *Make() {
        RwRenderPipeline *p = RwRenderPipelineCreate();
        if (p != nullptr) pipelines_.push_back(p);
        return p;
    }
    // Replaces the polygon pipe's context functions with the counting ones.
    void CountContexts() { rwRenderPipeSetContextFns(countPush, countPop); }
    // Reads the depth from the pipe module's block in the engine globals, so it needs an open
    // engine.
    static RwInt32 Depth() {
        return RWENGINEGLOBALS(rwPipeGlobals, RwEngineGetPluginOffset(rwID_PIPEMODULE))->pipeDepth;
    }
    std::vector<std::string> log_;
    ContextLog contexts_;
    std::vector<RwRenderPipeline *> pipelines_;
};

TEST_F(PipelineTest, NewPipelineDrawsNothing) {
    RwRenderPipeline *pipeline = Make();
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->fpInstance, _rwPipeNULLInstance);
    EXPECT_EQ(pipeline->fpRender, _rwPipeNULLPipeStage);
    // The instance stage is still the null one, so this transform must not be reached, yet
    // execution returns the object as a success.
    pipeline->fpTransform = logTransform;  // would show if anything ran
    int object = 0;
    ASSERT_EQ(RwRenderPipelinePushContext(pipeline), pipeline);
    EXPECT_EQ(RwRenderPipelineExecute(&object), &object);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(RwRenderPipelinePopContext(), pipeline);
}

TEST_F(PipelineTest, StagesRunInOrderWithTheInstanceData) {
    RwRenderPipeline *pipeline = Make();
    *pipeline = RwRenderPipeline{logInstance, logTransform, logPreLight, logApplyLight,
                                 logLight,    logPostLight, logRender};
    int object = 0;
    ASSERT_EQ(RwRenderPipelinePushContext(pipeline), pipeline);
    EXPECT_EQ(RwRenderPipelineExecute(&object), &object);
    // Seven functions give six entries: the apply-light function is no stage of its own but is
    // handed to the light stage.
    EXPECT_EQ(log_, (std::vector<std::string>{"instance", "transform", "prelight", "light",
                                              "postlight", "render"}));
    // Executing leaves the pipeline on the stack; it takes a pop to remove it.
    EXPECT_EQ(rwRenderPipelineGetCurrent(), pipeline);
    EXPECT_EQ(RwRenderPipelinePopContext(), pipeline);
    EXPECT_EQ(rwRenderPipelineGetCurrent(), nullptr);
}

TEST_F(PipelineTest, TenPipelinesFitAndTheTopOneRuns) {
    // Installed before the first push, so that the count below covers the whole stack.
    CountContexts();
    RwRenderPipeline *bottom = Make();
    RwRenderPipeline *top = Make();
    *top = RwRenderPipeline{logInstance, logTransform, logPreLight, logApplyLight,
                            logLight,    logPostLight, logRender};
    // The same pipeline may lie on the stack several times. Nine quiet entries leave one place for
    // the logging pipeline on top.
    for (int i = 0; i < rwMAXPIPECONTEXT - 1; i++) {
        ASSERT_EQ(RwRenderPipelinePushContext(bottom), bottom);
    }
    ASSERT_EQ(RwRenderPipelinePushContext(top), top);
    EXPECT_EQ(Depth(), rwMAXPIPECONTEXT);
    // An eleventh is refused before the polygon pipe is asked.
    EXPECT_EQ(RwRenderPipelinePushContext(bottom), nullptr);
    EXPECT_EQ(contexts_.pushes, rwMAXPIPECONTEXT);
    EXPECT_EQ(Depth(), rwMAXPIPECONTEXT);
    // The tenth entry is current and runs.
    int object = 0;
    EXPECT_EQ(RwRenderPipelineExecute(&object), &object);
    EXPECT_EQ(log_.size(), 6u);
    EXPECT_EQ(RwRenderPipelinePopContext(), top);
    // Drops the first run's six entries, so that anything found afterwards comes from the pipeline
    // below.
    log_.clear();
    EXPECT_EQ(RwRenderPipelineExecute(&object), &object);
    EXPECT_TRUE(log_.empty());  // the ninth is the quiet one
}

TEST_F(PipelineTest, RefusedContextsLeaveTheStackAsItWas) {
    CountContexts();
    RwRenderPipeline *first = Make();
    RwRenderPipeline *second = Make();
    ASSERT_EQ(RwRenderPipelinePushContext(first), first);
    contexts_.acceptPush = false;
    EXPECT_EQ(RwRenderPipelinePushContext(second), nullptr);
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(rwRenderPipelineGetCurrent(), first);
    contexts_.acceptPop = false;
    // Null here means refused, not empty: the depth stays 1 and the entry can be popped once the
    // function accepts again.
    EXPECT_EQ(RwRenderPipelinePopContext(), nullptr);
    EXPECT_EQ(Depth(), 1);
    contexts_.acceptPop = true;
    EXPECT_EQ(RwRenderPipelinePopContext(), first);
    EXPECT_EQ(RwRenderPipelinePopContext(), nullptr);
    EXPECT_EQ(contexts_.pops, 2);  // the empty stack asks nobody
}

TEST_F(PipelineTest, ExecuteNeedsAPipelineAndAnObject) {
    int object = 0;
    // An empty stack is answered with null but raises no error, unlike a null object or a null
    // pipeline.
    EXPECT_EQ(RwRenderPipelineExecute(&object), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    RwRenderPipeline *pipeline = Make();
    ASSERT_EQ(RwRenderPipelinePushContext(pipeline), pipeline);
    EXPECT_EQ(RwRenderPipelineExecute(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_EQ(RwRenderPipelinePushContext(nullptr), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(RwRenderPipelineDestroy(nullptr));
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
}

TEST_F(PipelineTest, DriverRefusingItsStagesRefusesThePipeline) {
    kztest::DriverLog log;
    // The mask holds one bit for each request number, so this refuses just the request for the
    // pipeline's stages.
    _rwMemDriverFailRequests(1u << rwDEVICESYSTEMINITPIPELINE);
    EXPECT_EQ(Make(), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_SYSTEMREQUEST);
    _rwMemDriverFailRequests(0);
    // The same call succeeds once the driver accepts, so the refusal has not spoiled later
    // creations.
    EXPECT_NE(Make(), nullptr);
}

}  // namespace
