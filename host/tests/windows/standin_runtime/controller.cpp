/*
 * Holds the state the shell sets through the controller's vtable and passes changes of view on to
 * the page in browser mode. A typical setter logs the call, refuses it once the controller is
 * closed, checks the value, stores it and, if the page's view depends on it, calls changed().
 * Plain getters neither log nor look at closed_, so they still give the last values after Close;
 * get_CoreWebView2 is the exception and fails. Nothing resets closed_, so closing is final.
 */
#include "controller.h"

#include <cstdio>
#include <cwchar>

#include "browser_page.h"
#include "log.h"
#include "webview.h"

namespace standin {
namespace {

// Calls on a closed controller fail the way the runtime's do.
const HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

}  // namespace

// With the user's text size at 100 %, the runtime starts at the scale of the
// monitor the parent window is on (WebView2.idl: RasterizationScale "defaults
// to the monitor's DPI scale" when ShouldDetectMonitorScaleChanges is TRUE).
Controller::Controller(int environment, HWND parent)
    : environment_(environment),
      parent_(parent),
      webView_(WebView::create(environment, parent)),
      background_(initialBackground()),
      rasterizationScale_(static_cast<double>(GetDpiForWindow(parent)) / USER_DEFAULT_SCREEN_DPI) {
    // The scale is a quotient of doubles: a window at 144 DPI gives 144 / 96 = 1.5, where integer
    // division would give 1.
    logLine({"controller-created", "default-background=" + colorText(background_)});
}

// WebView2.idl, DefaultBackgroundColor: white, unless the environment
// variable WEBVIEW2_DEFAULT_BACKGROUND_COLOR gives hexadecimal AARRGGBB
// ("0x" allowed; fewer digits leave the alpha 00, transparent).
COREWEBVIEW2_COLOR Controller::initialBackground() {
    const std::wstring value = environmentVariable(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR");
    if (value.empty()) return COREWEBVIEW2_COLOR{255, 255, 255, 255};
    // "FF336699" gives A=FF, R=33, G=66, B=99, the order of the struct's fields; "336699" gives
    // the same colour with A=00. Parsing stops at the first character that is not a hexadecimal
    // digit, so text without any yields 0, transparent black. More than eight significant digits
    // saturate to FFFFFFFF, opaque white.
    const unsigned long argb = std::wcstoul(value.c_str(), nullptr, 16);
    return COREWEBVIEW2_COLOR{static_cast<BYTE>(argb >> 24), static_cast<BYTE>(argb >> 16),
                              static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb)};
}

// Alpha moves from first in the struct to last in the text: A=FF, R=33, G=66, B=99 becomes
// "#336699FF".
std::string Controller::colorText(COREWEBVIEW2_COLOR color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.R, color.G, color.B, color.A);
    return text;
}

// Runs once, while ComObject builds the vtable that all controllers share. A slot not assigned
// here, such as add_ZoomFactorChanged, keeps its thunk and returns E_NOTIMPL, so a new method has
// no effect for callers until it is bound here.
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
    t.get_ZoomFactor = &Trampoline<&Controller::getZoomFactor>::call;
    t.put_ZoomFactor = &Trampoline<&Controller::putZoomFactor>::call;
    t.SetBoundsAndZoomFactor = &Trampoline<&Controller::setBoundsAndZoomFactor>::call;
    t.get_RasterizationScale = &Trampoline<&Controller::getRasterizationScale>::call;
    t.put_RasterizationScale = &Trampoline<&Controller::putRasterizationScale>::call;
    t.get_ShouldDetectMonitorScaleChanges = &Trampoline<&Controller::getShouldDetectMonitorScaleChanges>::call;
    t.put_ShouldDetectMonitorScaleChanges = &Trampoline<&Controller::putShouldDetectMonitorScaleChanges>::call;
    t.add_RasterizationScaleChanged = &Trampoline<&Controller::addRasterizationScaleChanged>::call;
    t.remove_RasterizationScaleChanged = &Trampoline<&Controller::removeRasterizationScaleChanged>::call;
    t.get_BoundsMode = &Trampoline<&Controller::getBoundsMode>::call;
    t.put_BoundsMode = &Trampoline<&Controller::putBoundsMode>::call;
}

// WebView2.idl, add_RasterizationScaleChanged: raised when the web view
// changed the scale itself, which it never does with
// ShouldDetectMonitorScaleChanges off. The event has no arguments (null).
void Controller::changeRasterizationScale(double scale) {
    // Stored before the event is raised, so a handler that calls get_RasterizationScale reads the
    // new value.
    rasterizationScale_ = scale;
    changed();
    // With detection off only the event is left out: the scale is already stored and the page
    // told.
    if (!detectMonitorScaleChanges_) return;
    // Handlers take the sender as the oldest interface version; its slots come first in the shared
    // vtable, so the same pointer serves.
    rasterizationScaleChanged_.raise(reinterpret_cast<ICoreWebView2Controller*>(get()),
                                     static_cast<IUnknown*>(nullptr));
}

HRESULT Controller::getIsVisible(BOOL* visible) {
    if (!visible) return E_POINTER;
    *visible = visible_ ? TRUE : FALSE;
    return S_OK;
}

HRESULT Controller::putIsVisible(BOOL visible) {
    // Logged before the check for a closed controller, here and in the other setters, so the log
    // also shows calls that were refused.
    logLine({"call", "ICoreWebView2Controller::put_IsVisible", visible ? 1 : 0});
    if (closed_) return kClosed;
    visible_ = visible != FALSE;
    changed();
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
    // The rectangle is taken as given, an empty one included.
    bounds_ = bounds;
    changed();
    return S_OK;
}

HRESULT Controller::moveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    logLine({"call", "ICoreWebView2Controller::MoveFocus", static_cast<int>(reason)});
    // Moves no focus and keeps no state; the log record with the reason is the whole effect.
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
    // Only the stored handle changes. The rasterization scale stays as derived from the first
    // parent, and changed() is not needed because the relay's view message carries no window.
    parent_ = parent;
    return S_OK;
}

HRESULT Controller::notifyParentWindowPositionChanged() {
    logLine({"call", "ICoreWebView2Controller::NotifyParentWindowPositionChanged"});
    return closed_ ? kClosed : S_OK;
}

HRESULT Controller::close() {
    logLine({"call", "ICoreWebView2Controller::Close"});
    // Set before the page is told, so closed() is already true when BrowserPage receives this
    // controller. A second Close also succeeds and tells the page again. The web view is not
    // released here; the controller's reference to it lasts until the controller is destroyed.
    closed_ = true;
    if (BrowserPage::active()) BrowserPage::instance().closed(*this);
    return S_OK;
}

HRESULT Controller::getCoreWebView2(ICoreWebView2** webView) {
    logLine({"call", "ICoreWebView2Controller::get_CoreWebView2"});
    if (!webView) return E_POINTER;
    *webView = nullptr;
    // The out-parameter is cleared first, so a caller that gets this failure holds null and not a
    // stale pointer. On success copy() adds a reference, which the caller must release.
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
    logLine({"call", "ICoreWebView2Controller2::put_DefaultBackgroundColor", colorText(color)});
    if (closed_) return kClosed;
    // No changed() here: the view message to the relay has no field for a colour.
    background_ = color;
    return S_OK;
}

HRESULT Controller::getZoomFactor(double* zoom) {
    if (!zoom) return E_POINTER;
    *zoom = zoomFactor_;
    return S_OK;
}

// WebView2.idl, ZoomFactor: "the value must be greater than 0"; a zoom set by
// the host becomes the web view's default and holds across navigations.
HRESULT Controller::putZoomFactor(double zoom) {
    logLine({"call", "ICoreWebView2Controller::put_ZoomFactor", numberText(zoom)});
    if (closed_) return kClosed;
    // Written as a negation so that NaN is refused along with 0 and negative values; `zoom <= 0`
    // would be false for NaN and let it through.
    if (!(zoom > 0)) return E_INVALIDARG;
    zoomFactor_ = zoom;
    changed();
    return S_OK;
}

// WebView2.idl, SetBoundsAndZoomFactor: both at once, the zoom checked as
// put_ZoomFactor checks it.
HRESULT Controller::setBoundsAndZoomFactor(RECT bounds, double zoom) {
    logLine({"call", "ICoreWebView2Controller::SetBoundsAndZoomFactor", rectText(bounds), numberText(zoom)});
    if (closed_) return kClosed;
    // Checked before either field is written, so a bad zoom leaves the bounds as they were too.
    // The single changed() below then reports both new values together, with no state in between.
    if (!(zoom > 0)) return E_INVALIDARG;
    bounds_ = bounds;
    zoomFactor_ = zoom;
    changed();
    return S_OK;
}

HRESULT Controller::getRasterizationScale(double* scale) {
    if (!scale) return E_POINTER;
    *scale = rasterizationScale_;
    return S_OK;
}

// A scale the host sets raises no event: the event tells the host of the
// web view's own changes (WebView2.idl, add_RasterizationScaleChanged).
HRESULT Controller::putRasterizationScale(double scale) {
    logLine({"call", "ICoreWebView2Controller3::put_RasterizationScale", numberText(scale)});
    if (closed_) return kClosed;
    // The same form as the zoom check, and for the same reason: NaN fails it. The host may set a
    // scale whether or not monitor detection is on.
    if (!(scale > 0)) return E_INVALIDARG;
    rasterizationScale_ = scale;
    changed();
    return S_OK;
}

HRESULT Controller::getShouldDetectMonitorScaleChanges(BOOL* value) {
    if (!value) return E_POINTER;
    *value = detectMonitorScaleChanges_ ? TRUE : FALSE;
    return S_OK;
}

HRESULT Controller::putShouldDetectMonitorScaleChanges(BOOL value) {
    logLine({"call", "ICoreWebView2Controller3::put_ShouldDetectMonitorScaleChanges", value ? 1 : 0});
    if (closed_) return kClosed;
    // Takes effect at the next changeRasterizationScale, where it decides whether the event is
    // raised; the current scale is not worked out again.
    detectMonitorScaleChanges_ = value != FALSE;
    return S_OK;
}

HRESULT Controller::addRasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* handler,
                                                 EventRegistrationToken* token) {
    logLine({"call", "ICoreWebView2Controller3::add_RasterizationScaleChanged"});
    // Adding and removing handlers does not depend on closed_, so the shell can still unregister
    // after Close.
    return rasterizationScaleChanged_.add(handler, token);
}

HRESULT Controller::removeRasterizationScaleChanged(EventRegistrationToken token) {
    return rasterizationScaleChanged_.remove(token);
}

HRESULT Controller::getBoundsMode(COREWEBVIEW2_BOUNDS_MODE* mode) {
    if (!mode) return E_POINTER;
    *mode = boundsMode_;
    return S_OK;
}

HRESULT Controller::putBoundsMode(COREWEBVIEW2_BOUNDS_MODE mode) {
    logLine({"call", "ICoreWebView2Controller3::put_BoundsMode", static_cast<int>(mode)});
    if (closed_) return kClosed;
    // Kept only for get_BoundsMode to return: the stored bounds are not converted when the mode
    // changes.
    boundsMode_ = mode;
    return S_OK;
}

// The page behind a relay follows the controller's size, zoom and scale.
void Controller::changed() {
    // Callers store their new values first, because viewChanged is handed the controller itself
    // and not the values that changed.
    if (BrowserPage::active()) BrowserPage::instance().viewChanged(*this);
}

}  // namespace standin
