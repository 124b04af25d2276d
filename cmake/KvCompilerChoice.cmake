# Included before project(): a compiler named in the environment (CXX) is not silently
# overridden by a preset. Each preset names its compiler twice, as CMAKE_CXX_COMPILER and as
# KV_PRESET_CXX_COMPILER; when the compiler is still the preset's (nothing on the command line
# replaced it) and CXX names another one, the configure stops and says how to get the one wanted.
# A compiler given with -DCMAKE_CXX_COMPILER is used whatever CXX says.
if(DEFINED KV_PRESET_CXX_COMPILER AND DEFINED ENV{CXX} AND NOT "$ENV{CXX}" STREQUAL ""
   AND "${CMAKE_CXX_COMPILER}" STREQUAL "${KV_PRESET_CXX_COMPILER}")
  # The program that CXX names (CMake allows arguments after it), and both resolved to the files
  # they run: g++ and g++-12 are the same compiler.
  get_filename_component(_kv_env_cxx "$ENV{CXX}" PROGRAM)
  find_program(_kv_preset_cxx_path NAMES "${KV_PRESET_CXX_COMPILER}" NO_CACHE)
  find_program(_kv_env_cxx_path NAMES "${_kv_env_cxx}" NO_CACHE)
  set(_kv_same FALSE)
  if(_kv_preset_cxx_path AND _kv_env_cxx_path)
    file(REAL_PATH "${_kv_preset_cxx_path}" _kv_preset_cxx_real)
    file(REAL_PATH "${_kv_env_cxx_path}" _kv_env_cxx_real)
    if(_kv_preset_cxx_real STREQUAL _kv_env_cxx_real)
      set(_kv_same TRUE)
    endif()
  endif()
  if(NOT _kv_same)
    message(FATAL_ERROR
      "This preset builds with ${KV_PRESET_CXX_COMPILER}, but the environment sets "
      "CXX=$ENV{CXX}, which the preset would ignore. Choose one:\n"
      "  - the preset's compiler: unset CXX;\n"
      "  - the environment's: name it on the command line, which a preset does not override, "
      "best in a build folder of its own: cmake --preset <name> -B build/<folder> "
      "-DCMAKE_CXX_COMPILER=$ENV{CXX};\n"
      "  - clang: the presets clang-release (the libraries) and clang-asan (the tests under "
      "AddressSanitizer and UndefinedBehaviorSanitizer) build with clang++.")
  endif()
  unset(_kv_env_cxx)
  unset(_kv_preset_cxx_path)
  unset(_kv_env_cxx_path)
  unset(_kv_preset_cxx_real)
  unset(_kv_env_cxx_real)
  unset(_kv_same)
endif()
