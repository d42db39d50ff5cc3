/*
 * Records what the program asks of its title bar by swapping its import of DwmSetWindowAttribute
 * for recordingSetWindowAttribute, and switches the apps theme for a test. watchTitleBar passes
 * realSetWindowAttribute to redirectImport, and the recorder forwards through that pointer, so it
 * must be filled before an attribute is passed on. changeAppsTheme shares no state with this.
 */
#include "title_bar.h"

#include <string>
#include <vector>

#include "environment.h"
#include "import_slot.h"
#include "log.h"

namespace standin {
namespace {

using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

void* realSetWindowAttribute = nullptr;

// The commas put round both the list and the number let only whole numbers match: with 119 in the
// list, 19 is not found. The list is read once, at the first call.
bool unknownAttribute(DWORD attribute) {
    static const std::wstring unknown = L"," + environmentVariable(L"STANDIN_WEBVIEW2_UNKNOWN_DWM_ATTRIBUTES") + L",";
    return unknown.find(L"," + std::to_wstring(attribute) + L",") != std::wstring::npos;
}

HRESULT WINAPI recordingSetWindowAttribute(HWND hwnd, DWORD attribute, LPCVOID value, DWORD size) {
    HRESULT result = S_OK;
    if (unknownAttribute(attribute)) {
        result = E_INVALIDARG;
    } else if (attribute != 19 && attribute != 20) {
        result = reinterpret_cast<SetWindowAttribute>(realSetWindowAttribute)(hwnd, attribute, value, size);
    }
    // Stays 0 for a null value or one shorter than a DWORD, so a logged 0 need not come from the
    // program.
    DWORD first = 0;
    if (value != nullptr && size >= sizeof first) first = *static_cast<const DWORD*>(value);
    logLine({"call", "DwmSetWindowAttribute", "attribute=" + std::to_string(attribute),
             "value=" + std::to_string(first), "result=" + hresultText(result)});
    return result;
}

}  // namespace

void watchTitleBar() {
    static const bool watched = [] {
        const bool found = redirectImport("dwmapi.dll", "DwmSetWindowAttribute",
                                          reinterpret_cast<void*>(&recordingSetWindowAttribute),
                                          realSetWindowAttribute);
        if (!found) logLine({"failure", "title-bar", "the program's import of DwmSetWindowAttribute was not found"});
        return found;
    }();
    (void)watched;
}

void changeAppsTheme(bool dark, HWND window) {
    const DWORD light = dark ? 0 : 1;
    const LSTATUS set = RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
    DWORD_PTR answer = 0;
    // Sent after the registry write, so that a window which reads the setting while handling the
    // message finds the new value.
    SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG,
                        5000, &answer);
    logLine({"apps-theme", std::string("dark=") + (dark ? "1" : "0"), "registry=" + std::to_string(set)});
}

}  // namespace standin
