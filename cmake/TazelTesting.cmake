# Test helpers shared by every folder: GoogleTest from Debian's packages natively, built from
# Debian's googletest sources for the Windows cross build (whose tests run under wine).

if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Helpers every test may use, included as "support/...".
add_library(tazel_test_support INTERFACE)
target_include_directories(tazel_test_support INTERFACE ${PROJECT_SOURCE_DIR}/tests)

# The one spelling of keys in tests and benchmarks ("Ctrl+End", "Alt+X", typed text), parsed into
# the events a console delivers ("support/key_names.h"); the editor itself never reads it.
add_library(tazel_test_keys ${PROJECT_SOURCE_DIR}/tests/support/key_names.cpp)
target_link_libraries(tazel_test_keys PUBLIC tazel_test_support tazel_console)

# tazel_unit_test(NAME SOURCES... LIBS... [FILTER pattern]): one GoogleTest program; natively
# every test case is its own ctest test, under wine the whole program is one (discovery would
# start wine per build). FILTER (a --gtest_filter pattern) names the cases that are tests; the
# others are parts that the program runs in processes of its own.
function(tazel_unit_test name)
  cmake_parse_arguments(ARG "" "FILTER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tazel_test_support GTest::gtest_main GTest::gmock)
  if(NOT ARG_FILTER)
    set(ARG_FILTER "*")
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=${ARG_FILTER})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
                         TEST_FILTER ${ARG_FILTER})
  endif()
endfunction()

# tazel_fuzz_target(NAME SOURCES... LIBS... MAX_LEN bytes): one libFuzzer program, in the fuzz
# preset only (where every library is instrumented for it); ctest runs the inputs that once
# failed (tests/<NAME without _fuzz>_regressions/, when there is one), then a bounded number of
# new inputs of at most MAX_LEN bytes, with the dictionary tests/NAME.dict beside it.
function(tazel_fuzz_target name)
  if(NOT TAZEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  string(REGEX REPLACE "_fuzz$" "" read "${name}")
  file(GLOB regressions CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${read}_regressions/*)
  set(seeds "")
  if(regressions)
    list(JOIN regressions "," regression_list)
    set(seeds "-seed_inputs=${regression_list}")
  endif()
  add_test(NAME ${name} COMMAND ${name} -runs=2000000 -max_len=${ARG_MAX_LEN} -seed=1 ${seeds}
                                -dict=${CMAKE_CURRENT_SOURCE_DIR}/tests/${name}.dict)
endfunction()

# A whole editor on fake platform services ("support/test_world.h"), for the tests of every
# layer above the platform.
add_library(tazel_test_world INTERFACE)
target_link_libraries(tazel_test_world INTERFACE tazel_test_keys tazel_app tazel_platform_fake)

# Replaces the global operator new so that a test can make allocations fail
# ("support/failing_allocations.h"); only for programs of their own.
add_library(tazel_failing_allocations STATIC
            ${PROJECT_SOURCE_DIR}/tests/support/failing_allocations.cpp)
target_link_libraries(tazel_failing_allocations PUBLIC tazel_test_support)
