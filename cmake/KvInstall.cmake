# Installs the libraries, the plug-in module, the public headers, the CMake package and the
# pkg-config files, so that after
#   cmake --install <build> --prefix <prefix>
# a project finds every library as kv::<name> with find_package(kv) (CMAKE_PREFIX_PATH=<prefix>),
# or compiles with `pkg-config --cflags --libs kv` (PKG_CONFIG_PATH=<prefix>/<libdir>/pkgconfig).
#
#   <prefix>/include/kv/<folder>/...     the public headers; the targets' include root is
#                                        <prefix>/include/kv: #include "evolution/KvGA.h"
#   <prefix>/<libdir>/lib*.so.0.1.0      the libraries (SONAME lib*.so.0.1)
#   <prefix>/<libdir>/kv/libostler.so    the design-time plug-in (kv::ostler)
#   <prefix>/<libdir>/cmake/kv/          kvConfig.cmake, kvConfigVersion.cmake, kvTargets.cmake
#   <prefix>/<libdir>/pkgconfig/         kv.pc and one kv-<library>.pc per library
include(CMakePackageConfigHelpers)

get_property(_kv_targets GLOBAL PROPERTY KV_EXPORTED_TARGETS)
get_property(_kv_modules GLOBAL PROPERTY KV_EXPORTED_MODULES)
install(TARGETS ${_kv_targets} EXPORT kvTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${_kv_modules} EXPORT kvTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kv)

# Headers that only the libraries' own sources include: shared implementation steps, the Cairo
# plumbing (which would make users need Cairo's headers), message tables of one unit. No
# public header includes one; tests/package checks that every installed header includes only
# installed headers.
set(KV_INTERNAL_HEADERS
  platform/rtl/CallText.h
  platform/rtl/FastThreadLocal.h
  platform/rtl/PathGeometry.h
  platform/rtl/Sanitizers.h
  platform/xml/XMLConsts.h
  platform/xml/XMLDocInternal.h
  platform/vcl/CairoSurfaces.h
  platform/vcl/CairoText.h
  common/heaps/HeapSlots.h
  common/graphs/GGraphDetail.h
  common/text/GRegularExpressionDetail.h
  evolution/core/KvDocumentRoads.h
  evolution/core/KvGeneticSelection.h
  evolution/ga/KvGADocumentChecks.h
  evolution/gp/KvGPOperators.h
  graphics/drawing/KvGraphicsRestore.h
  graphics/fmx/KvFmxTreeSearch.h)

file(GLOB_RECURSE _kv_headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/common/*.h
  ${PROJECT_SOURCE_DIR}/evolution/*.h ${PROJECT_SOURCE_DIR}/graphics/*.h)
foreach(_h IN LISTS KV_INTERNAL_HEADERS)
  if(NOT _h IN_LIST _kv_headers)
    message(FATAL_ERROR "KV_INTERNAL_HEADERS names ${_h}, which does not exist")
  endif()
endforeach()
list(REMOVE_ITEM _kv_headers ${KV_INTERNAL_HEADERS})
# One install rule per folder, each header keeping its place below include/kv.
set(_kv_header_dirs)
foreach(_h IN LISTS _kv_headers)
  get_filename_component(_d ${_h} DIRECTORY)
  list(APPEND _kv_header_dirs ${_d})
  list(APPEND _kv_headers_in_${_d} ${PROJECT_SOURCE_DIR}/${_h})
endforeach()
list(REMOVE_DUPLICATES _kv_header_dirs)
foreach(_d IN LISTS _kv_header_dirs)
  install(FILES ${_kv_headers_in_${_d}} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kv/${_d})
endforeach()

set(_kv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kv)
install(EXPORT kvTargets NAMESPACE kv:: DESTINATION ${_kv_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kvConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kvConfig.cmake INSTALL_DESTINATION ${_kv_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kvConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kvConfig.cmake ${PROJECT_BINARY_DIR}/kvConfigVersion.cmake
  DESTINATION ${_kv_cmake_dir})

# pkg-config: kv-<library>.pc for each library, requiring the kv-<library> files of the
# libraries it links publicly; kv.pc requires all of them except the float-canvas build of the
# graphics model (kv-quillon), whose headers compile in their own flavour. The prefix is found
# from the file's own place, so the files stay right under `cmake --install --prefix`.
set(_kv_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH _kv_pc_to_prefix /prefix/${_kv_pc_dir} /prefix)
string(REGEX REPLACE "/$" "" _kv_pc_to_prefix "${_kv_pc_to_prefix}")
set(_kv_pc_head "prefix=\${pcfiledir}/${_kv_pc_to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/kv
")
set(_kv_pc_all)
set(_kv_pc_files ${PROJECT_BINARY_DIR}/pkgconfig/kv.pc)
foreach(_t IN LISTS _kv_targets)
  set(_requires)
  set(_extra_libs)
  get_target_property(_deps ${_t} INTERFACE_LINK_LIBRARIES)
  foreach(_dep IN LISTS _deps)
    if(_dep MATCHES "^(kv::)?(.+)$" AND CMAKE_MATCH_2 IN_LIST _kv_targets)
      list(APPEND _requires kv-${CMAKE_MATCH_2})
    elseif(_dep STREQUAL "Threads::Threads")
      set(_extra_libs " -pthread")
    elseif(_dep)
      message(FATAL_ERROR "${_t} links ${_dep} publicly, which has no pkg-config counterpart here")
    endif()
  endforeach()
  list(JOIN _requires " " _requires)
  get_target_property(_cflags ${_t} KV_PKG_CONFIG_CFLAGS)
  if(NOT _cflags)
    set(_cflags "")
  else()
    set(_cflags " ${_cflags}")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/pkgconfig/kv-${_t}.pc "${_kv_pc_head}
Name: kv-${_t}
Description: kv library ${_t}
Version: ${PROJECT_VERSION}
Requires: ${_requires}
Cflags: -I\${includedir}${_cflags}
Libs: -L\${libdir} -l${_t}${_extra_libs}
")
  list(APPEND _kv_pc_files ${PROJECT_BINARY_DIR}/pkgconfig/kv-${_t}.pc)
  if(NOT _cflags)
    list(APPEND _kv_pc_all kv-${_t})
  endif()
endforeach()
list(JOIN _kv_pc_all " " _kv_pc_all)
file(WRITE ${PROJECT_BINARY_DIR}/pkgconfig/kv.pc "${_kv_pc_head}
Name: kv
Description: Components for evolutionary computation, general-purpose classes, the graphics model and the design-time host
Version: ${PROJECT_VERSION}
Requires: ${_kv_pc_all}
")
install(FILES ${_kv_pc_files} DESTINATION ${_kv_pc_dir})
