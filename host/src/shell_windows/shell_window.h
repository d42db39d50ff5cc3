// What every part of the Windows shell knows of a window: the toplevel, its
// web view and the page-to-host bridge, with the fit that sized them, and the
// names the parts share. Private to the shell's files.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <memory>

#include "com_ptr.h"
#include "command_bridge.h"
#include "hang_policy.h"
#include "win32_shell.h"
#include "window_fit.h"

namespace solitaire::win32 {

inline constexpr const wchar_t* kWindowClass = L"solitaire.window";
// Posted to a window to end the loop from outside the callback that failed.
inline constexpr UINT kEndMessage = WM_APP + 1;
// Posted to a window to ask for a new environment after the browser process
// was lost; not from inside the web view's own event.
inline constexpr UINT kRecreateMessage = WM_APP + 2;

// The window styles of `config`, and the window icon from the context's
// 32 x 32 RGBA pixels (window.cpp).
DWORD windowStyle(const WindowConfig& config);
HICON iconFromRgba(const RgbaImage& image);

// The system's theme for apps, and the title bar of `hwnd` drawn in `theme`
// (window.cpp).
WindowTheme systemTheme();
void showTitleBarTheme(HWND hwnd, WindowTheme theme);

// The decorations of `hwnd` at `dpi`.
inline SIZE windowFrame(HWND hwnd, UINT dpi) {
    return frameOf(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)),
                   static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
}

inline SIZE sizeOf(const RECT& rect) { return SIZE{rect.right - rect.left, rect.bottom - rect.top}; }

// A window's RGBA background as the web view takes it: opaque or fully
// transparent only (WebView2.idl, DefaultBackgroundColor).
inline COREWEBVIEW2_COLOR webViewColor(unsigned rgba) {
    return COREWEBVIEW2_COLOR{static_cast<BYTE>((rgba & 0xff) != 0 ? 255 : 0), static_cast<BYTE>((rgba >> 24) & 0xff),
                              static_cast<BYTE>((rgba >> 16) & 0xff), static_cast<BYTE>((rgba >> 8) & 0xff)};
}

struct Win32Shell::Window {
    Win32Shell* shell = nullptr;
    WindowConfig config;
    HWND hwnd = nullptr;
    HICON icon = nullptr;
    HBRUSH background = nullptr;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;
    std::unique_ptr<CommandBridge> bridge;
    // The user's text size as the web view applies it: its rasterization
    // scale over the display's (WebView2.idl, RasterizationScale). Kept
    // across a change of monitor, whose DPI then gives the new scale before
    // the web view reports it, and across a new controller.
    double textScale = 1;
    // The web view's zoom in the window at its fitted size, not maximised.
    double fittedZoom = 1;
    // The fit changed while the window was maximised or minimised, where it
    // keeps its size: it is sized anew when restored.
    bool refitOnRestore = false;
    // Reports of the page not responding, until it is given up on.
    HangPolicy hang;
    // What the controller was last told of IsVisible.
    bool webViewShown = true;
    // Asked to close: from here on, a web view still being made is not wanted.
    bool closing = false;

    // Until the window has been destroyed (WM_DESTROY).
    bool open() const { return hwnd != nullptr; }

    ~Window() {
        if (icon != nullptr) DestroyIcon(icon);
        if (background != nullptr) DeleteObject(background);
    }

    // The theme the window is shown in: its own, or the system's.
    WindowTheme theme() const { return config.theme ? *config.theme : systemTheme(); }

    // Device pixels per CSS pixel at zoom 1, on a display of `dpi`.
    double scale(UINT dpi) const { return dpiScale(dpi) * textScale; }

    // Where the window goes, at `dpi`, asked for at `topLeft` on `monitor`.
    WindowPlace place(UINT dpi, POINT topLeft, HMONITOR monitor) const {
        return placeWindow(config.contentSize, scale(dpi), windowFrame(hwnd, dpi), topLeft, workAreaOf(monitor));
    }

    // The window sized for its content at `dpi` on `monitor`, its top-left
    // corner at `topLeft` or as near as keeps it in the work area. A
    // maximised or minimised window keeps its place until it is restored
    // (setting its restored size through SetWindowPlacement would show and
    // activate it).
    void fit(UINT dpi, POINT topLeft, HMONITOR monitor) {
        const WindowPlace placed = place(dpi, topLeft, monitor);
        fittedZoom = placed.zoom;
        if (IsZoomed(hwnd) || IsIconic(hwnd)) {
            refitOnRestore = true;
            layoutWebView();
            return;
        }
        RECT before{};
        GetWindowRect(hwnd, &before);
        SetWindowPos(hwnd, nullptr, placed.outer.left, placed.outer.top, placed.outer.right - placed.outer.left,
                     placed.outer.bottom - placed.outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // A new size lays the web view out in WM_SIZE; the same size sends
        // none, while the zoom may still be new.
        const SIZE was = sizeOf(before);
        const SIZE now = sizeOf(placed.outer);
        if (was.cx == now.cx && was.cy == now.cy) layoutWebView();
    }

    // fit() where the window is now.
    void refit() {
        RECT outer{};
        GetWindowRect(hwnd, &outer);
        fit(GetDpiForWindow(hwnd), POINT{outer.left, outer.top}, MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
    }

    // A minimised window hides its web view, which then stops drawing (the
    // page's animations among it) until the window is restored: WebView2.idl,
    // IsVisible, asks a host to set it false when the window is minimised.
    void showWebView(bool visible) {
        if (!controller || visible == webViewShown) return;
        if (SUCCEEDED(controller->put_IsVisible(visible ? TRUE : FALSE))) webViewShown = visible;
    }

    // The web view's bounds and zoom for the window as it is: the whole
    // client area at the fitted zoom, or, maximised, the largest layout of
    // the configured size within it, centred, the rest painted with the
    // window's background (which is the page's own, around the board).
    void layoutWebView() const {
        if (!controller || hwnd == nullptr) return;
        // A minimised window keeps the web view's bounds: 0 x 0 would make
        // the page lay itself out for nothing and again on restore.
        if (IsIconic(hwnd)) return;
        RECT client{};
        GetClientRect(hwnd, &client);
        RECT bounds = client;
        double zoom = fittedZoom;
        if (IsZoomed(hwnd)) {
            const DeviceSize area{client.right - client.left, client.bottom - client.top};
            const ContentFit<DeviceSize> fill = fillArea(config.contentSize, scale(GetDpiForWindow(hwnd)), area);
            bounds = centredIn(client, fill.content);
            zoom = fill.zoom;
        }
        // At once, so the page never lays itself out for the new bounds at
        // the old zoom (WebView2.idl, SetBoundsAndZoomFactor). A zoom set by
        // the host stays the web view's default across navigations.
        controller->SetBoundsAndZoomFactor(bounds, zoom);
        // What the web view no longer covers shows the background again.
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    // The text size from the web view's rasterization scale; kept as it was
    // where the runtime has no such scale.
    void readTextScale() {
        auto controller3 = controller.as<ICoreWebView2Controller3>(IID_ICoreWebView2Controller3);
        double rasterization = 0;
        if (!controller3 || FAILED(controller3->get_RasterizationScale(&rasterization)) || !(rasterization > 0)) {
            return;
        }
        textScale = rasterization / dpiScale(GetDpiForWindow(hwnd));
    }
};

}  // namespace solitaire::win32
