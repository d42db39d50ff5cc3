// The base of every object the stand-in hands out: one C vtable per object
// (each implements one interface and the older versions it derives from,
// which share the vtable's first slots), reference counting, and
// QueryInterface over the interface ids the object lists. Every slot starts
// as a thunk that logs "unimplemented <Interface>::<method>" and returns
// E_NOTIMPL; an object binds only the methods it implements.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "com_ref.h"
#include "slot_names.h"

namespace standin {

// The first two words of every object: what the unimplemented thunks read.
struct ObjectHeader {
    const void* vtable;
    const char* const* slotNames;
};

inline constexpr std::size_t kMaxSlots = 192;

// kMaxSlots thunks; thunk N logs the name of slot N of the object it is
// called on.
const void* const* unimplementedSlots() noexcept;

// The SDK's name of an interface id, or the id in braces.
std::string interfaceName(REFIID iid);

// A copy of `text` in task memory, for a string out-parameter (the caller
// frees it with CoTaskMemFree).
HRESULT taskString(std::wstring_view text, LPWSTR* out) noexcept;

void logRefusedInterface(const char* objectInterface, REFIID iid) noexcept;
void logFailure(const char* objectInterface, const char* what) noexcept;

template <class Interface>
using VtblOf = std::remove_const_t<std::remove_pointer_t<decltype(Interface::lpVtbl)>>;

template <class Self, class Interface>
class ComObject {
public:
    using Vtbl = VtblOf<Interface>;

    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    Interface* get() noexcept { return reinterpret_cast<Interface*>(&header_); }
    // A new reference, for an out-parameter.
    Interface* ref() noexcept {
        refs_.fetch_add(1);
        return get();
    }
    ComRef<Interface> self() noexcept { return ComRef<Interface>(get()); }

    template <class... A>
    static ComRef<Interface> create(A&&... args) {
        auto* object = new Self(std::forward<A>(args)...);
        return ComRef<Interface>::adopt(object->get());
    }
    // Whether `p` is one of these objects (and not some other implementation
    // of the interface).
    static bool owns(Interface* p) noexcept {
        return p && reinterpret_cast<const ObjectHeader*>(p)->vtable == &vtable();
    }
    static Self& from(Interface* p) noexcept {
        return *static_cast<Self*>(reinterpret_cast<ComObject*>(p));
    }

protected:
    ComObject() noexcept : header_{&vtable(), SlotNames<Vtbl>::names} {}
    ~ComObject() = default;

    // Trampoline<&Self::m>::call is the vtable slot for member function m:
    // it calls m on the object and turns anything m throws into an HRESULT,
    // since nothing may cross back into the caller.
    template <auto M>
    struct Trampoline;
    template <class C, class... Args, HRESULT (C::*M)(Args...)>
    struct Trampoline<M> {
        static HRESULT STDMETHODCALLTYPE call(Interface* p, Args... args) noexcept {
            try {
                return (from(p).*M)(args...);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            } catch (const std::exception& e) {
                logFailure(Self::kName, e.what());
                return E_FAIL;
            } catch (...) {
                logFailure(Self::kName, "unknown exception");
                return E_FAIL;
            }
        }
    };

private:
    static HRESULT STDMETHODCALLTYPE queryInterface(Interface* p, REFIID iid, void** out) noexcept {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = from(p).ref();
            return S_OK;
        }
        for (const IID* known : Self::kInterfaces) {
            if (IsEqualIID(iid, *known)) {
                *out = from(p).ref();
                return S_OK;
            }
        }
        *out = nullptr;
        logRefusedInterface(Self::kName, iid);
        return E_NOINTERFACE;
    }
    static ULONG STDMETHODCALLTYPE addRef(Interface* p) noexcept { return ++from(p).refs_; }
    static ULONG STDMETHODCALLTYPE release(Interface* p) noexcept {
        Self& object = from(p);
        const ULONG left = --object.refs_;
        if (left == 0) delete &object;
        return left;
    }

    static const Vtbl& vtable() noexcept {
        static_assert(sizeof(Vtbl) % sizeof(void*) == 0 && sizeof(Vtbl) / sizeof(void*) <= kMaxSlots);
        static_assert(std::size(SlotNames<Vtbl>::names) == sizeof(Vtbl) / sizeof(void*),
                      "slot names out of step with the vtable");
        static const Vtbl table = [] {
            Vtbl t;
            std::memcpy(static_cast<void*>(&t), unimplementedSlots(), sizeof t);
            t.QueryInterface = &queryInterface;
            t.AddRef = &addRef;
            t.Release = &release;
            Self::bind(t);
            return t;
        }();
        return table;
    }

    ObjectHeader header_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace standin
