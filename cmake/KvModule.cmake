# Every source folder builds one library from the sources it holds, so adding a unit
# never means editing a build file: drop Foo.h and Foo.cpp into the folder.
# Subfolders (common/containers, common/graphs, ...) belong to their folder's library.
function(kv_library name kind dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    # A folder whose first unit has not landed yet still yields a linkable library.
    set(_srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_srcs} "")
  endif()
  add_library(${name} ${kind} ${_srcs})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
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
