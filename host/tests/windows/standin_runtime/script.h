// What a test makes the stand-in do: the commands of the text file named by
// STANDIN_WEBVIEW2_SCRIPT, run one at a time on the UI thread from the
// message loop, starting once the shell has first navigated. Every Navigate
// first loads the page the way the runtime would (NavigationStarting, then
// the document's request if a filter covers it), before the next command;
// that load logs as the command "load URL" with the records of "navigate"
// and "request" below.
//
// A line is a command and its arguments, separated by single spaces; the
// last argument takes the rest of the line. Blank lines and lines starting
// with "#" are skipped. Each command logs "command<TAB><its line>", the
// calls the shell makes meanwhile, then one record (kind, then key=value
// fields):
//
//   request URL            WebResourceRequested for a GET of URL, if a filter
//                          covers it; the response once the handler (and any
//                          deferral) is done:
//                            response url= status= reason= body=<file beside the log>
//                            header name= value=      (one per header, in order)
//                          or "response url= status=none" (no response set),
//                          after any response-fault record (response_faults.h),
//                          or "response url= unfiltered=1".
//   navigate URL           NavigationStarting (user-initiated):
//                            navigation-starting url= frame=0 cancel=0|1
//   frame-navigate URL     FrameNavigationStarting: the same record, frame=1
//   back-navigate URL      NavigationStarting of kind BACK_OR_FORWARD (mouse
//                          button 4 or 5): the same record, back-or-forward=1
//   new-window URL         NewWindowRequested (user-initiated):
//                            new-window-requested url= handled=0|1 new-window=0|1
//   download URL           DownloadStarting: download-starting url= cancel= handled=
//   message SOURCE JSON    WebMessageReceived from a document at SOURCE, then
//                          waits (10 s) for the shell to post a message back:
//                            web-message source= json= answer=   (or timeout=1)
//   process-failed KIND [REASON [EXIT-CODE]]
//                          ProcessFailed (KIND: browser-process-exited,
//                          render-process-exited, render-process-unresponsive,
//                          frame-render-process-exited, ...; REASON: crashed,
//                          terminated, out-of-memory, ... as the SDK's
//                          COREWEBVIEW2_PROCESS_FAILED_REASON in lower case
//                          with "-"; by default "unresponsive" for a hang and
//                          "unexpected" otherwise; EXIT-CODE: 259 for a hang,
//                          1 otherwise), then waits (20 s) for the next
//                          Navigate, of this web view or a new one:
//                            process-failed kind= navigated=URL environment=N
//                          or "process-failed kind= timeout=1"; if the program
//                          ends instead, the log simply ends. A lost browser
//                          process holds the user data folder (environment.h)
//                          for 200 ms, then its environment raises
//                          BrowserProcessExited: browser-process-exited environment=N
//   unresponsive COUNT INTERVAL [PACE]
//                          up to COUNT render-process-unresponsive reports,
//                          INTERVAL milliseconds apart, until the shell
//                          navigates; with PACE, the program's clock is put
//                          ahead between two reports (program_clock.h) so
//                          that it sees them PACE milliseconds apart (the
//                          runtime's "every few seconds", made short); then
//                            unresponsive reports=N navigated=URL|none
//   window                 the shell's top-level window and the web view in it:
//                            window client-width= client-height= dpi=
//                            window-rect=l,t,r,b work-area=l,t,r,b
//                            maximised=0|1 thickframe= maximizebox=
//                            minimizebox= title= webview-bounds=l,t,r,b
//                            webview-visible= zoom= rasterization-scale=
//                          (window-rect: the outer rectangle, screen pixels;
//                          work-area: rcWork of the window's monitor)
//   rasterization-scale X  the runtime's rasterization scale becomes X (as
//                          when the user's text size changes) and, with
//                          ShouldDetectMonitorScaleChanges on (the default),
//                          RasterizationScaleChanged is raised; once the
//                          shell's window messages have settled, the same
//                          record as "window"
//   maximise, minimise, restore
//                          ShowWindow(SW_MAXIMIZE / SW_MINIMIZE / SW_RESTORE)
//                          on the shell's top-level window; once its messages
//                          have settled, the same record as "window"
//   settings               settings IsScriptEnabled=1 ... (every switch, now)
//   apps-theme dark|light  the player switches the system's apps theme
//                          (title_bar.h): apps-theme dark=0|1 registry=0
//   wait MILLISECONDS      nothing, for that long: wait
//   close                  posts WM_CLOSE to the shell's window: close
//
// Besides the commands: each new controller logs the colour it starts with,
// white or WEBVIEW2_DEFAULT_BACKGROUND_COLOR's (controller.h):
//   controller-created default-background=#RRGGBBAA
//
// When the last command is done: "script-end".
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "com_ref.h"
#include "com_object.h"

namespace standin {

class Controller;
class WebView;

class Script {
public:
    static Script& instance();

    void controllerCreated(Controller& controller);
    void navigated(WebView& webView, const std::wstring& uri);
    void messagePosted(const std::wstring& message);

private:
    enum class Awaiting { Nothing, Answer, Navigation, Hang };

    Script();
    void runNext();
    void finish();
    void execute(const std::string& line);
    // Holds the command open until endWait (or the timeout) completes its record.
    void await(Awaiting what, std::vector<std::string> record, UINT timeoutMilliseconds);
    void endWait(std::vector<std::string> outcome);

    void load(const std::wstring& uri);
    void request(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::function<void()> then);
    bool navigationStarting(const std::wstring& uri, bool frame, bool userInitiated,
                            COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT);
    void newWindow(const std::wstring& uri);
    void download(const std::wstring& uri);
    void message(const std::wstring& source, const std::wstring& json);
    void processFailed(const std::string& line);
    void unresponsive(int count, UINT interval, UINT pace);
    void raiseUnresponsive();
    void window();
    void rasterizationScale(double scale);
    void showWindow(int command);
    // The window record once the messages the last change caused have been
    // handled, then the next command.
    void windowWhenSettled();
    void settings();
    void close();

    Controller* controller() const;
    WebView* webView() const;

    std::deque<std::string> pending_;  // script lines not yet run
    std::deque<std::wstring> loads_;   // pages navigated to and not loaded yet
    bool started_ = false;
    bool busy_ = false;
    bool ended_ = false;
    Awaiting awaiting_ = Awaiting::Nothing;
    std::vector<std::string> awaitingRecord_;
    UINT_PTR awaitTimer_ = 0;
    ComRef<ICoreWebView2Controller3> controller_;  // the newest
    UINT64 lastNavigationId_ = 0;
    int hangReportsLeft_ = 0;
    int hangReportsRaised_ = 0;
    UINT hangInterval_ = 0;
    UINT hangPace_ = 0;
};

}  // namespace standin
