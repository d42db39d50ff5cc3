// The records both modes of the stand-in log for the same events, and the
// names they give the runtime's enumerations, so one reader serves both.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com_ref.h"

namespace standin {

void logRecord(const std::vector<std::string>& fields);
// "name=1" or "name=0".
std::string flag(const char* name, bool value);

// The response's record and one record per header:
//   response url= status= reason= body=<file beside the log>
//   header name= value=
// or "response url= status=none" when the shell set none. Reads the
// response's stream (to `content`, when given); false when that failed or
// the response was not made by this runtime.
bool logResponse(const std::wstring& uri, const ComRef<ICoreWebView2WebResourceResponse>& response,
                 std::vector<std::uint8_t>* content = nullptr);

// COREWEBVIEW2_PROCESS_FAILED_KIND and _REASON by their names in lower case
// with "-" ("render-process-exited", "crashed").
std::optional<COREWEBVIEW2_PROCESS_FAILED_KIND> processFailedKind(std::string_view name);
std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> processFailedReason(std::string_view name);

}  // namespace standin
