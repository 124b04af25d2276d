# Every source folder builds one library from the sources it holds, so adding a unit
# never means editing a build file: drop Foo.h and Foo.cpp into the folder.
# Subfolders (common/containers, common/graphs, ...) belong to their folder's library.
function(kv_library name kind dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} ${kind} ${_srcs})
  kv_usage_requirements(${name})
endfunction()

# What every library carries to its users: C++20, the include root (the source tree when
# built, <prefix>/include/kv when installed, so that an #include line reads the same in both),
# a kv:: alias like the exported name, a version and an ABI version in its file name
# (libkvrtl.so.0.1 for version 0.1.x: before 1.0 each minor version may change the ABI), and its
# place in the package's export set (cmake/KvInstall.cmake).
function(kv_usage_requirements name)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kv>)
  add_library(kv::${name} ALIAS ${name})
  set_property(GLOBAL APPEND PROPERTY KV_EXPORTED_TARGETS ${name})
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
    # Installed, the libraries find each other beside themselves, wherever the prefix is.
    INSTALL_RPATH "$ORIGIN")
endfunction()

# A plug-in module (loaded with dlopen, never linked): a kv:: alias, and its place in the
# package, which installs it to <prefix>/lib/kv, from where it finds the libraries one folder up.
function(kv_plugin_module name)
  add_library(kv::${name} ALIAS ${name})
  set_property(GLOBAL APPEND PROPERTY KV_EXPORTED_MODULES ${name})
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
endfunction()

# Each test executable runs as a few CTest shards (GoogleTest's own sharding) rather than
# one process per test case: a process per case spends most of a sanitizer run starting up.
# Run one executable with --gtest_filter to pick cases while developing.
set(KV_TEST_SHARDS 4 CACHE STRING "CTest shards per test executable")
# The suites test the libraries as each preset builds them. Their own code compiles without
# optimisation and with line tables only unless a preset says otherwise, which shortens the
# build of the tests (the larger part of the tree) and keeps file and line in sanitizer
# reports. The release preset compiles them at -O2 like a user's program: the headers'
# templates and inline functions are then tested as users' compilers optimise them.
set(KV_TEST_COMPILE_OPTIONS -O0 -g1 CACHE STRING "Compile options of the test suites' own code")

# One GoogleTest executable per test folder; every *.cpp in it and below it is a suite.
# Subfolders of a test folder mirror the source subfolders and join the same executable.
function(kv_test_suite name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KV_TEST_COMPILE_OPTIONS})
  math(EXPR _last "${KV_TEST_SHARDS} - 1")
  foreach(_i RANGE ${_last})
    add_test(NAME ${name}.${_i} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}.${_i} PROPERTIES ENVIRONMENT
      "KV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;GTEST_TOTAL_SHARDS=${KV_TEST_SHARDS};GTEST_SHARD_INDEX=${_i}")
  endforeach()
endfunction()
