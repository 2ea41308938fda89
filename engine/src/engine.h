// Private state of the engine lifecycle, shown to the tests.
#pragma once

#include "rwengine.h"
#include "rwplugin.h"

// The engine module registry: the engine instance is its object, each
// module's globals its plugin block, each module's open and close its
// constructor and destructor.
extern RwPluginRegistry engineModuleRegistry;
