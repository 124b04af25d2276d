# The graphics model is one source built once per UI flavour. The shared units are every .cpp
# file of graphics/model, graphics/drawing and graphics/ui; each flavour compiles them into its
# own library together with every unit of its own folder (graphics/vcl, graphics/fmx), with a
# per-build header (graphics/model/KvGraphicsFlavour.h picks the flavour folder's by the
# KV_GFX_FLAVOUR_FMX definition) that fixes the namespace (kv::gfx::vcl or kv::gfx::fmx, so
# both libraries live in one process) and the flavour's coordinate, rectangle, point, colour
# and canvas types. The folder decides where a unit belongs, never its name.
#
#   kv_graphics_flavour(<library> VCL|FMX LIBS <libraries>)
#
# builds the shared units together with those of graphics/vcl or graphics/fmx into a shared
# library.
function(kv_graphics_flavour name flavour)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT flavour MATCHES "^(VCL|FMX)$")
    message(FATAL_ERROR "kv_graphics_flavour: flavour must be VCL or FMX, not ${flavour}")
  endif()
  string(TOLOWER ${flavour} _own)
  set(_sources)
  foreach(_dir model drawing ui ${_own})
    file(GLOB _units CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/graphics/${_dir}/*.cpp)
    list(APPEND _sources ${_units})
  endforeach()
  add_library(${name} SHARED ${_sources})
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
  endif()
endfunction()
