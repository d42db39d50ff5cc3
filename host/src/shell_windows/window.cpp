// The toplevel window: its class, styles and icon, its size on the monitor it
// is on, its messages, and what the command bridge may learn about it.
#include <dwmapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

#include "com_callback.h"
#include "guarded_answer.h"
#include "log.h"
#include "shell_window.h"
#include "wide_text.h"
#include "window_fit.h"

namespace solitaire::win32 {

namespace {

// The resource id of the program's icon group.
constexpr WORD kIconResource = 32512;

// Maximised, the window covers the work area of its monitor and leaves the
// taskbar showing. Without a sizing frame, Windows would otherwise make it
// the monitor's full size. The position is relative to the monitor; Windows
// carries the values over to a monitor other than the primary one
// (MINMAXINFO: "the window manager adjusts these values").
void coverWorkArea(HWND hwnd, MINMAXINFO& info) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    info.ptMaxPosition = POINT{work.left - monitor.rcMonitor.left, work.top - monitor.rcMonitor.top};
    info.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
    info.ptMaxTrackSize.x = std::max(info.ptMaxTrackSize.x, info.ptMaxSize.x);
    info.ptMaxTrackSize.y = std::max(info.ptMaxTrackSize.y, info.ptMaxSize.y);
}

MonitorInfo monitorInfo(HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    // Per-monitor aware: the rectangles are in physical pixels already.
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    UINT dpiY = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi, &dpiY))) dpi = USER_DEFAULT_SCREEN_DPI;
    const RECT& area = info.rcMonitor;
    return MonitorInfo{
        .name = toUtf8(info.szDevice),
        .position = {area.left, area.top},
        .size = {area.right - area.left, area.bottom - area.top},
        .scaleFactor = dpiScale(dpi),
    };
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM all) {
    reinterpret_cast<std::vector<MonitorInfo>*>(all)->push_back(monitorInfo(monitor));
    return TRUE;
}

// DwmSetWindowAttribute's switch of a dark title bar: documented as 20
// (DWMWA_USE_IMMERSIVE_DARK_MODE, dwmapi.h), which Windows 10 before 20H1
// does not know; there the same switch was 19. Named here, since older
// SDK headers lack it.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeBefore20H1 = 19;

}  // namespace

// Whether Windows shows apps in its dark mode: the apps setting of
// Settings > Personalisation > Colours. The bridge's window.theme and the
// title bar both read it here.
WindowTheme systemTheme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return light == 0 ? WindowTheme::Dark : WindowTheme::Light;
}

// A Win32 title bar stays light whatever the system's theme unless the
// program asks for a dark one ("Support Dark and Light themes in Win32
// apps", Microsoft's guide). Without either attribute the bar stays light.
void showTitleBarTheme(HWND hwnd, WindowTheme theme) {
    const BOOL dark = theme == WindowTheme::Dark ? TRUE : FALSE;
    if (SUCCEEDED(DwmSetWindowAttribute(hwnd, kDarkModeAttribute, &dark, sizeof dark))) return;
    DwmSetWindowAttribute(hwnd, kDarkModeAttributeBefore20H1, &dark, sizeof dark);
}

DWORD windowStyle(const WindowConfig& config) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (config.closable) style |= WS_SYSMENU;
    if (config.minimizable) style |= WS_MINIMIZEBOX;
    // Maximising is the one way a window of fixed size grows: the player
    // cannot drag a frame that is not resizable, but may still fill the
    // screen with it.
    if (config.maximizable) style |= WS_MAXIMIZEBOX;
    if (config.resizable) style |= WS_THICKFRAME;
    return style;
}

// The window icon from the context's 32 x 32 RGBA pixels.
HICON iconFromRgba(const RgbaImage& image) {
    if (image.rgba.size() != std::size_t{image.width} * image.height * 4) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = -static_cast<LONG>(image.height);  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                     nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (color == nullptr) return nullptr;
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        out[i + 0] = image.rgba[i + 2];
        out[i + 1] = image.rgba[i + 1];
        out[i + 2] = image.rgba[i + 0];
        out[i + 3] = image.rgba[i + 3];
    }
    HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

Result<void> Win32Shell::registerWindowClass() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                                      LR_DEFAULTCOLOR));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return fail("the window class could not be registered (error " + std::to_string(GetLastError()) + ")");
    }
    return {};
}

// The rasterization scale changes with the user's text size, and may first
// read 1.0 and be corrected later (WebView2Feedback #3699, #4775, #5329):
// the window follows it, so the page keeps its size in CSS pixels.
void Win32Shell::addScaleHandler(Window& win) {
    auto controller3 = win.controller.as<ICoreWebView2Controller3>(IID_ICoreWebView2Controller3);
    if (!controller3) return;
    using Changed = Callback<ICoreWebView2RasterizationScaleChangedEventHandler, ICoreWebView2Controller*, IUnknown*>;
    Window* target = &win;
    const auto changed = [target](ICoreWebView2Controller*, IUnknown*) {
        if (target->hwnd == nullptr) return S_OK;
        target->readTextScale();
        target->refit();
        return S_OK;
    };
    EventRegistrationToken token{};
    controller3->add_RasterizationScaleChanged(
        Changed::make(IID_ICoreWebView2RasterizationScaleChangedEventHandler, changed).get(), &token);
}

LRESULT CALLBACK Win32Shell::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* win = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        win->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(win));
    }
    auto* win = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (win == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        return win->shell->onMessage(*win, message, wParam, lParam);
    } catch (...) {
        logError([] { return "a window message failed: " + currentExceptionText(); });
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT Win32Shell::onMessage(Window& win, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = win.hwnd;
    switch (message) {
        case WM_SIZE:
            win.showWebView(wParam != SIZE_MINIMIZED);
            if (wParam == SIZE_RESTORED && std::exchange(win.refitOnRestore, false)) {
                win.refit();
            } else if (wParam != SIZE_MINIMIZED) {
                win.layoutWebView();
            }
            return 0;
        case WM_MOVE:
            if (win.controller) win.controller->NotifyParentWindowPositionChanged();
            return 0;
        case WM_SETFOCUS:
            if (win.controller) win.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            return 0;
        case WM_ERASEBKGND:
            if (win.background == nullptr) break;
            {
                RECT client{};
                GetClientRect(hwnd, &client);
                FillRect(reinterpret_cast<HDC>(wParam), &client, win.background);
            }
            return 1;
        case WM_PAINT:
            if (win.background == nullptr) break;
            {
                PAINTSTRUCT paint{};
                HDC dc = BeginPaint(hwnd, &paint);
                FillRect(dc, &paint.rcPaint, win.background);
                EndPaint(hwnd, &paint);
            }
            return 0;
        case WM_SETTINGCHANGE:
            // Windows tells every top-level window that the apps setting
            // changed with this section name (Microsoft's guide, as above).
            if (lParam != 0 && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0) {
                showTitleBarTheme(hwnd, win.theme());
            }
            break;
        case WM_GETMINMAXINFO:
            coverWorkArea(hwnd, *reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_GETDPISCALEDSIZE: {
            // Sent as most of the window crosses onto the monitor of the new
            // DPI, which is then the one nearest to it.
            if (IsZoomed(hwnd)) break;
            RECT outer{};
            GetWindowRect(hwnd, &outer);
            const WindowPlace placed = win.place(static_cast<UINT>(wParam), POINT{outer.left, outer.top},
                                                 MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
            *reinterpret_cast<SIZE*>(lParam) = sizeOf(placed.outer);
            return TRUE;
        }
        case WM_DPICHANGED: {
            // Windows 11's suggested rectangle need not have the size
            // WM_GETDPISCALEDSIZE answered: its place is kept, the size is
            // worked out again for the monitor it is on.
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            if (IsZoomed(hwnd)) {
                SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            win.fit(HIWORD(wParam), POINT{suggested->left, suggested->top},
                    MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST));
            return 0;
        }
        case kRecreateMessage:
            win.view.reset();
            if (win.controller) win.controller->Close();
            win.controller.reset();
            // One new environment for every window that lost its web view.
            if (environment_) replaceEnvironment();
            return 0;
        case kEndMessage:
            for (const auto& each : windows_) {
                if (each->hwnd == nullptr) continue;
                each->closing = true;
                DestroyWindow(each->hwnd);
            }
            return 0;
        case WM_CLOSE:
            win.closing = true;
            break;
        case WM_DESTROY:
            onDestroyed(win);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32Shell::onDestroyed(Window& win) {
    if (win.controller) win.controller->Close();
    win.view.reset();
    win.controller.reset();
    SetWindowLongPtrW(win.hwnd, GWLP_USERDATA, 0);
    win.hwnd = nullptr;
    for (const auto& each : windows_) {
        if (each->hwnd != nullptr) return;
    }
    // The last window is gone: the loop ends with status 0.
    PostQuitMessage(0);
}

std::vector<std::string> Win32Shell::windowLabels() const { return windows_.labels(); }

std::optional<WindowState> Win32Shell::windowState(std::string_view label) const {
    const Window* win = windows_.find(label);
    if (win == nullptr) return std::nullopt;
    HWND hwnd = win->hwnd;
    WindowState state;
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(hwnd, title.data(), length + 1);
    title.resize(static_cast<std::size_t>(length));
    state.title = toUtf8(title);
    state.scaleFactor = dpiScale(GetDpiForWindow(hwnd));

    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    state.innerPosition = {origin.x, origin.y};
    state.innerSize = {client.right - client.left, client.bottom - client.top};
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    state.outerPosition = {frame.left, frame.top};
    state.outerSize = {frame.right - frame.left, frame.bottom - frame.top};

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    state.minimized = IsIconic(hwnd) != FALSE;
    state.maximized = IsZoomed(hwnd) != FALSE;
    state.focused = GetForegroundWindow() == hwnd;
    state.decorated = (style & WS_CAPTION) == WS_CAPTION;
    state.resizable = (style & WS_THICKFRAME) != 0;
    state.maximizable = (style & WS_MAXIMIZEBOX) != 0;
    state.minimizable = (style & WS_MINIMIZEBOX) != 0;
    state.closable = (style & WS_SYSMENU) != 0;
    state.visible = IsWindowVisible(hwnd) != FALSE;
    state.enabled = IsWindowEnabled(hwnd) != FALSE;
    state.alwaysOnTop = (exStyle & WS_EX_TOPMOST) != 0;
    state.theme = win->theme();
    if (HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL)) state.currentMonitor = monitorInfo(monitor);
    return state;
}

std::optional<WebviewState> Win32Shell::webviewState(std::string_view label) const {
    const Window* win = windows_.find(label);
    if (win == nullptr || !win->controller) return std::nullopt;
    RECT bounds{};
    if (FAILED(win->controller->get_Bounds(&bounds))) return std::nullopt;
    return WebviewState{.position = {bounds.left, bounds.top},
                        .size = {bounds.right - bounds.left, bounds.bottom - bounds.top}};
}

std::vector<MonitorInfo> Win32Shell::monitors() const {
    std::vector<MonitorInfo> all;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&all));
    return all;
}

std::optional<MonitorInfo> Win32Shell::primaryMonitor() const {
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (monitor == nullptr) return std::nullopt;
    return monitorInfo(monitor);
}

std::optional<DevicePosition> Win32Shell::cursorPosition() const {
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return DevicePosition{point.x, point.y};
}

Result<void> Win32Shell::toggleMaximize(std::string_view label) {
    Window* win = windows_.find(label);
    if (win == nullptr) return fail("window `" + std::string(label) + "` no longer exists");
    ShowWindow(win->hwnd, IsZoomed(win->hwnd) ? SW_RESTORE : SW_MAXIMIZE);
    return {};
}

}  // namespace solitaire::win32
