# Every source folder builds one library from the sources it holds, so adding a unit
# never means editing a build file: drop Foo.h and Foo.cpp into the folder.
# Subfolders (common/containers, common/graphs, ...) belong to their folder's library.
function(kv_library name kind dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} ${kind} ${_srcs})
  kv_usage_requirements(${name})
endfunction()

# What every library carries to its users: C++20, the include root (the source tree when
# built, <prefix>/include when installed), a kv:: alias like the exported name, and its place
# in the package's export set (cmake/KvInstall.cmake).
function(kv_usage_requirements name)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  add_library(kv::${name} ALIAS ${name})
  set_property(GLOBAL APPEND PROPERTY KV_EXPORTED_TARGETS ${name})
  # Installed, the libraries find each other beside themselves, wherever the prefix is.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
endfunction()

# One GoogleTest executable per test folder; every *.cpp in it is a suite.
# Subfolders of a test folder mirror the source subfolders and join the same executable.
function(kv_test_suite name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
