# Installs the libraries, their headers and the CMake package, so that after
#   cmake --install <build> --prefix <prefix>
# a project finds them with find_package(kv) (CMAKE_PREFIX_PATH=<prefix>) and links kv::tarnwick,
# kv::brannock, kv::kvxml or kv::kvrtl.
include(CMakePackageConfigHelpers)

get_property(_kv_targets GLOBAL PROPERTY KV_EXPORTED_TARGETS)
install(TARGETS ${_kv_targets} EXPORT kvTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The headers keep their place under the include root: #include "evolution/KvGA.h".
foreach(_dir platform common evolution)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
endforeach()

set(_kv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kv)
install(EXPORT kvTargets NAMESPACE kv:: DESTINATION ${_kv_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kvConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kvConfig.cmake INSTALL_DESTINATION ${_kv_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kvConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kvConfig.cmake ${PROJECT_BINARY_DIR}/kvConfigVersion.cmake
  DESTINATION ${_kv_cmake_dir})
