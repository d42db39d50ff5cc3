# What a cross-build (CMAKE_CROSSCOMPILING, e.g. Windows with MinGW-w64; see
# cmake/toolchains/) takes from elsewhere than the target system's packages:
#
# - Brotli, compiled for the target from its C sources: SOLITAIRE_BROTLI_SOURCE_DIR
#   (Debian's source package, unpacked by scripts/install-windows-deps.sh).
#   It is linked as PkgConfig::BROTLI, the name the native build's
#   pkg-config gives it, so the targets that use it read the same everywhere.
# - nlohmann/json, header-only: Debian's headers (SOLITAIRE_NLOHMANN_JSON_DIR,
#   from nlohmann-json3-dev), copied into an include folder that holds nothing
#   else, so that the cross compiler never sees the build machine's
#   /usr/include. Linked as nlohmann_json::nlohmann_json, as natively.
# - GoogleTest, compiled for the target from SOLITAIRE_GOOGLETEST_SOURCE_DIR
#   (Debian's googletest package), as GTest::gtest_main and GTest::gmock.
# - solitaire-bundle, which runs during the build and so must run here: a
#   native build of this project with SOLITAIRE_TOOLS_ONLY, in native-tools/
#   of the binary dir, imported as the executable `solitaire-bundle`. The
#   generated bundle sources are the same; the cross compiler builds them.
include(ExternalProject)

set(SOLITAIRE_BROTLI_SOURCE_DIR "" CACHE PATH "Brotli's sources (with c/include), built for the target")
set(SOLITAIRE_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest's sources, built for the target")

set(_brotli "${SOLITAIRE_BROTLI_SOURCE_DIR}/c")
if(NOT EXISTS "${_brotli}/include/brotli/decode.h")
  message(FATAL_ERROR "A cross-build needs Brotli's sources: set SOLITAIRE_BROTLI_SOURCE_DIR "
                      "(`make test-windows` unpacks Debian's into build/windows-deps/brotli)")
endif()
file(GLOB _brotli_sources "${_brotli}/common/*.c" "${_brotli}/dec/*.c" "${_brotli}/enc/*.c")
add_library(solitaire_brotli STATIC ${_brotli_sources})
target_include_directories(solitaire_brotli SYSTEM PUBLIC "${_brotli}/include")
add_library(PkgConfig::BROTLI ALIAS solitaire_brotli)

set(SOLITAIRE_NLOHMANN_JSON_DIR "/usr/include/nlohmann" CACHE PATH "nlohmann/json's headers, for the target")
if(NOT EXISTS "${SOLITAIRE_NLOHMANN_JSON_DIR}/json.hpp")
  message(FATAL_ERROR "A cross-build needs nlohmann/json's headers: SOLITAIRE_NLOHMANN_JSON_DIR "
                      "(Debian's nlohmann-json3-dev, which `make deps` installs)")
endif()
set(_json_include "${CMAKE_BINARY_DIR}/nlohmann-json/include")
file(COPY "${SOLITAIRE_NLOHMANN_JSON_DIR}/" DESTINATION "${_json_include}/nlohmann")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_json_include}")

if(SOLITAIRE_TESTS)
  if(NOT EXISTS "${SOLITAIRE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "A cross-build with tests needs GoogleTest's sources: "
                        "SOLITAIRE_GOOGLETEST_SOURCE_DIR (Debian's googletest package)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${SOLITAIRE_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()

set(_native "${CMAKE_BINARY_DIR}/native-tools")
ExternalProject_Add(solitaire_native_tools
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${_native}"
  CMAKE_ARGS -DSOLITAIRE_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND "${CMAKE_COMMAND}" --build "${_native}" --target solitaire-bundle
  BUILD_BYPRODUCTS "${_native}/tools/solitaire-bundle"
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
add_executable(solitaire-bundle IMPORTED GLOBAL)
set_target_properties(solitaire-bundle PROPERTIES IMPORTED_LOCATION "${_native}/tools/solitaire-bundle")

# Neither the sanitizers nor Google Benchmark are there for the target.
set(SOLITAIRE_SANITIZED_TESTS OFF)
set(SOLITAIRE_BENCH OFF)
