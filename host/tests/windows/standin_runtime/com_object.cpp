/*
 * Supplies the parts of ComObject that need no template parameters of its own. Each object's
 * vtable starts as a copy of the thunk table built here, and Self::bind then overwrites the slots
 * it implements. A thunk sees only the pointer it was called on, so it relies on ObjectHeader
 * being at the very start of the object.
 */
#include "com_object.h"

#include <array>
#include <cstdio>
#include <utility>

#include "log.h"

namespace standin {
namespace {

template <std::size_t Slot>
HRESULT STDMETHODCALLTYPE unimplementedSlot(ObjectHeader* self) noexcept {
    logLine({"unimplemented", self->slotNames[Slot]});
    return E_NOTIMPL;
}

template <std::size_t... Slot>
std::array<const void*, sizeof...(Slot)> makeThunks(std::index_sequence<Slot...>) {
    // One instantiation per slot, because a call through a vtable does not tell the function which
    // slot it came from.
    return {reinterpret_cast<const void*>(&unimplementedSlot<Slot>)...};
}

// Interfaces outside the SDK that callers commonly ask objects for.
constexpr InterfaceName kSystemInterfaceNames[] = {
    {&IID_IUnknown, "IUnknown"},       {&IID_IMarshal, "IMarshal"},
    {&IID_IAgileObject, "IAgileObject"}, {&IID_INoMarshal, "INoMarshal"},
    {&IID_IStream, "IStream"},
};

}  // namespace

const void* const* unimplementedSlots() noexcept {
    // Built once, on the first call; the returned pointer stays valid for later vtables to copy
    // from.
    static const auto thunks = makeThunks(std::make_index_sequence<kMaxSlots>());
    return thunks.data();
}

std::string interfaceName(REFIID iid) {
    for (const auto& known : kSdkInterfaceNames) {
        if (IsEqualIID(iid, *known.iid)) return known.name;
    }
    for (const auto& known : kSystemInterfaceNames) {
        if (IsEqualIID(iid, *known.iid)) return known.name;
    }
    char text[64];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1],
                  iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6], iid.Data4[7]);
    return text;
}

HRESULT taskString(std::wstring_view text, LPWSTR* out) noexcept {
    // On E_OUTOFMEMORY *out is null. The length comes from the view, so `text` needs no terminator
    // of its own.
    if (!out) return E_POINTER;
    *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!*out) return E_OUTOFMEMORY;
    std::memcpy(*out, text.data(), text.size() * sizeof(wchar_t));
    (*out)[text.size()] = L'\0';
    return S_OK;
}

void logRefusedInterface(const char* objectInterface, REFIID iid) noexcept {
    // Building the text can throw, and an exception leaving a noexcept function would end the
    // process.
    try {
        logLine({"unimplemented", std::string(objectInterface) + "::QueryInterface(" + interfaceName(iid) + ")"});
    } catch (...) {
    }
}

void logFailure(const char* objectInterface, const char* what) noexcept {
    logLine({"failure", objectInterface, what});
}

}  // namespace standin
