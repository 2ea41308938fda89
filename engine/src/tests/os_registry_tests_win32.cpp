// Registry values of the engine's debug settings, read through the Win32
// registry (the suite runs under Wine in a throwaway prefix).
#include <windows.h>

#include <gtest/gtest.h>

#include "coretest.h"

namespace {

const char *const testKey = "Software\\Ossilund\\VorthaneTests";

TEST(OsRegistry, ReadsOnlyDwordValues) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, testKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD value = 1234;
    ASSERT_EQ(RegSetValueExA(key, "RWBREAKALLOC", 0, REG_DWORD, (const BYTE *)&value, sizeof value),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "RWASSERTPRINT", 0, REG_SZ, (const BYTE *)"1", 2), ERROR_SUCCESS);
    RegCloseKey(key);

    RwInt32 read = -1;
    EXPECT_TRUE(_rwOsRegistryReadDword(testKey, "RWBREAKALLOC", &read));
    EXPECT_EQ(read, 1234);

    read = -1;
    EXPECT_FALSE(_rwOsRegistryReadDword(testKey, "RWASSERTPRINT", &read));  // not a DWORD
    EXPECT_FALSE(_rwOsRegistryReadDword(testKey, "missing", &read));
    EXPECT_EQ(read, -1);

    RegDeleteKeyA(HKEY_LOCAL_MACHINE, testKey);
}

}  // namespace
