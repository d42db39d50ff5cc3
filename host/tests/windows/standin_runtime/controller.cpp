#include "controller.h"

#include <cstdio>

#include "log.h"
#include "webview.h"

namespace standin {
namespace {

// Calls on a closed controller fail the way the runtime's do.
const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

std::string rectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

Controller::Controller(int environment, HWND parent)
    : environment_(environment), parent_(parent), webView_(WebView::create(environment, parent)) {}

void Controller::bind(Vtbl& t) {
    t.get_IsVisible = &Trampoline<&Controller::getIsVisible>::call;
    t.put_IsVisible = &Trampoline<&Controller::putIsVisible>::call;
    t.get_Bounds = &Trampoline<&Controller::getBounds>::call;
    t.put_Bounds = &Trampoline<&Controller::putBounds>::call;
    t.MoveFocus = &Trampoline<&Controller::moveFocus>::call;
    t.get_ParentWindow = &Trampoline<&Controller::getParentWindow>::call;
    t.put_ParentWindow = &Trampoline<&Controller::putParentWindow>::call;
    t.NotifyParentWindowPositionChanged = &Trampoline<&Controller::notifyParentWindowPositionChanged>::call;
    t.Close = &Trampoline<&Controller::close>::call;
    t.get_CoreWebView2 = &Trampoline<&Controller::getCoreWebView2>::call;
    t.get_DefaultBackgroundColor = &Trampoline<&Controller::getDefaultBackgroundColor>::call;
    t.put_DefaultBackgroundColor = &Trampoline<&Controller::putDefaultBackgroundColor>::call;
}

HRESULT Controller::getIsVisible(BOOL* visible) {
    if (!visible) return E_POINTER;
    *visible = visible_ ? TRUE : FALSE;
    return S_OK;
}

HRESULT Controller::putIsVisible(BOOL visible) {
    logLine({"call", "ICoreWebView2Controller::put_IsVisible", visible ? 1 : 0});
    if (closed_) return kClosed;
    visible_ = visible != FALSE;
    return S_OK;
}

HRESULT Controller::getBounds(RECT* bounds) {
    if (!bounds) return E_POINTER;
    *bounds = bounds_;
    return S_OK;
}

HRESULT Controller::putBounds(RECT bounds) {
    logLine({"call", "ICoreWebView2Controller::put_Bounds", rectText(bounds)});
    if (closed_) return kClosed;
    bounds_ = bounds;
    return S_OK;
}

HRESULT Controller::moveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    logLine({"call", "ICoreWebView2Controller::MoveFocus", static_cast<int>(reason)});
    return closed_ ? kClosed : S_OK;
}

HRESULT Controller::getParentWindow(HWND* parent) {
    if (!parent) return E_POINTER;
    *parent = parent_;
    return S_OK;
}

HRESULT Controller::putParentWindow(HWND parent) {
    logLine({"call", "ICoreWebView2Controller::put_ParentWindow"});
    if (closed_) return kClosed;
    parent_ = parent;
    return S_OK;
}

HRESULT Controller::notifyParentWindowPositionChanged() {
    logLine({"call", "ICoreWebView2Controller::NotifyParentWindowPositionChanged"});
    return closed_ ? kClosed : S_OK;
}

HRESULT Controller::close() {
    logLine({"call", "ICoreWebView2Controller::Close"});
    closed_ = true;
    return S_OK;
}

HRESULT Controller::getCoreWebView2(ICoreWebView2** webView) {
    logLine({"call", "ICoreWebView2Controller::get_CoreWebView2"});
    if (!webView) return E_POINTER;
    *webView = nullptr;
    if (closed_) return kClosed;
    *webView = reinterpret_cast<ICoreWebView2*>(webView_.copy());
    return S_OK;
}

HRESULT Controller::getDefaultBackgroundColor(COREWEBVIEW2_COLOR* color) {
    if (!color) return E_POINTER;
    *color = background_;
    return S_OK;
}

HRESULT Controller::putDefaultBackgroundColor(COREWEBVIEW2_COLOR color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.R, color.G, color.B, color.A);
    logLine({"call", "ICoreWebView2Controller2::put_DefaultBackgroundColor", text});
    if (closed_) return kClosed;
    background_ = color;
    return S_OK;
}

}  // namespace standin
