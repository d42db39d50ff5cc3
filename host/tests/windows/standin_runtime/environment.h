// ICoreWebView2Environment: what CreateCoreWebView2EnvironmentWithOptions
// gives the shell (through the loader and this DLL's export).
#pragma once

#include <string>

#include "com_object.h"

namespace standin {

class Environment final : public ComObject<Environment, ICoreWebView2Environment> {
public:
    static constexpr const char* kName = "ICoreWebView2Environment";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Environment};
    static void bind(Vtbl& table);

    // `id` counts the environments of the process, from 1.
    explicit Environment(int id) : id_(id) {}

private:
    HRESULT createController(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);
    HRESULT createWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                      ICoreWebView2WebResourceResponse** response);
    HRESULT getBrowserVersionString(LPWSTR* version);

    int id_;
};

}  // namespace standin
