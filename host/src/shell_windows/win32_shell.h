// The window shell on Windows: Win32 windows, each filled with a WebView2
// web view that shows the application's pages at http://solitaire.localhost,
// every request of which is answered from the asset bundle.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context.h"
#include "asset_server.h"
#include "com_ptr.h"
#include "command_bridge.h"
#include "shell.h"
#include "shell_failures.h"
#include "window_registry.h"

namespace solitaire::win32 {

// The per-user folder of the web view's profile (WebView2 always needs
// one): %LOCALAPPDATA%\<identifier>\WebView2, never beside the program,
// which may sit in a folder the player cannot write.
Result<std::wstring> userDataFolder(std::string_view identifier);

class Win32Shell final : public WindowShell, public WindowFactory, public AppHandle, public ShellQueries,
                         private ShellFailures {
public:
    explicit Win32Shell(SchemeHandler serve = serveFromBundle);
    ~Win32Shell() override;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    // WindowShell
    Result<int> run(AppBuilder builder, AppContext context) override;

    // WindowFactory: used at the ready point.
    Result<void> createWindow(const WindowConfig& config) override;

    // AppHandle
    const AppContext& context() const override;

    // ShellQueries: what the command bridge may learn about the windows.
    std::vector<std::string> windowLabels() const override;
    std::optional<WindowState> windowState(std::string_view label) const override;
    std::optional<WebviewState> webviewState(std::string_view label) const override;
    std::vector<MonitorInfo> monitors() const override;
    std::optional<MonitorInfo> primaryMonitor() const override;
    std::optional<DevicePosition> cursorPosition() const override;
    Result<void> toggleMaximize(std::string_view label) override;

private:
    struct Window;

    Result<void> registerWindowClass();
    // Asks WebView2 for an environment; its completion creates the web views
    // of the windows that have none: at the start, after a failed creation,
    // after the browser process was lost.
    Result<void> startEnvironment();
    void onEnvironmentCreated(HRESULT result, ICoreWebView2Environment* environment);
    // Asks for a new environment after a wait, when `result` of creating an
    // environment or a controller may pass; false when it is final.
    bool retryCreation(HRESULT result, bool ofController);
    // startEnvironment(), or the end of the game where it cannot.
    void startAgain();
    void watchBrowserProcess();
    void onBrowserProcessExited(ICoreWebView2Environment* environment);
    // After the browser process was lost: a new environment, once the old
    // process has exited.
    void replaceEnvironment();
    void createWebView(Window& win);
    void webViewFailed(HRESULT result);
    void onWebViewCreated(Window& win, HRESULT result, ICoreWebView2Controller* controller);
    // What the page may and may not do, then the handlers of its requests,
    // navigations, messages and failures.
    void addScaleHandler(Window& win);
    void applySettings(Window& win);
    void addHandlers(Window& win);

    void onResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args);
    // The environment's answer to a request whose own response cannot be
    // built, made with the environment; and giving it.
    HRESULT prepareUnbuiltAnswer();
    void answerUnbuilt(ICoreWebView2WebResourceRequestedEventArgs* args) noexcept;
    // The page's side of the bridge, in every document the web view loads.
    void addPageChannel(Window& win);
    void onWebMessage(Window& win, ICoreWebView2WebMessageReceivedEventArgs* args);
    void onProcessFailed(Window& win, ICoreWebView2ProcessFailedEventArgs* args);
    void onPageUnresponsive(Window& win);
    // The window's page afresh: a new game.
    void loadHome(Window& win);

    LRESULT onMessage(Window& win, UINT message, WPARAM wParam, LPARAM lParam);
    void onDestroyed(Window& win);
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // The web view could not be had at all: the loop ends, and run() shows
    // the player `message` and returns it as its error.
    void failToStart(std::string message);
    // failToStart for the exception being handled: for the catch block
    // around each step of making the environment and the web views.
    void creationThrew() noexcept;
    // After a failure (ShellFailures): the loop ends, and run() then shows
    // the message to the player. Not after a failure to start, which ended
    // it already and is the one told.
    void endLoopAfterFailure() override;
    void endLoop();
    // A message box that the program waits on: `text` as it is, or, once
    // the window was seen, as the notice that the game had to stop.
    void showMessage(std::string_view text) const;
    void showStopNotice(std::string_view whatFailed) const;

    SchemeHandler serve_;
    std::optional<AppContext> context_;
    AppBuilder builder_;
    std::wstring userDataFolder_;
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2WebResourceResponse> unbuiltAnswer_;  // of environment_
    // Creation attempts that failed in a row, and whether a retry waits.
    int failedAttempts_ = 0;
    bool retryPending_ = false;
    // The environment of a lost browser process, kept until the process has
    // exited (ICoreWebView2Environment5, BrowserProcessExited).
    ComPtr<ICoreWebView2Environment> lostEnvironment_;
    bool canAwaitBrowserExit_ = false;
    bool browserExited_ = false;  // the current environment's process, early
    bool awaitingBrowserExit_ = false;
    WindowRegistry<Window> windows_;
    // The first web view was made and sent to the game's page: start-up is over.
    bool started_ = false;
    std::optional<std::string> startFailure_;
    bool shown_ = false;  // a window was shown to the player
};

}  // namespace solitaire::win32
