// The current-instance pointer, the static template and the count of open
// instances.
#include "rwengine.h"

RwEngineInstance _rwEngineTemplate;
RwEngineInstance *_rwEngineCurrent = nullptr;
RwInt32 engineInstancesOpened = 0;

RwInt32 rwGetNumEngineInstances(void) { return engineInstancesOpened; }
