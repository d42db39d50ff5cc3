// An owning reference to a COM object: Release when it goes, AddRef when it
// is copied. MinGW has no WRL, and this shell needs no more than this.
#pragma once

#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace solitaire::win32 {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own to `object`.
    static ComPtr retain(T* object) {
        if (object != nullptr) object->AddRef();
        return adopt(object);
    }
    // Takes over the reference the caller holds.
    static ComPtr adopt(T* object) {
        ComPtr owned;
        owned.object_ = object;
        return owned;
    }
    ComPtr(const ComPtr& other) : object_(other.object_) {
        if (object_ != nullptr) object_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() noexcept {
        if (T* object = std::exchange(object_, nullptr)) object->Release();
    }
    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    // For an out parameter: lets go of what it holds first.
    T** put() noexcept {
        reset();
        return &object_;
    }

    // The same object's interface `iid`, or an empty pointer when it has none.
    template <class U>
    ComPtr<U> as(const IID& iid) const {
        ComPtr<U> other;
        if (object_ != nullptr && FAILED(object_->QueryInterface(iid, reinterpret_cast<void**>(other.put())))) {
            other.reset();
        }
        return other;
    }

private:
    T* object_ = nullptr;
};

}  // namespace solitaire::win32
