# Checks the installed headers as a user's compiler meets them: they all sit in one folder
# (<prefix>/include/kv), and each includes only headers installed beside it and no header of a
# library the package keeps private (ICU, pugixml, oneTBB, Cairo, fontconfig, FreeType).
get_target_property(_kv_include kv::kvrtl INTERFACE_INCLUDE_DIRECTORIES)
get_filename_component(_kv_include_parent ${_kv_include} DIRECTORY)
file(GLOB _kv_top RELATIVE ${_kv_include_parent} ${_kv_include_parent}/*)
if(NOT _kv_top STREQUAL "kv")
  message(FATAL_ERROR "${_kv_include_parent} holds ${_kv_top}; the package installs only the folder kv there")
endif()

file(GLOB_RECURSE _kv_headers RELATIVE ${_kv_include} ${_kv_include}/*)
list(LENGTH _kv_headers _kv_count)
if(_kv_count LESS 100)
  message(FATAL_ERROR "only ${_kv_count} files under ${_kv_include}")
endif()
set(_kv_private "^(unicode/|pugixml|tbb/|oneapi/|cairo|fontconfig/|ft2build|freetype)")
foreach(_h IN LISTS _kv_headers)
  if(NOT _h MATCHES "\\.h$")
    message(FATAL_ERROR "${_kv_include}/${_h} is not a header")
  endif()
  file(STRINGS ${_kv_include}/${_h} _lines REGEX "^[ \t]*#[ \t]*include")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "\"([^\"]+)\"")
      if(NOT EXISTS ${_kv_include}/${CMAKE_MATCH_1})
        message(FATAL_ERROR "${_h} includes ${CMAKE_MATCH_1}, which is not installed")
      endif()
    elseif(_line MATCHES "<([^>]+)>")
      set(_system ${CMAKE_MATCH_1})
      if(_system MATCHES "${_kv_private}")
        message(FATAL_ERROR "${_h} includes <${_system}>, a header of a library the package keeps private")
      endif()
    endif()
  endforeach()
endforeach()
message(STATUS "kv: ${_kv_count} installed headers include only installed headers")

# Then each header alone in a translation unit, compiled by g++ and by clang as a user's
# compiler meets it: C++20 and -Wall -Wextra -Werror, nothing else (no -fsized-deallocation,
# no -fno-semantic-interposition, no definitions but the float canvas's flavour for the
# headers of its build). A header must bring what it uses and compile cleanly under both.
# Syntax only, one command per header and compiler, so the build runs them in parallel.
if(NOT KV_CHECK_HEADERS)
  return()
endif()
find_program(KV_HEADER_GXX g++ REQUIRED)
find_program(KV_HEADER_CLANGXX clang++ REQUIRED)
set(_kv_header_stamps)
foreach(_h IN LISTS _kv_headers)
  string(MAKE_C_IDENTIFIER ${_h} _id)
  set(_src ${CMAKE_CURRENT_BINARY_DIR}/headers/${_id}.cpp)
  file(CONFIGURE OUTPUT ${_src} CONTENT "#include \"${_h}\"\n")
  set(_defs)
  if(_h MATCHES "^graphics/fmx/")
    set(_defs -DKV_GFX_FLAVOUR_FMX=1)
  endif()
  foreach(_compiler IN ITEMS ${KV_HEADER_GXX} ${KV_HEADER_CLANGXX})
    get_filename_component(_name ${_compiler} NAME)
    set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/headers/${_id}.${_name}.ok)
    add_custom_command(OUTPUT ${_stamp}
      COMMAND ${_compiler} -std=c++20 -Wall -Wextra -Werror -fsyntax-only ${_defs} -I${_kv_include} ${_src}
      COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
      DEPENDS ${_kv_include}/${_h}
      COMMENT "${_name}: ${_h} alone"
      VERBATIM)
    list(APPEND _kv_header_stamps ${_stamp})
  endforeach()
endforeach()
add_custom_target(kv_installed_headers_alone ALL DEPENDS ${_kv_header_stamps})
