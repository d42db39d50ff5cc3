// ICoreWebView2Controller2: the web view's place in the shell's window.
#pragma once

#include "com_object.h"

namespace standin {

class Controller final : public ComObject<Controller, ICoreWebView2Controller2> {
public:
    static constexpr const char* kName = "ICoreWebView2Controller2";
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2};
    static void bind(Vtbl& table);

    Controller(int environment, HWND parent);

    int environment() const noexcept { return environment_; }
    HWND parent() const noexcept { return parent_; }
    RECT bounds() const noexcept { return bounds_; }
    bool visible() const noexcept { return visible_; }
    bool closed() const noexcept { return closed_; }
    ICoreWebView2_4* webView() const noexcept { return webView_.get(); }

private:
    HRESULT getIsVisible(BOOL* visible);
    HRESULT putIsVisible(BOOL visible);
    HRESULT getBounds(RECT* bounds);
    HRESULT putBounds(RECT bounds);
    HRESULT moveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason);
    HRESULT getParentWindow(HWND* parent);
    HRESULT putParentWindow(HWND parent);
    HRESULT notifyParentWindowPositionChanged();
    HRESULT close();
    HRESULT getCoreWebView2(ICoreWebView2** webView);
    HRESULT getDefaultBackgroundColor(COREWEBVIEW2_COLOR* color);
    HRESULT putDefaultBackgroundColor(COREWEBVIEW2_COLOR color);

    int environment_;
    HWND parent_;
    ComRef<ICoreWebView2_4> webView_;
    RECT bounds_{};
    bool visible_ = true;
    bool closed_ = false;
    COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
};

}  // namespace standin
