// Test helpers of the world plugin: the engine up on the memory driver with
// chosen world modules registered directly; the recording world pipelines
// the test programs link are in rpworldpiperec.h.
//
// Until the world plugin's attach registers its modules itself, a suite
// names the modules it needs (in registration order) by overriding
// Modules(); a later module adds a WorldModule row of its own next to its
// code or its tests and lists it there.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "enginetest.h"
#include "rpworld.h"
#include "rpworldpiperec.h"
#include "streamtest.h"
#include "texturemaker.h"

namespace kztest {

// A texture read callback that makes a texture (8888) for every name but
// "missing", as if only that one had no image file.
RwTexture *ReadAnyTextureButMissing(const RwChar *name, const RwChar *maskName);

// One engine module of the world plugin as RwEngineRegisterPlugin takes it.
struct WorldModule {
    RwInt32 globalsSize;
    RwInt32 pluginID;
    RwEngineModuleFn open;
    RwEngineModuleFn close;
};

extern const WorldModule worldMaterialModule;  // 0x501
extern const WorldModule worldMeshModule;      // 0x502

// The engine on the memory driver with world modules: Up initialises,
// registers the modules in order, calls `registerPlugins` (object plugins
// must register before the engine opens; it may fail the start by
// returning false), then opens and starts. Down undoes what Up did.
class WorldEngine {
public:
    bool Up(const std::vector<WorldModule> &modules, bool (*registerPlugins)(void *) = nullptr,
            void *data = nullptr);
    bool Down() { return engine_.Down(); }

private:
    MemoryEngine engine_;
};

// Fixture: the engine up with Modules() for every test; RegisterPlugins
// runs between the module registrations and the open.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { engine_.Down(); }
    virtual std::vector<WorldModule> Modules() const {
        return {worldMaterialModule, worldMeshModule};
    }
    virtual bool RegisterPlugins() { return true; }
    // The held error, cleared by reading it.
    RwError TakeError();

    WorldEngine engine_;
};

}  // namespace kztest
