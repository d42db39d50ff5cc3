// Where the game's window goes and how large it is on the monitor it is on.
// Its content keeps the configured size in CSS pixels; the window is as large
// as that needs at the web view's scale where the work area has room, else
// as large as the work area allows with the page zoomed out to match
// (content_fit.h), since Windows neither shrinks a window taller than the
// work area nor lets the player reach what runs past it.
#pragma once

#include <windows.h>

#include "app_config.h"
#include "content_fit.h"

namespace solitaire::win32 {

// Device pixels per logical pixel at `dpi`.
double dpiScale(UINT dpi);

// What the decorations of a window of these styles add to its client area
// at `dpi` (AdjustWindowRectExForDpi of an empty client area).
SIZE frameOf(DWORD style, DWORD exStyle, UINT dpi);

// The work area (rcWork) of `monitor`, in screen pixels; empty if unknown.
RECT workAreaOf(HMONITOR monitor);

struct WindowPlace {
    RECT outer{};      // the window's rectangle, screen pixels
    double zoom = 1;  // the web view's zoom in it
};

// The window of content `size` drawn at `scale` device pixels per CSS
// pixel, with `frame` around it, whose top-left corner is asked for at
// `topLeft`, on a monitor whose work area is `work`: fitted to the work
// area, then moved into it where it runs past an edge (a window too large
// even at the smallest zoom keeps its top-left corner, and so its title
// bar, inside).
WindowPlace placeWindow(LogicalSize size, double scale, SIZE frame, POINT topLeft, const RECT& work);

// A rectangle of `content` centred in `area`.
RECT centredIn(const RECT& area, DeviceSize content);

}  // namespace solitaire::win32
