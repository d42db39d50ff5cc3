#include "records.h"

#include "log.h"
#include "web_resource.h"

namespace standin {
namespace {

struct KindName {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    const char* name;
};

constexpr KindName kProcessFailedKinds[] = {
    {COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, "browser-process-exited"},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, "render-process-exited"},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, "render-process-unresponsive"},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, "frame-render-process-exited"},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED, "utility-process-exited"},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED, "sandbox-helper-process-exited"},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, "gpu-process-exited"},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED, "unknown-process-exited"},
};

struct ReasonName {
    COREWEBVIEW2_PROCESS_FAILED_REASON reason;
    const char* name;
};

constexpr ReasonName kProcessFailedReasons[] = {
    {COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED, "unexpected"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE, "unresponsive"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED, "terminated"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED, "crashed"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED, "launch-failed"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY, "out-of-memory"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_NORMAL_EXIT, "normal-exit"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_ABNORMAL_EXIT, "abnormal-exit"},
    {COREWEBVIEW2_PROCESS_FAILED_REASON_INTEGRITY_FAILURE, "integrity-failure"},
};

}  // namespace

void logRecord(const std::vector<std::string>& fields) {
    std::vector<Field> line;
    line.reserve(fields.size());
    for (const auto& field : fields) line.emplace_back(field);
    logLine(line);
}

std::string flag(const char* name, bool value) { return std::string(name) + (value ? "=1" : "=0"); }

bool logResponse(const std::wstring& uri, const ComRef<ICoreWebView2WebResourceResponse>& response,
                 std::vector<std::uint8_t>* content) {
    const std::string url = "url=" + utf8(uri);
    if (!response) {
        logRecord({"response", url, "status=none"});
        return true;
    }
    if (!WebResourceResponse::owns(response.get())) {
        logRecord({"response", url, "status=foreign"});  // not made by CreateWebResourceResponse
        return false;
    }
    WebResourceResponse& r = WebResourceResponse::from(response.get());
    std::vector<std::uint8_t> body;
    const bool read = r.readContent(body);
    logRecord({"response", url, "status=" + std::to_string(r.status()), "reason=" + utf8(r.reason()),
               read ? "body=" + writeBesideLog("response", body) : std::string("body-error=1")});
    const std::string headers = utf8(r.headers());
    std::size_t at = 0;
    while (at < headers.size()) {
        auto end = headers.find('\n', at);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            logRecord({"header", "malformed=" + line});
            continue;
        }
        const auto value = line.find_first_not_of(' ', colon + 1);
        logRecord({"header", "name=" + line.substr(0, colon),
                   "value=" + (value == std::string::npos ? std::string() : line.substr(value))});
    }
    if (content) *content = std::move(body);
    return read;
}

std::optional<COREWEBVIEW2_PROCESS_FAILED_KIND> processFailedKind(std::string_view name) {
    for (const auto& known : kProcessFailedKinds) {
        if (name == known.name) return known.kind;
    }
    return std::nullopt;
}

std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> processFailedReason(std::string_view name) {
    for (const auto& known : kProcessFailedReasons) {
        if (name == known.name) return known.reason;
    }
    return std::nullopt;
}

}  // namespace standin
