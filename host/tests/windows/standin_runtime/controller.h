// ICoreWebView2Controller3: the web view's place in the shell's window, its
// zoom and the scale it is drawn at.
#pragma once

#include <string>

#include "com_object.h"
#include "event_source.h"

namespace standin {

class Controller final : public ComObject<Controller, ICoreWebView2Controller3> {
public:
    static constexpr const char* kName = "ICoreWebView2Controller3";
    // QueryInterface accepts these ids and IUnknown, and returns the same pointer for each. That
    // works only because every older version's slots are a prefix of the newest one's; an id of an
    // unrelated interface must not be listed.
    static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2,
                                                 &IID_ICoreWebView2Controller3};
    static void bind(Vtbl& table);

    Controller(int environment, HWND parent);

    int environment() const noexcept { return environment_; }
    HWND parent() const noexcept { return parent_; }
    RECT bounds() const noexcept { return bounds_; }
    bool visible() const noexcept { return visible_; }
    bool closed() const noexcept { return closed_; }
    // Borrowed: no reference is added, so the pointer is good only while this controller, or
    // another owner, keeps the web view alive.
    ICoreWebView2_4* webView() const noexcept { return webView_.get(); }
    double zoomFactor() const noexcept { return zoomFactor_; }
    double rasterizationScale() const noexcept { return rasterizationScale_; }
    // What the runtime does when the user's text size (or, detecting monitor
    // scale changes, the monitor's scale) changes: the new scale, then
    // RasterizationScaleChanged.
    void changeRasterizationScale(double scale);

    // "#RRGGBBAA", as the log writes a colour.
    static std::string colorText(COREWEBVIEW2_COLOR color);

private:
    // Static because the constructor calls it from its initializer list, before the object is
    // complete.
    static COREWEBVIEW2_COLOR initialBackground();
    void changed();

    // Parameter types must match the vtable slot exactly, since Trampoline derives its function
    // signature from them and bind() would otherwise not compile.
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
    HRESULT getZoomFactor(double* zoom);
    HRESULT putZoomFactor(double zoom);
    HRESULT setBoundsAndZoomFactor(RECT bounds, double zoom);
    HRESULT getRasterizationScale(double* scale);
    HRESULT putRasterizationScale(double scale);
    HRESULT getShouldDetectMonitorScaleChanges(BOOL* value);
    HRESULT putShouldDetectMonitorScaleChanges(BOOL value);
    HRESULT addRasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* handler,
                                         EventRegistrationToken* token);
    HRESULT removeRasterizationScaleChanged(EventRegistrationToken token);
    HRESULT getBoundsMode(COREWEBVIEW2_BOUNDS_MODE* mode);
    HRESULT putBoundsMode(COREWEBVIEW2_BOUNDS_MODE mode);

    int environment_;
    HWND parent_;
    ComRef<ICoreWebView2_4> webView_;
    // Empty until the shell first sets bounds.
    RECT bounds_{};
    bool visible_ = true;
    bool closed_ = false;
    COREWEBVIEW2_COLOR background_;
    double zoomFactor_ = 1;
    double rasterizationScale_;
    // Gates the event only, not the change of scale.
    bool detectMonitorScaleChanges_ = true;
    COREWEBVIEW2_BOUNDS_MODE boundsMode_ = COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS;
    EventSource<ICoreWebView2RasterizationScaleChangedEventHandler> rasterizationScaleChanged_;
};

}  // namespace standin
