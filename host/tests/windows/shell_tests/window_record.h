// The game's window as the tests set its display up and read it back from
// the stand-in's "window" records (standin_runtime/script.h).
#pragma once

#include <windows.h>

#include <string>

#include "standin_log.h"

namespace shell_tests {

// The DPI of the Wine prefix's display; read by a program when it starts.
void setDisplayDpi(DWORD dpi);

struct Box {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;

    long width() const { return right - left; }
    long height() const { return bottom - top; }
    bool inside(const Box& outer) const {
        return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
    }
    bool operator==(const Box&) const = default;
};

// A field "l,t,r,b" of a record; all zero if it is missing or malformed.
Box boxField(const Record& record, std::string_view key);
// A number field of a record; NaN if it is missing.
double numberField(const Record& record, std::string_view key);

// gtest prints a Box as "l,t,r,b (w x h)".
void PrintTo(const Box& box, std::ostream* out);

}  // namespace shell_tests
