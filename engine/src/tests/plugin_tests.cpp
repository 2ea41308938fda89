// Plugin registries: offsets, sizes, callbacks and guards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "coretest.h"

namespace {

using kztest::DebugCapture;

// Registration happens before any instance is open: these tests run on the
// core alone and open an instance only where they need one.
class PluginTest : public ::testing::Test {
protected:
    // Starts the core without opening an instance, which keeps registration allowed. If this
    // fails, the test body is skipped but TearDown still runs.
    void SetUp() override { ASSERT_TRUE(kztest::CoreInit()); }
    void TearDown() override {
        // The instance has to stop before the core beneath it goes down. This also runs for tests
        // that never started engine_ or have already stopped it.
        engine_.Stop();
        kztest::CoreShutdown();
    }

    // Registries must outlive the registry module's close, which empties
    // every registry that still has entries: the fixture keeps them.
    RwPluginRegistry &NewRegistry(RwInt32 baseSize, RwInt32 maxSize = 0) {
        // A deque does not move its elements when one is added at the end, so references handed
        // out earlier stay valid. With a vector, a second call could leave the first registry's
        // reference dangling.
        registries_.push_back(rwPLUGINREGISTRYINIT(baseSize, maxSize));
        return registries_.back();
    }
    std::deque<RwPluginRegistry> registries_;
    kztest::TestEngine engine_;
    // A second engine for use after engine_ has failed to start. TearDown does not stop it, so the
    // test that starts it must.
    kztest::TestEngine spare_;

    // Base size of the test object: a multiple of the alignment unit.
    const RwInt32 base_ = 4 * rwALIGNUNIT;
};

// One alignment unit, which is also the width of one guard slot in the offsets expected below.
const RwInt32 U = rwALIGNUNIT;

// Each block has one guard slot before it and one after, and its own size is rounded up to whole
// units. From a base of 4 units, the plugin of size 0 gets offset 5U and brings the total to 6U,
// so the next block starts at 7U.
TEST_F(PluginTest, BlocksSitBetweenGuardSlots) {
    RwPluginRegistry &registry = NewRegistry(base_);
    const struct {
        RwInt32 size;
        RwInt32 id;
        RwInt32 offset;   // relative to the size before registering
        RwInt32 growth;
    } cases[] = {
        {0, 1, U, 2 * U},          // size 0 still gets guards
        {5, 2, U, 2 * U + rwAlignUp(5)},
        {2 * U, 3, U, 4 * U},
        {1, 4, U, 3 * U},
    };
    for (const auto &c : cases) {
        // Taken anew for each case, because the cases pile up in one registry and each starts
        // where the last one ended.
        RwInt32 before = registry.totalSize;
        EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, c.size, c.id, nullptr, nullptr, nullptr),
                  before + c.offset)
            << c.id;
        EXPECT_EQ(registry.totalSize, before + c.growth) << c.id;
        EXPECT_EQ(rwPluginRegistryGetPluginOffset(&registry, c.id), before + c.offset);
    }
    // An unknown id gives -1, which cannot be mistaken for an offset since blocks lie behind the
    // base object.
    EXPECT_EQ(rwPluginRegistryGetPluginOffset(&registry, 99), -1);
    // Registering moves totalSize only; baseSize keeps the size of the bare object.
    EXPECT_EQ(registry.baseSize, base_);
}

// Shared by the whole program, so a test sets it to 0 before it counts.
int constructs = 0;
void *countRegistryConstruct(void *object, RwInt32, RwInt32) {
    ++constructs;
    return object;
}

TEST_F(PluginTest, DuplicateIdReturnsTheFirstOffsetAndKeepsItsCallbacks) {
    RwPluginRegistry &registry = NewRegistry(base_);
    RwInt32 first = rwPluginRegistryAddPlugin(&registry, 8, 7, nullptr, nullptr, nullptr);
    RwInt32 size = registry.totalSize;
    // The second caller asks for 64 bytes but gets the block of 8 made for the first. Neither its
    // size nor its constructor takes effect, so a returned offset does not prove that the
    // requested room is there.
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 64, 7, countRegistryConstruct, nullptr, nullptr), first);
    EXPECT_EQ(registry.totalSize, size);
    std::vector<unsigned char> object((size_t)registry.totalSize);
    constructs = 0;
    EXPECT_EQ(rwPluginRegistryInitObject(&registry, object.data()), object.data());
    EXPECT_EQ(constructs, 0);
}

TEST_F(PluginTest, MaxSizeRefusesWithoutChange) {
    RwPluginRegistry &registry = NewRegistry(base_);
    RwInt32 room = base_ + 2 * U + 4 * U;  // exactly one plugin of 4 units
    // The other tests leave maxSize at 0 and register freely, so 0 means no limit.
    registry.maxSize = room;
    // 4U + 1 bytes round up to 5U, and with two guards that makes 7U where 6U are free. The list
    // and the size must both stay untouched.
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 4 * U + 1, 1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(registry.totalSize, base_);
    EXPECT_EQ(registry.firstEntry, nullptr);
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 4 * U, 1, nullptr, nullptr, nullptr), base_ + U);
    EXPECT_EQ(registry.totalSize, room);
    // The registry is now exactly full. Even a plugin of size 0 needs 2U for its guards and is
    // turned away.
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 0, 2, nullptr, nullptr, nullptr), -1);
}

TEST_F(PluginTest, NegativeSizeIsRefused) {
    RwPluginRegistry &registry = NewRegistry(base_);
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, -8, 1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(registry.totalSize, base_);
}

// ---- callback order -----------------------------------------------------

std::vector<std::string> calls;
// The offset whose constructor is to fail. Blocks start behind the base object, so -1 matches none
// of them.
RwInt32 failingOffset = -1;

// Logs a letter and the offset, which is how the log tells the plugins apart, and returns the
// object so that the callbacks report success.
void *record(const char *what, void *object, RwInt32 offset) {
    calls.push_back(std::string(what) + std::to_string(offset));
    return object;
}
// Logs before it decides, so a constructor that fails still shows up in the log.
void *construct(void *object, RwInt32 offset, RwInt32) {
    record("c", object, offset);
    return offset == failingOffset ? nullptr : object;
}
void *destruct(void *object, RwInt32 offset, RwInt32) { return record("d", object, offset); }
void *copy(void *dst, const void *, RwInt32 offset, RwInt32) { return record("k", dst, offset); }

class PluginCallbackTest : public PluginTest {
protected:
    // Registers three plugins that share the same callbacks. The object is sized afterwards,
    // because each registration makes totalSize grow.
    void SetUp() override {
        PluginTest::SetUp();
        registry_ = &NewRegistry(base_);
        for (RwInt32 id = 1; id <= 3; ++id) {
            offsets_[id - 1] = rwPluginRegistryAddPlugin(registry_, 4, id, construct, destruct, copy);
        }
        object_.assign((size_t)registry_->totalSize, 0);
        // The log and the failing offset outlive a test, so each one starts by resetting them.
        calls.clear();
        failingOffset = -1;
    }
    // Builds the log entry expected for a plugin, counted from 0 although the ids start at 1.
    std::string Name(const char *what, int plugin) {
        return what + std::to_string(offsets_[plugin]);
    }
    RwPluginRegistry *registry_ = nullptr;
    RwInt32 offsets_[3];
    std::vector<unsigned char> object_;
};

// Destruction runs in reverse, so a plugin can still rely on those registered before it while it
// is torn down.
TEST_F(PluginCallbackTest, ConstructForwardDestroyBackward) {
    ASSERT_EQ(rwPluginRegistryInitObject(registry_, object_.data()), object_.data());
    EXPECT_TRUE(rwPluginRegistryValidateObject(registry_, object_.data()));
    rwPluginRegistryDeInitObject(registry_, object_.data());
    EXPECT_EQ(calls, (std::vector<std::string>{Name("c", 0), Name("c", 1), Name("c", 2),
                                               Name("d", 2), Name("d", 1), Name("d", 0)}));
}

// The log reads c0, c1, d0. The third plugin is never reached and the failing one gets no
// destructor call, so a constructor that fails has to release what it took by itself.
TEST_F(PluginCallbackTest, FailedConstructorUnwindsOnlyTheEarlierPlugins) {
    failingOffset = offsets_[1];
    EXPECT_EQ(rwPluginRegistryInitObject(registry_, object_.data()), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{Name("c", 0), Name("c", 1), Name("d", 0)}));
}

TEST_F(PluginCallbackTest, CopyRunsInRegistrationOrder) {
    std::vector<unsigned char> other(object_.size(), 0);
    rwPluginRegistryInitObject(registry_, object_.data());
    // The target is constructed too, since the copy checks the guards on both sides and would
    // report an object without them.
    rwPluginRegistryInitObject(registry_, other.data());
    calls.clear();
    DebugCapture capture;
    // Success is reported by returning the registry, not the destination object.
    EXPECT_EQ(rwPluginRegistryCopyObject(registry_, other.data(), object_.data()), registry_);
    EXPECT_EQ(calls, (std::vector<std::string>{Name("k", 0), Name("k", 1), Name("k", 2)}));
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(PluginCallbackTest, BrokenGuardsAreReportedAndTheWorkGoesOn) {
    rwPluginRegistryInitObject(registry_, object_.data());
    // One byte past the second plugin's 4-byte block lands in its trailing guard.
    object_[(size_t)(offsets_[1] + rwAlignUp(4))] ^= 0xFF;
    // The XOR above flips all the bits of one byte, so the guard is broken whatever value it held.
    EXPECT_FALSE(rwPluginRegistryValidateObject(registry_, object_.data()));
    DebugCapture capture;
    calls.clear();
    rwPluginRegistryDeInitObject(registry_, object_.data());
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Object plugin memory is corrupt at destruction"));
    // Damage is reported but does not stop the work: all three destructors still run.
    EXPECT_EQ(calls.size(), 3u);

    // A fresh target with intact guards, so any complaint about the destination would be a false
    // one.
    std::vector<unsigned char> good(object_.size(), 0);
    rwPluginRegistryInitObject(registry_, good.data());
    capture.Clear();
    // The broken guard is still in the source after its destruction. The copy checks before and
    // after its work, so the same byte produces both messages below.
    rwPluginRegistryCopyObject(registry_, good.data(), object_.data());
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE, "Source object plugin memory is corrupt at copy"));
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE,
                                 "Source object plugin memory has become corrupt during copy"));
    EXPECT_FALSE(capture.Contains(rwDEBUGMESSAGE, "Destination"));
}

// The byte before the block is the last one of the leading guard, so this imitates a plugin that
// writes just below its own data.
void *smash(void *object, RwInt32 offset, RwInt32) {
    *((unsigned char *)object + offset - 1) = 0;  // into the leading guard
    return object;
}

TEST_F(PluginTest, ConstructorThatBreaksAGuardIsReported) {
    RwPluginRegistry &registry = NewRegistry(base_);
    rwPluginRegistryAddPlugin(&registry, 4, 1, smash, nullptr, nullptr);
    std::vector<unsigned char> object((size_t)registry.totalSize);
    DebugCapture capture;
    // The object is returned all the same; the damage shows up only in the debug message.
    EXPECT_EQ(rwPluginRegistryInitObject(&registry, object.data()), object.data());
    EXPECT_TRUE(capture.Contains(rwDEBUGMESSAGE,
                                 "Object plugin memory has become corrupt during construction"));
}

// ---- registry module state ------------------------------------------------

TEST_F(PluginTest, RegistrationIsRefusedWhileAnInstanceIsOpen) {
    RwPluginRegistry &registry = NewRegistry(base_);
    // Modules are registered before the start. This one is needed because the test reads the error
    // code back from the library.
    ASSERT_GE(engine_.RegisterErrorModule(), 0);
    ASSERT_TRUE(engine_.Start());
    {
        DebugCapture capture;
        // The refusal holds for any registry while an instance is open, even for this one, which
        // has nothing to do with that instance.
        EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 4, 1, nullptr, nullptr, nullptr), -1);
        EXPECT_TRUE(capture.Contains(rwDEBUGERROR, "Plugin has already been initialised"));
        RwError error;
        RwErrorGet(&error);
        EXPECT_EQ(error.errorCode, E_RW_PLUGININIT);
        EXPECT_EQ(registry.totalSize, base_);
    }
    engine_.Stop();
    // Stopping the instance lifts the refusal, and the earlier attempt has used up no space.
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 4, 1, nullptr, nullptr, nullptr), base_ + U);
}

// A null result tells the registry that the module could not open.
void *failOpen(void *, RwInt32, RwInt32) { return nullptr; }

// Engine modules are plugins of the instance: a module whose open fails
// closes the modules opened before it, once each.
TEST_F(PluginTest, FailedModuleOpenClosesTheOpenedModulesOnce) {
    ASSERT_GE(engine_.RegisterErrorModule(), 0);
    // Registered after the error module, so that module is already open when this one fails and
    // has to be closed again.
    ASSERT_GE(engine_.RegisterModule(4, 0x7001, failOpen, nullptr), 0);
    EXPECT_FALSE(engine_.Start());
    // A failed start must not leave its instance counted, or later registrations would be refused.
    EXPECT_EQ(rwGetNumEngineInstances(), 0);

    ASSERT_GE(spare_.RegisterErrorModule(), 0);
    ASSERT_TRUE(spare_.Start());
    // Storing a code and reading it back works only while the error module's bookkeeping is right,
    // so this reveals a second close during the failed start.
    RwError error = {0, E_RW_NULLP};
    RwErrorSet(&error);
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_NULLP) << "the error module was closed twice";
    // TearDown stops engine_ alone, so this one has to be stopped here.
    spare_.Stop();
}

TEST_F(PluginTest, CloseEmptiesEveryRegistryAndOpenStartsAfresh) {
    RwPluginRegistry &a = NewRegistry(base_);
    RwPluginRegistry &b = NewRegistry(2 * base_);
    for (RwInt32 id = 0; id < 45; ++id) {  // more entries than one block holds
        // Alternates between the registries, giving b the 23 even ids and a the 22 odd ones, so
        // the entries of both are mixed in the shared storage.
        rwPluginRegistryAddPlugin(id % 2 ? &a : &b, 4, id, nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(_rwPluginRegistryClose());
    EXPECT_EQ(a.totalSize, base_);
    EXPECT_EQ(a.firstEntry, nullptr);
    EXPECT_EQ(b.totalSize, 2 * base_);
    EXPECT_EQ(b.lastEntry, nullptr);
    // A closed module refuses even an id that was registered before.
    EXPECT_EQ(rwPluginRegistryAddPlugin(&a, 4, 1, nullptr, nullptr, nullptr), -1);  // closed
    ASSERT_TRUE(_rwPluginRegistryOpen());
    // The block lands directly behind the base object, as it would in a registry that had never
    // been used.
    EXPECT_EQ(rwPluginRegistryAddPlugin(&a, 4, 1, nullptr, nullptr, nullptr), base_ + U);
}

TEST_F(PluginTest, EntryAllocationFailureIsRefused) {
    RwPluginRegistry &registry = NewRegistry(base_);
    kztest::FailingMemoryScope failing(1);
    // The size and the list must change together: a total that grew without an entry would reserve
    // bytes that no plugin owns.
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 4, 1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(registry.totalSize, base_);
    EXPECT_EQ(registry.firstEntry, nullptr);
}

// A plain test without the fixture, so nothing has started the core and the registry module is not
// open.
TEST(PluginModuleClosed, RegistrationNeedsTheModule) {
    static RwPluginRegistry registry = rwPLUGINREGISTRYINIT(16, 0);
    EXPECT_EQ(rwPluginRegistryAddPlugin(&registry, 4, 1, nullptr, nullptr, nullptr), -1);
}

}  // namespace
