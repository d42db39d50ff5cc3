/*
 * Implements the argument objects that event handlers receive through COM interfaces. Each class's
 * bind points the interface's slots at its methods; getters then hand out what the constructor
 * stored, and setters record the handler's decision in the object, where the code that raised the
 * event can read it afterwards. Setters only record: nothing here cancels, opens or downloads
 * anything. The getters that write their result directly refuse a null out pointer with E_POINTER,
 * and the string getters pass theirs on to taskString. At the end, jsonStringValue decodes the
 * JSON string form of a web message.
 */
#include "event_args.h"

#include "log.h"
#include "web_resource.h"

namespace standin {
namespace {

// Shared by the BOOL getters, so that they agree on the null check and give exactly TRUE or FALSE.
HRESULT boolOut(bool value, BOOL* out) {
    if (!out) return E_POINTER;
    *out = value ? TRUE : FALSE;
    return S_OK;
}

}  // namespace

// Without a real page behind it, the request is a plain GET with no headers.
WebResourceRequestedArgs::WebResourceRequestedArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
    : request_(WebResourceRequest::create(std::move(uri), L"GET", HeaderList{})), context_(context) {}

WebResourceRequestedArgs::WebResourceRequestedArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                   std::wstring method, HeaderList headers)
    : request_(WebResourceRequest::create(std::move(uri), std::move(method), std::move(headers))),
      context_(context) {}

// A slot and its method must agree in signature, since the trampoline is made from the method
// itself. A method added to the class is out of a handler's reach until its slot is set here.
void WebResourceRequestedArgs::bind(Vtbl& table) {
    table.get_Request = &Trampoline<&WebResourceRequestedArgs::getRequest>::call;
    table.get_Response = &Trampoline<&WebResourceRequestedArgs::getResponse>::call;
    table.put_Response = &Trampoline<&WebResourceRequestedArgs::putResponse>::call;
    table.GetDeferral = &Trampoline<&WebResourceRequestedArgs::getDeferral>::call;
    table.get_ResourceContext = &Trampoline<&WebResourceRequestedArgs::getResourceContext>::call;
}

// The request is built once in the constructor, so repeated calls give the same object.
HRESULT WebResourceRequestedArgs::getRequest(ICoreWebView2WebResourceRequest** request) {
    if (!request) return E_POINTER;
    *request = request_.copy();
    return S_OK;
}

// Gives back what putResponse stored last, so a handler can see the response set by an earlier
// one.
HRESULT WebResourceRequestedArgs::getResponse(ICoreWebView2WebResourceResponse** out) {
    if (!out) return E_POINTER;
    *out = response.copy();
    return S_OK;
}

// The last call wins, and the ComRef holds the response after the handler has returned. Null is
// accepted without an error.
HRESULT WebResourceRequestedArgs::putResponse(ICoreWebView2WebResourceResponse* value) {
    response = ComRef<ICoreWebView2WebResourceResponse>(value);
    return S_OK;
}

// The deferral state is shared, not owned by these arguments alone, so it can outlast them if the
// code raising the event keeps its own pointer.
HRESULT WebResourceRequestedArgs::getDeferral(ICoreWebView2Deferral** out) { return deferral->take(out); }

HRESULT WebResourceRequestedArgs::getResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
    if (!context) return E_POINTER;
    *context = context_;
    return S_OK;
}

// Each version of the interface extends the one before, so this single table holds the slots of
// all three.
void NavigationStartingArgs::bind(Vtbl& table) {
    table.get_Uri = &Trampoline<&NavigationStartingArgs::getUri>::call;
    table.get_IsUserInitiated = &Trampoline<&NavigationStartingArgs::getIsUserInitiated>::call;
    table.get_IsRedirected = &Trampoline<&NavigationStartingArgs::getIsRedirected>::call;
    table.get_Cancel = &Trampoline<&NavigationStartingArgs::getCancel>::call;
    table.put_Cancel = &Trampoline<&NavigationStartingArgs::putCancel>::call;
    table.get_NavigationId = &Trampoline<&NavigationStartingArgs::getNavigationId>::call;
    table.get_NavigationKind = &Trampoline<&NavigationStartingArgs::getNavigationKind>::call;
    table.get_RequestHeaders = &Trampoline<&NavigationStartingArgs::getRequestHeaders>::call;
}

HRESULT NavigationStartingArgs::getUri(LPWSTR* uri) { return taskString(uri_, uri); }
HRESULT NavigationStartingArgs::getIsUserInitiated(BOOL* out) { return boolOut(userInitiated_, out); }
HRESULT NavigationStartingArgs::getIsRedirected(BOOL* out) { return boolOut(redirected_, out); }

// The header object was made in the constructor; each call gives that same one.
HRESULT NavigationStartingArgs::getRequestHeaders(ICoreWebView2HttpRequestHeaders** headers) {
    if (!headers) return E_POINTER;
    *headers = requestHeaders_.copy();
    return S_OK;
}
HRESULT NavigationStartingArgs::getCancel(BOOL* out) { return boolOut(cancel, out); }

HRESULT NavigationStartingArgs::putCancel(BOOL value) {
    // Compared with FALSE because BOOL is an int: a value of 2 counts as true as well. A later
    // handler can also take a cancel back by passing FALSE.
    cancel = value != FALSE;
    return S_OK;
}

// The id comes from whoever raises the event, as in the content-loading and completed arguments. A
// program matches the events of one navigation by it, so the raiser must pass the same value to
// all three.
HRESULT NavigationStartingArgs::getNavigationId(UINT64* id) {
    if (!id) return E_POINTER;
    *id = navigationId_;
    return S_OK;
}

HRESULT NavigationStartingArgs::getNavigationKind(COREWEBVIEW2_NAVIGATION_KIND* kind) {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
}

void ContentLoadingArgs::bind(Vtbl& table) {
    table.get_IsErrorPage = &Trampoline<&ContentLoadingArgs::getIsErrorPage>::call;
    table.get_NavigationId = &Trampoline<&ContentLoadingArgs::getNavigationId>::call;
}

// Tells whether the document now loading is the browser's error page and not the one asked for.
HRESULT ContentLoadingArgs::getIsErrorPage(BOOL* out) { return boolOut(errorPage_, out); }

HRESULT ContentLoadingArgs::getNavigationId(UINT64* id) {
    if (!id) return E_POINTER;
    *id = navigationId_;
    return S_OK;
}

// The HTTP status belongs to version 2 of the interface; the first three slots are those of
// version 1.
void NavigationCompletedArgs::bind(Vtbl& table) {
    table.get_IsSuccess = &Trampoline<&NavigationCompletedArgs::getIsSuccess>::call;
    table.get_WebErrorStatus = &Trampoline<&NavigationCompletedArgs::getWebErrorStatus>::call;
    table.get_NavigationId = &Trampoline<&NavigationCompletedArgs::getNavigationId>::call;
    table.get_HttpStatusCode = &Trampoline<&NavigationCompletedArgs::getHttpStatusCode>::call;
}

HRESULT NavigationCompletedArgs::getIsSuccess(BOOL* out) { return boolOut(success_, out); }

// Stored apart from the success flag and not checked against it: the constructor's caller must
// pass a pair that fits together.
HRESULT NavigationCompletedArgs::getWebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* error) {
    if (!error) return E_POINTER;
    *error = error_;
    return S_OK;
}

HRESULT NavigationCompletedArgs::getNavigationId(UINT64* id) {
    if (!id) return E_POINTER;
    *id = navigationId_;
    return S_OK;
}

// Given out as it was passed in, with no range check.
HRESULT NavigationCompletedArgs::getHttpStatusCode(int* status) {
    if (!status) return E_POINTER;
    *status = httpStatus_;
    return S_OK;
}

// The window and the handled flag have both a setter and a getter, so one handler can read what
// another has decided.
void NewWindowRequestedArgs::bind(Vtbl& table) {
    table.get_Uri = &Trampoline<&NewWindowRequestedArgs::getUri>::call;
    table.put_NewWindow = &Trampoline<&NewWindowRequestedArgs::putNewWindow>::call;
    table.get_NewWindow = &Trampoline<&NewWindowRequestedArgs::getNewWindow>::call;
    table.put_Handled = &Trampoline<&NewWindowRequestedArgs::putHandled>::call;
    table.get_Handled = &Trampoline<&NewWindowRequestedArgs::getHandled>::call;
    table.get_IsUserInitiated = &Trampoline<&NewWindowRequestedArgs::getIsUserInitiated>::call;
    table.GetDeferral = &Trampoline<&NewWindowRequestedArgs::getDeferral>::call;
}

HRESULT NewWindowRequestedArgs::getUri(LPWSTR* uri) { return taskString(uri_, uri); }

// Keeps a reference to the view the handler offers for the new window. Whoever raised the event
// takes it from `newWindow` afterwards, or once the deferral is completed.
HRESULT NewWindowRequestedArgs::putNewWindow(ICoreWebView2* window) {
    newWindow = ComRef<ICoreWebView2>(window);
    return S_OK;
}

HRESULT NewWindowRequestedArgs::getNewWindow(ICoreWebView2** window) {
    if (!window) return E_POINTER;
    *window = newWindow.copy();
    return S_OK;
}

// Independent of putNewWindow: setting a window does not mark the request as handled.
HRESULT NewWindowRequestedArgs::putHandled(BOOL value) {
    handled = value != FALSE;
    return S_OK;
}

HRESULT NewWindowRequestedArgs::getHandled(BOOL* out) { return boolOut(handled, out); }
HRESULT NewWindowRequestedArgs::getIsUserInitiated(BOOL* out) { return boolOut(userInitiated_, out); }
// A handler that must decide later takes a deferral; its decision then arrives in these arguments
// after the handler has returned.
HRESULT NewWindowRequestedArgs::getDeferral(ICoreWebView2Deferral** out) { return deferral->take(out); }

// The same message can be read in two forms, as raw JSON and, if it is a JSON string, as decoded
// text.
void WebMessageReceivedArgs::bind(Vtbl& table) {
    table.get_Source = &Trampoline<&WebMessageReceivedArgs::getSource>::call;
    table.get_WebMessageAsJson = &Trampoline<&WebMessageReceivedArgs::getWebMessageAsJson>::call;
    table.TryGetWebMessageAsString = &Trampoline<&WebMessageReceivedArgs::tryGetWebMessageAsString>::call;
}

HRESULT WebMessageReceivedArgs::getSource(LPWSTR* source) { return taskString(source_, source); }
// The JSON goes out unchanged, so a string message still has its quotes and escapes.
HRESULT WebMessageReceivedArgs::getWebMessageAsJson(LPWSTR* json) { return taskString(json_, json); }

// The out pointer is cleared before decoding, so the caller finds null there on failure. The
// message "hi" in quotes gives S_OK and the text hi; the message 42 gives E_INVALIDARG.
HRESULT WebMessageReceivedArgs::tryGetWebMessageAsString(LPWSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    const auto value = jsonStringValue(json_);
    return value ? taskString(*value, text) : E_INVALIDARG;
}

// The failure kind is the version 1 slot; the other four came with version 2.
void ProcessFailedArgs::bind(Vtbl& table) {
    table.get_ProcessFailedKind = &Trampoline<&ProcessFailedArgs::getProcessFailedKind>::call;
    table.get_Reason = &Trampoline<&ProcessFailedArgs::getReason>::call;
    table.get_ExitCode = &Trampoline<&ProcessFailedArgs::getExitCode>::call;
    table.get_ProcessDescription = &Trampoline<&ProcessFailedArgs::getProcessDescription>::call;
    table.get_FrameInfosForFailedProcess = &Trampoline<&ProcessFailedArgs::getFrameInfosForFailedProcess>::call;
}

HRESULT ProcessFailedArgs::getReason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) {
    if (!reason) return E_POINTER;
    *reason = reason_;
    return S_OK;
}

// The number is the constructor's; no process is asked for it.
HRESULT ProcessFailedArgs::getExitCode(int* exitCode) {
    if (!exitCode) return E_POINTER;
    *exitCode = exitCode_;
    return S_OK;
}

HRESULT ProcessFailedArgs::getProcessDescription(LPWSTR* description) { return taskString(description_, description); }

// WebView2.idl: null for every kind but FRAME_RENDER_PROCESS_EXITED, which
// the stand-in raises without frames.
HRESULT ProcessFailedArgs::getFrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection** frames) {
    // S_OK with a null collection means "no frame information", so callers have to test the
    // pointer as well as the result.
    if (!frames) return E_POINTER;
    *frames = nullptr;
    return S_OK;
}

HRESULT ProcessFailedArgs::getProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
}

// Cancel, path and handled can each be read and written; the deferral lets the handler settle them
// later.
void DownloadStartingArgs::bind(Vtbl& table) {
    table.get_Cancel = &Trampoline<&DownloadStartingArgs::getCancel>::call;
    table.put_Cancel = &Trampoline<&DownloadStartingArgs::putCancel>::call;
    table.get_ResultFilePath = &Trampoline<&DownloadStartingArgs::getResultFilePath>::call;
    table.put_ResultFilePath = &Trampoline<&DownloadStartingArgs::putResultFilePath>::call;
    table.get_Handled = &Trampoline<&DownloadStartingArgs::getHandled>::call;
    table.put_Handled = &Trampoline<&DownloadStartingArgs::putHandled>::call;
    table.GetDeferral = &Trampoline<&DownloadStartingArgs::getDeferral>::call;
}

HRESULT DownloadStartingArgs::getCancel(BOOL* out) { return boolOut(cancel, out); }

HRESULT DownloadStartingArgs::putCancel(BOOL value) {
    cancel = value != FALSE;
    return S_OK;
}

HRESULT DownloadStartingArgs::getResultFilePath(LPWSTR* path) { return taskString(resultFilePath_, path); }

// Replaces the path proposed at construction, and later reads give the new one. Null becomes an
// empty path, and the path is not checked for existence or form.
HRESULT DownloadStartingArgs::putResultFilePath(LPCWSTR path) {
    resultFilePath_ = path ? path : L"";
    return S_OK;
}

HRESULT DownloadStartingArgs::getHandled(BOOL* out) { return boolOut(handled, out); }

// Kept apart from cancel: a handler can set either one without the other.
HRESULT DownloadStartingArgs::putHandled(BOOL value) {
    handled = value != FALSE;
    return S_OK;
}

HRESULT DownloadStartingArgs::getDeferral(ICoreWebView2Deferral** out) { return deferral->take(out); }

// Strips the outer white space and quotes, then copies the body and resolves its escapes. Anything
// malformed gives nullopt for the whole message, not a partial text; an empty JSON string gives an
// empty text, which is a value and not nullopt.
std::optional<std::wstring> jsonStringValue(std::wstring_view json) {
    const auto first = json.find_first_not_of(L" \t\r\n");
    const auto last = json.find_last_not_of(L" \t\r\n");
    // Empty or blank text gives npos. `last == first` catches a lone quote, which would otherwise
    // pass as both the opening and the closing one.
    if (first == std::wstring_view::npos || last == first || json[first] != L'"' || json[last] != L'"')
        return std::nullopt;
    // For two spaces, "ab" in quotes and a space, first is 2 and last is 5, so the body is the two
    // characters from index 3.
    const std::wstring_view body = json.substr(first + 1, last - first - 1);
    std::wstring text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const wchar_t c = body[i];
        // A bare quote ends a JSON string early, so text such as "a","b" is refused though it
        // begins and ends with quotes.
        if (c == L'"') return std::nullopt;
        if (c != L'\\') {
            text += c;
            continue;
        }
        // The body ends in a lone backslash: the quote taken for the closing one was in fact
        // escaped.
        if (++i == body.size()) return std::nullopt;
        switch (body[i]) {
        case L'"': text += L'"'; break;
        case L'\\': text += L'\\'; break;
        case L'/': text += L'/'; break;
        case L'b': text += L'\b'; break;
        case L'f': text += L'\f'; break;
        case L'n': text += L'\n'; break;
        case L'r': text += L'\r'; break;
        case L't': text += L'\t'; break;
        case L'u': {
            if (i + 4 >= body.size()) return std::nullopt;
            unsigned value = 0;
            for (int k = 1; k <= 4; ++k) {
                const wchar_t h = body[i + k];
                // Each digit moves the earlier ones up four bits: 0041 goes 0, 0, 4, 0x41, which
                // is the letter A.
                value <<= 4;
                if (h >= L'0' && h <= L'9') value |= h - L'0';
                else if (h >= L'a' && h <= L'f') value |= h - L'a' + 10;
                else if (h >= L'A' && h <= L'F') value |= h - L'A' + 10;
                else return std::nullopt;
            }
            text += static_cast<wchar_t>(value);
            // Skips the four digits; the loop's own increment then steps past the last of them.
            i += 4;
            break;
        }
        // JSON knows no other escapes, so \x, for one, makes the whole text invalid.
        default: return std::nullopt;
        }
    }
    return text;
}

}  // namespace standin
