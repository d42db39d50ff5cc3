// The GTK shell in-process, under a virtual X server: a test page served
// through the application scheme calls the command bridge, loads a module,
// fetches, and tries to leave; the window is then closed and run() must
// return 0. A request whose serving throws and bridge calls whose answers
// throw or cannot be read still reach the page as failures. The program's own
// scheme handler passes the context's security setting on.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "fixture_bundles.h"
#include "gtk_shell.h"
#include "test_context.h"

namespace solitaire {
namespace {

constexpr std::string_view kPage = R"html(<!doctype html>
<html><head><title>start</title>
<script type="module">
const bridge = window.webkit.messageHandlers.solitaire;
const settle = (promise) => promise.then((ok) => ({ ok }), (e) => ({ error: String(e && e.message) }));
const call = (family, command, args) => settle(bridge.postMessage({ family, command, args }));
// A refusal in the page, without the words every one starts with (the
// document's title, which carries the results, has room for 1,000 characters).
const refusedInPage = async (promise) =>
  (await settle(promise)).error?.replace("solitaire bridge: the call cannot be sent: ", "in page: ");
const r = {};
const cycle = { family: "app", command: "version" };
cycle.self = cycle;
r.cycle = await refusedInPage(bridge.postMessage(cycle));
r.undefinedMessage = await refusedInPage(bridge.postMessage(undefined));
r.version = await call("app", "version");
r.setTitle = await call("window", "set_title");
const size = (await call("window", "inner_size")).ok;
r.innerSize = [size.width, size.height];
r.resizable = await call("window", "is_resizable");
r.title = await call("window", "title");
r.listen = await call("event", "listen");
r.notAnObject = await settle(bridge.postMessage("version"));
const engineSide = Object.getPrototypeOf(bridge).postMessage;
r.text = (await settle(engineSide.call(bridge, { family: "app", command: "version" }))).error;
r.long = (await settle(engineSide.call(bridge, "[" + "1,".repeat(40000) + "1]"))).error.slice(0, 75);
try { bridge.postMessage = (message) => engineSide.call(bridge, message); } catch {}
r.kept = await refusedInPage(bridge.postMessage({ family: "app", command: "version", args: { f() {} } }));
r.oddMonitor = await call("window", "primary_monitor");
r.throwingQuery = await call("window", "cursor_position");
r.imported = (await import("/module.js")).value;
const data = await fetch("/data.txt");
r.fetched = [data.status, data.headers.get("content-type"), await data.text()];
const missing = await fetch("/missing");
r.missing = [missing.status, await missing.text()];
const thrown = await fetch("/throws");
r.thrown = [thrown.status, await thrown.text()];
r.secure = window.isSecureContext;
r.popup = window.open("https://example.com/") === null;
document.title = "done:" + JSON.stringify(r);
location.href = "https://example.com/";
</script></head><body style="background:#102030"></body></html>)html";

AppResponse servePage(std::string_view url, const AppContext&) {
    AppResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", "solitaire://localhost");
    auto answer = [&](std::string_view type, std::string_view body) {
        response.headers.emplace_back("Content-Type", std::string(type));
        response.body.assign(body.begin(), body.end());
    };
    if (url == "solitaire://localhost/index.html") {
        answer("text/html", kPage);
    } else if (url == "solitaire://localhost/module.js") {
        answer("text/javascript", "export const value = 42;");
    } else if (url == "solitaire://localhost/data.txt") {
        answer("text/plain", "from the bundle");
    } else if (url == "solitaire://localhost/throws") {
        throw std::runtime_error("the asset is broken");
    } else {
        response.status = 500;
        answer("text/plain", "asset not found: " + std::string(url));
    }
    return response;
}

// What the system would report on a bad day: a monitor named in bytes that
// are not UTF-8, and a query that throws.
class OddSystemShell : public gtk::GtkShell {
public:
    using GtkShell::GtkShell;
    std::optional<MonitorInfo> primaryMonitor() const override {
        return MonitorInfo{"DELL \xff\xfe", {0, 0}, {1280, 1024}, 1};
    }
    std::optional<DevicePosition> cursorPosition() const override {
        throw std::runtime_error("no pointer today");
    }
};

struct Observation {
    gtk::GtkShell* shell = nullptr;
    gint64 deadline = 0;
    gint64 doneAt = 0;
    std::string results;
    std::string uriAfterLeaving;
    int width = 0;
    int height = 0;
    bool resizable = true;
    int iconSize = 0;
    bool timedOut = false;
};

gboolean poll(gpointer raw) {
    auto* seen = static_cast<Observation*>(raw);
    GtkWindow* window = seen->shell->window("main");
    WebKitWebView* view = seen->shell->webView("main");
    if (window == nullptr || view == nullptr) return G_SOURCE_REMOVE;
    const gint64 now = g_get_monotonic_time();
    const char* title = webkit_web_view_get_title(view);
    if (seen->doneAt == 0 && title != nullptr && g_str_has_prefix(title, "done:")) {
        seen->results = title + 5;
        seen->doneAt = now;
    }
    // Give the attempt to leave the application time to be refused.
    const bool settled = seen->doneAt != 0 && now - seen->doneAt > G_USEC_PER_SEC / 2;
    seen->timedOut = !settled && now > seen->deadline;
    if (!settled && !seen->timedOut) return G_SOURCE_CONTINUE;

    const char* uri = webkit_web_view_get_uri(view);
    seen->uriAfterLeaving = uri != nullptr ? uri : "";
    gtk_window_get_size(window, &seen->width, &seen->height);
    seen->resizable = gtk_window_get_resizable(window);
    if (GdkPixbuf* icon = gtk_window_get_icon(window)) seen->iconSize = gdk_pixbuf_get_width(icon);
    gtk_window_close(window);
    return G_SOURCE_REMOVE;
}

TEST(GtkShellTest, ServesBridgesGuardsAndExitsWhenTheWindowCloses) {
    OddSystemShell shell(servePage);
    Observation seen;
    seen.shell = &shell;
    AppBuilder builder{.setup = [&](AppHandle&) -> Result<void> {
        seen.deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
        g_timeout_add(50, poll, &seen);
        return {};
    }};

    const Result<int> status = shell.run(std::move(builder), testing::makeTestContext());
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(*status, 0);
    ASSERT_FALSE(seen.timedOut) << "the page never finished";

    EXPECT_EQ(seen.width, 800);
    EXPECT_EQ(seen.height, 850);
    EXPECT_FALSE(seen.resizable);
    EXPECT_EQ(seen.iconSize, 32);
    EXPECT_EQ(seen.uriAfterLeaving, "solitaire://localhost/index.html");

    const std::string& r = seen.results;
    const auto has = [&](std::string_view piece) {
        EXPECT_NE(r.find(piece), std::string::npos) << "missing " << piece << " in " << r;
    };
    has(R"("version":{"ok":"0.1.0"})");
    has(R"("setTitle":{"error":"command window.set_title refused: not allowed for window `main`"})");
    has(R"("innerSize":[800,850])");
    has(R"("resizable":{"ok":false})");
    has(R"("title":{"ok":"solitaire by tarnwick"})");
    has(R"("listen":{"error":"command event.listen is not supported by this shell"})");
    has(R"("notAnObject":{"error":"a command is an object {family, command, args}"})");
    has(R"("oddMonitor":{"error":"the host's answer is not valid UTF-8"})");
    has(R"("throwingQuery":{"error":"the host failed to answer: no pointer today"})");
    // Values with no JSON form are refused in the page, and the calls after
    // them are answered as before.
    has(R"("cycle":"in page: a cycle at the call.self")");
    has(R"("undefinedMessage":"in page: undefined at the call")");
    // The page cannot replace its side of the bridge; past it, the host
    // takes text only, and no more than its limit.
    has(R"("kept":"in page: a function at the call.args.f")");
    has(R"("text":"a command is posted as JSON text")");
    has(R"("long":"a command is at most 65536 bytes of JSON; this one has 80003, starting `[1,")");
    has(R"("imported":42)");
    has(R"("fetched":[200,"text/plain","from the bundle"])");
    has(R"("missing":[500,"asset not found: solitaire://localhost/missing"])");
    has(R"("thrown":[500,"internal error: the asset is broken"])");
    has(R"("popup":true)");
    has(R"("secure":true)");
}

// The program's scheme handler answers with the context's security setting.
TEST(ServeFromBundle, SendsTheContextsPolicyWithDocuments) {
    AppContext context = testing::makeTestContext();
    context.bundle = &test::fixtureBundle();
    EXPECT_EQ(serveFromBundle("solitaire://localhost/", context).header("Content-Security-Policy"),
              std::nullopt);

    context.config.security.contentSecurityPolicy = "default-src 'self'";
    const AppResponse home = serveFromBundle("solitaire://localhost/", context);
    EXPECT_EQ(home.header("Content-Type"), "text/html");
    EXPECT_EQ(home.header("Content-Security-Policy"), "default-src 'self'");
}

}  // namespace
}  // namespace solitaire
