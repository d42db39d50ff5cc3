# Writes OUTPUT, a C++ header naming every vtable slot of the SDK interfaces in
# INTERFACES ("ICoreWebView2::Navigate", in slot order, each under the
# interface that declares it) and every interface id the SDK header defines,
# so that the stand-in can log a call it does not implement, or a
# QueryInterface it refuses, by name. Read from the SDK's own WebView2.h
# (HEADER) at configure time; nothing of the SDK is copied into the tree.
#
#   cmake -DHEADER=.../WebView2.h -DOUTPUT=slot_names.h "-DINTERFACES=A;B" -P generate_slot_names.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${HEADER}" lines
  REGEX "typedef struct [A-Za-z0-9_]+Vtbl|DECLSPEC_XFGVIRT\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+\\)|} *[A-Za-z0-9_]+Vtbl;|const IID IID_[A-Za-z0-9_]+ =")

set(current "")
set(iids "")
foreach(interface IN LISTS INTERFACES)
  set(slots_${interface} "")
endforeach()
foreach(line IN LISTS lines)
  if(line MATCHES "typedef struct ([A-Za-z0-9_]+)Vtbl")
    set(current "${CMAKE_MATCH_1}")
  elseif(line MATCHES "} *([A-Za-z0-9_]+)Vtbl;")
    set(current "")
  elseif(line MATCHES "DECLSPEC_XFGVIRT\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
    if(current AND current IN_LIST INTERFACES)
      string(APPEND slots_${current} "    \"${CMAKE_MATCH_1}::${CMAKE_MATCH_2}\",\n")
    endif()
  elseif(line MATCHES "const IID IID_([A-Za-z0-9_]+) =")
    string(APPEND iids "    {&IID_${CMAKE_MATCH_1}, \"${CMAKE_MATCH_1}\"},\n")
  endif()
endforeach()

set(text "// Generated from WebView2.h by generate_slot_names.cmake; do not edit.\n#pragma once\n\n")
string(APPEND text "#include <WebView2.h>\n\n#include \"slot_table.h\"\n\nnamespace standin {\n\n")
foreach(interface IN LISTS INTERFACES)
  if(slots_${interface} STREQUAL "")
    message(FATAL_ERROR "WebView2.h has no vtable for ${interface}")
  endif()
  string(APPEND text "template <>\nstruct SlotNames<${interface}Vtbl> {\n  static constexpr const char* names[] = {\n"
                     "${slots_${interface}}  };\n};\n\n")
endforeach()
string(APPEND text "inline constexpr InterfaceName kSdkInterfaceNames[] = {\n${iids}};\n\n}  // namespace standin\n")

if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
