// The deferral of an event: the shell may take one in its handler and
// complete it later; the stand-in reads the event's outcome once the handler
// has returned and every deferral taken is complete.
#pragma once

#include <functional>
#include <memory>

#include "com_object.h"

namespace standin {

class DeferralState : public std::enable_shared_from_this<DeferralState> {
public:
    // The new deferral of GetDeferral.
    HRESULT take(ICoreWebView2Deferral** out);
    void complete();
    // Runs `then` now when no deferral is outstanding, else from the message
    // loop once the last one taken is complete.
    void whenSettled(std::function<void()> then);

private:
    int outstanding_ = 0;
    std::function<void()> then_;
};

class Deferral final : public ComObject<Deferral, ICoreWebView2Deferral> {
public:
    static constexpr const char* kName = "ICoreWebView2Deferral";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Deferral};
    static void bind(Vtbl& table);

    explicit Deferral(std::shared_ptr<DeferralState> state) : state_(std::move(state)) {}

private:
    HRESULT complete();

    std::shared_ptr<DeferralState> state_;
    bool completed_ = false;
};

}  // namespace standin
