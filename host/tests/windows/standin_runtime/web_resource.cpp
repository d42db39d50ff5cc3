/*
 * Implements a web request, its headers and the response to it as COM objects, each class filling
 * its own vtable slots in bind. A request makes one headers object when it is built and hands out
 * that same one, so a header the shell sets is found by a later look-up. The response goes the
 * other way: the shell supplies status, reason and a stream, and readContent pulls the body out of
 * that stream.
 */
#include "web_resource.h"

#include <algorithm>

#include "log.h"

namespace standin {
namespace {

bool sameName(const std::wstring& a, LPCWSTR b) { return _wcsicmp(a.c_str(), b) == 0; }

}  // namespace

void HttpRequestHeaders::bind(Vtbl& table) {
    table.GetHeader = &Trampoline<&HttpRequestHeaders::getHeader>::call;
    table.Contains = &Trampoline<&HttpRequestHeaders::contains>::call;
    table.SetHeader = &Trampoline<&HttpRequestHeaders::setHeader>::call;
    table.RemoveHeader = &Trampoline<&HttpRequestHeaders::removeHeader>::call;
}

// The first value of the header, or HRESULT_FROM_WIN32(ERROR_NOT_FOUND).
HRESULT HttpRequestHeaders::getHeader(LPCWSTR name, LPWSTR* value) {
    if (!name || !value) return E_INVALIDARG;
    *value = nullptr;
    for (const auto& [n, v] : headers_) {
        if (sameName(n, name)) return taskString(v, value);
    }
    // The out value was set to null before the search, so a caller that ignores this result holds
    // no stale pointer.
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT HttpRequestHeaders::contains(LPCWSTR name, BOOL* found) {
    if (!name || !found) return E_INVALIDARG;
    *found = std::any_of(headers_.begin(), headers_.end(), [&](const auto& h) { return sameName(h.first, name); });
    return S_OK;
}

HRESULT HttpRequestHeaders::setHeader(LPCWSTR name, LPCWSTR value) {
    logLine({"call", "ICoreWebView2HttpRequestHeaders::SetHeader", name, value});
    if (!name || !value) return E_INVALIDARG;
    // Every entry of that name goes before the new one is added at the end, so one value is left
    // and the order can change: with A=1, B=2, a=3, setting a to 4 leaves B=2, a=4.
    std::erase_if(headers_, [&](const auto& h) { return sameName(h.first, name); });
    headers_.emplace_back(name, value);
    return S_OK;
}

HRESULT HttpRequestHeaders::removeHeader(LPCWSTR name) {
    logLine({"call", "ICoreWebView2HttpRequestHeaders::RemoveHeader", name});
    if (!name) return E_INVALIDARG;
    // A name that is not in the list removes nothing and still gives S_OK.
    std::erase_if(headers_, [&](const auto& h) { return sameName(h.first, name); });
    return S_OK;
}

void WebResourceRequest::bind(Vtbl& table) {
    table.get_Uri = &Trampoline<&WebResourceRequest::getUri>::call;
    table.get_Method = &Trampoline<&WebResourceRequest::getMethod>::call;
    table.get_Content = &Trampoline<&WebResourceRequest::getContent>::call;
    table.get_Headers = &Trampoline<&WebResourceRequest::getHeaders>::call;
}

HRESULT WebResourceRequest::getHeaders(ICoreWebView2HttpRequestHeaders** headers) {
    if (!headers) return E_POINTER;
    *headers = headers_.copy();
    return S_OK;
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

// Grows the buffer by one chunk, reads into the new part and cuts off what was not filled. A body
// of 100000 bytes takes two rounds, 65536 and then 34464, and the short second one ends the loop;
// a body of exactly 65536 needs a second round that reads 0. The stream is not rewound, so a
// second call gets only what is left. Without a stream the result is an empty body and true.
bool WebResourceResponse::readContent(std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!content_) return true;
    constexpr ULONG kChunk = 64 * 1024;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        ULONG read = 0;
        const HRESULT hr = content_->lpVtbl->Read(content_.get(), bytes.data() + at, kChunk, &read);
        // Trimmed before the result is checked, so after a failure the buffer holds just the bytes
        // reported as read. With read starting at 0, a Read that fails without setting it adds
        // none.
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
    // A null reason is stored as empty text, because a std::wstring must not be assigned from a
    // null pointer.
    reason_ = reason ? reason : L"";
    return S_OK;
}

}  // namespace standin
