// The world plugin's attach: its ten modules and the extensions.
#include <gtest/gtest.h>

#include "enginetest.h"
#include "rpcollision.h"
#include "rppick.h"
#include "rpworldstream.h"
#include "worldobjtest.h"

namespace kztest {
namespace {

// A module registration that records each call and fails the one whose
// number (from 1) is `failAt`.
struct RegistrationLog {
    int calls = 0;
    // Calls are numbered from 1, so the default 0 matches none and lets every registration
    // succeed.
    int failAt = 0;
    std::vector<RwInt32> ids;
};
// Global because the registration callback is a plain function with no argument to carry a
// context.
RegistrationLog registrations;

// The id is stored before the outcome is decided, so a failing call is listed too. Failure is -1;
// otherwise the offsets are 16, 32, 48 and so on, distinct and not negative.
RwInt32 recordRegistration(RwInt32, RwInt32 pluginID, RwEngineModuleFn, RwEngineModuleFn) {
    registrations.ids.push_back(pluginID);
    return ++registrations.calls == registrations.failAt ? -1 : 16 * registrations.calls;
}

// The expected order for both the registrations and the opening of the modules; a module added to
// the plugin has to be added here at its place.
const std::vector<RwInt32> moduleOrder = {rpMATERIALMODULEID, rpMESHMODULEID,  rpGEOMETRYMODULEID,
                                          rpCLUMPMODULEID,    rpLIGHTMODULEID, rpCOLLISIONMODULEID,
                                          rpPICKMODULEID,     rpSECTORMODULEID, rpWORLDMODULEID,
                                          rpBINWORLDMODULEID};

TEST(WorldPluginAttach, AFailedRegistrationStillTriesAllTen) {
    for (int k = 1; k <= 10; ++k) {
        registrations = RegistrationLog();
        registrations.failAt = k;
        EXPECT_FALSE(_rpWorldPluginAttachWith(recordRegistration)) << k;
        // Comparing the whole list shows that the attach went on after call k failed, and that no
        // module was skipped or registered twice.
        EXPECT_EQ(registrations.ids, moduleOrder) << k;
    }
}

TEST(WorldPluginAttach, AFullStartOpensTheModulesInTableOrder) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    ASSERT_TRUE(RpWorldPluginAttach());
    std::vector<RwInt32> opened;
    {
        // The log lives only in this block, so the ids are copied to `opened`, which is compared
        // after the engine is down.
        ModuleLog log;
        ASSERT_TRUE(engine.Open());
        ASSERT_TRUE(engine.Start());
        for (RwInt32 id : log.opened) {
            // Keeps the ids whose bits 8 to 11 hold 5, which drops the modules outside the world
            // plugin's range.
            if ((id & 0xF00) == 0x500) opened.push_back(id);
        }
        EXPECT_EQ(_rpCollisionGetNumInstances(), 1);
        EXPECT_EQ(_rpPickGetNumInstances(), 1);
        EXPECT_EQ(_rpBinaryWorldGetNumInstances(), 1);
        EXPECT_TRUE(engine.Down());
    }
    std::vector<RwInt32> expected = moduleOrder;
    // This id comes from an extension, not from the ten modules, but it passes the same mask and
    // opens after them.
    expected.push_back(rpWORLDOBJPLUGINID);
    EXPECT_EQ(opened, expected);
    // The counts were 1 while the engine ran; back at 0 they show that the modules were closed
    // again.
    EXPECT_EQ(_rpCollisionGetNumInstances(), 0);
    EXPECT_EQ(_rpBinaryWorldGetNumInstances(), 0);
}

// Plugins can be attached only between the engine's Init and Open. Here Open has already run, so
// the attach must report failure and still leave an engine that shuts down normally.
TEST(WorldPluginAttach, AttachingOnceTheEngineIsOpenFails) {
    MemoryEngine engine;
    ASSERT_TRUE(engine.Init());
    ASSERT_TRUE(engine.Open());
    EXPECT_FALSE(RpWorldPluginAttach());
    EXPECT_TRUE(engine.Down());
}

}  // namespace
}  // namespace kztest
