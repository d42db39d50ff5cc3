// ICoreWebView2 up to version 4: the events the shell handles, the request
// filters, navigation and posting messages to the page. The stand-in's
// script (script.h) raises the events through the raise* functions and
// nothing renders, or, in browser mode (browser_page.h), a real page behind
// a relay does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com_object.h"
#include "event_source.h"

namespace standin {

class DownloadStartingArgs;
class NewWindowRequestedArgs;

class WebView final : public ComObject<WebView, ICoreWebView2_4> {
public:
    static constexpr const char* kName = "ICoreWebView2_4";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3,
                                                 &IID_ICoreWebView2_4};
    static void bind(Vtbl& table);

    // `environment` counts the environments of the process, from 1.
    WebView(int environment, HWND parent);

    int environment() const noexcept { return environment_; }
    HWND parent() const noexcept { return parent_; }
    ICoreWebView2Settings6* settings() const noexcept { return settings_.get(); }

    // Whether a filter the shell added covers `uri` in `context` (its
    // wildcards: "*" for any run of characters, "?" for one).
    bool filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const;

    // The page's document, as the runtime's Source reports it.
    void setSource(std::wstring uri) { source_ = std::move(uri); }

    void raiseContentLoading(ICoreWebView2ContentLoadingEventArgs* args);
    void raiseNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args);
    // NavigationStarting (FrameNavigationStarting for a frame) with `args`,
    // made by NavigationStartingArgs, then its record:
    //   navigation-starting url= frame=0|1 cancel=0|1 back-or-forward=0|1
    // Whether the shell cancelled.
    bool startNavigation(ICoreWebView2NavigationStartingEventArgs3* args, bool frame);
    // NewWindowRequested for `uri`; once the shell's handlers and deferrals
    // are done, its record (new-window-requested url= handled= new-window=)
    // and `then` with the outcome.
    void requestNewWindow(const std::wstring& uri, bool userInitiated,
                          std::function<void(const NewWindowRequestedArgs&)> then);
    // DownloadStarting for `uri`, saved by default as `name` in the public
    // downloads folder; once settled, its record (download-starting url=
    // cancel= handled=) and `then` with the outcome.
    void startDownload(const std::wstring& uri, const std::wstring& name,
                       std::function<void(const DownloadStartingArgs&)> then);
    void raiseWebMessageReceived(ICoreWebView2WebMessageReceivedEventArgs* args);
    void raiseProcessFailed(ICoreWebView2ProcessFailedEventArgs* args);
    void raiseWebResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args);

private:
    struct Filter {
        std::wstring pattern;
        COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
    };

    ICoreWebView2* sender() noexcept;
    HRESULT getSettings(ICoreWebView2Settings** settings);
    HRESULT getSource(LPWSTR* uri);
    HRESULT navigate(LPCWSTR uri);
    HRESULT reload();
    HRESULT stop();
    HRESULT addContentLoading(ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token);
    HRESULT removeContentLoading(EventRegistrationToken token);
    HRESULT addNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                   EventRegistrationToken* token);
    HRESULT removeNavigationCompleted(EventRegistrationToken token);
    HRESULT addNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token);
    HRESULT removeNavigationStarting(EventRegistrationToken token);
    HRESULT addFrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                       EventRegistrationToken* token);
    HRESULT removeFrameNavigationStarting(EventRegistrationToken token);
    HRESULT addProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token);
    HRESULT removeProcessFailed(EventRegistrationToken token);
    HRESULT addScriptToExecuteOnDocumentCreated(LPCWSTR script,
                                                ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler);
    HRESULT postWebMessageAsJson(LPCWSTR json);
    HRESULT postWebMessageAsString(LPCWSTR text);
    HRESULT addWebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token);
    HRESULT removeWebMessageReceived(EventRegistrationToken token);
    HRESULT addNewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token);
    HRESULT removeNewWindowRequested(EventRegistrationToken token);
    HRESULT addWebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                    EventRegistrationToken* token);
    HRESULT removeWebResourceRequested(EventRegistrationToken token);
    HRESULT addWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
    HRESULT removeWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
    HRESULT addDownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler, EventRegistrationToken* token);
    HRESULT removeDownloadStarting(EventRegistrationToken token);

    int environment_;
    HWND parent_;
    ComRef<ICoreWebView2Settings6> settings_;
    std::wstring source_ = L"about:blank";
    int scriptsAdded_ = 0;
    std::vector<Filter> filters_;
    EventSource<ICoreWebView2NavigationStartingEventHandler> navigationStarting_;
    EventSource<ICoreWebView2ContentLoadingEventHandler> contentLoading_;
    EventSource<ICoreWebView2NavigationCompletedEventHandler> navigationCompleted_;
    EventSource<ICoreWebView2NavigationStartingEventHandler> frameNavigationStarting_;
    EventSource<ICoreWebView2ProcessFailedEventHandler> processFailed_;
    EventSource<ICoreWebView2WebMessageReceivedEventHandler> webMessageReceived_;
    EventSource<ICoreWebView2NewWindowRequestedEventHandler> newWindowRequested_;
    EventSource<ICoreWebView2WebResourceRequestedEventHandler> webResourceRequested_;
    EventSource<ICoreWebView2DownloadStartingEventHandler> downloadStarting_;
};

}  // namespace standin
