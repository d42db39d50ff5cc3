/*
 * Counts an event's open deferrals and holds back its continuation until the count returns to
 * zero.
 */
#include "deferral.h"

#include "dispatcher.h"
#include "log.h"

namespace standin {

HRESULT DeferralState::take(ICoreWebView2Deferral** out) {
    if (!out) return E_POINTER;
    *out = Deferral::create(shared_from_this()).copy();
    ++outstanding_;
    return S_OK;
}

void DeferralState::complete() {
    // Posted, so it runs after Complete has returned; the exchange empties then_ so it runs once.
    if (--outstanding_ == 0 && then_) post(std::exchange(then_, nullptr));
}

void DeferralState::whenSettled(std::function<void()> then) {
    if (outstanding_ == 0)
        then();
    else
        then_ = std::move(then);
}

void Deferral::bind(Vtbl& table) { table.Complete = &Trampoline<&Deferral::complete>::call; }

HRESULT Deferral::complete() {
    logLine({"call", "ICoreWebView2Deferral::Complete"});
    // A second Complete must not lower the shared count again.
    if (completed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    completed_ = true;
    state_->complete();
    return S_OK;
}

}  // namespace standin
