# Build conventions shared by every library of the tree.
#
# kz_library(NAME <name> [PUBLIC_DEPS ...] [TEST_DEPS ...] [BENCH_DEPS ...]
#            [FUZZ_DEPS ...] [TEST_DRIVER <driver>] [TEST_PIPES <set>])
#   Builds a static library from the *.cpp files of the calling folder.
#   Files ending in _win32.cpp build only for Windows, files ending in
#   _posix.cpp only elsewhere. The folder's include/ holds the public
#   headers; everything else in the folder is private to the library.
#   tests/*.cpp      -> <name>_tests   (GoogleTest, one ctest entry)
#   tests/support/*  -> <name>_testsupport (helpers other test suites may link)
#   fuzz/<t>.cpp     -> <t>_replay     (replays fuzz/corpus/<t>/ as a test),
#                       and a libFuzzer binary when KZ_FUZZ is on
#   bench/*.cpp      -> <name>_bench   (Google Benchmark, native only; the
#                       library supplies main, files define none)
#   Every test, fuzz and benchmark program runs the engine on TEST_DRIVER
#   (default: the memory driver) and TEST_PIPES (default: the recording
#   pipeline set); see "Drivers and pipeline sets" below.

# ---- Drivers and pipeline sets ---------------------------------------------
#
# The engine core calls into a display driver (_rwDeviceGetHandle) and into
# the driver side's polygon pipe (rwGetCorePipeInterface); the world plugin
# calls into world pipelines (rpGetWorldPipeInterface). None of the engine's
# libraries names which: every program picks one driver and one pipeline
# set, and the core and the world plugin bring the chosen libraries onto the
# program's link line after themselves. That is the one place the link
# order is declared; programs list only the libraries they call.
#
#   kz_program(NAME game SOURCES main.cpp DEPS rpworld
#              DRIVER rwdrvmem PIPES recording)
#   kz_engine_link(<target> DRIVER <driver target> PIPES <set>|NONE)
#
# Drivers: rwdrvmem, the memory driver (rasters in main memory, no display),
# and rwdrvd3d, the Direct3D driver. Each defines the engine's device
# (_rwDeviceGetHandle), so a program must have exactly one of them on its
# link line: with two, which device it runs would rest on the order in
# which the linker takes archive members, or the link would fail. Each
# driver declares itself with kz_driver below, and cmake refuses to generate
# a program whose link closure holds a driver other than the one it names.
# Pipeline sets, each a core half (the polygon pipe) and a world half:
#   recording  the stand-ins that count what they are asked to set up and
#              draw nothing: rwpiperec is the core half (it writes into the
#              memory driver's log), rpworldpiperec the world half.
#   generic    the generic polygon pipe (rwpipegen), which transforms, clips
#              and draws through the driver, and the generic world pipelines
#              (rpworldpipegen), which instance, light and colour world
#              sectors and atomics for it.
# PIPES NONE: the program defines the pipe interfaces itself (the content
# tool, which never draws, sets up pipelines that do nothing).
# A further set is declared with kz_pipeline_set below.

# kz_pipeline_set(NAME <set> [CORE <target>] [WORLD <target>])
function(kz_pipeline_set)
  cmake_parse_arguments(A "" "NAME;CORE;WORLD" "" ${ARGN})
  set_property(GLOBAL PROPERTY KZ_PIPES_${A_NAME}_CORE "${A_CORE}")
  set_property(GLOBAL PROPERTY KZ_PIPES_${A_NAME}_WORLD "${A_WORLD}")
  set_property(GLOBAL PROPERTY KZ_PIPES_${A_NAME}_DEFINED TRUE)
endfunction()

kz_pipeline_set(NAME recording CORE rwpiperec WORLD rpworldpiperec)
kz_pipeline_set(NAME generic CORE rwpipegen WORLD rpworldpipegen)

# The driver and pipeline set that test, fuzz and benchmark programs use.
set(KZ_TEST_DRIVER rwdrvmem)
set(KZ_TEST_PIPES recording)

# What the core's and the world plugin's link interfaces pull in: the
# program's choice, read from the program being linked.
set(KZ_DRIVER_LINK $<TARGET_PROPERTY:KZ_DRIVER> $<TARGET_PROPERTY:KZ_CORE_PIPES>)
set(KZ_WORLD_PIPES_LINK $<TARGET_PROPERTY:KZ_WORLD_PIPES>)

# kz_driver(<driver target> [CHECK <object library>])
#   Declares a display driver. Its device is the program's device
#   (KZ_DEVICE): every library a program links that is a driver must be the
#   one the program names (kz_engine_link), and a program that names none
#   may still link only one; cmake stops at generation naming the program
#   and the driver that does not belong. CHECK names an object library of
#   GoogleTest cases that every test and replay program on the driver links
#   (kz_library): they check that the device the engine opens is this
#   driver's.
function(kz_driver target)
  cmake_parse_arguments(A "" "CHECK" "" ${ARGN})
  set_target_properties(${target} PROPERTIES INTERFACE_KZ_DEVICE ${target})
  set_property(TARGET ${target} APPEND PROPERTY COMPATIBLE_INTERFACE_STRING KZ_DEVICE)
  if(A_CHECK)
    set_target_properties(${target} PROPERTIES KZ_DEVICE_CHECK ${A_CHECK})
  endif()
endfunction()

# kz_engine_link(<target> [DRIVER <driver target>] [PIPES <set>|NONE])
function(kz_engine_link target)
  cmake_parse_arguments(A "" "DRIVER;PIPES" "" ${ARGN})
  if(A_DRIVER)
    set_target_properties(${target} PROPERTIES KZ_DRIVER ${A_DRIVER} KZ_DEVICE ${A_DRIVER})
  endif()
  if(A_PIPES STREQUAL "NONE")
    set_target_properties(${target} PROPERTIES KZ_CORE_PIPES "" KZ_WORLD_PIPES "")
  elseif(A_PIPES)
    get_property(known GLOBAL PROPERTY KZ_PIPES_${A_PIPES}_DEFINED)
    if(NOT known)
      message(FATAL_ERROR "${target}: no pipeline set named ${A_PIPES}")
    endif()
    get_property(core GLOBAL PROPERTY KZ_PIPES_${A_PIPES}_CORE)
    get_property(world GLOBAL PROPERTY KZ_PIPES_${A_PIPES}_WORLD)
    set_target_properties(${target} PROPERTIES KZ_CORE_PIPES "${core}" KZ_WORLD_PIPES "${world}")
  endif()
endfunction()

# The driver's device check (kz_driver CHECK), linked into a GoogleTest
# program on `driver`; read when generating, since the driver's folder
# declares its check after its own test programs.
function(kz_device_check target driver)
  target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:${driver},KZ_DEVICE_CHECK>)
endfunction()

function(kz_platform_filter out)
  set(kept)
  foreach(f IN LISTS ARGN)
    if(f MATCHES "_win32\\.cpp$" AND NOT WIN32)
      continue()
    endif()
    if(f MATCHES "_posix\\.cpp$" AND WIN32)
      continue()
    endif()
    list(APPEND kept ${f})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(kz_library)
  cmake_parse_arguments(A "" "NAME;TEST_DRIVER;TEST_PIPES" "PUBLIC_DEPS;TEST_DEPS;BENCH_DEPS;FUZZ_DEPS" ${ARGN})
  if(NOT A_TEST_DRIVER)
    set(A_TEST_DRIVER ${KZ_TEST_DRIVER})
  endif()
  if(NOT A_TEST_PIPES)
    set(A_TEST_PIPES ${KZ_TEST_PIPES})
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  kz_platform_filter(srcs ${srcs})
  if(srcs)
    add_library(${A_NAME} STATIC ${srcs})
    set(vis PUBLIC)
  else()
    add_library(${A_NAME} INTERFACE)
    set(vis INTERFACE)
  endif()
  if(EXISTS ${dir}/include)
    target_include_directories(${A_NAME} ${vis} ${dir}/include)
  endif()
  if(srcs)
    target_include_directories(${A_NAME} PRIVATE ${dir})
  endif()
  if(A_PUBLIC_DEPS)
    target_link_libraries(${A_NAME} ${vis} ${A_PUBLIC_DEPS})
  endif()

  if(NOT KZ_BUILD_TESTS)
    # A build without tests (win32) builds a library only for a program
    # that links it: the memory driver and the recording pipelines serve
    # the tests alone.
    if(srcs)
      set_target_properties(${A_NAME} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    return()
  endif()

  set(support)
  file(GLOB sup CONFIGURE_DEPENDS ${dir}/tests/support/*.cpp)
  kz_platform_filter(sup ${sup})
  if(sup)
    add_library(${A_NAME}_testsupport STATIC ${sup})
    target_include_directories(${A_NAME}_testsupport PUBLIC ${dir}/tests/support ${dir})
    target_link_libraries(${A_NAME}_testsupport PUBLIC ${A_NAME} GTest::gtest ${A_TEST_DEPS})
    kz_test_target(${A_NAME}_testsupport)
    set(support ${A_NAME}_testsupport)
  endif()

  file(GLOB tsrcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  kz_platform_filter(tsrcs ${tsrcs})
  if(tsrcs)
    add_executable(${A_NAME}_tests ${tsrcs})
    target_include_directories(${A_NAME}_tests PRIVATE ${dir} ${dir}/tests)
    target_link_libraries(${A_NAME}_tests PRIVATE ${A_NAME} ${support} ${A_TEST_DEPS} GTest::gtest_main)
    target_compile_definitions(${A_NAME}_tests PRIVATE KZ_SOURCE_DIR="${dir}")
    kz_test_target(${A_NAME}_tests)
    kz_test_unity(${A_NAME}_tests)
    kz_engine_link(${A_NAME}_tests DRIVER ${A_TEST_DRIVER} PIPES ${A_TEST_PIPES})
    kz_device_check(${A_NAME}_tests ${A_TEST_DRIVER})
    kz_add_gtest(${A_NAME}_tests)
  endif()

  file(GLOB fsrcs CONFIGURE_DEPENDS ${dir}/fuzz/*.cpp)
  foreach(f IN LISTS fsrcs)
    get_filename_component(t ${f} NAME_WE)
    # The replay test itself is compiled once (kz_fuzz_replay); the program
    # adds only the line that names its corpus folder.
    file(TO_CMAKE_PATH "${dir}/fuzz/corpus/${t}" corpus)
    string(REPLACE "\"" "\\\"" corpus "${corpus}")
    set(corpus_src ${CMAKE_CURRENT_BINARY_DIR}/${t}_corpus.cpp)
    file(CONFIGURE OUTPUT ${corpus_src} CONTENT
         "extern const char kzFuzzCorpus[];\nconst char kzFuzzCorpus[] = \"@corpus@\";\n" @ONLY)
    add_executable(${t}_replay ${f} ${corpus_src})
    target_include_directories(${t}_replay PRIVATE ${dir} ${dir}/tests)
    target_link_libraries(${t}_replay PRIVATE ${A_NAME} ${support} ${A_FUZZ_DEPS} kz_fuzz_replay GTest::gtest_main)
    kz_test_target(${t}_replay)
    kz_engine_link(${t}_replay DRIVER ${A_TEST_DRIVER} PIPES ${A_TEST_PIPES})
    kz_device_check(${t}_replay ${A_TEST_DRIVER})
    kz_add_gtest(${t}_replay)
    if(KZ_FUZZ)
      add_executable(${t}_fuzz ${f})
      target_include_directories(${t}_fuzz PRIVATE ${dir} ${dir}/tests)
      target_link_libraries(${t}_fuzz PRIVATE ${A_NAME} ${A_FUZZ_DEPS})
      target_compile_options(${t}_fuzz PRIVATE -fsanitize=fuzzer)
      target_link_options(${t}_fuzz PRIVATE -fsanitize=fuzzer)
      kz_engine_link(${t}_fuzz DRIVER ${A_TEST_DRIVER} PIPES ${A_TEST_PIPES})
    endif()
  endforeach()

  if(KZ_BUILD_BENCH)
    file(GLOB bsrcs CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    if(bsrcs)
      add_executable(${A_NAME}_bench ${bsrcs})
      target_include_directories(${A_NAME}_bench PRIVATE ${dir} ${dir}/tests)
      target_link_libraries(${A_NAME}_bench PRIVATE ${A_NAME} ${support} ${A_BENCH_DEPS} benchmark::benchmark_main)
      kz_engine_link(${A_NAME}_bench DRIVER ${A_TEST_DRIVER} PIPES ${A_TEST_PIPES})
    endif()
  endif()
endfunction()

# A target built from test files is compiled without optimisation: test
# files only call the code under test, which keeps the build's level, and
# optimising them took half of a clean build's compile time. Where the
# benchmarks are built (they link the test support) the build's level stays.
# With KZ_TEST_PCH (set up beside GoogleTest in the top folder) the target
# takes the precompiled GoogleTest header.
#
# Test files carry line tables only (-g1) where the build has full debug
# information: the sanitizers' and a debugger's backtraces still name the
# function, file and line, and writing the full information on
# GoogleTest's templates took some 7% of every test file's compile time.
function(kz_test_target target)
  if(NOT KZ_BUILD_BENCH)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-g1>)
  if(TARGET kz_gtest_pch)
    target_precompile_headers(${target} REUSE_FROM kz_gtest_pch)
  endif()
endfunction()

# A test program compiles its files in batches of KZ_TEST_UNITY_BATCH, each
# batch one translation unit: reading GoogleTest's header and the library's
# headers once per batch instead of once per file. A test-support library
# keeps a file to an object: a program takes from it only the files whose
# names it uses, and a unit of several would bring in files it does not
# use, with everything they call. The files of a test
# program share one scope: names in their anonymous namespaces, their
# statics and their macros must differ from file to file of the program
# (any batch may hold any two of them). KZ_TEST_UNITY_BATCH=1
# compiles every file on its own.
set(KZ_TEST_UNITY_BATCH 16 CACHE STRING "Test files compiled together in one unit (1: each on its own)")
function(kz_test_unity target)
  if(KZ_TEST_UNITY_BATCH GREATER 1 OR KZ_TEST_UNITY_BATCH EQUAL 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${KZ_TEST_UNITY_BATCH})
    # GCC takes every file a unit includes for a header, and warns of a
    # test class whose fixture lives in the file's anonymous namespace as it
    # would of one declared in a header; here nothing else can see either.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# One ctest entry per test program; each writes its results as XML so that
# scripts/test can add up the cases of every suite. No test sets its own
# time limit: the test presets give 600 seconds, and a --timeout given to
# ctest (as scripts/test does) replaces it.
function(kz_add_gtest target)
  file(MAKE_DIRECTORY ${KZ_RESULTS_DIR})
  set(out ${KZ_RESULTS_DIR}/${target}.xml)
  if(WIN32)
    # Under Wine the Unix file system is drive Z:.
    set(out Z:${out})
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_output=xml:${out})
endfunction()

# kz_program(NAME <name> SOURCES ... [DEPS ...] [DRIVER <driver>] [PIPES <set>|NONE] [GUI])
#   A program on the engine names its driver and pipeline set (see "Drivers
#   and pipeline sets" above); a program that does not use the engine names
#   neither.
function(kz_program)
  cmake_parse_arguments(A "GUI" "NAME;DRIVER;PIPES" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  if(A_GUI AND WIN32)
    set_target_properties(${A_NAME} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
  kz_engine_link(${A_NAME} DRIVER "${A_DRIVER}" PIPES "${A_PIPES}")
endfunction()

# kz_takes_display(<test>)
#   A test that shows windows on the shared display takes its turn with
#   every other (the lock kz-display). ctest starts these before the
#   scenarios that have displays of their own (COST above theirs): one at
#   a time, they then run beside the longest scenarios instead of one by
#   one at the end of the suite with the processors idle.
function(kz_takes_display test)
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK kz-display COST 250)
endfunction()

# kz_wine_screenshot(NAME <name> PROGRAM <target> [ARGS ...] [REFUSE <regex>])
#   A check of what a Windows program shows, in the win64 suite (run inside
#   scripts/with-wine): scripts/wine/screenshot.py runs the program through
#   cmake/wine-run, takes a screenshot of the display for every round the
#   program announces and compares the pixels it names (the protocol is in
#   that script). Screenshots stay in <build>/screenshots/<name>-N.png. The
#   check holds the display lock, so no other window shares the screen.
function(kz_wine_screenshot)
  cmake_parse_arguments(A "" "NAME;PROGRAM;REFUSE" "ARGS" ${ARGN})
  file(MAKE_DIRECTORY ${KZ_RESULTS_DIR})
  set(refuse)
  if(A_REFUSE)
    set(refuse --refuse ${A_REFUSE})
  endif()
  add_test(NAME ${A_NAME}
           COMMAND python3 ${KZ_ROOT}/scripts/wine/screenshot.py
                   --runner ${KZ_ROOT}/cmake/wine-run --save ${CMAKE_BINARY_DIR}/screenshots
                   --name ${A_NAME} --xml ${KZ_RESULTS_DIR}/${A_NAME}.xml ${refuse}
                   -- $<TARGET_FILE:${A_PROGRAM}> ${A_ARGS})
  kz_takes_display(${A_NAME})
  if(A_REFUSE)
    # Wine traces the program's debugger output, where the engine reports errors.
    set_tests_properties(${A_NAME} PROPERTIES ENVIRONMENT WINEDEBUG=+debugstr)
  endif()
endfunction()
