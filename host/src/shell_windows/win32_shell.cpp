// The shell's life: COM, the web view's environment (made again after a
// failed creation or a lost browser process), the ready point and the windows
// it creates while the environment is on its way, and the loop. The window itself is in window.cpp, its web view in
// web_view.cpp, the pages and the bridge in pages.cpp, and what happens when
// things go wrong in failures.cpp.
#include "win32_shell.h"

#include <shlobj.h>

#include <chrono>
#include <cwchar>
#include <string>
#include <utility>

#include "com_callback.h"
#include "delayed_call.h"
#include "fatal.h"
#include "guarded_answer.h"
#include "log.h"
#include "shell_window.h"
#include "start_failure.h"
#include "wide_text.h"
#include "window_fit.h"

namespace solitaire::win32 {

namespace {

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

}  // namespace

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
    // The ready point: the windows show, black, while the browser process
    // starts (seconds on a cold start, more while creation is retried);
    // the environment's completion comes through the loop, after them, and
    // gives them their web views. Asked for first, so that the runtime
    // starts as soon as it can.
    if (!startFailure_) completeStartup(*this, *this, builder_);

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

Result<void> Win32Shell::startEnvironment() {
    using Handler = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                             ICoreWebView2Environment*>;
    auto handler = Handler::make(IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                 [this](HRESULT result, ICoreWebView2Environment* environment) {
                                     try {
                                         onEnvironmentCreated(result, environment);
                                     } catch (...) {
                                         creationThrew();
                                     }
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

// From a timer, a window message or the runtime's event: none of them would
// let an exception end the game.
void Win32Shell::startAgain() {
    try {
        if (auto started = startEnvironment(); !started) failToStart(started.error().message);
    } catch (...) {
        creationThrew();
    }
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
    // Before any page can ask for anything: made when it is needed, it
    // could fail just as the answer it stands in for did.
    if (const HRESULT prepared = prepareUnbuiltAnswer(); FAILED(prepared)) {
        failToStart(startFailureMessage(prepared, "preparing its error answer", userDataFolder_));
        return;
    }
    watchBrowserProcess();
    // The windows of the ready point, or those of a lost browser process or
    // of a web view that could not be created.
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
    auto added = windows_.add(config);
    if (!added) return fail(added.error());
    Window& win = **added;
    win.shell = this;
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
    // Before it is first drawn, so a dark system never sees a light bar.
    showTitleBarTheme(hwnd, win.theme());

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
                                     try {
                                         onWebViewCreated(*target, result, controller);
                                     } catch (...) {
                                         creationThrew();
                                     }
                                     return S_OK;
                                 });
    if (!environment_) return;  // a new one is on its way, and makes this web view
    const HRESULT started = environment_->CreateCoreWebView2Controller(win.hwnd, handler.get());
    if (FAILED(started)) webViewFailed(started);
}

void Win32Shell::webViewFailed(HRESULT result) {
    if (!retryCreation(result, true)) failToStart(startFailureMessage(result, "creating the web view", userDataFolder_));
}

// What is thrown while the environment or a web view is made would reach the
// runtime's completion, which can do nothing with it (Callback hands it
// back as E_UNEXPECTED), or the loop's timer, which only logs it: the loop would run on with no window, or with a window and
// no web view, for good. It ends the game instead, told like any failure to
// start (as the GTK shell's start-up does); most likely it is memory
// running out, where even the message may not be had, and the status and
// standard error are all there is left to tell it.
void Win32Shell::creationThrew() noexcept {
    const char* prefix = started_ ? "the web view could not be made again: " : "Failed to setup app: ";
    try {
        failToStart(prefix + currentExceptionText());
        return;
    } catch (...) {
    }
    try {
        failToStart(std::string(prefix) + "out of memory");
        return;
    } catch (...) {
    }
    fatalError(started_ ? "the web view could not be made again: out of memory" : "Failed to setup app: out of memory");
}

void Win32Shell::failToStart(std::string message) {
    if (startFailure_ || failureStatus_) return;
    logError([&] { return message; });
    startFailure_ = std::move(message);
    endLoop();
}

}  // namespace solitaire::win32
