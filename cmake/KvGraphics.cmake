# The graphics model is one source built once per UI flavour. The shared units are the
# KvGraphics*.cpp files of graphics/model, graphics/drawing and graphics/ui; each flavour compiles them into its own library with a
# per-build header (graphics/model/KvGraphicsFlavour.h picks it by the KV_GFX_FLAVOUR_FMX
# definition) that fixes the namespace (kv::gfx::vcl or kv::gfx::fmx, so both libraries live
# in one process) and the flavour's coordinate, rectangle, point, colour and canvas types.
#
#   kv_graphics_flavour(<library> VCL|FMX SOURCES <flavour-only sources> LIBS <libraries>)
#
# builds the shared units together with the flavour's own sources into a shared library.
function(kv_graphics_flavour name flavour)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(_shared)
  foreach(_dir model drawing ui)
    file(GLOB _units CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/graphics/${_dir}/KvGraphics*.cpp)
    list(APPEND _shared ${_units})
  endforeach()
  add_library(${name} SHARED ${_shared} ${ARG_SOURCES})
  kv_usage_requirements(${name})
  target_link_libraries(${name} PUBLIC brannock ${ARG_LIBS})
  if(flavour STREQUAL "FMX")
    # Users of the FMX build compile its headers in its flavour, except a target that links
    # both builds (the graphics tests): it sets KV_GFX_BOTH_FLAVOURS and picks the flavour
    # per source file.
    target_compile_definitions(${name} PRIVATE KV_GFX_FLAVOUR_FMX=1 INTERFACE
      $<$<NOT:$<BOOL:$<TARGET_PROPERTY:KV_GFX_BOTH_FLAVOURS>>>:KV_GFX_FLAVOUR_FMX=1>)
    # The same for users outside CMake (the pkg-config file, cmake/KvInstall.cmake).
    set_target_properties(${name} PROPERTIES KV_PKG_CONFIG_CFLAGS -DKV_GFX_FLAVOUR_FMX=1)
  elseif(NOT flavour STREQUAL "VCL")
    message(FATAL_ERROR "kv_graphics_flavour: flavour must be VCL or FMX, not ${flavour}")
  endif()
endfunction()
