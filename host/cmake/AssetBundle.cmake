# Compiling a directory of front-end files into a linkable asset bundle.
#
# solitaire_add_bundle(<target> DIRECTORY <dir> FUNCTION <ns::name>)
#   Adds a static library <target> defining `const solitaire::AssetBundle&
#   ns::name()`. The solitaire-bundle tool runs at build time; it re-runs when
#   a file under <dir> changes, appears or disappears, and not otherwise:
#   - every file is a dependency of the command (content changes);
#   - the glob is CONFIGURE_DEPENDS, so CMake re-checks it on every build and
#     regenerates when the file set changes; the file list is then written to
#     <target>.inputs, another dependency, which is rewritten only when the
#     set differs (a removed file is caught too, which timestamps alone miss).
#
# solitaire_app_export_dir(<var>)
#   Sets <var> to SOLITAIRE_EXPORT_DIR (out/) when it holds any file, and
#   otherwise to a placeholder export generated in the binary dir: a single
#   page that says the front end has not been built. Host builds therefore
#   never fail for want of a front end; once out/ is filled, the next build
#   notices (the glob is CONFIGURE_DEPENDS) and bundles the real export.
#
# solitaire_refuse_placeholder_install(COMPONENT <component>)
#   When solitaire_app_export_dir() chose the placeholder, makes installing
#   <component> (`cmake --install`, and so `cpack`) stop with a message before
#   it copies anything: a package of a game that only says its front end is
#   missing must never be made. Call it before the component's install rules.

# The AssetBundle header the generated index includes.
set(_SOLITAIRE_BUNDLE_HEADER_DIR "${CMAKE_CURRENT_LIST_DIR}/../src/lib/assets")

function(_solitaire_write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" current)
    if(current STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

function(solitaire_app_export_dir out_var)
  file(GLOB_RECURSE exported CONFIGURE_DEPENDS LIST_DIRECTORIES false "${SOLITAIRE_EXPORT_DIR}/*")
  if(exported)
    set_property(GLOBAL PROPERTY SOLITAIRE_PLACEHOLDER_BUNDLE FALSE)
    set(${out_var} "${SOLITAIRE_EXPORT_DIR}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY SOLITAIRE_PLACEHOLDER_BUNDLE TRUE)
  message(STATUS "No front-end export in ${SOLITAIRE_EXPORT_DIR}: bundling a placeholder page (run `make web`)")
  set(placeholder "${CMAKE_BINARY_DIR}/placeholder-export")
  file(MAKE_DIRECTORY "${placeholder}")
  _solitaire_write_if_changed("${placeholder}/index.html" [=[<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>solitaire by tarnwick</title></head>
<body style="background:#0a0a0a;color:#ededed;font-family:sans-serif">
<p>The front end has not been built yet. Run <code>make build</code> (or <code>make web</code> and rebuild the host).</p>
</body>
</html>
]=])
  set(${out_var} "${placeholder}" PARENT_SCOPE)
endfunction()

function(solitaire_refuse_placeholder_install)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "COMPONENT" "")
  get_property(placeholder GLOBAL PROPERTY SOLITAIRE_PLACEHOLDER_BUNDLE)
  if(NOT placeholder)
    return()
  endif()
  set(why "The program holds the placeholder page, not the game: the front end's export ${SOLITAIRE_EXPORT_DIR} was empty when the host was built. Run `make build` (or `npx vite build`, then build the host again) and package again.")
  install(CODE "message(FATAL_ERROR [==[Refusing to install or package a placeholder build. ${why}]==])"
          COMPONENT ${ARG_COMPONENT})
endfunction()

function(solitaire_add_bundle target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DIRECTORY;FUNCTION" "")
  if(NOT ARG_DIRECTORY OR NOT ARG_FUNCTION)
    message(FATAL_ERROR "solitaire_add_bundle(${target}) needs DIRECTORY and FUNCTION")
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS LIST_DIRECTORIES false "${ARG_DIRECTORY}/*")
  list(SORT inputs)

  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${gen}")
  string(JOIN "\n" listing ${inputs})
  _solitaire_write_if_changed("${gen}/${target}.inputs" "${listing}\n")

  add_custom_command(
    OUTPUT "${gen}/${target}.bin" "${gen}/${target}.S" "${gen}/${target}.cpp"
    COMMAND solitaire-bundle --input "${ARG_DIRECTORY}" --output "${gen}"
            --name "${target}" --function "${ARG_FUNCTION}"
    DEPENDS solitaire-bundle "${gen}/${target}.inputs" ${inputs}
    COMMENT "Bundling ${ARG_DIRECTORY}"
    VERBATIM)

  add_library(${target} STATIC "${gen}/${target}.S" "${gen}/${target}.cpp")
  # The assembler does not report .incbin files as dependencies.
  set_source_files_properties("${gen}/${target}.S" PROPERTIES OBJECT_DEPENDS "${gen}/${target}.bin")
  # Only the header-only AssetBundle view is needed here; the user links the
  # library flavour it wants (plain or sanitized).
  target_include_directories(${target} PRIVATE "${_SOLITAIRE_BUNDLE_HEADER_DIR}")
  set_target_properties(${target} PROPERTIES SOLITAIRE_DATA_ONLY TRUE)
endfunction()
