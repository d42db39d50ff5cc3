# Turns the window icon's raw pixels into a C++ source, run at build time:
#   cmake -DINPUT=<window-icon-32.rgba> -DOUTPUT=<window_icon.cpp> -P embed_window_icon.cmake
# The icon is 32 x 32 RGBA, 4096 bytes; anything else stops the build here
# rather than showing a garbled icon later.
file(SIZE "${INPUT}" size)
if(NOT size EQUAL 4096)
  message(FATAL_ERROR "${INPUT} has ${size} bytes; a 32 x 32 RGBA icon has 4096")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include <cstdint>
#include <span>

namespace solitaire {
namespace {

const std::uint8_t kWindowIcon[4096] = {
    ${bytes}
};

}  // namespace

std::span<const std::uint8_t> windowIconRgba() noexcept { return kWindowIcon; }

}  // namespace solitaire
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
