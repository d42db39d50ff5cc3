#include "win32_shell.h"

#include <shellscalingapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <utility>

#include "app_scheme.h"
#include "bridge_message.h"
#include "com_callback.h"
#include "delayed_call.h"
#include "fatal.h"
#include "guarded_answer.h"
#include "hang_watch.h"
#include "log.h"
#include "start_failure.h"
#include "stop_notice.h"
#include "wide_text.h"
#include "window_fit.h"

namespace solitaire::win32 {

namespace {

constexpr const wchar_t* kWindowClass = L"solitaire.window";
// Posted to a window to end the loop from outside the callback that failed.
constexpr UINT kEndMessage = WM_APP + 1;
// Posted to a window to ask for a new environment after the browser process
// was lost; not from inside the web view's own event.
constexpr UINT kRecreateMessage = WM_APP + 2;
// The resource id of the program's icon group.
constexpr WORD kIconResource = 32512;

// Creating the web view is tried this many times before the game gives up:
// the user data folder can still be held by a browser process that is
// shutting down (0x800700AA, WebView2Feedback #2065, #2446), and WebView2.idl
// (CreateCoreWebView2Controller) asks an app to retry a failed creation. The
// waits double from the first: 0.5 + 1 + 2 + 4 s, time enough for a browser
// process to exit, short enough for a player still looking at the window.
constexpr int kCreationAttempts = 5;
constexpr std::chrono::milliseconds kFirstRetryDelay{500};
// How long a lost browser process is given to report its exit before a new
// environment is asked for anyway (a busy folder is then retried as above).
constexpr std::chrono::milliseconds kBrowserExitWait{3000};

// Whether a failed creation may be tried again. A controller: unless the
// runtime says the options clash with a running browser process, which a
// retry cannot change (WebView2.idl, CreateCoreWebView2Controller: "retry
// ... unless the error code is HRESULT_FROM_WIN32(ERROR_INVALID_STATE)").
// An environment: only a user data folder still in use.
bool worthRetrying(HRESULT result, bool ofController) {
    if (ofController) return result != HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    return busyFolder(result);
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

// The decorations of `hwnd` at `dpi`.
SIZE windowFrame(HWND hwnd, UINT dpi) {
    return frameOf(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)),
                   static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
}

SIZE sizeOf(const RECT& rect) { return SIZE{rect.right - rect.left, rect.bottom - rect.top}; }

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

// A window's RGBA background as the web view takes it: opaque or fully
// transparent only (WebView2.idl, DefaultBackgroundColor).
COREWEBVIEW2_COLOR webViewColor(unsigned rgba) {
    return COREWEBVIEW2_COLOR{static_cast<BYTE>((rgba & 0xff) != 0 ? 255 : 0), static_cast<BYTE>((rgba >> 24) & 0xff),
                              static_cast<BYTE>((rgba >> 16) & 0xff), static_cast<BYTE>((rgba >> 8) & 0xff)};
}

// The web views' first frame in the page's colour instead of white.
// WebView2.idl, DefaultBackgroundColor: a colour set through the API "can
// still leave the app with a white flicker"; the environment variable
// WEBVIEW2_DEFAULT_BACKGROUND_COLOR, read as the browser process starts,
// does not. Its value is hexadecimal AARRGGBB. It is one for the process,
// so the first window that names a background gives it.
void setDefaultBackground(const std::vector<WindowConfig>& windows) {
    for (const WindowConfig& config : windows) {
        if (!config.backgroundColor) continue;
        const COREWEBVIEW2_COLOR color = webViewColor(*config.backgroundColor);
        wchar_t value[16];
        swprintf(value, 16, L"%02X%02X%02X%02X", color.A, color.R, color.G, color.B);
        SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", value);
        return;
    }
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

std::string headerLines(const AppResponse& response) {
    std::string lines;
    for (const auto& [name, value] : response.headers) {
        if (!lines.empty()) lines += "\r\n";
        lines += name + ": " + value;
    }
    return lines;
}

const wchar_t* reasonPhrase(int status) {
    switch (status) {
        case 200: return L"OK";
        case 404: return L"Not Found";
        case 500: return L"Internal Server Error";
        default: return L"";
    }
}

const char* failureText(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
        case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: return "the browser process exited";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED: return "the page's process exited";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: return "the page stopped responding";
        default: return "a helper process exited";
    }
}

// WebView2.idl, COREWEBVIEW2_PROCESS_FAILED_REASON.
const char* reasonText(COREWEBVIEW2_PROCESS_FAILED_REASON reason) {
    switch (reason) {
        case COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE: return "it stopped responding";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED: return "it was terminated";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED: return "it crashed";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED: return "it could not be started";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY: return "it ran out of memory";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_NORMAL_EXIT: return "it exited normally";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_ABNORMAL_EXIT: return "it exited abnormally";
        case COREWEBVIEW2_PROCESS_FAILED_REASON_INTEGRITY_FAILURE:
            return "Windows refused a program file in it (code integrity)";
        default: return "unexpectedly";
    }
}

// What failed, for the player's message and the log: the kind, and where the
// runtime gives them (ICoreWebView2ProcessFailedEventArgs2), the reason, the
// exit code and the runtime's name for the process.
std::string failureDescription(ICoreWebView2ProcessFailedEventArgs* args, COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    std::string text = failureText(kind);
    ComPtr<ICoreWebView2ProcessFailedEventArgs2> details;
    if (FAILED(args->QueryInterface(IID_ICoreWebView2ProcessFailedEventArgs2, reinterpret_cast<void**>(details.put()))) ||
        !details) {
        return text;
    }
    COREWEBVIEW2_PROCESS_FAILED_REASON reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
    int exitCode = 0;
    const bool hasReason = SUCCEEDED(details->get_Reason(&reason));
    const bool hasCode = SUCCEEDED(details->get_ExitCode(&exitCode));
    CoTaskString description;
    const std::string name = SUCCEEDED(details->get_ProcessDescription(description.put())) ? description.utf8() : "";
    std::vector<std::string> parts;
    if (hasReason) parts.emplace_back(reasonText(reason));
    if (hasCode) parts.push_back("exit code " + std::to_string(exitCode));
    if (!name.empty()) parts.push_back("process " + name);
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? ": " : ", ") + parts[i];
    return text;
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
        .scaleFactor = static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI,
    };
}

// Back and forward lead to an earlier page of this window: after a page was
// loaded afresh that is the lost game, or the blank page before the first.
// Mouse buttons 4 and 5 go there and no setting turns them off
// (WebView2Feedback #1045, #758); the navigation tells its kind
// (WebView2.idl, ICoreWebView2NavigationStartingEventArgs3::NavigationKind).
bool goesThroughHistory(ICoreWebView2NavigationStartingEventArgs* args) {
    ComPtr<ICoreWebView2NavigationStartingEventArgs3> withKind;
    if (FAILED(args->QueryInterface(IID_ICoreWebView2NavigationStartingEventArgs3,
                                    reinterpret_cast<void**>(withKind.put()))) ||
        !withKind) {
        return false;
    }
    COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
    return SUCCEEDED(withKind->get_NavigationKind(&kind)) && kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD;
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM all) {
    reinterpret_cast<std::vector<MonitorInfo>*>(all)->push_back(monitorInfo(monitor));
    return TRUE;
}

// Whether Windows shows apps in its dark mode.
WindowTheme systemTheme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return light == 0 ? WindowTheme::Dark : WindowTheme::Light;
}

}  // namespace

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
    HangWatch hang;
    // What the controller was last told of IsVisible.
    bool webViewShown = true;
    // Asked to close: from here on, a web view still being made is not wanted.
    bool closing = false;

    ~Window() {
        if (icon != nullptr) DestroyIcon(icon);
        if (background != nullptr) DeleteObject(background);
    }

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
            const ContentFit fill = fillArea(config.contentSize, scale(GetDpiForWindow(hwnd)),
                                             PhysicalSize{client.right - client.left, client.bottom - client.top});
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

Result<std::wstring> userDataFolder(std::string_view identifier) {
    PWSTR local = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
    if (FAILED(found) || local == nullptr) {
        CoTaskMemFree(local);
        return fail("the per-user application data folder is unknown (" + hresultText(found) + ")");
    }
    std::wstring folder(local);
    CoTaskMemFree(local);
    return folder + L"\\" + toWide(identifier) + L"\\WebView2";
}

Win32Shell::Win32Shell(SchemeHandler serve) : serve_(std::move(serve)) {}

Win32Shell::~Win32Shell() = default;

const AppContext& Win32Shell::context() const { return *context_; }

Result<int> Win32Shell::run(AppBuilder builder, AppContext context) {
    context_.emplace(std::move(context));
    builder_ = std::move(builder);

    // The web view's objects live in this thread's single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) return fail("COM could not be initialised (" + hresultText(com) + ")");
    if (auto registered = registerWindowClass(); !registered) return fail(registered.error());
    auto folder = userDataFolder(context_->config.identity.identifier);
    if (!folder) return fail(folder.error());
    userDataFolder_ = std::move(*folder);

    setDefaultBackground(context_->config.windows);
    // Failing here, no loop runs: nothing may be posted to end it, or the
    // message box below would take that as its own end and close unseen.
    if (auto started = startEnvironment(); !started) startFailure_ = started.error().message;

    MSG message{};
    int status = 0;
    if (!startFailure_) {
        BOOL got = 0;
        while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        status = got == 0 ? static_cast<int>(message.wParam) : kFatalExitStatus;
    }
    windows_.clear();
    environment_.reset();

    if (startFailure_) {
        // After the loop, with no window left: the box is the only thing
        // the player sees of this start. Once the window was seen, the
        // player also learns that the game in it is lost.
        if (shown_) {
            showStopNotice(*startFailure_);
        } else {
            showMessage(*startFailure_);
        }
        return fail(*startFailure_);
    }
    // A program started from a desktop menu has no standard error: what
    // ends it after its window was shown is told in a box, which the
    // program waits on before it ends with 101.
    if (failureStatus_) showStopNotice(failureMessage_);
    return failureStatus_.value_or(status);
}

void Win32Shell::showMessage(std::string_view text) const {
    const std::wstring body = toWide(text);
    const std::wstring title = toWide(context_->config.identity.productName);
    MessageBoxW(nullptr, body.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void Win32Shell::showStopNotice(std::string_view whatFailed) const {
    const StopNotice notice = stopNotice(context_->config.identity.productName, whatFailed);
    showMessage(notice.headline + "\n\n" + notice.details);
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

Result<void> Win32Shell::startEnvironment() {
    using Handler = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                             ICoreWebView2Environment*>;
    auto handler = Handler::make(IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                 [this](HRESULT result, ICoreWebView2Environment* environment) {
                                     onEnvironmentCreated(result, environment);
                                     return S_OK;
                                 });
    // No options: the runtime's defaults are the game's.
    const HRESULT started =
        CreateCoreWebView2EnvironmentWithOptions(nullptr, userDataFolder_.c_str(), nullptr, handler.get());
    if (FAILED(started) && !retryCreation(started, false)) {
        return fail(startFailureMessage(started, "creating its environment", userDataFolder_));
    }
    return {};
}

bool Win32Shell::retryCreation(HRESULT result, bool ofController) {
    if (!worthRetrying(result, ofController) || failedAttempts_ + 1 >= kCreationAttempts) return false;
    if (retryPending_) return true;  // another window's failure asked for it already
    const auto delay = kFirstRetryDelay * (1 << failedAttempts_);
    ++failedAttempts_;
    logWarn([&] {
        return std::string(ofController ? "the web view" : "its environment") + " could not be created (" +
               hresultText(result) + "); trying again in " + std::to_string(delay.count()) + " ms";
    });
    // WebView2.idl, CreateCoreWebView2Controller: a retry starts from a new
    // environment, since the old one's runtime may have gone.
    environment_.reset();
    retryPending_ = callLater(delay, [this] {
        retryPending_ = false;
        if (!startFailure_ && !failureStatus_) startAgain();
    });
    return retryPending_;
}

void Win32Shell::startAgain() {
    if (auto started = startEnvironment(); !started) failToStart(started.error().message);
}

void Win32Shell::onEnvironmentCreated(HRESULT result, ICoreWebView2Environment* environment) {
    if (startFailure_ || failureStatus_) return;
    const HRESULT failed = FAILED(result) ? result : environment == nullptr ? E_POINTER : S_OK;
    if (FAILED(failed)) {
        if (!retryCreation(failed, false)) {
            failToStart(startFailureMessage(failed, "creating its environment", userDataFolder_));
        }
        return;
    }
    environment_ = ComPtr<ICoreWebView2Environment>::retain(environment);
    watchBrowserProcess();
    if (!activated_) {
        // The loop is ready: the configured windows, then the setup hook.
        activated_ = true;
        completeStartup(*this, *this, builder_);
        return;
    }
    // A fresh environment after the browser process was lost, or after a
    // web view could not be created.
    for (const auto& win : windows_) {
        if (win->hwnd != nullptr && !win->controller) createWebView(*win);
    }
}

// The user data folder of a lost browser process is released only once it
// has exited, which ICoreWebView2Environment5's BrowserProcessExited tells;
// it may come before or after ProcessFailed ("the order is not guaranteed").
void Win32Shell::watchBrowserProcess() {
    browserExited_ = false;
    auto environment5 = environment_.as<ICoreWebView2Environment5>(IID_ICoreWebView2Environment5);
    canAwaitBrowserExit_ = static_cast<bool>(environment5);
    if (!environment5) return;
    using Exited = Callback<ICoreWebView2BrowserProcessExitedEventHandler, ICoreWebView2Environment*,
                            ICoreWebView2BrowserProcessExitedEventArgs*>;
    ICoreWebView2Environment* watched = environment_.get();
    EventRegistrationToken token{};
    environment5->add_BrowserProcessExited(
        Exited::make(IID_ICoreWebView2BrowserProcessExitedEventHandler,
                     [this, watched](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs*) {
                         onBrowserProcessExited(watched);
                         return S_OK;
                     })
            .get(),
        &token);
}

void Win32Shell::onBrowserProcessExited(ICoreWebView2Environment* environment) {
    if (environment == environment_.get()) {
        browserExited_ = true;  // before its ProcessFailed
        return;
    }
    if (!awaitingBrowserExit_ || environment != lostEnvironment_.get()) return;
    awaitingBrowserExit_ = false;
    lostEnvironment_.reset();
    if (!startFailure_ && !failureStatus_) startAgain();
}

// Every web view of the lost environment is gone; one new environment makes
// them again, once the old browser process has let go of the folder.
void Win32Shell::replaceEnvironment() {
    lostEnvironment_ = std::move(environment_);
    if (!canAwaitBrowserExit_ || browserExited_) {
        lostEnvironment_.reset();
        startAgain();
        return;
    }
    awaitingBrowserExit_ = true;
    ICoreWebView2Environment* lost = lostEnvironment_.get();
    const bool timed = callLater(kBrowserExitWait, [this, lost] {
        if (!awaitingBrowserExit_ || lostEnvironment_.get() != lost) return;
        logWarn("the lost browser process did not report its exit; starting a new one anyway");
        awaitingBrowserExit_ = false;
        lostEnvironment_.reset();
        if (!startFailure_ && !failureStatus_) startAgain();
    });
    if (!timed) {
        awaitingBrowserExit_ = false;
        lostEnvironment_.reset();
        startAgain();
    }
}

Result<void> Win32Shell::createWindow(const WindowConfig& config) {
    auto owned = std::make_unique<Window>();
    Window& win = *owned;
    win.shell = this;
    win.config = config;
    win.bridge = std::make_unique<CommandBridge>(*context_, *this);
    if (config.backgroundColor) {
        const unsigned rgba = *config.backgroundColor;
        win.background = CreateSolidBrush(RGB((rgba >> 24) & 0xff, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff));
    }

    const DWORD style = windowStyle(config);
    const DWORD exStyle = config.alwaysOnTop ? WS_EX_TOPMOST : 0;
    const std::wstring title = toWide(config.title);
    // Made hidden at the system's DPI, then sized for the DPI of the monitor
    // it landed on, then shown.
    const UINT systemDpi = GetDpiForSystem();
    const SIZE initial = sizeOf(placeWindow(config.contentSize, dpiScale(systemDpi),
                                            frameOf(style, exStyle, systemDpi), POINT{}, RECT{})
                                    .outer);
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (config.position) {
        x = static_cast<int>(config.position->x);
        y = static_cast<int>(config.position->y);
    }
    HWND hwnd = CreateWindowExW(exStyle, kWindowClass, title.c_str(), style, x, y, initial.cx, initial.cy,
                                nullptr, nullptr, GetModuleHandleW(nullptr), &win);
    if (hwnd == nullptr) {
        return fail("window `" + config.label + "` could not be created (error " + std::to_string(GetLastError()) +
                    ")");
    }
    windows_.push_back(std::move(owned));

    // Before it is shown: on a work area too small for it, a window shown at
    // full size would have been seen running off the screen.
    win.refit();
    win.icon = iconFromRgba(context_->windowIcon);
    if (win.icon != nullptr) {
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(win.icon));
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(win.icon));
    }
    if (config.visible) {
        ShowWindow(hwnd, config.maximized ? SW_SHOWMAXIMIZED
                         : config.focusOnCreate ? SW_SHOWNORMAL
                                                : SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        shown_ = true;
    }
    createWebView(win);
    return {};
}

void Win32Shell::createWebView(Window& win) {
    using Handler = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                             ICoreWebView2Controller*>;
    Window* target = &win;
    auto handler = Handler::make(IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                 [this, target](HRESULT result, ICoreWebView2Controller* controller) {
                                     onWebViewCreated(*target, result, controller);
                                     return S_OK;
                                 });
    if (!environment_) return;  // a new one is on its way, and makes this web view
    const HRESULT started = environment_->CreateCoreWebView2Controller(win.hwnd, handler.get());
    if (FAILED(started)) webViewFailed(started);
}

void Win32Shell::webViewFailed(HRESULT result) {
    if (!retryCreation(result, true)) failToStart(startFailureMessage(result, "creating the web view", userDataFolder_));
}

void Win32Shell::onWebViewCreated(Window& win, HRESULT result, ICoreWebView2Controller* controller) {
    if (startFailure_ || failureStatus_) return;
    if (win.hwnd == nullptr || win.closing) {
        // The window went, or is going, while its web view was made: the
        // creation then ends with E_ABORT, before DestroyWindow returns
        // (WebView2.idl, CreateCoreWebView2Controller; WebView2Feedback
        // #3837). The player closed it; nothing failed.
        if (controller != nullptr) controller->Close();
        return;
    }
    if (FAILED(result) || controller == nullptr) return webViewFailed(FAILED(result) ? result : E_POINTER);
    failedAttempts_ = 0;
    win.controller = ComPtr<ICoreWebView2Controller>::retain(controller);
    if (FAILED(controller->get_CoreWebView2(win.view.put())) || !win.view) {
        return failToStart(startFailureMessage(E_NOINTERFACE, "reaching the web view", userDataFolder_));
    }
    if (win.config.backgroundColor) {
        // Until the page draws, the view shows this rather than white: also
        // for a window whose colour is not the one of setDefaultBackground.
        if (auto controller2 = win.controller.as<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
            controller2->put_DefaultBackgroundColor(webViewColor(*win.config.backgroundColor));
        }
    }
    addScaleHandler(win);
    // The text size, as this controller reports it, may size the window
    // anew; either way the new controller gets the window's zoom.
    win.readTextScale();
    win.refit();
    // Said at once, not left to the default: a window minimised while its
    // web view was made keeps it hidden.
    win.webViewShown = IsIconic(win.hwnd) == FALSE;
    controller->put_IsVisible(win.webViewShown ? TRUE : FALSE);
    applySettings(win);
    addHandlers(win);
    const std::wstring home = toWide(appUrl(win.config.url, context_->pageOrigin));
    if (const HRESULT navigated = win.view->Navigate(home.c_str()); FAILED(navigated)) {
        failToStart(startFailureMessage(navigated, "opening the game's page", userDataFolder_));
        return;
    }
    if (GetFocus() == win.hwnd) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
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

void Win32Shell::applySettings(Window& win) {
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(win.view->get_Settings(settings.put())) || !settings) {
        logWarn("the web view's settings could not be read");
        return;
    }
    const WebViewConfig& web = win.config.webview;
    // The page's right press is its own; the browser's menu would offer
    // Reload and Print, which throw the game away.
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreDevToolsEnabled(web.developerTools.value_or(false) ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(web.zoomHotkeys ? TRUE : FALSE);
    settings->put_IsScriptEnabled(web.javascript ? TRUE : FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    if (web.userAgent) {
        if (auto settings2 = settings.as<ICoreWebView2Settings2>(IID_ICoreWebView2Settings2)) {
            settings2->put_UserAgent(toWide(*web.userAgent).c_str());
        }
    }
    // F5, Ctrl+R, Ctrl+P, Ctrl+F and the like: the game has no shortcuts,
    // and the browser's would reload, print or search the board.
    if (auto settings3 = settings.as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
        settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    }
    if (auto settings4 = settings.as<ICoreWebView2Settings4>(IID_ICoreWebView2Settings4)) {
        settings4->put_IsGeneralAutofillEnabled(web.autofill ? TRUE : FALSE);
    }
    if (auto settings5 = settings.as<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5)) {
        settings5->put_IsPinchZoomEnabled(web.zoomHotkeys ? TRUE : FALSE);
    }
    if (auto settings6 = settings.as<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6)) {
        settings6->put_IsSwipeNavigationEnabled(FALSE);
    }
}

void Win32Shell::addHandlers(Window& win) {
    Window* target = &win;
    ICoreWebView2* view = win.view.get();
    EventRegistrationToken token{};

    // Every request at the pages' origin is answered from the bundle.
    const std::wstring filter = toWide(context_->pageOrigin) + L"/*";
    view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    using Requested = Callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                               ICoreWebView2WebResourceRequestedEventArgs*>;
    view->add_WebResourceRequested(
        Requested::make(IID_ICoreWebView2WebResourceRequestedEventHandler,
                        [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                            onResourceRequested(args);
                            return S_OK;
                        })
            .get(),
        &token);

    // Frames may show only the application's own pages.
    using Navigating =
        Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
    const auto refuseForeign = [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        CoTaskString uri;
        args->get_Uri(uri.put());
        const std::string url = uri.utf8();
        if (!isAppNavigation(url, context_->pageOrigin)) {
            logWarn([&] { return "navigation refused: " + url; });
            args->put_Cancel(TRUE);
        } else if (goesThroughHistory(args)) {
            logWarn([&] { return "history navigation refused: " + url; });
            args->put_Cancel(TRUE);
        }
        return S_OK;
    };
    view->add_NavigationStarting(Navigating::make(IID_ICoreWebView2NavigationStartingEventHandler, refuseForeign).get(),
                                 &token);
    view->add_FrameNavigationStarting(
        Navigating::make(IID_ICoreWebView2NavigationStartingEventHandler, refuseForeign).get(), &token);

    // New windows are never opened: handled, with no window given.
    using NewWindow = Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                               ICoreWebView2NewWindowRequestedEventArgs*>;
    view->add_NewWindowRequested(
        NewWindow::make(IID_ICoreWebView2NewWindowRequestedEventHandler,
                        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                            args->put_Handled(TRUE);
                            logWarn("a new window was refused");
                            return S_OK;
                        })
            .get(),
        &token);

    // Nothing the page does may write a file.
    if (auto view4 = win.view.as<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
        using Download = Callback<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                                  ICoreWebView2DownloadStartingEventArgs*>;
        view4->add_DownloadStarting(Download::make(IID_ICoreWebView2DownloadStartingEventHandler,
                                                   [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                                       args->put_Cancel(TRUE);
                                                       args->put_Handled(TRUE);
                                                       logWarn("a download was cancelled");
                                                       return S_OK;
                                                   })
                                        .get(),
                                    &token);
    }

    using Message = Callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                             ICoreWebView2WebMessageReceivedEventArgs*>;
    view->add_WebMessageReceived(
        Message::make(IID_ICoreWebView2WebMessageReceivedEventHandler,
                      [this, target](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                          onWebMessage(*target, args);
                          return S_OK;
                      })
            .get(),
        &token);

    using Failed =
        Callback<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
    view->add_ProcessFailed(Failed::make(IID_ICoreWebView2ProcessFailedEventHandler,
                                         [this, target](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                                             onProcessFailed(*target, args);
                                             return S_OK;
                                         })
                                .get(),
                            &token);
}

void Win32Shell::onResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskString uri;
    if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put()))) return;
    const std::string url = uri.utf8();
    const AppResponse reply = guardedSchemeAnswer([&] { return serve_(url, *context_); }, context_->pageOrigin);

    // The stream holds its own copy of the body.
    auto body = ComPtr<IStream>::adopt(
        SHCreateMemStream(reply.body.empty() ? nullptr : reply.body.data(), static_cast<UINT>(reply.body.size())));
    if (!body) {
        logError("a response could not be made: out of memory");
        return;
    }
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const std::wstring headers = toWide(headerLines(reply));
    const HRESULT made = environment_->CreateWebResourceResponse(body.get(), reply.status, reasonPhrase(reply.status),
                                                                 headers.c_str(), response.put());
    if (FAILED(made) || !response) {
        logError([&] { return "a response could not be made: " + hresultText(made); });
        return;
    }
    args->put_Response(response.get());
}

void Win32Shell::onWebMessage(Window& win, ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoTaskString source;
    CoTaskString json;
    args->get_Source(source.put());
    const bool hasJson = SUCCEEDED(args->get_WebMessageAsJson(json.put()));
    const std::string document = source.utf8();
    const std::string text = json.utf8();
    const std::optional<std::string_view> posted =
        hasJson ? std::optional<std::string_view>(text) : std::nullopt;
    const Result<std::string> answer = guardedBridgeAnswer([&]() -> Result<std::string> {
        if (win.hwnd == nullptr) return fail("the window is closing");
        return answerBridgeMessage(*win.bridge, BridgeMessage{
                                                    .windowLabel = win.config.label,
                                                    .documentUrl = document,
                                                    .json = posted,
                                                });
    });
    if (!answer) logDebug([&] { return answer.error().message; });
    if (win.view) win.view->PostWebMessageAsJson(toWide(bridgeReplyJson(posted, answer)).c_str());
}

// The game in a lost process is gone either way; a fresh page deals a new
// one instead of leaving the window blank, unless the process keeps
// failing, where starting again would only loop.
void Win32Shell::onProcessFailed(Window& win, ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
    args->get_ProcessFailedKind(&kind);
    const bool browserLost = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    const bool pageLost = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
    const std::string what = failureDescription(args, kind);
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
        onPageUnresponsive(win);
        return;
    }
    if (!browserLost && !pageLost) {
        // Helper processes (GPU, utilities) are started again by the web view itself.
        logWarn([&] { return "the web view reported: " + what; });
        return;
    }
    if (win.hwnd == nullptr || failureStatus_ || startFailure_) return;
    // Only a process that really ended counts against the budget.
    if (!webProcessRestarts_.allowRestart(RestartBudget::Clock::now())) {
        endWithFailure(webProcessRestarts_.exhaustedMessage(what));
        return;
    }
    logWarn([&] { return "the web view failed (" + what + "); loading the page afresh"; });
    win.hang.reset();
    if (browserLost) {
        // Every web view of the environment went with it: they are made
        // again in a new environment, once this event has returned.
        PostMessageW(win.hwnd, kRecreateMessage, 0, 0);
        return;
    }
    loadHome(win);
}

// A hung page is waited for (see hang_watch.h); one that stays hung is
// loaded afresh, as WebView2.idl suggests for a renderer that keeps being
// reported unresponsive ("reload the page, or navigate away"). Navigating
// replaces the hung document; its process did not end, so the restart
// budget is left alone, and a page that hangs again gets the same wait.
void Win32Shell::onPageUnresponsive(Window& win) {
    if (win.hwnd == nullptr || !win.view || failureStatus_ || startFailure_) return;
    if (!win.hang.report(HangWatch::Clock::now())) {
        logDebug("the page is not responding; waiting for it");
        return;
    }
    logWarn("the page stopped responding for good; loading it afresh");
    loadHome(win);
}

void Win32Shell::loadHome(Window& win) {
    const std::wstring home = toWide(appUrl(win.config.url, context_->pageOrigin));
    if (const HRESULT navigated = win.view->Navigate(home.c_str()); FAILED(navigated)) {
        endWithFailure("the game's page could not be loaded again (" + hresultText(navigated) + ")");
    }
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

void Win32Shell::failToStart(std::string message) {
    if (startFailure_ || failureStatus_) return;
    logError([&] { return message; });
    startFailure_ = std::move(message);
    endLoop();
}

void Win32Shell::endWithFailure(std::string_view message) {
    reportFatal(message);
    if (failureStatus_ || startFailure_) return;
    failureStatus_ = kFatalExitStatus;
    failureMessage_ = message;
    endLoop();
}

void Win32Shell::endLoop() {
    // Windows go from the loop, not from inside the callback that failed;
    // with none, the loop just ends.
    for (const auto& win : windows_) {
        if (win->hwnd != nullptr) {
            PostMessageW(win->hwnd, kEndMessage, 0, 0);
            return;
        }
    }
    PostQuitMessage(0);
}

Win32Shell::Window* Win32Shell::find(std::string_view label) const {
    for (const auto& win : windows_) {
        if (win->hwnd != nullptr && win->config.label == label) return win.get();
    }
    return nullptr;
}

std::vector<std::string> Win32Shell::windowLabels() const {
    std::vector<std::string> labels;
    for (const auto& win : windows_) {
        if (win->hwnd != nullptr) labels.push_back(win->config.label);
    }
    return labels;
}

std::optional<WindowState> Win32Shell::windowState(std::string_view label) const {
    const Window* win = find(label);
    if (win == nullptr) return std::nullopt;
    HWND hwnd = win->hwnd;
    WindowState state;
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(hwnd, title.data(), length + 1);
    title.resize(static_cast<std::size_t>(length));
    state.title = toUtf8(title);
    state.scaleFactor = static_cast<double>(GetDpiForWindow(hwnd)) / USER_DEFAULT_SCREEN_DPI;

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
    state.theme = win->config.theme ? *win->config.theme : systemTheme();
    if (HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL)) state.currentMonitor = monitorInfo(monitor);
    return state;
}

std::optional<WebviewState> Win32Shell::webviewState(std::string_view label) const {
    const Window* win = find(label);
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

std::optional<PhysicalPosition> Win32Shell::cursorPosition() const {
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return PhysicalPosition{point.x, point.y};
}

Result<void> Win32Shell::toggleMaximize(std::string_view label) {
    Window* win = find(label);
    if (win == nullptr) return fail("window `" + std::string(label) + "` no longer exists");
    ShowWindow(win->hwnd, IsZoomed(win->hwnd) ? SW_RESTORE : SW_MAXIMIZE);
    return {};
}

}  // namespace solitaire::win32
