/*
 * Implements the webview the shell talks to: it keeps the shell's event handlers and request
 * filters, takes its calls, and logs most of them. Calls from the shell arrive through the slots
 * set in bind; navigation and posted messages go to BrowserPage when that is active and then to
 * Script. Events travel the other way, through the raise and start functions, each of which hands
 * its arguments to the EventSource of that event. Where the shell may defer its answer, the
 * outcome is recorded and passed on only when the deferral has settled.
 */
#include "webview.h"

#include "browser_page.h"
#include "event_args.h"
#include "log.h"
#include "records.h"
#include "script.h"
#include "settings.h"

namespace standin {
namespace {

// Wildcard match of the runtime's request filters: "*" any run, "?" one character.
bool wildcardMatch(std::wstring_view pattern, std::wstring_view text) {
    // p and t are the positions in pattern and text. star is the place of the latest "*" and
    // resume the place in the text where its run ends for now. With "a*c" and "abcc", the star
    // first stands for nothing, then for "b", then for "bc", at which point the last "c" ends
    // both.
    std::size_t p = 0, t = 0, star = std::wstring_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = t;
        } else if (star != std::wstring_view::npos) {
            // On a mismatch the latest star takes one more character and matching restarts just
            // behind it. Earlier stars need no second try, since the latest one can take up any
            // characters they would have given back.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // The text is used up, so the rest of the pattern may only be stars: "a**" matches "a", but
    // "a?" does not, as "?" needs a character.
    return p == pattern.size();
}

std::string contextName(COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    return context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL ? "all" : std::to_string(static_cast<int>(context));
}

}  // namespace

WebView::WebView(int environment, HWND parent)
    : environment_(environment), parent_(parent), settings_(Settings::create()) {}

// The shell reaches a method only through its slot, so a method added to the class also needs a
// line here. Slots not named here keep what the table held on entry.
void WebView::bind(Vtbl& t) {
    t.get_Settings = &Trampoline<&WebView::getSettings>::call;
    t.get_Source = &Trampoline<&WebView::getSource>::call;
    t.Navigate = &Trampoline<&WebView::navigate>::call;
    t.Reload = &Trampoline<&WebView::reload>::call;
    t.Stop = &Trampoline<&WebView::stop>::call;
    t.add_ContentLoading = &Trampoline<&WebView::addContentLoading>::call;
    t.remove_ContentLoading = &Trampoline<&WebView::removeContentLoading>::call;
    t.add_NavigationCompleted = &Trampoline<&WebView::addNavigationCompleted>::call;
    t.remove_NavigationCompleted = &Trampoline<&WebView::removeNavigationCompleted>::call;
    t.add_NavigationStarting = &Trampoline<&WebView::addNavigationStarting>::call;
    t.remove_NavigationStarting = &Trampoline<&WebView::removeNavigationStarting>::call;
    t.add_FrameNavigationStarting = &Trampoline<&WebView::addFrameNavigationStarting>::call;
    t.remove_FrameNavigationStarting = &Trampoline<&WebView::removeFrameNavigationStarting>::call;
    t.add_ProcessFailed = &Trampoline<&WebView::addProcessFailed>::call;
    t.remove_ProcessFailed = &Trampoline<&WebView::removeProcessFailed>::call;
    t.AddScriptToExecuteOnDocumentCreated = &Trampoline<&WebView::addScriptToExecuteOnDocumentCreated>::call;
    t.PostWebMessageAsJson = &Trampoline<&WebView::postWebMessageAsJson>::call;
    t.PostWebMessageAsString = &Trampoline<&WebView::postWebMessageAsString>::call;
    t.add_WebMessageReceived = &Trampoline<&WebView::addWebMessageReceived>::call;
    t.remove_WebMessageReceived = &Trampoline<&WebView::removeWebMessageReceived>::call;
    t.add_NewWindowRequested = &Trampoline<&WebView::addNewWindowRequested>::call;
    t.remove_NewWindowRequested = &Trampoline<&WebView::removeNewWindowRequested>::call;
    t.add_WebResourceRequested = &Trampoline<&WebView::addWebResourceRequested>::call;
    t.remove_WebResourceRequested = &Trampoline<&WebView::removeWebResourceRequested>::call;
    t.AddWebResourceRequestedFilter = &Trampoline<&WebView::addWebResourceRequestedFilter>::call;
    t.RemoveWebResourceRequestedFilter = &Trampoline<&WebView::removeWebResourceRequestedFilter>::call;
    t.add_DownloadStarting = &Trampoline<&WebView::addDownloadStarting>::call;
    t.remove_DownloadStarting = &Trampoline<&WebView::removeDownloadStarting>::call;
}

// One matching filter is enough, and with no filters the answer is false. A filter for all
// contexts covers each context, while one for a single context covers that one alone. The pattern
// has to match the whole address, not a part of it.
bool WebView::filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
    for (const Filter& filter : filters_) {
        if ((filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context) &&
            wildcardMatch(filter.pattern, uri))
            return true;
    }
    return false;
}

// Passes the arguments on and writes no record itself; the same holds for the other raise
// functions, unlike startNavigation, requestNewWindow and startDownload.
void WebView::raiseContentLoading(ICoreWebView2ContentLoadingEventArgs* args) {
    contentLoading_.raise(sender(), args);
}
void WebView::raiseNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
    navigationCompleted_.raise(sender(), args);
}
bool WebView::startNavigation(ICoreWebView2NavigationStartingEventArgs3* args, bool frame) {
    // The handlers are declared for the first version of the arguments. A later version of a COM
    // interface begins with the slots of the earlier one, so the same pointer serves for both.
    auto* base = reinterpret_cast<ICoreWebView2NavigationStartingEventArgs*>(args);
    (frame ? frameNavigationStarting_ : navigationStarting_).raise(sender(), base);
    const NavigationStartingArgs& state = NavigationStartingArgs::from(args);
    // Read after the handlers were raised, so that cancel shows what they set. No deferral is
    // waited for here: the answer goes straight back to the caller.
    logRecord({"navigation-starting", "url=" + utf8(state.uri()), flag("frame", frame), flag("cancel", state.cancel),
               flag("back-or-forward", state.kind() == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD)});
    return state.cancel;
}
void WebView::requestNewWindow(const std::wstring& uri, bool userInitiated,
                               std::function<void(const NewWindowRequestedArgs&)> then) {
    ComRef<ICoreWebView2NewWindowRequestedEventArgs> args = NewWindowRequestedArgs::create(uri, userInitiated);
    newWindowRequested_.raise(sender(), args.get());
    // The callback may run after this function has returned, so it owns all it uses: a reference
    // that keeps the arguments alive, a copy of the address, and then. The outcome is read inside
    // it, because a handler with a deferral can still change it until it completes the deferral.
    NewWindowRequestedArgs::from(args.get()).deferral->whenSettled([args, uri, then = std::move(then)] {
        const auto& state = NewWindowRequestedArgs::from(args.get());
        logRecord({"new-window-requested", "url=" + utf8(uri), flag("handled", state.handled),
                   flag("new-window", static_cast<bool>(state.newWindow))});
        then(state);
    });
}
void WebView::raiseWebMessageReceived(ICoreWebView2WebMessageReceivedEventArgs* args) {
    webMessageReceived_.raise(sender(), args);
}
void WebView::raiseProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
    processFailed_.raise(sender(), args);
}
void WebView::startDownload(const std::wstring& uri, const std::wstring& name,
                            std::function<void(const DownloadStartingArgs&)> then) {
    ComRef<ICoreWebView2DownloadStartingEventArgs> args =
        DownloadStartingArgs::create(L"C:\\users\\Public\\Downloads\\" + (name.empty() ? L"download" : name));
    downloadStarting_.raise(sender(), args.get());
    DownloadStartingArgs::from(args.get()).deferral->whenSettled([args, uri, then = std::move(then)] {
        const auto& state = DownloadStartingArgs::from(args.get());
        logRecord({"download-starting", "url=" + utf8(uri), flag("cancel", state.cancel),
                   flag("handled", state.handled)});
        then(state);
    });
}
// Does not look at the filters. A caller that wants them respected has to ask filtered first.
void WebView::raiseWebResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    webResourceRequested_.raise(sender(), args);
}

// The handlers take the webview as ICoreWebView2, the first interface of
// its one vtable.
ICoreWebView2* WebView::sender() noexcept { return reinterpret_cast<ICoreWebView2*>(get()); }

// The settings are held as version 6 of their interface, which begins with the slots of the first,
// so a cast is enough. They are made once, in the constructor, so each caller gets the same
// object.
HRESULT WebView::getSettings(ICoreWebView2Settings** settings) {
    logLine({"call", "ICoreWebView2::get_Settings"});
    if (!settings) return E_POINTER;
    *settings = reinterpret_cast<ICoreWebView2Settings*>(settings_.copy());
    return S_OK;
}

// Gives about:blank until navigate or setSource puts another address in place.
HRESULT WebView::getSource(LPWSTR* uri) { return taskString(source_, uri); }

HRESULT WebView::navigate(LPCWSTR uri) {
    logLine({"call", "ICoreWebView2::Navigate", uri});
    if (!uri) return E_INVALIDARG;
    // Set before the page and the script are told, so that whatever they trigger already finds the
    // new address in Source. The member keeps its own copy of the text, so the shell's string is
    // not needed after the call. No event is raised directly here.
    source_ = uri;
    if (BrowserPage::active())
        BrowserPage::instance().navigate(source_);
    Script::instance().navigated(*this, source_);
    return S_OK;
}

// The scripted mode has no page to reload or stop: both are logged only.
HRESULT WebView::reload() {
    logLine({"call", "ICoreWebView2::Reload"});
    if (BrowserPage::active()) BrowserPage::instance().reload();
    return S_OK;
}

HRESULT WebView::stop() {
    logLine({"call", "ICoreWebView2::Stop"});
    if (BrowserPage::active()) BrowserPage::instance().stop();
    return S_OK;
}

// The add functions share one pattern: log the call, then let the EventSource of that event take
// the handler and fill in the token. The log thus shows in which order the shell subscribed.
HRESULT WebView::addContentLoading(ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_ContentLoading"});
    return contentLoading_.add(handler, token);
}

// Not logged, and neither is the removal for NavigationCompleted; the other remove functions do
// write a line.
HRESULT WebView::removeContentLoading(EventRegistrationToken token) { return contentLoading_.remove(token); }

HRESULT WebView::addNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                        EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_NavigationCompleted"});
    return navigationCompleted_.add(handler, token);
}

HRESULT WebView::removeNavigationCompleted(EventRegistrationToken token) { return navigationCompleted_.remove(token); }

HRESULT WebView::addNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                       EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_NavigationStarting"});
    return navigationStarting_.add(handler, token);
}

HRESULT WebView::removeNavigationStarting(EventRegistrationToken token) {
    logLine({"call", "ICoreWebView2::remove_NavigationStarting"});
    return navigationStarting_.remove(token);
}

HRESULT WebView::addFrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                            EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_FrameNavigationStarting"});
    // Same handler type as NavigationStarting but a separate source, so a handler added here is
    // raised only for frames. Its token has to go back to removeFrameNavigationStarting.
    return frameNavigationStarting_.add(handler, token);
}

HRESULT WebView::removeFrameNavigationStarting(EventRegistrationToken token) {
    logLine({"call", "ICoreWebView2::remove_FrameNavigationStarting"});
    return frameNavigationStarting_.remove(token);
}

HRESULT WebView::addProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_ProcessFailed"});
    return processFailed_.add(handler, token);
}

HRESULT WebView::removeProcessFailed(EventRegistrationToken token) {
    logLine({"call", "ICoreWebView2::remove_ProcessFailed"});
    return processFailed_.remove(token);
}

// The script runs in every document loaded after the call (WebView2.idl);
// the scripted mode loads none, so only browser mode runs it. The log keeps
// its length, not the text.
HRESULT WebView::addScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
    // Checked before logging, unlike in the other calls, because the log line needs the length of
    // the text. A refused call therefore leaves no line.
    if (!script) return E_INVALIDARG;
    const std::wstring text(script);
    logLine({"call", "ICoreWebView2::AddScriptToExecuteOnDocumentCreated", std::to_string(text.size())});
    if (BrowserPage::active()) BrowserPage::instance().addScript(text);
    // The ids count up from 1 within this webview: the first script gets "1", the second "2". The
    // count rises whether or not a handler was given.
    const std::wstring id = std::to_wstring(++scriptsAdded_);
    // The handler runs before this call returns, so the shell must be ready for it by then. The id
    // is a local string, valid only during Invoke; a handler that wants to keep it has to copy it.
    if (handler) handler->lpVtbl->Invoke(handler, S_OK, id.c_str());
    return S_OK;
}

HRESULT WebView::postWebMessageAsJson(LPCWSTR json) {
    logLine({"call", "ICoreWebView2::PostWebMessageAsJson", json});
    if (!json) return E_INVALIDARG;
    // The flag tells the page whether the text is JSON (true) or a plain string (false). The
    // script gets the text without it, so there both kinds of message look alike. The JSON is not
    // parsed here.
    if (BrowserPage::active()) BrowserPage::instance().post(json, true);
    Script::instance().messagePosted(json);
    return S_OK;
}

HRESULT WebView::postWebMessageAsString(LPCWSTR text) {
    logLine({"call", "ICoreWebView2::PostWebMessageAsString", text});
    if (!text) return E_INVALIDARG;
    if (BrowserPage::active()) BrowserPage::instance().post(text, false);
    Script::instance().messagePosted(text);
    return S_OK;
}

HRESULT WebView::addWebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                       EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_WebMessageReceived"});
    return webMessageReceived_.add(handler, token);
}

HRESULT WebView::removeWebMessageReceived(EventRegistrationToken token) {
    logLine({"call", "ICoreWebView2::remove_WebMessageReceived"});
    return webMessageReceived_.remove(token);
}

HRESULT WebView::addNewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                       EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_NewWindowRequested"});
    return newWindowRequested_.add(handler, token);
}

HRESULT WebView::removeNewWindowRequested(EventRegistrationToken token) {
    logLine({"call", "ICoreWebView2::remove_NewWindowRequested"});
    return newWindowRequested_.remove(token);
}

HRESULT WebView::addWebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                         EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2::add_WebResourceRequested"});
    return webResourceRequested_.add(handler, token);
}

HRESULT WebView::removeWebResourceRequested(EventRegistrationToken token) {
    logLine({"call", "ICoreWebView2::remove_WebResourceRequested"});
    return webResourceRequested_.remove(token);
}

HRESULT WebView::addWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    logLine({"call", "ICoreWebView2::AddWebResourceRequestedFilter", uri, contextName(context)});
    if (!uri) return E_INVALIDARG;
    // The pattern is stored as its own string and not checked or changed; its wildcards take
    // effect only when filtered is asked.
    filters_.push_back({uri, context});
    return S_OK;
}

HRESULT WebView::removeWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    logLine({"call", "ICoreWebView2::RemoveWebResourceRequestedFilter", uri, contextName(context)});
    if (!uri) return E_INVALIDARG;
    const auto removed = std::erase_if(filters_, [&](const Filter& f) { return f.pattern == uri && f.context == context; });
    // The number of erased entries decides the result: with 0 the shell learns that no such filter
    // was there.
    return removed ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT WebView::addDownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                     EventRegistrationToken* token) {
    // Logged under ICoreWebView2_4, the interface version that brought in this event, so a search
    // of the log for the plain ICoreWebView2 name does not find it.
    logLine({"call", "ICoreWebView2_4::add_DownloadStarting"});
    return downloadStarting_.add(handler, token);
}

HRESULT WebView::removeDownloadStarting(EventRegistrationToken token) {
    logLine({"call", "ICoreWebView2_4::remove_DownloadStarting"});
    return downloadStarting_.remove(token);
}

}  // namespace standin
