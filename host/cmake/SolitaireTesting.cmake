# GoogleTest executables registered with CTest, optionally with a twin built
# under AddressSanitizer and UndefinedBehaviorSanitizer.
#
# solitaire_add_gtest(<name> SOURCES <files...> [LIBRARIES <targets...>] [SANITIZED])
#   Builds <name> (linked with GTest::gtest_main) and registers each test case
#   with CTest. With SANITIZED, and SOLITAIRE_SANITIZED_TESTS on, also builds
#   <name>_asan with the same sources; every library of LIBRARIES built from
#   our own sources (solitaire_lib, solitaire_bundle_builder, ...) is replaced
#   by a sanitized twin <lib>_asan made from the same sources (generated
#   bundles, marked SOLITAIRE_DATA_ONLY, are linked as they are; targets
#   must be defined before the test). It runs as one CTest entry,
#   "asan.<name>".
if(NOT TARGET GTest::gtest_main)  # a cross-build compiles its own (cmake/CrossBuild.cmake)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

set(SOLITAIRE_SANITIZE_FLAGS
  -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# Copies a static library target of ours into <lib>_asan with sanitizer flags.
function(_solitaire_sanitized_twin lib)
  if(TARGET ${lib}_asan)
    return()
  endif()
  get_target_property(dir ${lib} SOURCE_DIR)
  get_target_property(sources ${lib} SOURCES)
  set(absolute)
  foreach(src IN LISTS sources)
    if(IS_ABSOLUTE "${src}")
      list(APPEND absolute "${src}")
    else()
      list(APPEND absolute "${dir}/${src}")
    endif()
  endforeach()
  add_library(${lib}_asan STATIC EXCLUDE_FROM_ALL ${absolute})
  foreach(prop INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
               INTERFACE_COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(value ${lib} ${prop})
    if(value)
      set_property(TARGET ${lib}_asan PROPERTY ${prop} "${value}")
    endif()
  endforeach()
  get_target_property(links ${lib} LINK_LIBRARIES)
  if(links)
    set(swapped)
    foreach(dep IN LISTS links)
      if(TARGET ${dep} AND TARGET ${dep}_asan)
        list(APPEND swapped ${dep}_asan)
      else()
        list(APPEND swapped ${dep})
      endif()
    endforeach()
    target_link_libraries(${lib}_asan PUBLIC ${swapped})
  endif()
  target_compile_options(${lib}_asan PRIVATE ${SOLITAIRE_SANITIZE_FLAGS})
  target_link_options(${lib}_asan INTERFACE ${SOLITAIRE_SANITIZE_FLAGS})
endfunction()

function(solitaire_add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "SANITIZED" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  solitaire_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    # One CTest entry per executable, run through the emulator (Wine): a
    # process per case would spend far longer starting Wine than testing.
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()

  if(ARG_SANITIZED AND SOLITAIRE_SANITIZED_TESTS)
    set(libs)
    foreach(lib IN LISTS ARG_LIBRARIES)
      get_target_property(type ${lib} TYPE)
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(dataOnly ${lib} SOLITAIRE_DATA_ONLY)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported AND NOT dataOnly)
        _solitaire_sanitized_twin(${lib})
        list(APPEND libs ${lib}_asan)
      else()
        list(APPEND libs ${lib})
      endif()
    endforeach()
    add_executable(${name}_asan ${ARG_SOURCES})
    target_link_libraries(${name}_asan PRIVATE ${libs} GTest::gtest_main GTest::gmock)
    target_compile_options(${name}_asan PRIVATE ${SOLITAIRE_SANITIZE_FLAGS})
    target_link_options(${name}_asan PRIVATE ${SOLITAIRE_SANITIZE_FLAGS})
    set_target_properties(${name}_asan PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    solitaire_warnings(${name}_asan)
    # One CTest entry for the whole executable: a sanitized process takes a
    # while to start, and a report names the failing case anyway.
    add_test(NAME asan.${name} COMMAND ${name}_asan WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
endfunction()
