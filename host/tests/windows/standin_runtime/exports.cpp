// The DLL's exports, as the WebView2 loader (WebView2Loader.dll) calls them
// once it has found this DLL as <runtime folder>\EBWebView\x64\EmbeddedBrowserWebView.dll.
#include <atomic>

#include "dispatcher.h"
#include "environment.h"
#include "log.h"

namespace {

std::atomic<int> environments{0};

}  // namespace

// The loader's CreateCoreWebView2EnvironmentWithOptions ends here. The
// environment is handed to the handler later, from the caller's message
// loop, as the runtime does.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    using namespace standin;
    try {
        logLine({"call", "CreateWebViewEnvironmentWithOptionsInternal", userDataFolder ? userDataFolder : L"(null)",
                 std::string("options=") + (options ? "1" : "0"), "check-running-instance=" +
                 std::to_string(checkRunningInstance), "runtime-type=" + std::to_string(runtimeType)});
        if (!handler) return E_INVALIDARG;
        ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> completed(handler);
        post([completed] {
            ComRef<ICoreWebView2Environment> environment = Environment::create(++environments);
            completed->lpVtbl->Invoke(completed.get(), S_OK, environment.get());
        });
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Objects of this DLL may outlive every reference the loader knows of.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }
