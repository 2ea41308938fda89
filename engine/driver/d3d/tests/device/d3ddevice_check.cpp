// Linked into every test and replay program on this driver: the device the
// engine asks for at every open is this driver's record. A program runs
// whichever definition of _rwDeviceGetHandle its link bound; had another
// driver's device been bound, each other case of the program would run on
// a device it does not mean to test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "d3ddrv.h"

namespace {

// What the device calls its first sub-system, asked before any open: names
// the driver that answers (this driver lists its sub-systems only once it
// has opened, and then answers nothing).
std::string firstSubSystemName(const RwDevice *device) {
    RwSubSystemInfo info;
    std::memset(&info, 0, sizeof info);
    if (!device->fpSystem(rwDEVICESYSTEMGETSUBSYSTEMINFO, &info, nullptr, 0)) return "(none)";
    info.name[sizeof info.name - 1] = '\0';
    return info.name;
}

TEST(EngineDevice, IsTheDirect3DDriversRecord) {
    const RwDevice *device = _rwDeviceGetHandle();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->fpSystem, &rwD3DSystem)
        << "the engine runs another driver's device, whose first sub-system is \""
        << firstSubSystemName(device) << "\"";
}

}  // namespace
