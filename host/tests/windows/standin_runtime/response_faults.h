// Responses the program cannot build, for the requests of one URL (a
// script's "request URL", or the load of a page), on demand:
//   STANDIN_WEBVIEW2_RESPONSE_FAILS  a URL: while the program handles its
//       WebResourceRequested, ICoreWebView2Environment::CreateWebResourceResponse
//       fails with E_OUTOFMEMORY and gives no response. WebView2.idl
//       declares it returning an HRESULT, the response its [out, retval],
//       and names no failure of its own: what any COM call that makes an
//       object says when the object cannot be had.
//   STANDIN_WEBVIEW2_STREAM_FAILS  a URL: meanwhile, the program's
//       SHCreateMemStream (shlwapi.dll, through its import slot:
//       import_slot.h) returns NULL, which it does "if the stream object
//       could not be allocated" (its documentation on Microsoft Learn).
// Each failure made logs, before the request's response record:
//   response-fault what=create-response|stream url=URL
#pragma once

#include <string>

namespace standin {

// For the time the program handles the WebResourceRequested of `uri`.
class RequestFaults {
public:
    explicit RequestFaults(const std::wstring& uri);
    ~RequestFaults();
    RequestFaults(const RequestFaults&) = delete;
    RequestFaults& operator=(const RequestFaults&) = delete;

    // Whether CreateWebResourceResponse fails now (logged if so).
    static bool responseFails();
};

}  // namespace standin
