# The WebView2 SDK (NuGet package Microsoft.Web.WebView2), pinned to one
# version and restored with `dotnet` into the build tree at configure time;
# nothing of it is in the repository. Defines:
#
#   WebView2::sdk            the SDK's headers (plus MinGW spellings from
#                            windows/sdk-compat) and the loader's import library
#   SOLITAIRE_WEBVIEW2_LOADER_DLL   WebView2Loader.dll, which goes beside the
#                            program that links it
#   SOLITAIRE_WEBVIEW2_VERSION      the pinned version
#   SOLITAIRE_WEBVIEW2_LICENSE      the SDK's licence, which the loader
#                            ships under
#
# The package's own static loader is built for MSVC; MinGW links the DLL's
# import library instead.
set(SOLITAIRE_WEBVIEW2_VERSION 1.0.4314.35)
set(SOLITAIRE_WEBVIEW2_PACKAGES "${CMAKE_BINARY_DIR}/nuget-packages" CACHE PATH
    "Where the WebView2 SDK package is restored")

set(_wv2_root "${SOLITAIRE_WEBVIEW2_PACKAGES}/microsoft.web.webview2/${SOLITAIRE_WEBVIEW2_VERSION}")
set(_wv2_header "${_wv2_root}/build/native/include/WebView2.h")
if(NOT EXISTS "${_wv2_header}")
  find_program(SOLITAIRE_DOTNET dotnet)
  if(NOT SOLITAIRE_DOTNET)
    message(FATAL_ERROR "The Windows build needs the WebView2 SDK, restored with `dotnet`, which is "
                        "not installed (the .NET SDK puts it on PATH).")
  endif()
  message(STATUS "Restoring Microsoft.Web.WebView2 ${SOLITAIRE_WEBVIEW2_VERSION} into ${SOLITAIRE_WEBVIEW2_PACKAGES}")
  set(_wv2_project_dir "${CMAKE_BINARY_DIR}/webview2-restore")
  file(COPY "${CMAKE_SOURCE_DIR}/windows/webview2-sdk/restore.csproj" DESTINATION "${_wv2_project_dir}")
  execute_process(
    COMMAND "${SOLITAIRE_DOTNET}" restore "${_wv2_project_dir}/restore.csproj" --nologo
            "-p:WebView2Version=${SOLITAIRE_WEBVIEW2_VERSION}"
            "-p:RestorePackagesPath=${SOLITAIRE_WEBVIEW2_PACKAGES}"
            "-p:BaseIntermediateOutputPath=${_wv2_project_dir}/obj/"
    RESULT_VARIABLE _wv2_status
    OUTPUT_VARIABLE _wv2_output
    ERROR_VARIABLE _wv2_output)
  if(NOT _wv2_status EQUAL 0 OR NOT EXISTS "${_wv2_header}")
    message(FATAL_ERROR "Could not restore the WebView2 SDK (NuGet package Microsoft.Web.WebView2 "
                        "${SOLITAIRE_WEBVIEW2_VERSION}) from the machine's NuGet source; dotnet said:\n"
                        "${_wv2_output}")
  endif()
endif()

set(SOLITAIRE_WEBVIEW2_LOADER_DLL "${_wv2_root}/build/native/x64/WebView2Loader.dll")
set(SOLITAIRE_WEBVIEW2_LICENSE "${_wv2_root}/LICENSE.txt")
add_library(solitaire_webview2_sdk INTERFACE)
target_include_directories(solitaire_webview2_sdk SYSTEM INTERFACE
  "${_wv2_root}/build/native/include" "${CMAKE_SOURCE_DIR}/windows/sdk-compat")
# The SDK's interface ids come from the IID_ constants its header defines
# (MinGW cannot link __uuidof for them); uuid gives the system's own.
target_link_libraries(solitaire_webview2_sdk INTERFACE
  "${_wv2_root}/build/native/x64/WebView2Loader.dll.lib" uuid ole32 shlwapi)
add_library(WebView2::sdk ALIAS solitaire_webview2_sdk)
