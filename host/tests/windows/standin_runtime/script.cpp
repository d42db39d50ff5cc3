/*
 * Plays a test script against the shell, one step at a time. runNext picks the next step, a queued
 * page load before a script line, and sets busy_; the step must end in one call of finish, made
 * directly, from a callback or through endWait, which clears busy_ and posts the next runNext.
 * Commands that wait for the shell keep a half-built record and an Awaiting state, which
 * navigated, messagePosted or a timer completes. Nothing runs before the first navigation sets
 * started_.
 */
#include "script.h"

#include <algorithm>
#include <fstream>

#include "browser_page.h"
#include "controller.h"
#include "dispatcher.h"
#include "environment.h"
#include "event_args.h"
#include "log.h"
#include "program_clock.h"
#include "records.h"
#include "response_faults.h"
#include "title_bar.h"
#include "settings.h"
#include "web_resource.h"
#include "webview.h"

namespace standin {
namespace {

constexpr UINT kAnswerTimeout = 10'000;
constexpr UINT kReactionTimeout = 20'000;
// How long a change to the window is given for its messages to arrive and be
// handled: under Wine's X11 driver, the X server's answers to a move or a
// resize come back as events some milliseconds later.
constexpr UINT kSettleTime = 300;
// How long a lost browser process takes to exit after its ProcessFailed.
constexpr UINT kBrowserExitTime = 200;

// An empty path or an unreadable file both give an empty queue, so that page loads still run and
// "script-end" follows them; the unreadable file also logs a failure.
std::deque<std::string> readScript() {
    std::deque<std::string> lines;
    const std::wstring path = environmentVariable(L"STANDIN_WEBVIEW2_SCRIPT");
    if (path.empty()) return lines;
    // Binary mode keeps any carriage returns, and the loop strips them itself, so files with CRLF
    // and LF endings read alike.
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) {
        logLine({"failure", "script", "cannot read " + utf8(path)});
        return lines;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested after the carriage return is gone, so a blank CRLF line is skipped too. "#"
        // counts only in the first column.
        if (line.empty() || line.front() == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

// WebView2.idl, ICoreWebView2ProcessFailedEventArgs2: an unresponsive
// renderer has not exited, so its exit code reads STILL_ACTIVE.
constexpr int kStillActive = 259;

// Empty pieces are dropped, so a run of spaces separates like a single one: "3  500" gives "3" and
// "500".
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> all;
    std::size_t at = 0;
    while (at < text.size()) {
        // After the last word find returns npos; clamping it to the size makes the substr length
        // right and puts `at` past the end, which stops the loop.
        const auto end = std::min(text.find(' ', at), text.size());
        if (end > at) all.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return all;
}

// The kind of resource a page would fetch `uri` as, from its extension.
COREWEBVIEW2_WEB_RESOURCE_CONTEXT contextOf(const std::wstring& uri) {
    // The query and fragment go first, so that their dots and slashes are not taken for the
    // path's: "a/app.js?v=1.2" becomes "a/app.js".
    std::wstring path = uri.substr(0, uri.find_first_of(L"?#"));
    const auto slash = path.find_last_of(L'/');
    const auto dot = path.find_last_of(L'.');
    // A last dot that stands before the last slash belongs to a folder or host, not to an
    // extension. In "v1.2/play" the dot is at 2 and the slash at 4, so the result is a document.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    const std::wstring ext = path.substr(dot + 1);
    // The comparisons are case-sensitive: "PNG" matches none of them and ends as OTHER.
    if (ext == L"html" || ext == L"htm") return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    if (ext == L"js" || ext == L"mjs") return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT;
    if (ext == L"css") return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET;
    if (ext == L"png" || ext == L"svg" || ext == L"ico" || ext == L"jpg" || ext == L"webp" || ext == L"gif")
        return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE;
    if (ext == L"woff" || ext == L"woff2" || ext == L"ttf") return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT;
    if (ext == L"json" || ext == L"webmanifest") return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER;
}

}  // namespace

// Built on the first call, which is also when the script file is read; the environment variable
// has to be set by then.
Script& Script::instance() {
    static Script script;
    return script;
}

Script::Script() : pending_(readScript()) {}

// A later controller replaces the earlier one here, so commands act on the newest even after the
// shell has rebuilt its web view.
void Script::controllerCreated(Controller& controller) { controller_ = controller.self(); }

// The page is queued whatever the script is doing, then the navigation either completes a wait or
// wakes the loop. When another command is busy neither is needed: its finish posts runNext, which
// finds the queued load.
void Script::navigated(WebView&, const std::wstring& uri) {
    // In browser mode the page loads for real (browser_page.h).
    if (!BrowserPage::active()) loads_.push_back(uri);
    started_ = true;
    if (awaiting_ == Awaiting::Navigation) {
        // The shell may have reacted with a new controller in another environment, so the number
        // is read from the newest one; 0 stands for no controller.
        const Controller* newest = controller();
        endWait({"navigated=" + utf8(uri), "environment=" + std::to_string(newest ? newest->environment() : 0)});
    } else if (awaiting_ == Awaiting::Hang) {
        endWait({"reports=" + std::to_string(hangReportsRaised_), "navigated=" + utf8(uri)});
    } else if (!busy_) {
        // Posted rather than called, so that no event is raised into the shell from inside the
        // call that reported the navigation. Several posts do no harm, since runNext returns while
        // busy_ is set.
        post([this] { runNext(); });
    }
}

// Only the first message after a "message" command is its answer; endWait resets the state, and
// messages at other times leave no record here.
void Script::messagePosted(const std::wstring& message) {
    if (awaiting_ == Awaiting::Answer) endWait({"answer=" + utf8(message)});
}

// Loads come before script lines, so a page the shell navigated to during one command has been
// requested before the next command runs.
void Script::runNext() {
    if (busy_) return;
    if (!loads_.empty()) {
        busy_ = true;
        // Copied, because pop_front destroys the element that front refers to.
        const std::wstring uri = loads_.front();
        loads_.pop_front();
        load(uri);
    } else if (started_ && !pending_.empty()) {
        // Set before execute: a handler that navigates during the command then finds the script
        // busy and does not start a second step.
        busy_ = true;
        const std::string line = pending_.front();
        pending_.pop_front();
        execute(line);
    } else if (started_ && !ended_) {
        // Navigations after the end still run their loads and come back here; the flag keeps
        // "script-end" to a single record.
        ended_ = true;
        logLine({"script-end"});
    }
}

// Going through the message loop lets a step return completely before the next one starts, and
// keeps long scripts from nesting calls. A second finish for the same command would clear the
// busy_ of the step after it and let two overlap.
void Script::finish() {
    busy_ = false;
    post([this] { runNext(); });
}

// Call this before raising the event whose reaction is awaited, since the shell can react inside
// its handler. The record holds the fields known so far; endWait appends the outcome.
void Script::await(Awaiting what, std::vector<std::string> record, UINT timeoutMilliseconds) {
    awaiting_ = what;
    awaitingRecord_ = std::move(record);
    awaitTimer_ = startTimer(timeoutMilliseconds, [this] {
        // This timer has fired, so its id is cleared before endWait, which would otherwise cancel
        // it.
        awaitTimer_ = 0;
        endWait({"timeout=1"});
    });
}

void Script::endWait(std::vector<std::string> outcome) {
    // Whichever of reaction and timeout comes second finds Nothing and is ignored, so one wait
    // leads to one record and one finish.
    if (awaiting_ == Awaiting::Nothing) return;
    awaiting_ = Awaiting::Nothing;
    if (awaitTimer_) cancelTimer(std::exchange(awaitTimer_, 0));
    std::vector<std::string> record = std::move(awaitingRecord_);
    // For example, {"process-failed", "kind=K"} and {"timeout=1"} become one record of three
    // fields.
    record.insert(record.end(), outcome.begin(), outcome.end());
    logRecord(record);
    finish();
}

// Runs one line by its first word. Each branch either calls finish itself or passes that duty to a
// callback, a timer or endWait; a branch that did neither would leave busy_ set and stall the
// script.
void Script::execute(const std::string& line) {
    logLine({"command", line});
    // "wait 500" has its space at 4, giving the name "wait" and the rest "500". Without a space,
    // substr up to npos takes the whole line as the name.
    const auto space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    // "wait" alone needs no web view. This check is what lets the other branches use webView() and
    // controller() without testing for null.
    if (name != "wait" && !webView()) {
        logLine({"failure", "script", "no web view for: " + line});
        finish();
        return;
    }
    if (name == "request") {
        const std::wstring uri = wide(rest);
        request(uri, contextOf(uri), [this] { finish(); });
    } else if (name == "navigate" || name == "frame-navigate") {
        navigationStarting(wide(rest), name == "frame-navigate", true);
        finish();
    } else if (name == "back-navigate") {
        navigationStarting(wide(rest), false, true, COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD);
        finish();
    } else if (name == "new-window") {
        newWindow(wide(rest));
    } else if (name == "download") {
        download(wide(rest));
    } else if (name == "message") {
        // Split at the first space only, as the JSON may contain more: `page {"a": 1}` gives the
        // source `page` and the message `{"a": 1}`.
        const auto split = rest.find(' ');
        message(wide(rest.substr(0, split)), split == std::string::npos ? std::wstring() : wide(rest.substr(split + 1)));
    } else if (name == "process-failed") {
        processFailed(rest);
    } else if (name == "unresponsive") {
        const auto counts = words(rest);
        if (counts.size() != 2 && counts.size() != 3) {
            logLine({"failure", "script", "unresponsive needs COUNT INTERVAL [PACE]: " + line});
            finish();
            return;
        }
        // Without PACE the pace equals the interval, and raiseUnresponsive then leaves the
        // program's clock alone.
        const auto interval = static_cast<UINT>(std::stoul(counts[1]));
        unresponsive(std::stoi(counts[0]), interval,
                     counts.size() == 3 ? static_cast<UINT>(std::stoul(counts[2])) : interval);
    } else if (name == "window") {
        window();
        finish();
    } else if (name == "rasterization-scale") {
        rasterizationScale(std::stod(rest));
    } else if (name == "maximise") {
        showWindow(SW_MAXIMIZE);
    } else if (name == "restore") {
        showWindow(SW_RESTORE);
    } else if (name == "minimise") {
        showWindow(SW_MINIMIZE);
    } else if (name == "settings") {
        settings();
        finish();
    } else if (name == "apps-theme") {
        // Any argument other than "dark" selects the light theme.
        changeAppsTheme(rest == "dark", GetAncestor(controller()->parent(), GA_ROOT));
        finish();
    } else if (name == "wait") {
        // A bare "wait" still goes through a timer, of 0 ms. busy_ stays set meanwhile, so a page
        // navigated to during the wait is loaded after it.
        startTimer(static_cast<UINT>(std::stoul(rest.empty() ? "0" : rest)), [this] {
            logLine({"wait"});
            finish();
        });
    } else if (name == "close") {
        close();
        finish();
    } else {
        logLine({"failure", "script", "unknown command: " + line});
        finish();
    }
}

void Script::load(const std::wstring& uri) {
    logLine({"command", "load " + utf8(uri)});
    // The web view is looked up again because it may have gone while the load was queued. A true
    // result from navigationStarting ends the load before any document request.
    if (!webView() || navigationStarting(uri, false, false)) {
        finish();
        return;
    }
    request(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, [this] { finish(); });
}

// Calls `then` once: immediately if no filter covers the address, otherwise when the event's
// deferral has settled, which may be after this function has returned.
void Script::request(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::function<void()> then) {
    WebView* view = webView();
    if (!view->filtered(uri, context)) {
        logRecord({"response", "url=" + utf8(uri), "unfiltered=1"});
        then();
        return;
    }
    ComRef<ICoreWebView2WebResourceRequestedEventArgs> args = WebResourceRequestedArgs::create(uri, context);
    {
        // The inner block limits the faults to the time the handlers run; they are gone before the
        // response is examined.
        const RequestFaults faults(uri);
        view->raiseWebResourceRequested(args.get());
    }
    WebResourceRequestedArgs& state = WebResourceRequestedArgs::from(args.get());
    // The callback holds its own reference to args and a copy of uri, because both must outlast
    // this call when the shell defers. The response is read inside it, since a deferring handler
    // may set it late.
    state.deferral->whenSettled([args, uri, then = std::move(then)] {
        logResponse(uri, WebResourceRequestedArgs::from(args.get()).response);
        then();
    });
}

bool Script::navigationStarting(const std::wstring& uri, bool frame, bool userInitiated,
                                COREWEBVIEW2_NAVIGATION_KIND kind) {
    ComRef<ICoreWebView2NavigationStartingEventArgs3> args =
        NavigationStartingArgs::create(uri, userInitiated, ++lastNavigationId_, kind);
    // Ids start at 1 and rise across page loads, commands and frame navigations alike. The result
    // goes back to load, the one caller that uses it.
    return webView()->startNavigation(args.get(), frame);
}

void Script::newWindow(const std::wstring& uri) {
    // The command stays open until the web view runs this callback, so the script continues only
    // after that.
    webView()->requestNewWindow(uri, true, [this](const NewWindowRequestedArgs&) { finish(); });
}

void Script::download(const std::wstring& uri) {
    // The file name is what follows the last slash: "a/b.zip" gives "b.zip". With no slash, npos +
    // 1 wraps to 0 and the whole address is the name.
    webView()->startDownload(uri, uri.substr(uri.find_last_of(L'/') + 1), [this](const DownloadStartingArgs&) { finish(); });
}

void Script::message(const std::wstring& source, const std::wstring& json) {
    ComRef<ICoreWebView2WebMessageReceivedEventArgs> args = WebMessageReceivedArgs::create(source, json);
    // The wait opens before the event is raised: a handler may post its answer at once, and
    // messagePosted would drop it if nothing were awaited yet.
    await(Awaiting::Answer, {"web-message", "source=" + utf8(source), "json=" + utf8(json)}, kAnswerTimeout);
    webView()->raiseWebMessageReceived(args.get());
}

// Kind and reason are checked before the wait opens, so an unknown name costs a failure record and
// a finish, not a timeout.
void Script::processFailed(const std::string& line) {
    const auto fields = words(line);
    const std::string kind = fields.empty() ? std::string() : fields[0];
    const auto found = processFailedKind(kind);
    if (!found) {
        logLine({"failure", "script", "unknown process-failed kind: " + kind});
        finish();
        return;
    }
    const bool hung = *found == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
    COREWEBVIEW2_PROCESS_FAILED_REASON reason =
        hung ? COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE : COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
    if (fields.size() > 1) {
        const auto named = processFailedReason(fields[1]);
        if (!named) {
            logLine({"failure", "script", "unknown process-failed reason: " + fields[1]});
            finish();
            return;
        }
        reason = *named;
    }
    // The third field wins if present: "K R 5" gives 5, while "K R" gives 259 for a hang and 1 for
    // the other kinds.
    const int exitCode = fields.size() > 2 ? std::stoi(fields[2]) : hung ? kStillActive : 1;
    ComRef<ICoreWebView2ProcessFailedEventArgs2> args =
        ProcessFailedArgs::create(*found, reason, exitCode, std::wstring());
    await(Awaiting::Navigation, {"process-failed", "kind=" + kind}, kReactionTimeout);
    const bool browserLost = *found == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    // Remembered now, because the handler may create a new controller, and controller() would then
    // report that one's environment.
    const int environment = controller()->environment();
    // A lost browser process holds the user data folder until it has exited.
    if (browserLost) holdUserDataFolder(true);
    // Held: the shell may release its controller, and with it the web view, in its handler.
    ComRef<ICoreWebView2_4> view(webView()->get());
    // The version 2 interface extends the base one, so its function table begins with the base's
    // entries and the pointer can be passed as either.
    WebView::from(view.get()).raiseProcessFailed(reinterpret_cast<ICoreWebView2ProcessFailedEventArgs*>(args.get()));
    if (!browserLost) return;
    // Runs apart from the wait, which may already be over. The folder is released even if the
    // environment is gone, and before the exit event, so that a handler can use the folder again.
    // The environment is found by number since it may not live this long.
    startTimer(kBrowserExitTime, [environment] {
        holdUserDataFolder(false);
        if (Environment* lost = Environment::find(environment)) lost->raiseBrowserProcessExited();
    });
}

// The runtime's reports of a hung page: every INTERVAL, seen by the program
// every PACE, until COUNT were raised or the shell navigated (which replaces
// the hung document).
void Script::unresponsive(int count, UINT interval, UINT pace) {
    hangReportsLeft_ = count;
    hangReportsRaised_ = 0;
    hangInterval_ = interval;
    hangPace_ = pace;
    // The wait is set up by hand because await would start an overall timeout; here awaitTimer_
    // carries the interval between reports instead.
    awaiting_ = Awaiting::Hang;
    awaitingRecord_ = {"unresponsive"};
    raiseUnresponsive();
}

void Script::raiseUnresponsive() {
    if (awaiting_ != Awaiting::Hang) return;
    if (hangReportsLeft_ == 0 || !webView()) {
        // The end comes one interval after the last report, leaving the shell that long to react
        // to it: COUNT 3 and INTERVAL 500 report at about 0, 500 and 1000 ms and give up at 1500.
        endWait({"reports=" + std::to_string(hangReportsRaised_), "navigated=none"});
        return;
    }
    // The real interval plus the jump makes the pace: with 200 and 5000 the clock moves 4800 ms
    // ahead before each report but the first. Testing pace against interval first keeps the
    // unsigned subtraction from wrapping. If the clock cannot be moved, the reports continue at
    // the real interval.
    if (hangReportsRaised_ > 0 && hangPace_ > hangInterval_ && !putProgramClockAhead(hangPace_ - hangInterval_)) {
        logLine({"failure", "program-clock", "the program's import of QueryPerformanceCounter was not found"});
    }
    // Counted before the event is raised, as navigated reads the count from inside the handler: a
    // navigation during the second report logs "reports=2".
    --hangReportsLeft_;
    ++hangReportsRaised_;
    ComRef<ICoreWebView2ProcessFailedEventArgs2> args =
        ProcessFailedArgs::create(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                                  COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE, kStillActive, std::wstring());
    ComRef<ICoreWebView2_4> view(webView()->get());
    WebView::from(view.get()).raiseProcessFailed(reinterpret_cast<ICoreWebView2ProcessFailedEventArgs*>(args.get()));
    // endWait has already finished the command in that case; a timer started now would overwrite
    // awaitTimer_ while belonging to no wait.
    if (awaiting_ != Awaiting::Hang) return;  // the shell navigated in its handler
    // Stored in awaitTimer_ so that a navigation between two reports cancels the next one through
    // endWait.
    awaitTimer_ = startTimer(hangInterval_, [this] {
        awaitTimer_ = 0;
        raiseUnresponsive();
    });
}

void Script::window() {
    const Controller* current = controller();
    // The controller's parent may be a child window, so the climb to GA_ROOT finds the top-level
    // window that the size, style and title belong to.
    const HWND root = GetAncestor(current->parent(), GA_ROOT);
    RECT client{};
    GetClientRect(root, &client);
    RECT outer{};
    GetWindowRect(root, &outer);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the structure's size is filled in first.
    monitor.cbSize = sizeof monitor;
    // NEAREST yields a monitor even when the window lies outside all of them, as a minimised one
    // may.
    GetMonitorInfoW(MonitorFromWindow(root, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG_PTR style = GetWindowLongPtrW(root, GWL_STYLE);
    wchar_t title[512] = L"";
    GetWindowTextW(root, title, static_cast<int>(std::size(title)));
    logRecord({"window", "client-width=" + std::to_string(client.right - client.left),
               "client-height=" + std::to_string(client.bottom - client.top),
               "dpi=" + std::to_string(GetDpiForWindow(root)), "window-rect=" + rectText(outer),
               "work-area=" + rectText(monitor.rcWork), flag("maximised", IsZoomed(root) != FALSE),
               flag("thickframe", style & WS_THICKFRAME), flag("maximizebox", style & WS_MAXIMIZEBOX),
               flag("minimizebox", style & WS_MINIMIZEBOX), "title=" + utf8(title),
               "webview-bounds=" + rectText(current->bounds()), flag("webview-visible", current->visible()),
               "zoom=" + numberText(current->zoomFactor()),
               "rasterization-scale=" + numberText(current->rasterizationScale())});
}

void Script::rasterizationScale(double scale) {
    Controller* current = controller();
    current->changeRasterizationScale(scale);
    windowWhenSettled();
}

void Script::showWindow(int command) {
    ShowWindow(GetAncestor(controller()->parent(), GA_ROOT), command);
    windowWhenSettled();
}

// Keeps the command open while messages are handled. The controller may disappear in that time;
// the record is then left out, but finish still runs so that the script goes on.
void Script::windowWhenSettled() {
    startTimer(kSettleTime, [this] {
        if (controller()) window();
        finish();
    });
}

void Script::settings() {
    std::vector<std::string> record{"settings"};
    for (auto& field : Settings::from(webView()->settings()).describe()) record.push_back(std::move(field));
    logRecord(record);
}

void Script::close() {
    // Posted, not sent: the shell handles WM_CLOSE after this returns, so the "close" record
    // precedes whatever closing causes.
    PostMessageW(GetAncestor(controller()->parent(), GA_ROOT), WM_CLOSE, 0, 0);
    logLine({"close"});
}

Controller* Script::controller() const { return controller_ ? &Controller::from(controller_.get()) : nullptr; }

// Null both without a controller and with one that no longer has a web view, so callers need a
// single test.
WebView* Script::webView() const {
    const Controller* current = controller();
    return current && current->webView() ? &WebView::from(current->webView()) : nullptr;
}

}  // namespace standin
