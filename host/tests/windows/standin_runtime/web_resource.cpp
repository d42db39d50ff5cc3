#include "web_resource.h"

#include "log.h"

namespace standin {

void WebResourceRequest::bind(Vtbl& table) {
    table.get_Uri = &Trampoline<&WebResourceRequest::getUri>::call;
    table.get_Method = &Trampoline<&WebResourceRequest::getMethod>::call;
    table.get_Content = &Trampoline<&WebResourceRequest::getContent>::call;
}

HRESULT WebResourceRequest::getUri(LPWSTR* uri) { return taskString(uri_, uri); }
HRESULT WebResourceRequest::getMethod(LPWSTR* method) { return taskString(method_, method); }

HRESULT WebResourceRequest::getContent(IStream** content) {
    if (!content) return E_POINTER;
    *content = nullptr;  // a GET has no body
    return S_OK;
}

void WebResourceResponse::bind(Vtbl& table) {
    table.get_Content = &Trampoline<&WebResourceResponse::getContent>::call;
    table.put_Content = &Trampoline<&WebResourceResponse::putContent>::call;
    table.get_StatusCode = &Trampoline<&WebResourceResponse::getStatusCode>::call;
    table.put_StatusCode = &Trampoline<&WebResourceResponse::putStatusCode>::call;
    table.get_ReasonPhrase = &Trampoline<&WebResourceResponse::getReasonPhrase>::call;
    table.put_ReasonPhrase = &Trampoline<&WebResourceResponse::putReasonPhrase>::call;
}

bool WebResourceResponse::readContent(std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!content_) return true;
    constexpr ULONG kChunk = 64 * 1024;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        ULONG read = 0;
        const HRESULT hr = content_->lpVtbl->Read(content_.get(), bytes.data() + at, kChunk, &read);
        bytes.resize(at + read);
        if (FAILED(hr)) return false;
        if (read < kChunk) return true;
    }
}

HRESULT WebResourceResponse::getContent(IStream** content) {
    if (!content) return E_POINTER;
    *content = content_.copy();
    return S_OK;
}

HRESULT WebResourceResponse::putContent(IStream* content) {
    logLine({"call", "ICoreWebView2WebResourceResponse::put_Content"});
    content_ = ComRef<IStream>(content);
    return S_OK;
}

HRESULT WebResourceResponse::getStatusCode(int* status) {
    if (!status) return E_POINTER;
    *status = status_;
    return S_OK;
}

HRESULT WebResourceResponse::putStatusCode(int status) {
    logLine({"call", "ICoreWebView2WebResourceResponse::put_StatusCode", status});
    status_ = status;
    return S_OK;
}

HRESULT WebResourceResponse::getReasonPhrase(LPWSTR* reason) { return taskString(reason_, reason); }

HRESULT WebResourceResponse::putReasonPhrase(LPCWSTR reason) {
    logLine({"call", "ICoreWebView2WebResourceResponse::put_ReasonPhrase", reason});
    reason_ = reason ? reason : L"";
    return S_OK;
}

}  // namespace standin
