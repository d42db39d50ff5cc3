#include "environment.h"

#include "controller.h"
#include "dispatcher.h"
#include "log.h"
#include "runtime_version.h"
#include "script.h"
#include "web_resource.h"

namespace standin {

void Environment::bind(Vtbl& t) {
    t.CreateCoreWebView2Controller = &Trampoline<&Environment::createController>::call;
    t.CreateWebResourceResponse = &Trampoline<&Environment::createWebResourceResponse>::call;
    t.get_BrowserVersionString = &Trampoline<&Environment::getBrowserVersionString>::call;
}

HRESULT Environment::createController(HWND parent,
                                      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    logLine({"call", "ICoreWebView2Environment::CreateCoreWebView2Controller"});
    if (!handler) return E_INVALIDARG;
    ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> completed(handler);
    const int environment = id_;
    post([completed, parent, environment] {
        if (!IsWindow(parent)) {
            completed->lpVtbl->Invoke(completed.get(), HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), nullptr);
            return;
        }
        ComRef<ICoreWebView2Controller3> controller = Controller::create(environment, parent);
        Script::instance().controllerCreated(Controller::from(controller.get()));
        completed->lpVtbl->Invoke(completed.get(), S_OK, reinterpret_cast<ICoreWebView2Controller*>(controller.get()));
    });
    return S_OK;
}

HRESULT Environment::createWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
    if (!response) return E_POINTER;
    *response = WebResourceResponse::create(content, status, reason ? reason : L"", headers ? headers : L"").copy();
    return S_OK;
}

HRESULT Environment::getBrowserVersionString(LPWSTR* version) {
    logLine({"call", "ICoreWebView2Environment::get_BrowserVersionString"});
    return taskString(L"" STANDIN_RUNTIME_VERSION, version);
}

}  // namespace standin
