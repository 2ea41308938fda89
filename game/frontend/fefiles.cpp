// The game's own files (saved progress, settings, story status): stand-ins
// that read and write nothing yet.
#include "feloop.h"

void SaveRead(void) {}
void SaveWrite(RwUInt8) {}
void FeSetDefaults(void) {}
void FeDataRead(void) {}
void FeDataWrite(void) {}
void StatusRead(void) {}
