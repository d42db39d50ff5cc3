// The arguments of the events the stand-in raises. What the shell decides
// (cancel, handled, the response, ...) stays readable here for the log.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "com_object.h"
#include "deferral.h"
#include "web_resource.h"

namespace standin {

// Carries one resource request to the handlers and their response back. The raiser reads
// `response` once the handlers have returned, or after the deferral is completed if one was taken.
class WebResourceRequestedArgs final
    : public ComObject<WebResourceRequestedArgs, ICoreWebView2WebResourceRequestedEventArgs> {
public:
    static constexpr const char* kName = "ICoreWebView2WebResourceRequestedEventArgs";
    // The interface ids that go with the slots bind fills. Listing a newer interface here also
    // calls for its slots there and for its type as the base's template argument.
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebResourceRequestedEventArgs};
    static void bind(Vtbl& table);

    // Makes a GET request with no headers; the longer form below takes both from the caller.
    WebResourceRequestedArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
    // A request of a real page (browser mode): its method and headers too.
    WebResourceRequestedArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::wstring method,
                             HeaderList headers);

    // Shared so that the state can live on past these arguments. The pointer is const: one event
    // has one deferral state from start to end.
    const std::shared_ptr<DeferralState> deferral = std::make_shared<DeferralState>();
    // Empty until a handler puts a response, which tells the raiser that the request was left
    // alone.
    ComRef<ICoreWebView2WebResourceResponse> response;

private:
    HRESULT getRequest(ICoreWebView2WebResourceRequest** request);
    HRESULT getResponse(ICoreWebView2WebResourceResponse** response);
    HRESULT putResponse(ICoreWebView2WebResourceResponse* response);
    HRESULT getDeferral(ICoreWebView2Deferral** deferral);
    HRESULT getResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context);

    // Created in the constructor and not replaced afterwards.
    ComRef<ICoreWebView2WebResourceRequest> request_;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
};

// NavigationStarting and FrameNavigationStarting share these arguments.
// Up to version 3, which tells the navigation's kind (WebView2.idl,
// ICoreWebView2NavigationStartingEventArgs3::NavigationKind).
class NavigationStartingArgs final
    : public ComObject<NavigationStartingArgs, ICoreWebView2NavigationStartingEventArgs3> {
public:
    static constexpr const char* kName = "ICoreWebView2NavigationStartingEventArgs3";
    // A handler written for version 1 or 2 asks for its own id and finds it here, as version 3
    // extends both.
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2NavigationStartingEventArgs,
                                                 &IID_ICoreWebView2NavigationStartingEventArgs2,
                                                 &IID_ICoreWebView2NavigationStartingEventArgs3};
    static void bind(Vtbl& table);

    // The defaults describe a plain navigation to a new document, with no redirect and no request
    // headers. The header object is made even when the list is empty, so getRequestHeaders has one
    // to give.
    NavigationStartingArgs(std::wstring uri, bool userInitiated, UINT64 navigationId,
                           COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT,
                           bool redirected = false, HeaderList requestHeaders = {})
        : uri_(std::move(uri)), userInitiated_(userInitiated), redirected_(redirected), navigationId_(navigationId),
          kind_(kind), requestHeaders_(HttpRequestHeaders::create(std::move(requestHeaders))) {}

    // False lets the navigation go on. The raiser reads it after the handlers have run; the last
    // putCancel decides.
    bool cancel = false;
    // A reference into this object: copy the text if it is needed after the arguments are
    // released.
    const std::wstring& uri() const noexcept { return uri_; }
    COREWEBVIEW2_NAVIGATION_KIND kind() const noexcept { return kind_; }

private:
    HRESULT getUri(LPWSTR* uri);
    HRESULT getIsUserInitiated(BOOL* userInitiated);
    HRESULT getIsRedirected(BOOL* redirected);
    HRESULT getCancel(BOOL* cancel);
    HRESULT putCancel(BOOL cancel);
    HRESULT getNavigationId(UINT64* id);
    HRESULT getNavigationKind(COREWEBVIEW2_NAVIGATION_KIND* kind);
    HRESULT getRequestHeaders(ICoreWebView2HttpRequestHeaders** headers);

    std::wstring uri_;
    bool userInitiated_;
    bool redirected_;
    // Chosen by the raiser; it links this event to the later ones of the same navigation.
    UINT64 navigationId_;
    COREWEBVIEW2_NAVIGATION_KIND kind_;
    ComRef<ICoreWebView2HttpRequestHeaders> requestHeaders_;
};

// ContentLoading: the new document has been committed and starts to load.
class ContentLoadingArgs final : public ComObject<ContentLoadingArgs, ICoreWebView2ContentLoadingEventArgs> {
public:
    static constexpr const char* kName = "ICoreWebView2ContentLoadingEventArgs";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2ContentLoadingEventArgs};
    static void bind(Vtbl& table);

    // Both values are fixed from here on: the interface has no setter for them, as the handler has
    // nothing to decide at this point.
    ContentLoadingArgs(bool errorPage, UINT64 navigationId) : errorPage_(errorPage), navigationId_(navigationId) {}

private:
    HRESULT getIsErrorPage(BOOL* errorPage);
    HRESULT getNavigationId(UINT64* id);

    bool errorPage_;
    UINT64 navigationId_;
};

// NavigationCompleted, with the document's HTTP status (version 2).
class NavigationCompletedArgs final
    : public ComObject<NavigationCompletedArgs, ICoreWebView2NavigationCompletedEventArgs2> {
public:
    static constexpr const char* kName = "ICoreWebView2NavigationCompletedEventArgs2";
    // Version 2 adds the HTTP status, so a handler that knows only version 1 still gets the other
    // three values.
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2NavigationCompletedEventArgs,
                                                 &IID_ICoreWebView2NavigationCompletedEventArgs2};
    static void bind(Vtbl& table);

    // Success, error and status are taken as given. The caller keeps them consistent, for example
    // no success together with a connection error.
    NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS error, UINT64 navigationId, int httpStatus)
        : success_(success), error_(error), navigationId_(navigationId), httpStatus_(httpStatus) {}

private:
    HRESULT getIsSuccess(BOOL* success);
    HRESULT getWebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* error);
    HRESULT getNavigationId(UINT64* id);
    HRESULT getHttpStatusCode(int* status);

    bool success_;
    COREWEBVIEW2_WEB_ERROR_STATUS error_;
    UINT64 navigationId_;
    // Tells of the server's answer, while `error_` tells of the browser's own outcome; the two are
    // separate values.
    int httpStatus_;
};

// Asks the program what to do with a window the page wants to open. The answer is made of
// `handled` and `newWindow`, which the raiser reads when the handlers, and a deferral if taken,
// are done.
class NewWindowRequestedArgs final
    : public ComObject<NewWindowRequestedArgs, ICoreWebView2NewWindowRequestedEventArgs> {
public:
    static constexpr const char* kName = "ICoreWebView2NewWindowRequestedEventArgs";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2NewWindowRequestedEventArgs};
    static void bind(Vtbl& table);

    NewWindowRequestedArgs(std::wstring uri, bool userInitiated)
        : uri_(std::move(uri)), userInitiated_(userInitiated) {}

    // Needed because a view for the new window is created asynchronously, so the handler usually
    // cannot supply it before returning.
    const std::shared_ptr<DeferralState> deferral = std::make_shared<DeferralState>();
    // Stays false unless a handler claims the request.
    bool handled = false;
    // Holds its own reference, so the view stays alive until these arguments are gone, even if the
    // handler drops its own.
    ComRef<ICoreWebView2> newWindow;

private:
    HRESULT getUri(LPWSTR* uri);
    HRESULT putNewWindow(ICoreWebView2* window);
    HRESULT getNewWindow(ICoreWebView2** window);
    HRESULT putHandled(BOOL handled);
    HRESULT getHandled(BOOL* handled);
    HRESULT getIsUserInitiated(BOOL* userInitiated);
    HRESULT getDeferral(ICoreWebView2Deferral** deferral);

    std::wstring uri_;
    // Given by the raiser, so a program that blocks pop-ups without a user gesture can be tested
    // both ways.
    bool userInitiated_;
};

// A message from the page, kept only as JSON. The string form is decoded from it on each request,
// so the two forms cannot drift apart.
class WebMessageReceivedArgs final
    : public ComObject<WebMessageReceivedArgs, ICoreWebView2WebMessageReceivedEventArgs> {
public:
    static constexpr const char* kName = "ICoreWebView2WebMessageReceivedEventArgs";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebMessageReceivedEventArgs};
    static void bind(Vtbl& table);

    // `json` must be the full JSON value. A string message needs its quotes here, or
    // tryGetWebMessageAsString will refuse it.
    WebMessageReceivedArgs(std::wstring source, std::wstring json)
        : source_(std::move(source)), json_(std::move(json)) {}

private:
    HRESULT getSource(LPWSTR* source);
    HRESULT getWebMessageAsJson(LPWSTR* json);
    HRESULT tryGetWebMessageAsString(LPWSTR* text);

    // The address of the sending document, which a program can check before it acts on the
    // message.
    std::wstring source_;
    std::wstring json_;
};

// Version 2 adds the reason, the exit code and the process's description
// (WebView2.idl, ICoreWebView2ProcessFailedEventArgs2).
class ProcessFailedArgs final : public ComObject<ProcessFailedArgs, ICoreWebView2ProcessFailedEventArgs2> {
public:
    static constexpr const char* kName = "ICoreWebView2ProcessFailedEventArgs2";
    // Programs that know only version 1 can read the kind; the remaining details need the second
    // id.
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2ProcessFailedEventArgs,
                                                 &IID_ICoreWebView2ProcessFailedEventArgs2};
    static void bind(Vtbl& table);

    // Plain values with no cross-check: the caller picks a kind, reason and exit code that belong
    // together.
    ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind, COREWEBVIEW2_PROCESS_FAILED_REASON reason, int exitCode,
                      std::wstring description)
        : kind_(kind), reason_(reason), exitCode_(exitCode), description_(std::move(description)) {}

private:
    HRESULT getProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind);
    HRESULT getReason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason);
    HRESULT getExitCode(int* exitCode);
    HRESULT getProcessDescription(LPWSTR* description);
    HRESULT getFrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection** frames);

    COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
    COREWEBVIEW2_PROCESS_FAILED_REASON reason_;
    int exitCode_;
    std::wstring description_;
};

// Offers a download to the program, which can cancel it, change the target file or take over the
// display. Nothing is written to disk here; the raiser acts on the values left in the object.
class DownloadStartingArgs final
    : public ComObject<DownloadStartingArgs, ICoreWebView2DownloadStartingEventArgs> {
public:
    static constexpr const char* kName = "ICoreWebView2DownloadStartingEventArgs";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2DownloadStartingEventArgs};
    static void bind(Vtbl& table);

    // The path is the proposal that handlers see first and may replace.
    explicit DownloadStartingArgs(std::wstring resultFilePath) : resultFilePath_(std::move(resultFilePath)) {}

    // Lets a handler ask the user for a file name before it settles the path.
    const std::shared_ptr<DeferralState> deferral = std::make_shared<DeferralState>();
    bool cancel = false;
    bool handled = false;
    // The path as it stands now: the proposal until putResultFilePath changes it. It must be read
    // after the handlers are done, and the reference lasts no longer than this object.
    const std::wstring& resultFilePath() const noexcept { return resultFilePath_; }

private:
    HRESULT getCancel(BOOL* cancel);
    HRESULT putCancel(BOOL cancel);
    HRESULT getResultFilePath(LPWSTR* path);
    HRESULT putResultFilePath(LPCWSTR path);
    HRESULT getHandled(BOOL* handled);
    HRESULT putHandled(BOOL handled);
    HRESULT getDeferral(ICoreWebView2Deferral** deferral);

    std::wstring resultFilePath_;
};

// The text of a web message that is a JSON string ("\"a\\nb\"" -> "a\nb"),
// as TryGetWebMessageAsString gives it; nothing for any other JSON value.
std::optional<std::wstring> jsonStringValue(std::wstring_view json);

}  // namespace standin
