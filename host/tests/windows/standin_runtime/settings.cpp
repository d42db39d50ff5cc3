/*
 * Keeps the web view's on/off switches in one array indexed by Setting, beside a name table in the
 * same order. bind fills the COM function table with one getSwitch and one putSwitch instantiation
 * per switch, so a call through the interface arrives with its index fixed at compile time. Puts
 * are logged and stored, gets are silent, and nothing here acts on a value: describe and isOn only
 * report it. The user agent is text and has its own pair of functions.
 */
#include "settings.h"

#include "log.h"

namespace standin {
namespace {

// declaredBy is the interface version that introduced the property, so a logged put reads like
// "ICoreWebView2Settings4::put_IsPasswordAutosaveEnabled", although one object serves all
// versions.
struct SettingName {
    const char* declaredBy;
    const char* name;
};

// Entry i names the switch with Setting value i; position is the only link. Two swapped entries
// would compile and put wrong names in the log and in describe.
constexpr SettingName kSettingNames[] = {
    {"ICoreWebView2Settings", "IsScriptEnabled"},
    {"ICoreWebView2Settings", "IsWebMessageEnabled"},
    {"ICoreWebView2Settings", "AreDefaultScriptDialogsEnabled"},
    {"ICoreWebView2Settings", "IsStatusBarEnabled"},
    {"ICoreWebView2Settings", "AreDevToolsEnabled"},
    {"ICoreWebView2Settings", "AreDefaultContextMenusEnabled"},
    {"ICoreWebView2Settings", "AreHostObjectsAllowed"},
    {"ICoreWebView2Settings", "IsZoomControlEnabled"},
    {"ICoreWebView2Settings", "IsBuiltInErrorPageEnabled"},
    {"ICoreWebView2Settings3", "AreBrowserAcceleratorKeysEnabled"},
    {"ICoreWebView2Settings4", "IsPasswordAutosaveEnabled"},
    {"ICoreWebView2Settings4", "IsGeneralAutofillEnabled"},
    {"ICoreWebView2Settings5", "IsPinchZoomEnabled"},
    {"ICoreWebView2Settings6", "IsSwipeNavigationEnabled"},
};
// Stops the build when a switch is added to the enum or the table alone. It compares the counts,
// 14 each, and not the order.
static_assert(std::size(kSettingNames) == static_cast<std::size_t>(Setting::Count));

// A scoped enum does not convert to an integer by itself, hence the cast for each array access.
constexpr std::size_t index(Setting s) { return static_cast<std::size_t>(s); }

}  // namespace

Settings::Settings() {
    // The runtime's defaults: everything on but saving passwords.
    values_.fill(true);
    // Must follow the fill, which would turn it on again.
    values_[index(Setting::IsPasswordAutosaveEnabled)] = false;
}

// S is a template argument, so that each switch gets a distinct function with the signature its
// table slot needs.
template <Setting S>
HRESULT Settings::getSwitch(BOOL* value) {
    // A null result pointer is refused before anything is written.
    if (!value) return E_POINTER;
    *value = values_[index(S)] ? TRUE : FALSE;
    return S_OK;
}

template <Setting S>
HRESULT Settings::putSwitch(BOOL value) {
    const SettingName& setting = kSettingNames[index(S)];
    // Each put is logged, even one that changes nothing, so the log shows what the shell called
    // rather than what differed.
    logLine({"call", std::string(setting.declaredBy) + "::put_" + setting.name, value ? 1 : 0});
    // BOOL is an integer and any nonzero value means on: 5 is logged as 1 and stored as true.
    values_[index(S)] = value != FALSE;
    return S_OK;
}

// Pairs each slot with its switch. The instantiations share one signature, so a wrong Setting here
// compiles and quietly reads or writes another switch. A new switch needs its two lines here as
// well; the assertion on the name table does not cover them.
void Settings::bind(Vtbl& t) {
    using enum Setting;
    t.get_IsScriptEnabled = &Trampoline<&Settings::getSwitch<IsScriptEnabled>>::call;
    t.put_IsScriptEnabled = &Trampoline<&Settings::putSwitch<IsScriptEnabled>>::call;
    t.get_IsWebMessageEnabled = &Trampoline<&Settings::getSwitch<IsWebMessageEnabled>>::call;
    t.put_IsWebMessageEnabled = &Trampoline<&Settings::putSwitch<IsWebMessageEnabled>>::call;
    t.get_AreDefaultScriptDialogsEnabled = &Trampoline<&Settings::getSwitch<AreDefaultScriptDialogsEnabled>>::call;
    t.put_AreDefaultScriptDialogsEnabled = &Trampoline<&Settings::putSwitch<AreDefaultScriptDialogsEnabled>>::call;
    t.get_IsStatusBarEnabled = &Trampoline<&Settings::getSwitch<IsStatusBarEnabled>>::call;
    t.put_IsStatusBarEnabled = &Trampoline<&Settings::putSwitch<IsStatusBarEnabled>>::call;
    t.get_AreDevToolsEnabled = &Trampoline<&Settings::getSwitch<AreDevToolsEnabled>>::call;
    t.put_AreDevToolsEnabled = &Trampoline<&Settings::putSwitch<AreDevToolsEnabled>>::call;
    t.get_AreDefaultContextMenusEnabled = &Trampoline<&Settings::getSwitch<AreDefaultContextMenusEnabled>>::call;
    t.put_AreDefaultContextMenusEnabled = &Trampoline<&Settings::putSwitch<AreDefaultContextMenusEnabled>>::call;
    t.get_AreHostObjectsAllowed = &Trampoline<&Settings::getSwitch<AreHostObjectsAllowed>>::call;
    t.put_AreHostObjectsAllowed = &Trampoline<&Settings::putSwitch<AreHostObjectsAllowed>>::call;
    t.get_IsZoomControlEnabled = &Trampoline<&Settings::getSwitch<IsZoomControlEnabled>>::call;
    t.put_IsZoomControlEnabled = &Trampoline<&Settings::putSwitch<IsZoomControlEnabled>>::call;
    t.get_IsBuiltInErrorPageEnabled = &Trampoline<&Settings::getSwitch<IsBuiltInErrorPageEnabled>>::call;
    t.put_IsBuiltInErrorPageEnabled = &Trampoline<&Settings::putSwitch<IsBuiltInErrorPageEnabled>>::call;
    t.get_UserAgent = &Trampoline<&Settings::getUserAgent>::call;
    t.put_UserAgent = &Trampoline<&Settings::putUserAgent>::call;
    t.get_AreBrowserAcceleratorKeysEnabled = &Trampoline<&Settings::getSwitch<AreBrowserAcceleratorKeysEnabled>>::call;
    t.put_AreBrowserAcceleratorKeysEnabled = &Trampoline<&Settings::putSwitch<AreBrowserAcceleratorKeysEnabled>>::call;
    t.get_IsPasswordAutosaveEnabled = &Trampoline<&Settings::getSwitch<IsPasswordAutosaveEnabled>>::call;
    t.put_IsPasswordAutosaveEnabled = &Trampoline<&Settings::putSwitch<IsPasswordAutosaveEnabled>>::call;
    t.get_IsGeneralAutofillEnabled = &Trampoline<&Settings::getSwitch<IsGeneralAutofillEnabled>>::call;
    t.put_IsGeneralAutofillEnabled = &Trampoline<&Settings::putSwitch<IsGeneralAutofillEnabled>>::call;
    t.get_IsPinchZoomEnabled = &Trampoline<&Settings::getSwitch<IsPinchZoomEnabled>>::call;
    t.put_IsPinchZoomEnabled = &Trampoline<&Settings::putSwitch<IsPinchZoomEnabled>>::call;
    t.get_IsSwipeNavigationEnabled = &Trampoline<&Settings::getSwitch<IsSwipeNavigationEnabled>>::call;
    t.put_IsSwipeNavigationEnabled = &Trampoline<&Settings::putSwitch<IsSwipeNavigationEnabled>>::call;
}

HRESULT Settings::getUserAgent(LPWSTR* agent) { return taskString(userAgent_, agent); }

HRESULT Settings::putUserAgent(LPCWSTR agent) {
    // Logged as passed in, before a null is replaced by empty text below.
    logLine({"call", "ICoreWebView2Settings2::put_UserAgent", agent});
    // A null agent becomes an empty string, because a wstring must not be assigned from a null
    // pointer.
    userAgent_ = agent ? agent : L"";
    return S_OK;
}

// One index walks values and names together, so the fields come in enum order. A new object gives
// "IsPasswordAutosaveEnabled=0" and "=1" for the others; the user agent is not among them.
std::vector<std::string> Settings::describe() const {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < values_.size(); ++i)
        fields.push_back(std::string(kSettingNames[i].name) + "=" + (values_[i] ? "1" : "0"));
    return fields;
}

}  // namespace standin
