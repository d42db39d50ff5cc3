# Fails unless package.json's "version" is EXPECTED (the project's version):
#   cmake -DPACKAGE_JSON=<package.json> -DEXPECTED=<version> -P check_version.cmake
file(READ "${PACKAGE_JSON}" json)
string(JSON version ERROR_VARIABLE problem GET "${json}" version)
if(problem)
  message(FATAL_ERROR "${PACKAGE_JSON}: no \"version\" (${problem})")
endif()
if(NOT version STREQUAL EXPECTED)
  message(FATAL_ERROR "${PACKAGE_JSON} says version ${version}, host/CMakeLists.txt says ${EXPECTED}")
endif()
message(STATUS "package.json and the host are both at version ${version}")
