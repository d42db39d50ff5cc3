#include "response_faults.h"

#include <windows.h>

#include <objidl.h>

#include "import_slot.h"
#include "log.h"

namespace standin {
namespace {

using CreateMemStream = IStream*(WINAPI*)(const BYTE*, UINT);

struct Faults {
    std::wstring responseUrl = environmentVariable(L"STANDIN_WEBVIEW2_RESPONSE_FAILS");
    std::wstring streamUrl = environmentVariable(L"STANDIN_WEBVIEW2_STREAM_FAILS");
    // The URL being handled while its faults apply; empty: none.
    std::wstring responseNow;
    std::wstring streamNow;
    void* realCreateMemStream = nullptr;
};

Faults& faults() {
    static Faults state;
    return state;
}

// Only the UI thread raises WebResourceRequested, and only the program's
// calls from inside it come here while a fault applies.
IStream* WINAPI refusingCreateMemStream(const BYTE* initial, UINT size) {
    Faults& state = faults();
    if (!state.streamNow.empty()) {
        logLine({"response-fault", "what=stream", "url=" + utf8(state.streamNow)});
        return nullptr;
    }
    return reinterpret_cast<CreateMemStream>(state.realCreateMemStream)(initial, size);
}

bool streamHooked() {
    static const bool hooked =
        redirectImport("shlwapi.dll", "SHCreateMemStream", reinterpret_cast<void*>(&refusingCreateMemStream),
                       faults().realCreateMemStream);
    return hooked;
}

}  // namespace

RequestFaults::RequestFaults(const std::wstring& uri) {
    Faults& state = faults();
    if (!state.responseUrl.empty() && uri == state.responseUrl) state.responseNow = uri;
    if (!state.streamUrl.empty() && uri == state.streamUrl) {
        if (streamHooked()) {
            state.streamNow = uri;
        } else {
            logLine({"failure", "response-fault", "the program's import of SHCreateMemStream was not found"});
        }
    }
}

RequestFaults::~RequestFaults() {
    Faults& state = faults();
    state.responseNow.clear();
    state.streamNow.clear();
}

bool RequestFaults::responseFails() {
    const Faults& state = faults();
    if (state.responseNow.empty()) return false;
    logLine({"response-fault", "what=create-response", "url=" + utf8(state.responseNow)});
    return true;
}

}  // namespace standin
