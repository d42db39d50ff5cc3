// The web view inside the window, and what the page may and may not do in
// it: only the application's own pages, no new windows, downloads, context
// menu, zoom or browser keys.
#include <string>

#include "app_scheme.h"
#include "com_callback.h"
#include "log.h"
#include "shell_window.h"
#include "start_failure.h"
#include "wide_text.h"

namespace solitaire::win32 {

namespace {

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

}  // namespace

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
    addPageChannel(win);
    const std::wstring home = toWide(appUrl(win.config.url, context_->pageOrigin));
    if (const HRESULT navigated = win.view->Navigate(home.c_str()); FAILED(navigated)) {
        failToStart(startFailureMessage(navigated, "opening the game's page", userDataFolder_));
        return;
    }
    started_ = true;
    if (GetFocus() == win.hwnd) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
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

}  // namespace solitaire::win32
