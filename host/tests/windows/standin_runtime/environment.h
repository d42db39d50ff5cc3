// ICoreWebView2Environment up to version 5: what
// CreateCoreWebView2EnvironmentWithOptions gives the shell (through the
// loader and this DLL's export), and BrowserProcessExited.
//
// How creation goes is set by test switches in the program's environment,
// read here in the stand-in (the shell reads none of them):
//   STANDIN_WEBVIEW2_ENVIRONMENT_RESULTS  HRESULTs, comma-separated
//       ("0x800700AA,0x80070005"), that the successive environment creations
//       fail with; the ones after them succeed. The export returns such a
//       failure at once: the SDK's loader hands that to the shell as it is,
//       while a failure given to the completion handler sends the loader on
//       to look for another runtime, which ends in "file not found".
//   STANDIN_WEBVIEW2_ENVIRONMENT_DELAY  milliseconds from a successful
//       creation's call to its completion: a browser process slow to start.
//       WebView2.idl (CreateCoreWebView2EnvironmentWithOptions) has the
//       environment created, with its browser process, asynchronously; the
//       real time it takes varies, seconds on a cold start.
//   STANDIN_WEBVIEW2_CONTROLLER_RESULTS   the same for controller creations.
//   STANDIN_WEBVIEW2_CLOSE_DURING_CREATION  "1": the first controller
//       creation posts WM_CLOSE to its window and ends with E_ABORT as that
//       window is destroyed, before DestroyWindow returns (WebView2.idl,
//       CreateCoreWebView2Controller).
//   STANDIN_WEBVIEW2_FAIL_ALLOCATION  memory running out inside a completion
//       handler of the program's (allocation_fault.h).
//   STANDIN_WEBVIEW2_RESPONSE_FAILS, STANDIN_WEBVIEW2_STREAM_FAILS  a
//       request's response that cannot be built (response_faults.h).
// What the player sees meanwhile is logged at each creation's call and as
// its completion is about to run, as the number of the program thread's
// visible top-level windows:
//   shown-windows at=export|completion count=N
// And, as the runtime does, an environment asked for while a lost browser
// process still holds the user data folder (until its BrowserProcessExited)
// fails with HRESULT_FROM_WIN32(ERROR_BUSY).
#pragma once

#include <string>

#include "com_object.h"
#include "event_source.h"

namespace standin {

class Environment final : public ComObject<Environment, ICoreWebView2Environment5> {
public:
    static constexpr const char* kName = "ICoreWebView2Environment5";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Environment, &IID_ICoreWebView2Environment2,
                                                 &IID_ICoreWebView2Environment3, &IID_ICoreWebView2Environment4,
                                                 &IID_ICoreWebView2Environment5};
    static void bind(Vtbl& table);

    // `id` counts the environments of the process, from 1.
    explicit Environment(int id);
    ~Environment();

    // The live environment `id`, or null.
    static Environment* find(int id);
    void raiseBrowserProcessExited();

private:
    HRESULT createController(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);
    HRESULT createWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                      ICoreWebView2WebResourceResponse** response);
    HRESULT getBrowserVersionString(LPWSTR* version);
    HRESULT addBrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                    EventRegistrationToken* token);
    HRESULT removeBrowserProcessExited(EventRegistrationToken token);

    int id_;
    EventSource<ICoreWebView2BrowserProcessExitedEventHandler> browserProcessExited_;
};

// The next result of an environment creation (STANDIN_WEBVIEW2_ENVIRONMENT_RESULTS,
// or ERROR_BUSY while the folder is held).
HRESULT nextEnvironmentResult();
// STANDIN_WEBVIEW2_ENVIRONMENT_DELAY, 0 when unset.
UINT environmentDelay();
// The shown-windows record.
void logShownWindows(const char* at);
// A lost browser process holds the user data folder until it has exited.
void holdUserDataFolder(bool held);

// "0x800700AA".
std::string hresultText(HRESULT result);

}  // namespace standin
