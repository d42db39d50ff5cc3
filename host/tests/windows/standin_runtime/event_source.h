// One event of an SDK object: the handlers the shell added, under the tokens
// it was given, raised in the order they were added.
#pragma once

#include <windows.h>

#include <EventToken.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "com_ref.h"

namespace standin {

// Tokens are unique across every event of the process, so a token given for
// one event and removed from another is simply not found, as in the runtime.
std::int64_t nextEventToken() noexcept;

template <class Handler>
class EventSource {
public:
    HRESULT add(Handler* handler, EventRegistrationToken* token) {
        if (!handler || !token) return E_INVALIDARG;
        token->value = nextEventToken();
        handlers_.emplace_back(token->value, ComRef<Handler>(handler));
        return S_OK;
    }

    HRESULT remove(EventRegistrationToken token) {
        std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
        return S_OK;
    }

    // Calls every handler; one may add or remove handlers while it runs.
    template <class Sender, class Args>
    void raise(Sender* sender, Args* args) {
        const auto handlers = handlers_;
        for (const auto& [token, handler] : handlers) handler->lpVtbl->Invoke(handler.get(), sender, args);
    }

    std::size_t size() const noexcept { return handlers_.size(); }

private:
    std::vector<std::pair<std::int64_t, ComRef<Handler>>> handlers_;
};

}  // namespace standin
