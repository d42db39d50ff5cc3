/*
 * Stands in for the browser runtime's environment object: it creates controllers and web
 * responses, reports a version and raises the exit of the browser process. The test switches that
 * decide how creations end are read once, at first use, into function-local statics shared by the
 * environments of the process. An accepted controller creation returns S_OK at once and completes
 * later, either from work given to post() or from a window procedure put in front of the parent
 * window's own. The statics have no lock, so these functions count on running on the one UI
 * thread.
 */
#include "environment.h"

#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>

#include "allocation_fault.h"
#include "browser_page.h"
#include "controller.h"
#include "dispatcher.h"
#include "log.h"
#include "response_faults.h"
#include "runtime_version.h"
#include "script.h"
#include "web_resource.h"

namespace standin {
namespace {

// Base 0 lets each entry be hexadecimal or decimal: "0x800700AA,5" gives two results, 0x800700AA
// and 5. Text that is no number makes std::stoul throw.
std::deque<HRESULT> readResults(const wchar_t* variable) {
    std::deque<HRESULT> results;
    const std::string text = utf8(environmentVariable(variable));
    std::size_t at = 0;
    while (at < text.size()) {
        // After the last comma find gives npos, which std::min cuts to the text's size; `at` then
        // becomes size + 1 and the loop ends.
        const auto end = std::min(text.find(',', at), text.size());
        // An empty entry, as in "1,,2", is skipped and does not count as a success.
        if (end > at) results.push_back(static_cast<HRESULT>(std::stoul(text.substr(at, end - at), nullptr, 0)));
        at = end + 1;
    }
    return results;
}

// Takes the result off the queue, so each one is used once; an empty queue means success from then
// on.
HRESULT nextOf(std::deque<HRESULT>& results) {
    if (results.empty()) return S_OK;
    const HRESULT next = results.front();
    results.pop_front();
    return next;
}

// One queue for the process, not one per environment: successive creations draw from it whichever
// environment they are asked of.
std::deque<HRESULT>& controllerResults() {
    static std::deque<HRESULT> results = readResults(L"STANDIN_WEBVIEW2_CONTROLLER_RESULTS");
    return results;
}

// Set through holdUserDataFolder and read by nextEnvironmentResult.
bool& folderHeld() {
    static bool held = false;
    return held;
}

// The pointers own nothing. The constructor enters an environment and the destructor takes it out,
// so an entry lasts just as long as its object.
std::map<int, Environment*>& live() {
    static std::map<int, Environment*> environments;
    return environments;
}

// The first controller creation when STANDIN_WEBVIEW2_CLOSE_DURING_CREATION
// is set: its completion, waiting for the window's WM_DESTROY.
struct AbortOnDestroy {
    // Any non-empty value arms it, and the first creation with a handler disarms it.
    bool armed = !environmentVariable(L"STANDIN_WEBVIEW2_CLOSE_DURING_CREATION").empty();
    WNDPROC original = nullptr;
    // Also the sign that a creation is pending: abortingProc acts on WM_DESTROY only while this is
    // set.
    ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> completed;
};

AbortOnDestroy& abortOnDestroy() {
    static AbortOnDestroy state;
    return state;
}

void logCompleted(const char* what, HRESULT result) { logLine({what, "result=" + hresultText(result)}); }

// In front of the window's own procedure: the runtime ends the creation
// with E_ABORT as the window is destroyed, before DestroyWindow returns.
LRESULT CALLBACK abortingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    AbortOnDestroy& state = abortOnDestroy();
    const WNDPROC original = state.original;
    if (message == WM_DESTROY && state.completed) {
        // Put back before the handler runs, so messages it causes go straight to the window's own
        // procedure.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        // Moved into a local, which keeps the handler alive through Invoke while the shared state
        // no longer offers it.
        const auto completed = std::move(state.completed);
        logCompleted("controller-completed", E_ABORT);
        completed->lpVtbl->Invoke(completed.get(), E_ABORT, nullptr);
    }
    // WM_DESTROY goes on to the window's own procedure too, after the completion has run.
    return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

}  // namespace

// The text takes ten characters and a terminator, so 16 are enough. E_ABORT gives "0x80004004".
std::string hresultText(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// A scripted failure wins over a held folder; a scripted success, or an exhausted list, turns into
// ERROR_BUSY while it is held. With the list "0x80070005" and the folder held, the first call
// gives 0x80070005 and the second 0x800700AA. An entry is used up even when the hold overrides it.
HRESULT nextEnvironmentResult() {
    static std::deque<HRESULT> results = readResults(L"STANDIN_WEBVIEW2_ENVIRONMENT_RESULTS");
    const HRESULT scripted = nextOf(results);
    if (SUCCEEDED(scripted) && folderHeld()) return HRESULT_FROM_WIN32(ERROR_BUSY);
    return scripted;
}

void holdUserDataFolder(bool held) { folderHeld() = held; }

// Parsed once; text that does not begin with a number gives 0.
UINT environmentDelay() {
    static const UINT delay = [] {
        const std::wstring text = environmentVariable(L"STANDIN_WEBVIEW2_ENVIRONMENT_DELAY");
        return text.empty() ? 0u : static_cast<UINT>(std::wcstoul(text.c_str(), nullptr, 10));
    }();
    return delay;
}

// Counts for the calling thread, so it has to be called on the thread that owns the program's
// windows. The callback returns TRUE to keep the enumeration going.
void logShownWindows(const char* at) {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM shown) {
            if (IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(shown);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    logLine({"shown-windows", std::string("at=") + at, "count=" + std::to_string(count)});
}

// Ids must differ between live environments: a second one with the same id would replace the first
// in the map, and either destructor would then remove the entry.
Environment::Environment(int id) : id_(id) { live()[id] = this; }

Environment::~Environment() { live().erase(id_); }

// Lets later work hold an id instead of a pointer and learn here whether the environment still
// exists. The result carries no reference of its own.
Environment* Environment::find(int id) {
    const auto found = live().find(id);
    return found == live().end() ? nullptr : found->second;
}

void Environment::bind(Vtbl& t) {
    t.CreateCoreWebView2Controller = &Trampoline<&Environment::createController>::call;
    t.CreateWebResourceResponse = &Trampoline<&Environment::createWebResourceResponse>::call;
    t.get_BrowserVersionString = &Trampoline<&Environment::getBrowserVersionString>::call;
    t.add_BrowserProcessExited = &Trampoline<&Environment::addBrowserProcessExited>::call;
    t.remove_BrowserProcessExited = &Trampoline<&Environment::removeBrowserProcessExited>::call;
}

// Handlers get null for the event arguments and so must not read them.
void Environment::raiseBrowserProcessExited() {
    logLine({"browser-process-exited", "environment=" + std::to_string(id_)});
    browserProcessExited_.raise(reinterpret_cast<ICoreWebView2Environment*>(get()),
                                static_cast<ICoreWebView2BrowserProcessExitedEventArgs*>(nullptr));
}

HRESULT Environment::createController(HWND parent,
                                      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    logLine({"call", "ICoreWebView2Environment::CreateCoreWebView2Controller"});
    if (!handler) return E_INVALIDARG;
    // The completion runs after this call has returned, so the handler needs a reference of its
    // own until then.
    ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> completed(handler);
    AbortOnDestroy& closing = abortOnDestroy();
    if (closing.armed) {
        // Disarmed first, so that later creations take the ordinary path below.
        closing.armed = false;
        closing.completed = completed;
        closing.original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&abortingProc)));
        // Posted, not sent: the caller gets its S_OK before the close begins. It goes to the root
        // window because `parent` may be a child, which is then destroyed along with its root.
        PostMessageW(GetAncestor(parent, GA_ROOT), WM_CLOSE, 0, 0);
        logLine({"close"});
        return S_OK;
    }
    // The work captures the id, not `this`, as the environment may be released before the work
    // runs.
    const int environment = id_;
    // The parent is checked when the work runs, not when it is posted. If it is gone the result is
    // E_ABORT and no scripted result is used up.
    post([completed, parent, environment] {
        // WebView2.idl: "The creation will fail with E_ABORT if parentWindow
        // is destroyed before the creation is finished."
        const HRESULT result = IsWindow(parent) ? nextOf(controllerResults()) : E_ABORT;
        if (FAILED(result)) {
            logCompleted("controller-completed", result);
            completed->lpVtbl->Invoke(completed.get(), result, nullptr);
            return;
        }
        ComRef<ICoreWebView2Controller3> controller = Controller::create(environment, parent);
        // The script, and the browser page if there is one, learn of the controller before the
        // program's handler can use it.
        Script::instance().controllerCreated(Controller::from(controller.get()));
        if (BrowserPage::active()) BrowserPage::instance().attach(Controller::from(controller.get()));
        // Lives until the end of this work, so it spans the handler's call below.
        const AllocationFault fault("controller-completed");
        completed->lpVtbl->Invoke(completed.get(), S_OK, reinterpret_cast<ICoreWebView2Controller*>(controller.get()));
    });
    return S_OK;
}

// A null reason or null headers count as empty text. When a failure is scripted, the out pointer
// is cleared before the error is returned.
HRESULT Environment::createWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
    if (!response) return E_POINTER;
    if (RequestFaults::responseFails()) {
        *response = nullptr;
        return E_OUTOFMEMORY;
    }
    *response = WebResourceResponse::create(content, status, reason ? reason : L"", headers ? headers : L"").copy();
    return S_OK;
}

HRESULT Environment::getBrowserVersionString(LPWSTR* version) {
    logLine({"call", "ICoreWebView2Environment::get_BrowserVersionString"});
    // The L"" joins with the macro into one wide literal, so the macro must be a string literal.
    return taskString(L"" STANDIN_RUNTIME_VERSION, version);
}

HRESULT Environment::addBrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                             EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2Environment5::add_BrowserProcessExited"});
    return browserProcessExited_.add(handler, token);
}

HRESULT Environment::removeBrowserProcessExited(EventRegistrationToken token) {
    return browserProcessExited_.remove(token);
}

}  // namespace standin
