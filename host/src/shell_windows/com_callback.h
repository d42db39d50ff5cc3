// The web view reports completions and events to handler objects, each a COM
// interface with one method, Invoke. Callback implements any of them around
// a function. Invoke is called from the web view's code, so nothing thrown
// may leave it: an exception becomes E_UNEXPECTED.
#pragma once

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

#include "com_ptr.h"

namespace solitaire::win32 {

template <class Interface, class... Args>
class Callback final : public Interface {
public:
    using Body = std::function<HRESULT(Args...)>;

    // A new handler for `iid`, with one reference owned by the result.
    static ComPtr<Interface> make(const IID& iid, Body body) {
        return ComPtr<Interface>::adopt(new Callback(iid, std::move(body)));
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        try {
            return body_(args...);
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

private:
    Callback(const IID& iid, Body body) : iid_(iid), body_(std::move(body)) {}
    ~Callback() = default;

    const IID& iid_;
    Body body_;
    std::atomic<ULONG> references_{1};
};

}  // namespace solitaire::win32
