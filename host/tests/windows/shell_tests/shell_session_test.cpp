// One run of the game through the stand-in runtime, with a script that asks
// for every file of the front end's export, navigates, opens windows,
// downloads, talks to the bridge, reads the settings and closes the window;
// each test below reads its part of that run's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_bundle.h"
#include "app_config.h"
#include "app_scheme.h"
#include "asset_server.h"
#include "game_run.h"
#include "paths.h"

namespace shell_tests {
namespace {

constexpr std::string_view kOrigin = "http://solitaire.localhost";
// The version request as the page's side of the bridge posts it, JSON text
// in a string, and as a page posting past it would.
constexpr std::string_view kVersionRequest = R"("{\"family\":\"app\",\"command\":\"version\"}")";
constexpr std::string_view kVersionObject = R"({"family":"app","command":"version"})";

// The files of the export, as paths relative to it ("cards/AS.svg").
std::vector<std::string> exportedFiles() {
    std::vector<std::string> files;
    const std::filesystem::path root(frontEndExport());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = utf8(std::filesystem::relative(entry.path(), root).wstring());
        std::replace(relative.begin(), relative.end(), '\\', '/');
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What the platform-neutral handler answers for a request of `url` at the
// pages' origin.
solitaire::AppResponse expectedAnswer(std::string_view url) {
    return solitaire::serveAppRequest(solitaire::appBundle(), solitaire::schemeUrl(url, kOrigin),
                                      solitaire::makeAppConfig().security, kOrigin);
}

std::string url(std::string_view path) { return std::string(kOrigin) + "/" + std::string(path); }

std::string text(const std::vector<char>& bytes) { return {bytes.begin(), bytes.end()}; }
std::string text(const solitaire::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

struct Navigation {
    const char* command;  // "navigate" (the page itself) or "frame-navigate" (a frame of it)
    const char* url;
    bool cancelled;
};

const Navigation kNavigations[] = {
    {"navigate", "https://example.com/", true},
    {"navigate", "http://solitaire.localhost.evil.test/", true},
    {"navigate", "http://solitaire.localhost:8080/index.html", true},
    {"navigate", "file:///C:/windows/win.ini", true},
    {"navigate", "http://solitaire.localhost/about", false},
    {"navigate", "http://solitaire.localhost/index.html?deal=3", false},
    {"frame-navigate", "https://example.com/", true},
    {"navigate", "about:blank", true},
    {"navigate", "about:srcdoc", true},
    {"frame-navigate", "about:blank", true},
    {"frame-navigate", "http://solitaire.localhost/about.html", false},
};

// Requests of the page whose answers are read by path alone, or that fall
// back to the home page.
const char* const kOddRequests[] = {
    "cards/AS.svg?x#y",
    "index.html#rules",
    "no-such-page",
    "cards/no-such-card.svg",
};

// Requests no filter of the shell covers: the runtime would fetch them
// itself (and nothing at those origins answers the game).
const char* const kForeignRequests[] = {
    "https://example.com/cards/AS.svg",
    "http://solitaire.localhost.evil.test/index.html",
    "https://solitaire.localhost/index.html",
};

class ShellSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        useStandinRuntime();
        GameOptions options;
        for (const std::string& file : exportedFiles()) options.script.push_back("request " + url(file));
        for (const char* path : kOddRequests) options.script.push_back("request " + url(path));
        for (const char* foreign : kForeignRequests) options.script.push_back(std::string("request ") + foreign);
        for (const Navigation& n : kNavigations) options.script.push_back(std::string(n.command) + " " + n.url);
        options.script.push_back("new-window " + url("about.html"));
        options.script.push_back("new-window https://example.com/");
        options.script.push_back("download " + url("cards/AS.svg"));
        options.script.push_back("message " + url("index.html") + " " + std::string(kVersionRequest));
        options.script.push_back("message https://example.com/ " + std::string(kVersionRequest));
        options.script.push_back("message http://solitaire.localhost.evil.test/ " + std::string(kVersionRequest));
        options.script.push_back("message " + url("index.html") + " " + std::string(kVersionObject));
        options.script.push_back("settings");
        options.script.push_back("close");
        run_ = std::make_unique<GameRun>(runGame(options));
    }
    static void TearDownTestSuite() { run_.reset(); }

    const GameRun& run() const { return *run_; }
    const StandinLog& log() const { return run_->log; }

    static std::unique_ptr<GameRun> run_;
};

std::unique_ptr<GameRun> ShellSession::run_;

TEST_F(ShellSession, RunsTheWholeScriptAndEndsWithStatusZeroWhenTheWindowCloses) {
    EXPECT_FALSE(log().ofKind("script-end").empty()) << run().describe();
    ASSERT_TRUE(run().exitStatus.has_value()) << run().describe();
    EXPECT_EQ(*run().exitStatus, 0u) << run().describe();
    // The shell let go of its web view on the way out.
    EXPECT_EQ(log().calls("ICoreWebView2Controller::Close").size(), 1u) << run().describe();
}

// The page's colour (the main window's background, black) from the web
// view's first frame: set through the API once the web view exists, it can
// still flash white first (WebView2.idl, DefaultBackgroundColor).
TEST_F(ShellSession, StartsItsWebViewInThePagesColour) {
    const auto created = log().ofKind("controller-created");
    ASSERT_EQ(created.size(), 1u) << run().describe();
    EXPECT_EQ(created[0]["default-background"], "#000000FF") << run().describe();
}

TEST_F(ShellSession, KeepsItsWebViewProfileUnderLocalAppData) {
    const auto created = log().calls("CreateWebViewEnvironmentWithOptionsInternal");
    ASSERT_EQ(created.size(), 1u) << run().describe();
    wchar_t localAppData[MAX_PATH] = L"";
    ASSERT_NE(GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH), 0u);
    const std::string folder = created[0].argument(0);
    EXPECT_EQ(folder.rfind(utf8(localAppData) + "\\com.tarnwick.solitaire\\", 0), 0u) << folder;
    EXPECT_EQ(created[0]["options"], "0") << "the runtime's defaults are the game's";
}

TEST_F(ShellSession, AsksForEveryRequestAtThePagesOriginAndNothingElse) {
    const auto filters = log().calls("ICoreWebView2::AddWebResourceRequestedFilter");
    ASSERT_EQ(filters.size(), 1u) << run().describe();
    EXPECT_EQ(filters[0].argument(0), "http://solitaire.localhost/*");
    EXPECT_EQ(filters[0].argument(1), "all");
    for (const char* foreign : kForeignRequests) {
        const auto response = log().response(foreign);
        ASSERT_TRUE(response) << foreign;
        EXPECT_EQ(response->record["unfiltered"], "1") << foreign;
    }
}

// The page's side of the bridge is in place before the first document loads.
TEST_F(ShellSession, AddsThePagesSideOfTheBridgeBeforeItNavigates) {
    const auto& records = log().records();
    const auto isCall = [](std::string_view method) {
        return [method](const Record& r) { return r.kind() == "call" && r.method() == method; };
    };
    const auto added = std::find_if(records.begin(), records.end(),
                                    isCall("ICoreWebView2::AddScriptToExecuteOnDocumentCreated"));
    const auto navigated = std::find_if(records.begin(), records.end(), isCall("ICoreWebView2::Navigate"));
    ASSERT_NE(added, records.end()) << run().describe();
    EXPECT_LT(added, navigated);
}

TEST_F(ShellSession, OpensTheHomePageAtThePagesOrigin) {
    const auto navigated = log().calls("ICoreWebView2::Navigate");
    ASSERT_FALSE(navigated.empty()) << run().describe();
    EXPECT_EQ(navigated[0].argument(0), url("index.html"));
    const auto started = log().find("navigation-starting", "url", url("index.html"));
    ASSERT_TRUE(started) << run().describe();
    EXPECT_EQ((*started)["cancel"], "0") << "the shell refused its own home page";
    const auto home = log().response(url("index.html"));
    ASSERT_TRUE(home) << run().describe();
    EXPECT_EQ(home->record["status"], "200");
    EXPECT_EQ(home->header("Content-Type").value_or("(none)").rfind("text/html", 0), 0u);
}

TEST_F(ShellSession, AnswersEveryExportedFileByteForByteAsTheBundleHandlerDoes) {
    const std::vector<std::string> files = exportedFiles();
    ASSERT_FALSE(files.empty()) << "the front end's export is empty: run `npx vite build` first";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto response = log().response(url(file));
        ASSERT_TRUE(response) << "no answer was recorded\n" << run().describe();
        const solitaire::AppResponse expected = expectedAnswer(url(file));
        EXPECT_EQ(response->record["status"], std::to_string(expected.status));
        EXPECT_EQ(response->headers, expected.headers);
        const std::vector<char> body = run().body(*response);
        const std::vector<char> onDisk = readFile(std::filesystem::path(frontEndExport()) / wide(file));
        EXPECT_TRUE(body == onDisk) << "the body differs from the exported file (" << body.size() << " bytes, "
                                    << onDisk.size() << " on disk)";
    }
}

TEST_F(ShellSession, AnswersQueriesFragmentsAndMissesAsTheBundleHandlerDoes) {
    for (const char* path : kOddRequests) {
        SCOPED_TRACE(path);
        const auto response = log().response(url(path));
        ASSERT_TRUE(response) << run().describe();
        const solitaire::AppResponse expected = expectedAnswer(url(path));
        EXPECT_EQ(response->record["status"], std::to_string(expected.status));
        EXPECT_EQ(response->headers, expected.headers);
        EXPECT_EQ(text(run().body(*response)), text(expected.body));
    }
    // As on Linux, a page that is not there is the home page.
    const auto miss = log().response(url("no-such-page"));
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->record["status"], "200");
    EXPECT_EQ(text(run().body(*miss)), text(readFile(std::filesystem::path(frontEndExport()) / L"index.html")));
}

TEST_F(ShellSession, StaysOnThePagesOrigin) {
    for (const Navigation& n : kNavigations) {
        SCOPED_TRACE(std::string(n.command) + " " + n.url);
        const auto records = log().during(std::string(n.command) + " " + n.url);
        const auto started = std::find_if(records.begin(), records.end(),
                                          [](const Record& r) { return r.kind() == "navigation-starting"; });
        ASSERT_NE(started, records.end()) << run().describe();
        EXPECT_EQ((*started)["cancel"], n.cancelled ? "1" : "0");
    }
}

TEST_F(ShellSession, OpensNoOtherWindow) {
    const auto requests = log().ofKind("new-window-requested");
    ASSERT_EQ(requests.size(), 2u) << run().describe();
    for (const Record& request : requests) {
        SCOPED_TRACE(request["url"]);
        EXPECT_EQ(request["handled"], "1");
        EXPECT_EQ(request["new-window"], "0");
    }
}

TEST_F(ShellSession, CancelsDownloads) {
    const auto downloads = log().ofKind("download-starting");
    ASSERT_EQ(downloads.size(), 1u) << run().describe();
    EXPECT_EQ(downloads[0]["cancel"], "1");
}

TEST_F(ShellSession, AnswersTheBridgeFromItsOwnPageOnly) {
    const auto own = log().find("web-message", "source", url("index.html"));
    ASSERT_TRUE(own) << run().describe();
    EXPECT_NE((*own)["answer"].find("0.1.0"), std::string::npos) << (*own)["answer"];
    EXPECT_EQ((*own)["answer"].find("\"error\""), std::string::npos) << (*own)["answer"];

    // A message that is not text did not come through the page's side.
    const auto posted = log().during("message " + url("index.html") + " " + std::string(kVersionObject));
    const auto object = std::find_if(posted.begin(), posted.end(),
                                     [](const Record& r) { return r.kind() == "web-message"; });
    ASSERT_NE(object, posted.end()) << run().describe();
    EXPECT_NE((*object)["answer"].find("a command is posted as JSON text"), std::string::npos) << (*object)["answer"];

    // Another label cannot be shown by a program with one window; the
    // bridge's own tests (host/tests/app) refuse other labels.
    for (const char* foreign : {"https://example.com/", "http://solitaire.localhost.evil.test/"}) {
        SCOPED_TRACE(foreign);
        const auto refused = log().find("web-message", "source", foreign);
        ASSERT_TRUE(refused) << run().describe();
        EXPECT_NE((*refused)["answer"].find("\"error\""), std::string::npos) << (*refused)["answer"];
        EXPECT_EQ((*refused)["answer"].find("0.1.0"), std::string::npos) << (*refused)["answer"];
    }
}

TEST_F(ShellSession, LocksDownTheWebView) {
    const auto settings = log().ofKind("settings");
    ASSERT_EQ(settings.size(), 1u) << run().describe();
    const Record& s = settings[0];
    EXPECT_EQ(s["AreDefaultContextMenusEnabled"], "0");
    EXPECT_EQ(s["AreDevToolsEnabled"], "0");
    EXPECT_EQ(s["IsStatusBarEnabled"], "0");
    EXPECT_EQ(s["IsZoomControlEnabled"], "0");
    EXPECT_EQ(s["IsPinchZoomEnabled"], "0");
    EXPECT_EQ(s["AreBrowserAcceleratorKeysEnabled"], "0");
    EXPECT_EQ(s["IsSwipeNavigationEnabled"], "0");
    EXPECT_EQ(s["IsScriptEnabled"], "1");
    EXPECT_EQ(s["IsWebMessageEnabled"], "1");
}

// The shell calls nothing the stand-in leaves out; when it starts to, the
// stand-in needs that call before these tests can speak for it.
TEST_F(ShellSession, CallsOnlyWhatTheStandinImplements) {
    for (const Record& gap : log().ofKind("unimplemented")) ADD_FAILURE() << "unimplemented: " << gap.method();
    for (const Record& failure : log().ofKind("failure"))
        ADD_FAILURE() << "stand-in failure: " << failure.method() << ": " << failure.argument(0);
}

}  // namespace
}  // namespace shell_tests
