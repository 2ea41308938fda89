# What both mingw-w64 toolchains share; the including file sets
# CMAKE_SYSTEM_PROCESSOR and KZ_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KZ_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KZ_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KZ_TRIPLE}-windres)
# scripts/setup builds libpng into $KZ_CACHE (default ~/.cache/kelzamar).
if(DEFINED ENV{KZ_CACHE} AND NOT "$ENV{KZ_CACHE}" STREQUAL "")
  set(KZ_CACHE_DIR $ENV{KZ_CACHE})
else()
  set(KZ_CACHE_DIR $ENV{HOME}/.cache/kelzamar)
endif()
set(KZ_DEPS_PREFIX ${KZ_CACHE_DIR}/deps/${KZ_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${KZ_TRIPLE} ${KZ_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Link the static archives, never the DLL import libraries.
set(ZLIB_LIBRARY /usr/${KZ_TRIPLE}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/${KZ_TRIPLE}/include CACHE PATH "")
set(PNG_LIBRARY ${KZ_DEPS_PREFIX}/lib/libpng16.a CACHE FILEPATH "")
set(PNG_PNG_INCLUDE_DIR ${KZ_DEPS_PREFIX}/include CACHE PATH "")
