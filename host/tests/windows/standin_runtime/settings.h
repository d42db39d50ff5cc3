// ICoreWebView2Settings up to version 6: every switch the shell may set,
// starting from the runtime's defaults, with each put logged.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "com_object.h"

namespace standin {

// The values serve as indices into values_ and the name table in settings.cpp, so a new switch
// goes before Count and at the same place in that table.
enum class Setting : std::size_t {
    IsScriptEnabled,
    IsWebMessageEnabled,
    AreDefaultScriptDialogsEnabled,
    IsStatusBarEnabled,
    AreDevToolsEnabled,
    AreDefaultContextMenusEnabled,
    AreHostObjectsAllowed,
    IsZoomControlEnabled,
    IsBuiltInErrorPageEnabled,
    AreBrowserAcceleratorKeysEnabled,
    IsPasswordAutosaveEnabled,
    IsGeneralAutofillEnabled,
    IsPinchZoomEnabled,
    IsSwipeNavigationEnabled,
    // Not a switch but the number of them; it sizes the array.
    Count
};

class Settings final : public ComObject<Settings, ICoreWebView2Settings6> {
public:
    static constexpr const char* kName = "ICoreWebView2Settings6";
    // Each version extends the one before, so a single object can answer for all six.
    static constexpr const IID* kInterfaces[] = {
        &IID_ICoreWebView2Settings,  &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
        &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6};
    static void bind(Vtbl& table);

    Settings();

    // "IsScriptEnabled=1", "IsWebMessageEnabled=1", ... for every switch.
    std::vector<std::string> describe() const;
    // Reads without logging, and has no range check: Count must not be passed.
    bool isOn(Setting setting) const noexcept { return values_[static_cast<std::size_t>(setting)]; }

private:
    // Defined in settings.cpp, so these templates can be instantiated only there, which bind does.
    template <Setting S>
    HRESULT getSwitch(BOOL* value);
    template <Setting S>
    HRESULT putSwitch(BOOL value);
    HRESULT getUserAgent(LPWSTR* agent);
    HRESULT putUserAgent(LPCWSTR agent);

    // Has no initial values here; the constructor fills it.
    std::array<bool, static_cast<std::size_t>(Setting::Count)> values_;
    // Reported until the shell puts another.
    std::wstring userAgent_ = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) StandinWebView2";
};

}  // namespace standin
