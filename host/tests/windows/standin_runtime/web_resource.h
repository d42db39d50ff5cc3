// A request the stand-in raises WebResourceRequested for, and the response
// the shell makes with ICoreWebView2Environment::CreateWebResourceResponse.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com_object.h"

namespace standin {

// A request's headers, names and values in the order the page sent them.
using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

// The headers of a request, as the shell reads (and may change) them. Names
// compare without regard to case, as HTTP's do.
class HttpRequestHeaders final : public ComObject<HttpRequestHeaders, ICoreWebView2HttpRequestHeaders> {
public:
    static constexpr const char* kName = "ICoreWebView2HttpRequestHeaders";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2HttpRequestHeaders};
    static void bind(Vtbl& table);

    explicit HttpRequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}

private:
    HRESULT getHeader(LPCWSTR name, LPWSTR* value);
    HRESULT contains(LPCWSTR name, BOOL* contains);
    HRESULT setHeader(LPCWSTR name, LPCWSTR value);
    HRESULT removeHeader(LPCWSTR name);

    HeaderList headers_;
};

class WebResourceRequest final : public ComObject<WebResourceRequest, ICoreWebView2WebResourceRequest> {
public:
    static constexpr const char* kName = "ICoreWebView2WebResourceRequest";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebResourceRequest};
    static void bind(Vtbl& table);

    WebResourceRequest(std::wstring uri, std::wstring method, HeaderList headers)
        : uri_(std::move(uri)), method_(std::move(method)),
          headers_(HttpRequestHeaders::create(std::move(headers))) {}

private:
    HRESULT getUri(LPWSTR* uri);
    HRESULT getMethod(LPWSTR* method);
    HRESULT getContent(IStream** content);
    HRESULT getHeaders(ICoreWebView2HttpRequestHeaders** headers);

    std::wstring uri_;
    std::wstring method_;
    ComRef<ICoreWebView2HttpRequestHeaders> headers_;
};

class WebResourceResponse final : public ComObject<WebResourceResponse, ICoreWebView2WebResourceResponse> {
public:
    static constexpr const char* kName = "ICoreWebView2WebResourceResponse";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebResourceResponse};
    static void bind(Vtbl& table);

    WebResourceResponse(IStream* content, int status, std::wstring reason, std::wstring headers)
        : content_(content), status_(status), reason_(std::move(reason)), headers_(std::move(headers)) {}

    int status() const noexcept { return status_; }
    const std::wstring& reason() const noexcept { return reason_; }
    // The headers as the shell gave them: "Name: value" lines joined by CR LF.
    const std::wstring& headers() const noexcept { return headers_; }
    // The whole content from the stream's current position, read the way the
    // runtime reads it: until a Read gives fewer bytes than asked for.
    // False when a Read fails.
    bool readContent(std::vector<std::uint8_t>& bytes);

private:
    HRESULT getContent(IStream** content);
    HRESULT putContent(IStream* content);
    HRESULT getStatusCode(int* status);
    HRESULT putStatusCode(int status);
    HRESULT getReasonPhrase(LPWSTR* reason);
    HRESULT putReasonPhrase(LPCWSTR reason);

    ComRef<IStream> content_;
    int status_;
    std::wstring reason_;
    std::wstring headers_;
};

}  // namespace standin
