// An owning reference to a COM interface seen through its C vtable (the
// stand-in is compiled with CINTERFACE, so every interface, its own and the
// shell's handlers alike, is called as p->lpVtbl->Method(p, ...)).
#pragma once

#include <utility>

namespace standin {

template <class T>
class ComRef {
public:
    ComRef() noexcept = default;
    // Takes a new reference of `p`.
    explicit ComRef(T* p) noexcept : p_(p) {
        if (p_) p_->lpVtbl->AddRef(p_);
    }
    // Adopts a reference the caller already owns.
    static ComRef adopt(T* p) noexcept {
        ComRef ref;
        ref.p_ = p;
        return ref;
    }
    ComRef(const ComRef& other) noexcept : ComRef(other.p_) {}
    ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComRef() {
        if (p_) p_->lpVtbl->Release(p_);
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // A new reference for an out-parameter.
    T* copy() const noexcept {
        if (p_) p_->lpVtbl->AddRef(p_);
        return p_;
    }

private:
    T* p_ = nullptr;
};

}  // namespace standin
