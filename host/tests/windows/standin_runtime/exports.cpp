// The DLL's exports, as the WebView2 loader (WebView2Loader.dll) calls them
// once it has found this DLL as <runtime folder>\EBWebView\x64\EmbeddedBrowserWebView.dll.
#include <atomic>

#include "allocation_fault.h"
#include "dispatcher.h"
#include "environment.h"
#include "log.h"
#include "title_bar.h"

namespace {

std::atomic<int> environments{0};

// The loader frees this DLL once the export returns; the objects, the
// dispatcher's window and its posted work live on, so the DLL stays until
// the process ends.
void pinInMemory() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pinInMemory), &self);
}

}  // namespace

// The loader's CreateCoreWebView2EnvironmentWithOptions ends here. The
// environment is handed to the handler later, from the caller's message
// loop, as the runtime does.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    using namespace standin;
    pinInMemory();
    watchTitleBar();
    try {
        logLine({"call", "CreateWebViewEnvironmentWithOptionsInternal", userDataFolder ? userDataFolder : L"(null)",
                 std::string("options=") + (options ? "1" : "0"), "check-running-instance=" +
                 std::to_string(checkRunningInstance), "runtime-type=" + std::to_string(runtimeType)});
        if (!handler) return E_INVALIDARG;
        logShownWindows("export");
        const HRESULT result = nextEnvironmentResult();
        if (FAILED(result)) {
            logLine({"environment-completed", "result=" + hresultText(result)});
            return result;
        }
        ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> completed(handler);
        auto complete = [completed] {
            logShownWindows("completion");
            ComRef<ICoreWebView2Environment5> environment = Environment::create(++environments);
            const AllocationFault fault("environment-completed");
            completed->lpVtbl->Invoke(completed.get(), S_OK,
                                      reinterpret_cast<ICoreWebView2Environment*>(environment.get()));
        };
        if (const UINT delay = environmentDelay(); delay > 0) {
            startTimer(delay, std::move(complete));
        } else {
            post(std::move(complete));
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Objects of this DLL may outlive every reference the loader knows of.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }
