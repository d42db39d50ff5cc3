// The program's title bar as Windows' desktop window manager is asked to
// draw it. Wine's dwmapi keeps no window attributes, so the stand-in, loaded
// into the program's process by its first CreateCoreWebView2EnvironmentWithOptions,
// points the program's import of dwmapi.dll!DwmSetWindowAttribute
// (import_slot.h) at a recorder of its own. The shell asks for its
// environment before it makes its window, so the window's first call is
// seen. Every call after that logs
//   call  DwmSetWindowAttribute  attribute=N  value=V  result=0x...
// (V: the first DWORD of the value). The dark-mode switches (19 and 20) are
// answered here as Windows 10 20H1 and later do: S_OK. With the test switch
//   STANDIN_WEBVIEW2_UNKNOWN_DWM_ATTRIBUTES  attribute numbers, comma-separated,
// those fail with E_INVALIDARG instead, as a Windows that does not know
// them (20 before 20H1). Any other attribute goes on to Wine's dwmapi.
//
// And the script's "apps-theme dark|light" (script.h) does what Windows does
// when the player switches the apps setting: the registry value
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize
// AppsUseLightTheme becomes 0 or 1, and the top-level windows are sent
// WM_SETTINGCHANGE with lParam "ImmersiveColorSet" ("Support Dark and Light
// themes in Win32 apps", Microsoft's guide). Only the shell's window is
// sent it, so that the games of tests running beside this one are left
// alone.
#pragma once

#include <windows.h>

namespace standin {

// Installs the recorder, once; logs a failure when the program has no such import.
void watchTitleBar();

// Sets the apps theme and tells `window` (the shell's top-level window).
void changeAppsTheme(bool dark, HWND window);

}  // namespace standin
